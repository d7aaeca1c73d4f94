// RotationModule: rotation speed over lifetime.
// Its defaults are re-applied when the system is reset; its work and stored form come
// with the module's own code.
#pragma once

#include <cstdint>

#include "Runtime/particles/modules/ParticleSystemModule.h"
#include "Runtime/particles/values/MinMaxCurve.h"

class RotationModule : public ParticleSystemModule
{
public:
    static const char* GetTypeString() { return "RotationModule"; }
    RotationModule();

    MinMaxCurve x; // with separateAxes
    MinMaxCurve y;
    MinMaxCurve curve; // about z
    bool separateAxes;
};
