// ForceModule: a force over lifetime.
// Its defaults are re-applied when the system is reset; its work and stored form come
// with the module's own code.
#pragma once

#include <cstdint>

#include "Runtime/foundation/math/XorshiftRandom.h"
#include "Runtime/particles/modules/ParticleSystemModule.h"
#include "Runtime/particles/values/MinMaxCurve.h"

class ForceModule : public ParticleSystemModule
{
public:
    static const char* GetTypeString() { return "ForceModule"; }
    ForceModule();

    MinMaxCurve x;
    MinMaxCurve y;
    MinMaxCurve z;
    bool inWorldSpace;
    bool randomizePerFrame;
    XorshiftRandom random; // per-frame picks, never reseeded
};
