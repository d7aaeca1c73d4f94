#include "Runtime/meshes/wind/SpeedTreeWind.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "Runtime/meshes/wind/WindMath.h"

namespace {

inline double Clamp01(double value)
{
    return value < 0.0 ? 0.0 : (value > 1.0 ? 1.0 : value);
}

inline double SmoothStep(double h)
{
    return h * h * (3.0 - 2.0 * h);
}

inline double Lerp(double a, double b, double t)
{
    return a + (b - a) * t;
}

inline double Sigmoid(double g)
{
    return 1.0 / (1.0 + std::exp(-(12.0 * g - 6.0)));
}

} // namespace

void WindGustRandom::Reset()
{
    m_State[0] = 0;
    m_State[1] = 1;
    m_State[2] = 0x6C078966u;
    m_State[3] = 0x714ACB3Fu;
}

uint32_t WindGustRandom::NextWord()
{
    const uint32_t t = m_State[0] ^ (m_State[0] << 11);
    m_State[0] = m_State[1];
    m_State[1] = m_State[2];
    m_State[2] = m_State[3];
    m_State[3] = m_State[3] ^ (m_State[3] >> 19) ^ t ^ (t >> 8);
    return m_State[3];
}

WindGustRandom& GetWindGustRandom()
{
    static WindGustRandom random;
    return random;
}

SpeedTreeWind::SpeedTreeWind()
{
    std::fill(std::begin(m_Parameters), std::end(m_Parameters), 0.0f);
    std::fill(std::begin(m_OscillatorSteps), std::end(m_OscillatorSteps), 0.0f);
    std::fill(std::begin(m_OscillatorTotals), std::end(m_OscillatorTotals), 0.0f);
    std::fill(std::begin(m_Outputs), std::end(m_Outputs), Vector4f(0.0f, 0.0f, 0.0f, 0.0f));
}

void SpeedTreeWind::SetDirectionAndStrength(const Vector3f& direction, float strength)
{
    if (!(direction == m_TargetDirection)) {
        m_PreviousDirection = m_Direction;
        m_DirectionStart = m_LastTime;
        m_MidwayDirection = NormalizeSafe((m_Direction + direction) / 2.0f);
        // How far the turn goes: 1 for a reversal, 0 for no turn.
        const double l = 1.0 - (Dot(m_Direction, direction) + 1.0) / 2.0;
        const double e = m_DirectionChangeDuration;
        m_DirectionEnd = m_LastTime + e * l + (e / 2.0) * (1.0 - l);
        m_TargetDirection = direction;
    }
    if (static_cast<double>(strength) != m_TargetStrength) {
        m_StrengthStart = m_LastTime;
        const double f = std::fabs(static_cast<double>(strength) - m_Strength);
        const double d = m_StrengthChangeDuration;
        m_StrengthEnd = m_LastTime + d * f + (d / 2.0) * (1.0 - f);
        m_PreviousStrength = m_Strength;
        m_TargetStrength = strength;
    }
}

float SpeedTreeWind::Curve(int index) const
{
    const float* b = m_Parameters;
    return b[index + m_LevelLow] * (1.0f - m_LevelFraction) + b[index + m_LevelHigh] * m_LevelFraction;
}

