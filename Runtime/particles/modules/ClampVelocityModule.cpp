#include "Runtime/particles/modules/ClampVelocityModule.h"

ClampVelocityModule::ClampVelocityModule()
    : ParticleSystemModule(false), inWorldSpace(false), separateAxis(false), dampen(1.0f)
{
}
