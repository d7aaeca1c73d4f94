#include "Runtime/animation/runtime/RootMotion.h"

#include <cmath>

#include "Runtime/animation/runtime/AvatarConstant.h"
#include "Runtime/animation/runtime/XformMath.h"

namespace velmora::animation {

using namespace velmora::math;

namespace {

// sin(2π y) for y in [-0.25, 0.25].
float SinTurn(float x)
{
    const float big = std::copysign(8388608.0f, x);
    const float nearest = (x + big) - big;
    const float y = 0.25f - std::fabs(x - nearest);
    const float y2 = y * y;
    return y * (6.2831855f - 41.283184f * y2 + 76.03546f * (y2 * y2));
}

} // namespace

xform TransformPower(const xform& x, int32_t count)
{
    if (count < 1)
        return xformIdentity();
    if (count == 1)
        return x;
    xform result = x;
    for (int32_t i = 1; i < count; ++i)
        result = xformMulUnit(result, x);
    return result;
}

xform CycleDelta(const xform& c, const xform& p, const xform& s, const xform& e, int32_t n)
{
    if (n < 1)
        return xformInvMulUnit(p, c);
    const xform toStop = xformInvMulUnit(p, e);
    const xform fromStart = xformInvMulUnit(s, c);
    if (n == 1)
        return xformMulUnit(toStop, fromStart);
    const xform cycles = TransformPower(xformInvMulUnit(s, e), n - 1);
    return xformMulUnit(xformMulUnit(toStop, cycles), fromStart);
}

void MotionVelocityFromDelta(MotionOutput& output, const xform& delta)
{
    const float e = output.m_DeltaTime;
    output.m_Velocity =
        e != 0.0f ? float4{delta.t.x / e, delta.t.y / e, delta.t.z / e, delta.t.w} : float4{0.0f, 0.0f, 0.0f, 0.0f};
}

void MotionVelocitiesFromDelta(MotionOutput& output, const xform& delta)
{
    MotionVelocityFromDelta(output, delta);
    AngularVelocityFromDelta(output, delta.q);
}

void AngularVelocityFromDelta(MotionOutput& output, const float4& q)
{
    const float e = output.m_DeltaTime;
    const float d = dot(q, q);
    // A zero rotation has no axis: no angular velocity rather than NaN.
    if (e == 0.0f || !(d > 0.0f)) {
        output.m_AngularVelocity = float4{0.0f, 0.0f, 0.0f, 0.0f};
        return;
    }
    const float4 u = rsqrt(d) * q;
    const float s = std::sqrt(u.x * u.x + u.y * u.y + u.z * u.z);
    if (s == 0.0f) {
        output.m_AngularVelocity = float4{0.0f, 0.0f, 0.0f, 0.0f};
        return;
    }
    const float angle = 2.0f * PolyAsin(s);
    const float f = angle / s / e;
    output.m_AngularVelocity = float4{u.x * f, u.y * f, u.z * f, 0.0f};
}

float4 MotionTranslationFromVelocity(const MotionOutput& output)
{
    const float e = output.m_DeltaTime;
    return float4{output.m_Velocity.x * e, output.m_Velocity.y * e, output.m_Velocity.z * e, 0.0f};
}

float4 MotionRotationFromVelocity(const MotionOutput& output)
{
    const float e = output.m_DeltaTime;
    const float4 r{output.m_AngularVelocity.x * e, output.m_AngularVelocity.y * e, output.m_AngularVelocity.z * e,
                   0.0f};
    const float angle = std::sqrt(r.x * r.x + r.y * r.y + r.z * r.z);
    if (angle == 0.0f)
        return float4{0.0f, 0.0f, 0.0f, 1.0f};
    const float h = 0.5f * angle;
    const float f = PolySin(h) / angle;
    return float4{r.x * f, r.y * f, r.z * f, PolyCos(h)};
}

xform MotionDeltaFromVelocity(const MotionOutput& output)
{
    return xform{MotionTranslationFromVelocity(output), MotionRotationFromVelocity(output),
                 float4{1.0f, 1.0f, 1.0f, 1.0f}};
}

float PolySin(float angle)
{
    return SinTurn(0.15915494f * angle - 0.25f);
}

float PolyCos(float angle)
{
    return SinTurn(0.15915494f * angle);
}

float PolyAsin(float value)
{
    // Rounding may put a unit vector's length just above 1.
    const float k = std::fmin(std::fabs(value), 1.0f);
    const float a = 1.57046f - std::sqrt(1.0f - k) * (1.57046f - 0.202755f * k + 0.0472596f * (k * k));
    return std::copysign(a, value);
}

} // namespace velmora::animation
