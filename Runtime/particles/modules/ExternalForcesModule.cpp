#include "Runtime/particles/modules/ExternalForcesModule.h"

ExternalForcesModule::ExternalForcesModule() : ParticleSystemModule(false), multiplier(1.0f) {}
