#include "Runtime/particles/modules/RotationModule.h"

#include <bit>

RotationModule::RotationModule() : ParticleSystemModule(false), separateAxes(false)
{
    x.SetConstant(0.0f);
    y.SetConstant(0.0f);
    curve.SetConstant(std::bit_cast<float>(0x3F490FDBu)); // pi / 4
}
