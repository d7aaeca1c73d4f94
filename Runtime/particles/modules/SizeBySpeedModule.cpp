#include "Runtime/particles/modules/SizeBySpeedModule.h"

SizeBySpeedModule::SizeBySpeedModule() : ParticleSystemModule(false), range(0.0f, 1.0f), separateAxes(false)
{
    curve.minMaxState = kMinMaxCurve;
    y.minMaxState = kMinMaxCurve;
    z.minMaxState = kMinMaxCurve;
}
