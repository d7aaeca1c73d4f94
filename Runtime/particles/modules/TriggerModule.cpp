#include "Runtime/particles/modules/TriggerModule.h"

TriggerModule::TriggerModule()
    : ParticleSystemModule(false), inside(1), outside(0), enter(0), exit(0), radiusScale(1.0f)
{
    for (int32_t& shape : collisionShapes)
        shape = 0;
}
