#include "Scripting/VorlaEngine/math/Random.h"

#include "Platform/tarnic/TarnicInternalCall.h"
#include "Platform/tarnic/TarnicRegistration.h"

namespace VorlaEngine {

void Random::InitState(int32_t seed)
{
    typedef void (*Native)(int32_t);
    TARNIC_ICALL(Native, "VorlaEngine.Random::InitState(System.Int32)")(seed);
}

float Random::Range(float min, float max)
{
    typedef float (*Native)(float, float);
    return TARNIC_ICALL(Native, "VorlaEngine.Random::Range(System.Single,System.Single)")(min, max);
}

int32_t Random::RandomRangeInt(int32_t min, int32_t max)
{
    typedef int32_t (*Native)(int32_t, int32_t);
    return TARNIC_ICALL(Native, "VorlaEngine.Random::RandomRangeInt(System.Int32,System.Int32)")(min, max);
}

float Random::get_value()
{
    typedef float (*Native)();
    return TARNIC_ICALL(Native, "VorlaEngine.Random::get_value()")();
}

void Random::GetRandomUnitCircle(Vector2& output)
{
    typedef void (*Native)(Vector2*);
    TARNIC_ICALL(Native, "VorlaEngine.Random::GetRandomUnitCircle(VorlaEngine.Vector2&)")(&output);
}

void Random::INTERNAL_get_insideUnitSphere(Vector3& value)
{
    typedef void (*Native)(Vector3*);
    TARNIC_ICALL(Native, "VorlaEngine.Random::INTERNAL_get_insideUnitSphere(VorlaEngine.Vector3&)")(&value);
}

void Random::INTERNAL_get_onUnitSphere(Vector3& value)
{
    typedef void (*Native)(Vector3*);
    TARNIC_ICALL(Native, "VorlaEngine.Random::INTERNAL_get_onUnitSphere(VorlaEngine.Vector3&)")(&value);
}

} // namespace VorlaEngine

using VorlaEngine::Random;

TARNIC_DEFINE_CLASS(VorlaEngine::Random, "VorlaEngine", "Random", [](TarnicClassBuilder& b) {
    TARNIC_METHOD(b, Random, InitState);
    b.Method<static_cast<float (*)(float, float)>(&Random::Range)>("Range");
    b.Method<static_cast<int32_t (*)(int32_t, int32_t)>(&Random::Range)>("Range");
    TARNIC_METHOD(b, Random, RandomRangeInt);
    TARNIC_METHOD(b, Random, get_value);
    TARNIC_METHOD(b, Random, get_insideUnitSphere);
    TARNIC_METHOD(b, Random, get_insideUnitCircle);
    TARNIC_METHOD(b, Random, get_onUnitSphere);
    TARNIC_METHOD(b, Random, GetRandomUnitCircle);
})
