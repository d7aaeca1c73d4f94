#include "Runtime/particles/modules/ForceModule.h"

ForceModule::ForceModule() : ParticleSystemModule(false), inWorldSpace(false), randomizePerFrame(false)
{
    x.SetConstant(0.0f);
    y.SetConstant(0.0f);
    z.SetConstant(0.0f);
}
