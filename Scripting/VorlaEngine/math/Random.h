// VorlaEngine.Random: the scripts' pseudo-random numbers, thin wrappers of internal calls
// over the engine's one generator (shared by every caller, main thread only). For play
// only: never for keys or salts.
#pragma once

#include <cstdint>

#include "Scripting/VorlaEngine/math/Vector2.h"

namespace VorlaEngine {

class Random : public System::Object
{
    TARNIC_CLASS(Random, System::Object)

    static void InitState(int32_t seed);
    // r * min + (1 - r) * max for r in [0, 1]: both ends can come out.
    static float Range(float min, float max);
    // In [min, max) when min < max, (max, min] when min > max, min when equal.
    static int32_t Range(int32_t min, int32_t max) { return RandomRangeInt(min, max); }
    static int32_t RandomRangeInt(int32_t min, int32_t max);
    static float get_value();
    static Vector3 get_insideUnitSphere()
    {
        Vector3 value = {};
        INTERNAL_get_insideUnitSphere(value);
        return value;
    }
    static Vector2 get_insideUnitCircle()
    {
        Vector2 value = {};
        GetRandomUnitCircle(value);
        return value;
    }
    static Vector3 get_onUnitSphere()
    {
        Vector3 value = {};
        INTERNAL_get_onUnitSphere(value);
        return value;
    }
    static void GetRandomUnitCircle(Vector2& output);
    static void INTERNAL_get_insideUnitSphere(Vector3& value);
    static void INTERNAL_get_onUnitSphere(Vector3& value);
};

} // namespace VorlaEngine