void SpeedTreeWind::UpdateGust(double t, double dt)
{
    const float* b = m_Parameters;
    WindGustRandom& random = GetWindGustRandom();
    const double d = m_StrengthChangeDuration;
    if (t > m_GustEnd || (t > m_GustRiseEnd && t < m_GustHoldEnd)) {
        const double r = random.NextFloat();
        if (dt * (1.0 - r) < b[322] * dt * 0.01) {
            m_GustStart = t;
            m_PreviousGust = m_Gust;
            const double r2 = random.NextFloat();
            m_GustTarget = std::min(b[323] * r2 + b[324] * (1.0 - r2), 1.0 - m_Strength);
            const double q = std::fabs(m_GustTarget - m_Strength);
            const double span = d * q + (d / 2.0) * (1.0 - q);
            const double speed = m_GustTarget > m_Gust ? b[327] : b[328];
            const double r3 = random.NextFloat();
            m_GustRiseEnd = t + speed * (span * r3 + 2.0 * span * (1.0 - r3));
            const double r4 = random.NextFloat();
            m_GustHoldEnd = m_GustRiseEnd + (b[325] * r4 + b[326] * (1.0 - r4));
            const double r5 = random.NextFloat();
            m_GustEnd = m_GustHoldEnd + b[328] * (2.0 * span * r5 + 3.0 * span * (1.0 - r5));
        }
    }
    if (t < m_GustRiseEnd) {
        const double g = (t - m_GustStart) / (m_GustRiseEnd - m_GustStart);
        m_Gust = static_cast<float>(Lerp(m_PreviousGust, m_GustTarget, Sigmoid(g)));
    } else if (t > m_GustHoldEnd && m_GustEnd > 0.0 && m_GustEnd != m_GustHoldEnd && m_GustEnd >= m_GustHoldEnd) {
        const double g = (t - m_GustHoldEnd) / (m_GustEnd - m_GustHoldEnd);
        m_Gust = static_cast<float>(m_GustTarget * (1.0 - (g / 2.0 + Sigmoid(g) / 2.0)));
    }
    m_Gust = std::clamp(m_Gust, 0.0f, 1.0f);
}

