#include "Game/framework/math/Easing.h"

#include <cmath>

#include "Platform/tarnic/TarnicRegistration.h"

namespace Game {

namespace {

constexpr float kPi = 3.1415927f;
constexpr float kBounce = 7.5625f;

// The bounce profile: four parabolic arcs of decreasing height.
float BounceProfile(float t)
{
    if (t < 1.0f / 2.75f)
        return kBounce * t * t;
    if (t < 2.0f / 2.75f) {
        t -= 1.5f / 2.75f;
        return kBounce * t * t + 0.75f;
    }
    if (t < 2.5f / 2.75f) {
        t -= 2.25f / 2.75f;
        return kBounce * t * t + 0.9375f;
    }
    t -= 2.625f / 2.75f;
    return kBounce * t * t + 0.984375f;
}

float Overshoot()
{
    return Easing::GetStatics().overshoot;
}

} // namespace

Easing::Statics& Easing::GetStatics()
{
    TarnicClass* klass = StaticClass();
    TarnicEnsureStatics(klass);
    return *static_cast<Statics*>(klass->m_StaticFields);
}

void Easing::StaticConstructor()
{
    Statics& s = *static_cast<Statics*>(StaticClass()->m_StaticFields);
    s.overshoot = 1.70158f;
    Ref<Array<Ref<EasingFunc>>> table = Array<Ref<EasingFunc>>::New(kCount);
    TarnicClass* self = StaticClass();
    table[kLinear] = TarnicNewStaticDelegate<EasingFunc, &Easing::Linear>(self);
    table[kInQuad] = TarnicNewStaticDelegate<EasingFunc, &Easing::InQuad>(self);
    table[kOutQuad] = TarnicNewStaticDelegate<EasingFunc, &Easing::OutQuad>(self);
    table[kInOutQuad] = TarnicNewStaticDelegate<EasingFunc, &Easing::InOutQuad>(self);
    table[kInCubic] = TarnicNewStaticDelegate<EasingFunc, &Easing::InCubic>(self);
    table[kOutCubic] = TarnicNewStaticDelegate<EasingFunc, &Easing::OutCubic>(self);
    table[kInOutCubic] = TarnicNewStaticDelegate<EasingFunc, &Easing::InOutCubic>(self);
    table[kInQuart] = TarnicNewStaticDelegate<EasingFunc, &Easing::InQuart>(self);
    table[kOutQuart] = TarnicNewStaticDelegate<EasingFunc, &Easing::OutQuart>(self);
    table[kInOutQuart] = TarnicNewStaticDelegate<EasingFunc, &Easing::InOutQuart>(self);
    table[kInSine] = TarnicNewStaticDelegate<EasingFunc, &Easing::InSine>(self);
    table[kOutSine] = TarnicNewStaticDelegate<EasingFunc, &Easing::OutSine>(self);
    table[kInOutSine] = TarnicNewStaticDelegate<EasingFunc, &Easing::InOutSine>(self);
    table[kInBack] = TarnicNewStaticDelegate<EasingFunc, &Easing::InBack>(self);
    table[kOutBack] = TarnicNewStaticDelegate<EasingFunc, &Easing::OutBack>(self);
    table[kInOutBack] = TarnicNewStaticDelegate<EasingFunc, &Easing::InOutBack>(self);
    table[kInBounce] = TarnicNewStaticDelegate<EasingFunc, &Easing::InBounce>(self);
    table[kOutBounce] = TarnicNewStaticDelegate<EasingFunc, &Easing::OutBounce>(self);
    table[kArc] = TarnicNewStaticDelegate<EasingFunc, &Easing::Arc>(self);
    s.table = table;
}

float Easing::Linear(float start, float end, float t)
{
    return (end - start) * t + start;
}

float Easing::InQuad(float start, float end, float t)
{
    return (end - start) * t * t + start;
}

float Easing::OutQuad(float start, float end, float t)
{
    return -(end - start) * t * (t - 2.0f) + start;
}

float Easing::InOutQuad(float start, float end, float t)
{
    const float half = (end - start) * 0.5f;
    const float u = t * 2.0f;
    if (u < 1.0f)
        return half * u * u + start;
    return -half * ((u - 1.0f) * (u - 3.0f) - 1.0f) + start;
}

float Easing::InCubic(float start, float end, float t)
{
    return (end - start) * t * t * t + start;
}

float Easing::OutCubic(float start, float end, float t)
{
    const float u = t - 1.0f;
    return (end - start) * (u * u * u + 1.0f) + start;
}

float Easing::InOutCubic(float start, float end, float t)
{
    const float half = (end - start) * 0.5f;
    const float u = t * 2.0f;
    if (u < 1.0f)
        return half * u * u * u + start;
    const float v = u - 2.0f;
    return half * (v * v * v + 2.0f) + start;
}

float Easing::InQuart(float start, float end, float t)
{
    return (end - start) * t * t * t * t + start;
}

float Easing::OutQuart(float start, float end, float t)
{
    const float u = t - 1.0f;
    return -(end - start) * (u * u * u * u - 1.0f) + start;
}

float Easing::InOutQuart(float start, float end, float t)
{
    const float half = (end - start) * 0.5f;
    const float u = t * 2.0f;
    if (u < 1.0f)
        return half * u * u * u * u + start;
    const float v = u - 2.0f;
    return -half * (v * v * v * v - 2.0f) + start;
}

float Easing::InQuint(float start, float end, float t)
{
    return (end - start) * t * t * t * t * t + start;
}

float Easing::OutQuint(float start, float end, float t)
{
    const float u = t - 1.0f;
    return (end - start) * (u * u * u * u * u + 1.0f) + start;
}

float Easing::InOutQuint(float start, float end, float t)
{
    const float half = (end - start) * 0.5f;
    const float u = t * 2.0f;
    if (u < 1.0f)
        return half * u * u * u * u * u + start;
    const float v = u - 2.0f;
    return half * (v * v * v * v * v + 2.0f) + start;
}

float Easing::InSine(float start, float end, float t)
{
    return (end - start) * (std::sin(t * kPi * 0.5f - kPi * 0.5f) + 1.0f) + start;
}

float Easing::OutSine(float start, float end, float t)
{
    return (end - start) * std::sin(t * kPi * 0.5f) + start;
}

float Easing::InOutSine(float start, float end, float t)
{
    return (end - start) * (std::sin(t * kPi - kPi * 0.5f) * 0.5f + 0.5f) + start;
}

float Easing::Arc(float start, float end, float t)
{
    return (end - start) * std::sin(t * kPi) + start;
}

float Easing::InBack(float start, float end, float t)
{
    const float s = Overshoot();
    return (end - start) * t * t * ((s + 1.0f) * t - s) + start;
}

float Easing::OutBack(float start, float end, float t)
{
    const float s = Overshoot();
    const float u = t - 1.0f;
    return (end - start) * (u * u * ((s + 1.0f) * u + s) + 1.0f) + start;
}

float Easing::InOutBack(float start, float end, float t)
{
    const float s = Overshoot() * 1.525f;
    const float half = (end - start) * 0.5f;
    const float u = t * 2.0f;
    if (u < 1.0f)
        return half * (u * u * ((s + 1.0f) * u - s)) + start;
    const float v = u - 2.0f;
    return half * (v * v * ((s + 1.0f) * v + s) + 2.0f) + start;
}

float Easing::OutBounce(float start, float end, float t)
{
    return (end - start) * BounceProfile(t) + start;
}

float Easing::InBounce(float start, float end, float t)
{
    const float delta = end - start;
    return delta - delta * BounceProfile(1.0f - t) + start;
}

float Easing::InOutBounce(float start, float end, float t)
{
    const float delta = end - start;
    if (t < 0.5f)
        return (delta - delta * BounceProfile(1.0f - t * 2.0f)) * 0.5f + start;
    return delta * BounceProfile(t * 2.0f - 1.0f) * 0.5f + delta * 0.5f + start;
}

float Easing::Evaluate(int32_t index, float start, float end, float t)
{
    return GetStatics().table[index]->Invoke(start, end, t);
}

VorlaEngine::Vector2 Easing::EvaluateVector2(int32_t index, VorlaEngine::Vector2 from, VorlaEngine::Vector2 to, float t)
{
    return LerpVector2(from, to, Evaluate(index, 0.0f, 1.0f, t));
}

VorlaEngine::Vector3 Easing::EvaluateVector3(int32_t index, VorlaEngine::Vector3 from, VorlaEngine::Vector3 to, float t)
{
    return LerpVector3(from, to, Evaluate(index, 0.0f, 1.0f, t));
}

VorlaEngine::Color Easing::EvaluateColor(int32_t index, VorlaEngine::Color from, VorlaEngine::Color to, float t)
{
    return VorlaEngine::Color::Lerp(from, to, Evaluate(index, 0.0f, 1.0f, t));
}

VorlaEngine::Vector2 Easing::LerpVector2(VorlaEngine::Vector2 from, VorlaEngine::Vector2 to, float t)
{
    return VorlaEngine::Vector2(from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t);
}

VorlaEngine::Vector3 Easing::LerpVector3(VorlaEngine::Vector3 from, VorlaEngine::Vector3 to, float t)
{
    return VorlaEngine::Vector3(from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t,
                                from.z + (to.z - from.z) * t);
}

} // namespace Game

