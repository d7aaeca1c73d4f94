#include "Runtime/particles/modules/SizeModule.h"

SizeModule::SizeModule() : ParticleSystemModule(false), separateAxes(false)
{
    curve.minMaxState = kMinMaxCurve;
    y.minMaxState = kMinMaxCurve;
    z.minMaxState = kMinMaxCurve;
}
