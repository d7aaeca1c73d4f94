// Game.Easing: the interpolation curves of the game's animated movements, each mapping a
// progress t (normally 0 .. 1, never clamped) to a value between a start and an end, and a
// table of them that data selects by index, also for vectors and colours.
#pragma once

#include <cstdint>

#include "Platform/tarnic/TarnicArray.h"
#include "Platform/tarnic/delegates/TarnicDelegate.h"
#include "Scripting/VorlaEngine/math/Color.h"
#include "Scripting/VorlaEngine/math/Vector2.h"
#include "Scripting/VorlaEngine/math/Vector3.h"

namespace Game {

class EasingFunc : public System::DelegateOf<float(float, float, float)>
{
    TARNIC_DELEGATE(EasingFunc, float(float, float, float))
};

class Easing final : public System::Object
{
    TARNIC_CLASS(Easing, System::Object)

    // Table order, fixed: data refers to curves by these indices.
    enum Index : int32_t
    {
        kLinear,
        kInQuad,
        kOutQuad,
        kInOutQuad,
        kInCubic,
        kOutCubic,
        kInOutCubic,
        kInQuart,
        kOutQuart,
        kInOutQuart,
        kInSine,
        kOutSine,
        kInOutSine,
        kInBack,
        kOutBack,
        kInOutBack,
        kInBounce,
        kOutBounce,
        kArc,
        kCount
    };

    struct Statics
    {
        float overshoot;
        Ref<Array<Ref<EasingFunc>>> table;
    };
    static Statics& GetStatics();
    static void StaticConstructor();

    static float Linear(float start, float end, float t);
    static float InQuad(float start, float end, float t);
    static float OutQuad(float start, float end, float t);
    static float InOutQuad(float start, float end, float t);
    static float InCubic(float start, float end, float t);
    static float OutCubic(float start, float end, float t);
    static float InOutCubic(float start, float end, float t);
    static float InQuart(float start, float end, float t);
    static float OutQuart(float start, float end, float t);
    static float InOutQuart(float start, float end, float t);
    static float InQuint(float start, float end, float t);
    static float OutQuint(float start, float end, float t);
    static float InOutQuint(float start, float end, float t);
    static float InSine(float start, float end, float t);
    static float OutSine(float start, float end, float t);
    static float InOutSine(float start, float end, float t);
    // Reaches end half-way and returns to start at t = 1.
    static float Arc(float start, float end, float t);
    static float InBack(float start, float end, float t);
    static float OutBack(float start, float end, float t);
    static float InOutBack(float start, float end, float t);
    static float InBounce(float start, float end, float t);
    static float OutBounce(float start, float end, float t);
    static float InOutBounce(float start, float end, float t);

    // table[index] (start, end, t); an index outside the table raises
    // System.IndexOutOfRangeException.
    static float Evaluate(int32_t index, float start, float end, float t);
    static VorlaEngine::Vector2 EvaluateVector2(int32_t index, VorlaEngine::Vector2 from, VorlaEngine::Vector2 to,
                                                float t);
    static VorlaEngine::Vector3 EvaluateVector3(int32_t index, VorlaEngine::Vector3 from, VorlaEngine::Vector3 to,
                                                float t);
    // Through the colour lerp, which clamps: overshooting curves stop at the end colours.
    static VorlaEngine::Color EvaluateColor(int32_t index, VorlaEngine::Color from, VorlaEngine::Color to, float t);
    static VorlaEngine::Vector2 LerpVector2(VorlaEngine::Vector2 from, VorlaEngine::Vector2 to, float t);
    static VorlaEngine::Vector3 LerpVector3(VorlaEngine::Vector3 from, VorlaEngine::Vector3 to, float t);
};

} // namespace Game