using Game::Easing;

TARNIC_DEFINE_DELEGATE(Game::EasingFunc, "Game", "EasingFunc")
TARNIC_DEFINE_CLASS(Game::Easing, "Game", "Easing", [](TarnicClassBuilder& b) {
    b.Statics<Easing::Statics>();
    TARNIC_STATIC_FIELD(b, Easing::Statics, overshoot, kTarnicFieldPrivate);
    TARNIC_STATIC_FIELD(b, Easing::Statics, table, kTarnicFieldPrivate);
    b.StaticConstructor(&Easing::StaticConstructor);
    TARNIC_METHOD(b, Easing, Linear);
    TARNIC_METHOD(b, Easing, InQuad);
    TARNIC_METHOD(b, Easing, OutQuad);
    TARNIC_METHOD(b, Easing, InOutQuad);
    TARNIC_METHOD(b, Easing, InCubic);
    TARNIC_METHOD(b, Easing, OutCubic);
    TARNIC_METHOD(b, Easing, InOutCubic);
    TARNIC_METHOD(b, Easing, InQuart);
    TARNIC_METHOD(b, Easing, OutQuart);
    TARNIC_METHOD(b, Easing, InOutQuart);
    TARNIC_METHOD(b, Easing, InQuint);
    TARNIC_METHOD(b, Easing, OutQuint);
    TARNIC_METHOD(b, Easing, InOutQuint);
    TARNIC_METHOD(b, Easing, InSine);
    TARNIC_METHOD(b, Easing, OutSine);
    TARNIC_METHOD(b, Easing, InOutSine);
    TARNIC_METHOD(b, Easing, Arc);
    TARNIC_METHOD(b, Easing, InBack);
    TARNIC_METHOD(b, Easing, OutBack);
    TARNIC_METHOD(b, Easing, InOutBack);
    TARNIC_METHOD(b, Easing, InBounce);
    TARNIC_METHOD(b, Easing, OutBounce);
    TARNIC_METHOD(b, Easing, InOutBounce);
    TARNIC_METHOD(b, Easing, Evaluate);
    TARNIC_METHOD(b, Easing, EvaluateVector2);
    TARNIC_METHOD(b, Easing, EvaluateVector3);
    TARNIC_METHOD(b, Easing, EvaluateColor);
    TARNIC_METHOD(b, Easing, LerpVector2);
    TARNIC_METHOD(b, Easing, LerpVector3);
})
