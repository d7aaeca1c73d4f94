#include "Runtime/particles/modules/ColorModule.h"

ColorModule::ColorModule() : ParticleSystemModule(false)
{
    gradient.minMaxState = kMinMaxCurve;
}
