// VorlaEngine.Mathf: the scalar functions and constants of the scripting API. Everything is
// computed here except the gamma conversions and the Perlin noise, which are internal
// calls.
#pragma once

#include <cmath>
#include <cstdint>

#include "Platform/tarnic/TarnicObject.h"
#include "Platform/tarnic/TarnicRuntime.h"
#include "Platform/tarnic/text/SystemMath.h"
#include "Scripting/VorlaEngine/math/MathSupport.h"

namespace VorlaEngine {

// The float limits Mathf.Epsilon is chosen from: the smallest normal and denormal singles,
// and whether denormals are flushed to zero (they are, so Epsilon is the smallest normal).
struct FloatLimits
{
    TARNIC_STRUCT(FloatLimits)

    struct Statics
    {
        float SmallestNormal;
        float SmallestDenormal;
        bool FlushesDenormals;
    };
    static void StaticConstructor();
};

struct Mathf
{
    TARNIC_STRUCT(Mathf)

    struct Statics
    {
        float Epsilon;
    };
    static void StaticConstructor();

    static constexpr float kDeg2Rad = 0.0174532924f; // bits 0x3C8EFA35
    static constexpr float kRad2Deg = 57.29578f;     // bits 0x42652EE1

    // The static field Epsilon (1.17549435e-38), after the class's initialisation.
    static float Epsilon()
    {
        TarnicClass* klass = StaticClass();
        TarnicEnsureStatics(klass);
        return static_cast<const Statics*>(klass->m_StaticFields)->Epsilon;
    }

    static float Sin(float f) { return static_cast<float>(std::sin(static_cast<double>(f))); }
    static float Cos(float f) { return static_cast<float>(std::cos(static_cast<double>(f))); }
    static float Tan(float f) { return static_cast<float>(std::tan(static_cast<double>(f))); }
    static float Acos(float f) { return static_cast<float>(std::acos(static_cast<double>(f))); }
    static float Sqrt(float f) { return std::sqrt(f); }
    static float Abs(float f) { return std::fabs(f); }
    static int32_t Abs(int32_t value) { return System::Math::Abs(value); }

    // A NaN first argument gives the second.
    static float Min(float a, float b) { return a < b ? a : b; }
    static float Max(float a, float b) { return a > b ? a : b; }
    static int32_t Min(int32_t a, int32_t b) { return a < b ? a : b; }
    static int32_t Max(int32_t a, int32_t b) { return a > b ? a : b; }

    static float Pow(float f, float p)
    {
        return static_cast<float>(std::pow(static_cast<double>(f), static_cast<double>(p)));
    }
    // A zero result is +0.
    static float Log(float f, float p)
    {
        const double result = System::Math::Log(static_cast<double>(f), static_cast<double>(p));
        return result == 0.0 ? 0.0f : static_cast<float>(result);
    }
    static float Ceil(float f) { return std::ceil(f); }
    static float Floor(float f) { return std::floor(f); }
    // Halves to the even neighbour, in double precision.
    static float Round(float f) { return static_cast<float>(System::Math::Round(static_cast<double>(f))); }
    static int32_t CeilToInt(float f) { return MathSupport::SaturateToInt(std::ceil(f)); }
    static int32_t FloorToInt(float f) { return MathSupport::SaturateToInt(std::floor(f)); }
    static int32_t RoundToInt(float f)
    {
        return MathSupport::SaturateToInt(System::Math::Round(static_cast<double>(f)));
    }
    // 1 for zero (either sign), -1 for negatives and NaN.
    static float Sign(float f) { return f >= 0.0f ? 1.0f : -1.0f; }

    // min is tested first, so min above max gives min.
    static float Clamp(float value, float min, float max)
    {
        if (value < min)
            return min;
        if (value > max)
            return max;
        return value;
    }
    static int32_t Clamp(int32_t value, int32_t min, int32_t max)
    {
        if (value < min)
            return min;
        if (value > max)
            return max;
        return value;
    }
    // NaN stays NaN.
    static float Clamp01(float value)
    {
        if (value < 0.0f)
            return 0.0f;
        return value > 1.0f ? 1.0f : value;
    }
    static float Lerp(float a, float b, float t) { return (b - a) * Clamp01(t) + a; }
    static float InverseLerp(float a, float b, float value)
    {
        if (a == b)
            return 0.0f;
        return Clamp01((value - a) / (b - a));
    }
    static bool Approximately(float a, float b)
    {
        const float relative = 9.99999997e-07f * Max(Abs(a), Abs(b)); // 1e-6, bits 0x358637BD
        return Abs(b - a) < Max(relative, Epsilon() * 8.0f);
    }
    // Critically damped approach of target; the velocity is the caller's state. A step of
    // zero time that ends at the goal leaves the velocity 0 (not 0 / 0).
    static float SmoothDamp(float current, float target, float& currentVelocity, float smoothTime, float maxSpeed,
                            float deltaTime);
    static float Repeat(float t, float length) { return t - Floor(t / length) * length; }
    static float PingPong(float t, float length)
    {
        t = Repeat(t, length * 2.0f);
        return length - Abs(t - length);
    }
    static float DeltaAngle(float current, float target)
    {
        const float delta = Repeat(target - current, 360.0f);
        return delta > 180.0f ? delta - 360.0f : delta;
    }

    static float GammaToLinearSpace(float value);
    static float LinearToGammaSpace(float value);
    // The engine's gradient noise mapped into about [0, 1].
    static float PerlinNoise(float x, float y);
};

} // namespace VorlaEngine
