// Internal calls of VorlaEngine.Random: a xorshift generator with 128 bits of state, the
// engine's one scripting random state (main thread only, not locked). Each call advances
// the generator by exactly the values it draws. For play only: never for keys or salts.
#include <bit>
#include <cmath>
#include <cstdint>

#include "Runtime/foundation/math/Vector2.h"
#include "Runtime/foundation/math/Vector3.h"
#include "Runtime/foundation/math/XorshiftRandom.h"
#include "Runtime/scripting/ScriptingRandomState.h"
#include "Runtime/scripting/bindings/RegisterAllInternalCalls.h"
#include "Runtime/scripting/managed/ManagedRuntime.h"

namespace {

constexpr float kTwoPi = 6.28318548f; // bits 0x40C90FDB

uint32_t NextValue()
{
    return XorshiftRandom::NextWord(GetScriptingRandomState().m_Words);
}

// In [0, 1], both ends included.
float NextFloat()
{
    return XorshiftRandom::WordToFloat(NextValue());
}

// r * min + (1 - r) * max.
float RangeOf(float r, float min, float max)
{
    return r * min + (1.0f - r) * max;
}

void Random_InitState(int32_t seed)
{
    SeedScriptingRandomState(GetScriptingRandomState(), static_cast<uint32_t>(seed));
}

float Random_Range(float min, float max)
{
    return RangeOf(NextFloat(), min, max);
}

int32_t Random_RandomRangeInt(int32_t min, int32_t max)
{
    if (min < max) {
        const uint32_t span = static_cast<uint32_t>(max) - static_cast<uint32_t>(min);
        return static_cast<int32_t>(static_cast<uint32_t>(min) + NextValue() % span);
    }
    if (min > max) {
        const uint32_t span = static_cast<uint32_t>(min) - static_cast<uint32_t>(max);
        return static_cast<int32_t>(static_cast<uint32_t>(min) - NextValue() % span);
    }
    return min;
}

float Random_get_value()
{
    return NextFloat();
}

void Random_GetRandomUnitCircle(Vector2f* output)
{
    const float angle = RangeOf(NextFloat(), 0.0f, kTwoPi);
    const float radius = std::sqrt(RangeOf(NextFloat(), 0.0f, 1.0f));
    *output = Vector2f(std::cos(angle) * radius, std::sin(angle) * radius);
}

// z uniform in [-1, 1] and an angle: a uniform point on the sphere.
void PointOnSphere(float& z, float& rho, float& angle)
{
    const float r = NextFloat();
    z = (1.0f - r) - r;
    angle = RangeOf(NextFloat(), 0.0f, kTwoPi);
    rho = std::sqrt(1.0f - z * z);
}

void Random_INTERNAL_get_onUnitSphere(Vector3f* value)
{
    float z, rho, angle;
    PointOnSphere(z, rho, angle);
    *value = Vector3f(rho * std::cos(angle), rho * std::sin(angle), z);
}

void Random_INTERNAL_get_insideUnitSphere(Vector3f* value)
{
    float z, rho, angle;
    PointOnSphere(z, rho, angle);
    const float c = std::pow(NextFloat(), std::bit_cast<float>(0x3EAAAAABu)); // a third
    *value = Vector3f(c * rho * std::cos(angle), c * rho * std::sin(angle), c * z);
}

} // namespace

void RegisterRandomBindings()
{
    RegisterInternalCall("VorlaEngine.Random::GetRandomUnitCircle",
                         reinterpret_cast<const void*>(&Random_GetRandomUnitCircle));
    RegisterInternalCall("VorlaEngine.Random::INTERNAL_get_insideUnitSphere",
                         reinterpret_cast<const void*>(&Random_INTERNAL_get_insideUnitSphere));
    RegisterInternalCall("VorlaEngine.Random::INTERNAL_get_onUnitSphere",
                         reinterpret_cast<const void*>(&Random_INTERNAL_get_onUnitSphere));
    RegisterInternalCall("VorlaEngine.Random::InitState", reinterpret_cast<const void*>(&Random_InitState));
    RegisterInternalCall("VorlaEngine.Random::Range", reinterpret_cast<const void*>(&Random_Range));
    RegisterInternalCall("VorlaEngine.Random::RandomRangeInt", reinterpret_cast<const void*>(&Random_RandomRangeInt));
    RegisterInternalCall("VorlaEngine.Random::get_value", reinterpret_cast<const void*>(&Random_get_value));
}
