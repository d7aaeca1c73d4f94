#include "Scripting/VorlaEngine/math/Mathf.h"

#include <atomic>

#include "Platform/tarnic/TarnicInternalCall.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Scripting/VorlaEngine/math/MathRegistration.h"

namespace VorlaEngine {

void FloatLimits::StaticConstructor()
{
    Statics* statics = static_cast<Statics*>(StaticClass()->m_StaticFields);
    std::atomic_thread_fence(std::memory_order_seq_cst);
    statics->SmallestNormal = MathSupport::FromBits(0x00800000u);
    std::atomic_thread_fence(std::memory_order_seq_cst);
    statics->SmallestDenormal = MathSupport::FromBits(0x00000001u);
    std::atomic_thread_fence(std::memory_order_seq_cst);
    statics->FlushesDenormals = true;
}

void Mathf::StaticConstructor()
{
    TarnicClass* limitsClass = FloatLimits::StaticClass();
    TarnicEnsureStatics(limitsClass);
    const FloatLimits::Statics* limits = static_cast<const FloatLimits::Statics*>(limitsClass->m_StaticFields);
    const float epsilon = limits->FlushesDenormals ? limits->SmallestNormal : limits->SmallestDenormal;
    std::atomic_thread_fence(std::memory_order_seq_cst);
    static_cast<Statics*>(StaticClass()->m_StaticFields)->Epsilon = epsilon;
}

float Mathf::SmoothDamp(float current, float target, float& currentVelocity, float smoothTime, float maxSpeed,
                        float deltaTime)
{
    smoothTime = Max(9.99999975e-05f, smoothTime); // 0.0001, bits 0x38D1B717
    const float omega = 2.0f / smoothTime;
    const float x = omega * deltaTime;
    const float exp = 1.0f / (1.0f + x + 0.479999989f * x * x + 0.234999999f * x * x * x);
    float change = current - target;
    const float goal = target;
    const float maxChange = maxSpeed * smoothTime;
    change = Clamp(change, -maxChange, maxChange);
    target = current - change;
    const float temp = (currentVelocity + omega * change) * deltaTime;
    float output = target + (change + temp) * exp;
    if ((goal - current > 0.0f) == (output > goal)) {
        // Overshot: stop at the goal. Without time passing there is no velocity to derive.
        output = goal;
        currentVelocity = deltaTime == 0.0f ? 0.0f : (output - goal) / deltaTime;
    } else {
        currentVelocity = (currentVelocity - omega * temp) * exp;
    }
    return output;
}

float Mathf::GammaToLinearSpace(float value)
{
    typedef float (*Native)(float);
    return TARNIC_ICALL(Native, "VorlaEngine.Mathf::GammaToLinearSpace(System.Single)")(value);
}

float Mathf::LinearToGammaSpace(float value)
{
    typedef float (*Native)(float);
    return TARNIC_ICALL(Native, "VorlaEngine.Mathf::LinearToGammaSpace(System.Single)")(value);
}

float Mathf::PerlinNoise(float x, float y)
{
    typedef float (*Native)(float, float);
    return TARNIC_ICALL(Native, "VorlaEngine.Mathf::PerlinNoise(System.Single,System.Single)")(x, y);
}

} // namespace VorlaEngine

using VorlaEngine::FloatLimits;
using VorlaEngine::Mathf;

TARNIC_DEFINE_STRUCT(VorlaEngine::FloatLimits, "VorlaEngine", "FloatLimits", [](TarnicClassBuilder& b) {
    b.Statics<FloatLimits::Statics>();
    TARNIC_STATIC_FIELD(b, FloatLimits::Statics, SmallestNormal);
    TARNIC_STATIC_FIELD(b, FloatLimits::Statics, SmallestDenormal);
    TARNIC_STATIC_FIELD(b, FloatLimits::Statics, FlushesDenormals);
    b.StaticConstructor(&FloatLimits::StaticConstructor);
})
TARNIC_DEFINE_STRUCT(VorlaEngine::Mathf, "VorlaEngine", "Mathf", [](TarnicClassBuilder& b) {
    typedef VorlaEngine::Mathf V;
    b.Statics<Mathf::Statics>();
    TARNIC_STATIC_FIELD(b, Mathf::Statics, Epsilon);
    b.StaticConstructor(&Mathf::StaticConstructor);
    TARNIC_METHOD(b, V, Sin);
    TARNIC_METHOD(b, V, Cos);
    TARNIC_METHOD(b, V, Tan);
    TARNIC_METHOD(b, V, Acos);
    TARNIC_METHOD(b, V, Sqrt);
    TARNIC_METHOD(b, V, Pow);
    TARNIC_METHOD(b, V, Log);
    TARNIC_METHOD(b, V, Ceil);
    TARNIC_METHOD(b, V, Floor);
    TARNIC_METHOD(b, V, Round);
    TARNIC_METHOD(b, V, CeilToInt);
    TARNIC_METHOD(b, V, FloorToInt);
    TARNIC_METHOD(b, V, RoundToInt);
    TARNIC_METHOD(b, V, Sign);
    TARNIC_METHOD(b, V, Clamp01);
    TARNIC_METHOD(b, V, Lerp);
    TARNIC_METHOD(b, V, InverseLerp);
    TARNIC_METHOD(b, V, Approximately);
    TARNIC_METHOD(b, V, SmoothDamp);
    TARNIC_METHOD(b, V, Repeat);
    TARNIC_METHOD(b, V, PingPong);
    TARNIC_METHOD(b, V, DeltaAngle);
    TARNIC_METHOD(b, V, GammaToLinearSpace);
    TARNIC_METHOD(b, V, LinearToGammaSpace);
    TARNIC_METHOD(b, V, PerlinNoise);
    VORLA_OVERLOAD(b, V, Abs, float (*)(float));
    VORLA_OVERLOAD(b, V, Abs, int32_t(*)(int32_t));
    VORLA_OVERLOAD(b, V, Min, float (*)(float, float));
    VORLA_OVERLOAD(b, V, Min, int32_t(*)(int32_t, int32_t));
    VORLA_OVERLOAD(b, V, Max, float (*)(float, float));
    VORLA_OVERLOAD(b, V, Max, int32_t(*)(int32_t, int32_t));
    VORLA_OVERLOAD(b, V, Clamp, float (*)(float, float, float));
    VORLA_OVERLOAD(b, V, Clamp, int32_t(*)(int32_t, int32_t, int32_t));
})
