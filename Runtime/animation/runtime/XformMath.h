// Composition and inversion of the runtime's transforms, as root motion and clip evaluation
// use them: unit-scale forms (scale (1, 1, 1, 1) out) and the scaled form.
#pragma once

#include <cmath>

#include "Runtime/animation/runtime/Float4Math.h"
#include "Runtime/animation/runtime/Xform.h"

namespace velmora::math {

// a ∘ b ignoring scale: (a.t + a.q·b.t, a.q ⊗ b.q, 1).
inline xform xformMulUnit(const xform& a, const xform& b)
{
    return xform{a.t + quatMulVec(a.q, b.t), quatMul(a.q, b.q), float4{1.0f, 1.0f, 1.0f, 1.0f}};
}

// (conj(q)·(-t), conj(q), 1).
inline xform xformInvUnit(const xform& x)
{
    const float4 conj = quatConj(x.q);
    return xform{quatMulVec(conj, float4{-x.t.x, -x.t.y, -x.t.z, 0.0f}), conj, float4{1.0f, 1.0f, 1.0f, 1.0f}};
}

// inverse(a) ∘ b at unit scale: (conj(a.q)·(b.t - a.t), conj(a.q) ⊗ b.q, 1).
inline xform xformInvMulUnit(const xform& a, const xform& b)
{
    const float4 conj = quatConj(a.q);
    return xform{quatMulVec(conj, b.t - a.t), quatMul(conj, b.q), float4{1.0f, 1.0f, 1.0f, 1.0f}};
}

// 1/v per component, 1 where |v| is below 1e-9.
inline float4 reciprocalOrOne(const float4& v)
{
    auto r = [](float c) { return std::fabs(c) < 1e-9f ? 1.0f : 1.0f / c; };
    return float4{r(v.x), r(v.y), r(v.z), r(v.w)};
}

// a ∘ b with scale: (a.t + a.q·(a.s × b.t), a.q ⊗ b.q, a.s × b.s).
inline xform xformMul(const xform& a, const xform& b)
{
    return xform{a.t + quatMulVec(a.q, mul(a.s, b.t)), quatMul(a.q, b.q), mul(a.s, b.s)};
}

// The inverse with scale; scale components below 1e-9 in magnitude count as 1.
inline xform xformInv(const xform& x)
{
    const float4 conj = quatConj(x.q);
    const float4 inverseScale = reciprocalOrOne(x.s);
    const float4 t = mul(inverseScale, quatMulVec(conj, float4{-x.t.x, -x.t.y, -x.t.z, 0.0f}));
    return xform{float4{t.x, t.y, t.z, 0.0f}, conj, inverseScale};
}

// A share of x: translation times the share, rotation with x, y, z times the share,
// renormalised; unit scale.
inline xform xformPartial(const xform& x, float share)
{
    return xform{share * x.t, quatNormalize(float4{share * x.q.x, share * x.q.y, share * x.q.z, x.q.w}),
                 float4{1.0f, 1.0f, 1.0f, 1.0f}};
}

} // namespace velmora::math
