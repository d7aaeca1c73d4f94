#include "Runtime/particles/modules/VelocityModule.h"

VelocityModule::VelocityModule() : ParticleSystemModule(false), inWorldSpace(false)
{
    x.SetConstant(0.0f);
    y.SetConstant(0.0f);
    z.SetConstant(0.0f);
}
