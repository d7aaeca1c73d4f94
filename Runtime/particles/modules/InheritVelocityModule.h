// InheritVelocityModule: how much of the emitter's velocity particles take on.
// Its defaults are re-applied when the system is reset; its work and stored form come
// with the module's own code.
#pragma once

#include <cstdint>

#include "Runtime/particles/modules/ParticleSystemModule.h"
#include "Runtime/particles/values/MinMaxCurve.h"

class InheritVelocityModule : public ParticleSystemModule
{
public:
    static const char* GetTypeString() { return "InheritVelocityModule"; }
    InheritVelocityModule();

    int32_t m_Mode;      // 0 initial, 1 current
    MinMaxCurve m_Curve; // factor, -100000..100000
};
