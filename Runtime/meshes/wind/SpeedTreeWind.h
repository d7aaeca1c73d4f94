// The tree wind of one local wind object: turns a wind direction and strength into smoothly
// changing direction and strength, random gusts and ten oscillator accumulators, laid out
// as the 15 shader vectors of the tree-wind shaders. The parameter block holds curves of
// ten values, one per wind strength level 0-9, and scalars; its contents come with tree
// assets.
#pragma once

#include <cstdint>

#include "Runtime/foundation/math/Vector3.h"
#include "Runtime/foundation/math/Vector4.h"

// The output vectors, in the order of their shader properties.
enum WindShaderVector
{
    kWindVector,
    kWindGlobal,
    kWindBranch,
    kWindBranchTwitch,
    kWindBranchWhip,
    kWindBranchAnchor,
    kWindBranchAdherences,
    kWindTurbulences,
    kWindLeaf1Ripple,
    kWindLeaf1Tumble,
    kWindLeaf1Twitch,
    kWindLeaf2Ripple,
    kWindLeaf2Tumble,
    kWindLeaf2Twitch,
    kWindFrondRipple,
    kWindShaderVectorCount
};

// The engine-wide generator of gust draws (main thread only): a xorshift with 128 bits of
// state, started from 0, 1, 0x6C078966, 0x714ACB3F.
class WindGustRandom
{
public:
    WindGustRandom() { Reset(); }
    void Reset();
    uint32_t NextWord();
    // [0, 1): the low 23 bits of the next word.
    float NextFloat() { return static_cast<float>(NextWord() & 0x7FFFFF) * 1.192093e-7f; }

private:
    uint32_t m_State[4];
};
WindGustRandom& GetWindGustRandom();

class SpeedTreeWind
{
public:
    enum
    {
        kParameterCount = 340,
        kOscillatorCount = 10,
    };

    SpeedTreeWind();

    void SetDirectionAndStrength(const Vector3f& direction, float strength);
    // Moves the wind to time t; disabled, the outputs take the fixed pattern of a calm tree.
    void Advance(bool enabled, double time);
    void UpdateGust(double time, double deltaTime);

    // The value of the curve at index i for the current strength level.
    float Curve(int index) const;
    const Vector4f& GetOutput(WindShaderVector which) const { return m_Outputs[which]; }

    // Durations.
    float m_StrengthChangeDuration = 0.0f;  // D
    float m_DirectionChangeDuration = 0.0f; // E
    float m_AnchorHeightBias = 0.0f;
    float m_AnchorScale = 0.0f;
    // The parameter block B.
    float m_Parameters[kParameterCount];
    // Scale the branch adherences' y (option 2) or z (option 3) by B[332].
    bool m_ScaleAdherenceY = false;
    bool m_ScaleAdherenceZ = false;

    // Current state.
    float m_Strength = 0.0f;
    Vector3f m_Direction = Vector3f(0.0f, 0.0f, 0.0f);
    double m_LastTime = -1.0;
    bool m_GustingEnabled = false;
    float m_Gust = 0.0f;
    double m_GustTarget = 0.0;
    double m_GustRiseEnd = 0.0;
    double m_GustHoldEnd = 0.0;
    double m_GustEnd = 0.0;
    double m_GustStart = 0.0;
    double m_PreviousGust = 0.0;

    // Strength transition.
    double m_TargetStrength = 0.0;
    double m_StrengthStart = 0.0;
    double m_StrengthEnd = 0.0;
    double m_PreviousStrength = 0.0;

    // Direction transition.
    Vector3f m_TargetDirection = Vector3f(0.0f, 0.0f, 0.0f);
    Vector3f m_MidwayDirection = Vector3f(0.0f, 0.0f, 0.0f);
    double m_DirectionStart = 0.0;
    double m_DirectionEnd = 0.0;
    Vector3f m_PreviousDirection = Vector3f(0.0f, 0.0f, 0.0f);

    float m_OscillatorSteps[kOscillatorCount];
    float m_OscillatorTotals[kOscillatorCount];
    Vector4f m_Outputs[kWindShaderVectorCount];

    // The strength level of the last advance: the curve ends and the fraction between.
    int m_LevelLow = 0;
    int m_LevelHigh = 0;
    float m_LevelFraction = 0.0f;
};

// A wind at a place: the positioned winds of the manager add the spherical zones that reach
// them.
struct PositionedWind
{
    Vector3f position = Vector3f(0.0f, 0.0f, 0.0f);
    float extent = 0.0f;
    SpeedTreeWind wind;
    bool needsUpdate = false;
};
