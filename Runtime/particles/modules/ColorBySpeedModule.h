// ColorBySpeedModule: colour by speed, applied at render time.
// Its defaults are re-applied when the system is reset; its work and stored form come
// with the module's own code.
#pragma once

#include <cstdint>

#include "Runtime/foundation/math/Vector2.h"
#include "Runtime/particles/modules/ParticleSystemModule.h"
#include "Runtime/particles/values/MinMaxCurve.h"
#include "Runtime/particles/values/MinMaxGradient.h"

class ColorBySpeedModule : public ParticleSystemModule
{
public:
    static const char* GetTypeString() { return "ColorBySpeedModule"; }
    ColorBySpeedModule();

    MinMaxGradient gradient;
    Vector2f range;
};
