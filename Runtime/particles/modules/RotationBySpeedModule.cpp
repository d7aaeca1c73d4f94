#include "Runtime/particles/modules/RotationBySpeedModule.h"

#include <bit>

RotationBySpeedModule::RotationBySpeedModule() : ParticleSystemModule(false), separateAxes(false), range(0.0f, 1.0f)
{
    x.SetConstant(0.0f);
    y.SetConstant(0.0f);
    curve.SetConstant(std::bit_cast<float>(0x3F490FDBu)); // pi / 4
}
