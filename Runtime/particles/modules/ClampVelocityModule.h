// ClampVelocityModule: speed limits over lifetime.
// Its defaults are re-applied when the system is reset; its work and stored form come
// with the module's own code.
#pragma once

#include <cstdint>

#include "Runtime/particles/modules/ParticleSystemModule.h"
#include "Runtime/particles/values/MinMaxCurve.h"

class ClampVelocityModule : public ParticleSystemModule
{
public:
    static const char* GetTypeString() { return "ClampVelocityModule"; }
    ClampVelocityModule();

    MinMaxCurve x; // with separateAxis
    MinMaxCurve y;
    MinMaxCurve z;
    MinMaxCurve magnitude;
    bool inWorldSpace;
    bool separateAxis;
    float dampen; // share of the excess removed per 1/30 s
};