void SpeedTreeWind::Advance(bool enabled, double t)
{
    const double dt = m_LastTime == -1.0 ? 0.0 : t - m_LastTime;
    m_LastTime = t;
    Vector4f* out = m_Outputs;

    if (!enabled) {
        // A calm tree: the fixed ones, the components no advance writes, and zero elsewhere.
        const Vector4f whip = out[kWindBranchWhip], adherences = out[kWindBranchAdherences];
        const Vector4f turbulences = out[kWindTurbulences], leaf1Ripple = out[kWindLeaf1Ripple];
        const Vector4f leaf1Twitch = out[kWindLeaf1Twitch], leaf2Ripple = out[kWindLeaf2Ripple];
        const Vector4f leaf2Twitch = out[kWindLeaf2Twitch];
        const float anchorLength = out[kWindBranchAnchor].w;
        std::fill(std::begin(m_Outputs), std::end(m_Outputs), Vector4f(0.0f, 0.0f, 0.0f, 0.0f));
        out[kWindVector].x = 1.0f;
        out[kWindGlobal].z = 1.0f;
        out[kWindGlobal].w = 1.0f;
        out[kWindLeaf1Ripple].z = 1.0f;
        out[kWindLeaf2Ripple].z = 1.0f;
        out[kWindFrondRipple].w = 1.0f;
        out[kWindBranchWhip].z = whip.z;
        out[kWindBranchWhip].w = whip.w;
        out[kWindBranchAnchor].w = anchorLength;
        out[kWindBranchAdherences].w = adherences.w;
        out[kWindTurbulences].z = turbulences.z;
        out[kWindTurbulences].w = turbulences.w;
        out[kWindLeaf1Ripple].w = leaf1Ripple.w;
        out[kWindLeaf1Twitch].w = leaf1Twitch.w;
        out[kWindLeaf2Ripple].w = leaf2Ripple.w;
        out[kWindLeaf2Twitch].w = leaf2Twitch.w;
        return;
    }

    if (m_GustingEnabled)
        UpdateGust(t, dt);

    // Direction: eased through the midway vector.
    double h = m_DirectionStart == m_DirectionEnd
                   ? 1.0
                   : Clamp01((t - m_DirectionStart) / (m_DirectionEnd - m_DirectionStart));
    h = h / 2.0 + SmoothStep(h) / 2.0;
    const Vector3f direction = h < 0.5
                                   ? Lerp(m_PreviousDirection, m_MidwayDirection, static_cast<float>(2.0 * h))
                                   : Lerp(m_MidwayDirection, m_TargetDirection, static_cast<float>(2.0 * (h - 0.5)));
    m_Direction = NormalizeSafe(direction);

    // Strength, and the effective strength with the gust.
    const double v =
        m_StrengthStart == m_StrengthEnd ? 0.0 : Clamp01((t - m_StrengthStart) / (m_StrengthEnd - m_StrengthStart));
    m_Strength = static_cast<float>(Lerp(m_PreviousStrength, m_TargetStrength, SmoothStep(v)));
    const float w = std::clamp(m_Gust + m_Strength, 0.0f, 1.0f);

    // The strength level between two of the curves' ten values.
    const int c = static_cast<int>(std::floor(w * 9.0f));
    if (c > 8) {
        m_LevelLow = m_LevelHigh = 9;
        m_LevelFraction = 0.0f;
    } else if (c < 0) {
        m_LevelLow = m_LevelHigh = 0;
        m_LevelFraction = 0.0f;
    } else {
        m_LevelLow = c;
        m_LevelHigh = c + 1;
        m_LevelFraction = w * 9.0f - static_cast<float>(c);
    }

    for (int k = 0; k < kOscillatorCount; ++k) {
        m_OscillatorSteps[k] = static_cast<float>(dt * Curve(10 * k));
        m_OscillatorTotals[k] += m_OscillatorSteps[k];
    }

    const float* b = m_Parameters;
    const float* total = m_OscillatorTotals;
    const float kTiny = 1.0f / 8388608.0f; // 2^-23
    auto twitch = [&](int scalar, int curve) {
        const float divisor = Curve(curve);
        return divisor < kTiny ? 0.0f : 10.0f * b[scalar] / divisor;
    };

    out[kWindVector] = Vector4f(m_Direction.x, m_Direction.y, m_Direction.z, w);
    out[kWindGlobal] = Vector4f(total[0], Curve(102), b[100] == 0.0f ? 1.0f : 1.0f / b[100], b[101]);
    out[kWindBranch] = Vector4f(total[1], Curve(122), total[2], Curve(155));
    out[kWindBranchTwitch] = Vector4f(b[153], b[154], b[186], b[187]);
    out[kWindBranchWhip].x = Curve(142);
    out[kWindBranchWhip].y = Curve(175);

    // The branch anchor: a base vector pushed along the wind, as a direction and a length.
    const Vector3f push = NormalizeSafe(Vector3f(m_Direction.x, m_Direction.y + m_AnchorHeightBias, m_Direction.z));
    const Vector3f anchor = Vector3f(b[329], b[330], b[331]) + push * (b[332] * m_AnchorScale);
    const float anchorLength = Magnitude(anchor);
    out[kWindBranchAnchor] = anchorLength > 0.0f ? Vector4f(anchor.x / anchorLength, anchor.y / anchorLength,
                                                            anchor.z / anchorLength, anchorLength)
                                                 : Vector4f(0.0f, 0.0f, 0.0f, 0.0f);

    out[kWindBranchAdherences].x = Curve(112);
    out[kWindBranchAdherences].y = Curve(132) * (m_ScaleAdherenceY ? b[332] : 1.0f);
    out[kWindBranchAdherences].z = Curve(165) * (m_ScaleAdherenceZ ? b[332] : 1.0f);
    out[kWindTurbulences].x = b[152];
    out[kWindTurbulences].y = b[185];

    out[kWindLeaf1Ripple].x = total[3];
    out[kWindLeaf1Ripple].y = Curve(188);
    out[kWindLeaf1Ripple].z = b[243];
    out[kWindLeaf1Tumble] = Vector4f(total[4], Curve(198), Curve(208), Curve(218));
    out[kWindLeaf1Twitch].x = Curve(228);
    out[kWindLeaf1Twitch].y = twitch(238, 50);
    out[kWindLeaf1Twitch].z = total[5];

    out[kWindLeaf2Ripple].x = total[6];
    out[kWindLeaf2Ripple].y = Curve(244);
    out[kWindLeaf2Ripple].z = b[299];
    out[kWindLeaf2Tumble] = Vector4f(total[7], Curve(254), Curve(264), Curve(274));
    out[kWindLeaf2Twitch].x = Curve(284);
    out[kWindLeaf2Twitch].y = twitch(294, 80);
    out[kWindLeaf2Twitch].z = total[8];

    out[kWindFrondRipple] = Vector4f(total[9], Curve(300), b[310], b[311]);
}
