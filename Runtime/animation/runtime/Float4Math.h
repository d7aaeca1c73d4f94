// Four-float and quaternion arithmetic of the animation runtime, written out in the order
// the runtime defines it so that results are the same on every build.
#pragma once

#include <cmath>

#include "Runtime/animation/runtime/Float4.h"

namespace velmora::math {

inline float4 operator+(const float4& a, const float4& b)
{
    return float4{a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w};
}

inline float4 operator-(const float4& a, const float4& b)
{
    return float4{a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w};
}

inline float4 operator*(float s, const float4& a)
{
    return float4{s * a.x, s * a.y, s * a.z, s * a.w};
}

// Component-wise product.
inline float4 mul(const float4& a, const float4& b)
{
    return float4{a.x * b.x, a.y * b.y, a.z * b.z, a.w * b.w};
}

// Cross product of the vector parts (w 0).
inline float4 cross(const float4& a, const float4& b)
{
    return float4{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x, 0.0f};
}

// (x·x' + y·y') + (z·z' + w·w')
inline float dot(const float4& a, const float4& b)
{
    return (a.x * b.x + a.y * b.y) + (a.z * b.z + a.w * b.w);
}

inline float4 quatConj(const float4& q)
{
    return float4{-q.x, -q.y, -q.z, q.w};
}

// The Hamilton product a ⊗ b.
inline float4 quatMul(const float4& a, const float4& b)
{
    return float4{a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
                  a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
}

// q v q* for the vector part of v (w 0 out).
inline float4 quatMulVec(const float4& q, const float4& v)
{
    const float4 axis{q.x, q.y, q.z, 0.0f};
    const float4 vector{v.x, v.y, v.z, 0.0f};
    const float4 t = 2.0f * cross(axis, vector);
    const float4 r = vector + q.w * t + cross(axis, t);
    return float4{r.x, r.y, r.z, 0.0f};
}

// v negated when the sign bit of d is set (d negative or -0).
inline float4 negateBySign(const float4& v, float d)
{
    return std::signbit(d) ? float4{-v.x, -v.y, -v.z, -v.w} : v;
}

// 1/sqrt(x), refined by two Newton steps.
inline float rsqrt(float x)
{
    float r = 1.0f / std::sqrt(x);
    r = r * (1.5f - 0.5f * x * r * r);
    r = r * (1.5f - 0.5f * x * r * r);
    return r;
}

// q scaled to unit length; the zero quaternion, which has no direction, gives identity.
inline float4 quatNormalize(const float4& q)
{
    const float d = dot(q, q);
    if (!(d > 0.0f))
        return float4{0.0f, 0.0f, 0.0f, 1.0f};
    return rsqrt(d) * q;
}

} // namespace velmora::math
