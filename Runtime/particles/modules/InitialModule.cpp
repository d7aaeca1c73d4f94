#include "Runtime/particles/modules/InitialModule.h"

InitialModule::InitialModule()
    : ParticleSystemModule(true), randomizeRotationDirection(0.0f), gravityModifier(0.0f), inheritVelocity(0.0f),
      maxNumParticles(1000), size3D(false), rotation3D(false)
{
    startLifetime.SetConstant(5.0f);
    startSpeed.SetConstant(5.0f);
    startSize.SetConstant(1.0f);
    startSizeY.SetConstant(1.0f);
    startSizeZ.SetConstant(1.0f);
    startRotationX.SetConstant(0.0f);
    startRotationY.SetConstant(0.0f);
    startRotation.SetConstant(0.0f);
}
