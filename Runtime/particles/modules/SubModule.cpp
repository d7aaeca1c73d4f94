#include "Runtime/particles/modules/SubModule.h"

SubModule::SubModule()
    : ParticleSystemModule(false), subEmitterBirth(0), subEmitterBirth1(0), subEmitterCollision(0),
      subEmitterCollision1(0), subEmitterDeath(0), subEmitterDeath1(0)
{
}
