#include "Runtime/particles/modules/ColorBySpeedModule.h"

ColorBySpeedModule::ColorBySpeedModule() : ParticleSystemModule(false), range(0.0f, 1.0f)
{
    gradient.minMaxState = kMinMaxCurve;
}
