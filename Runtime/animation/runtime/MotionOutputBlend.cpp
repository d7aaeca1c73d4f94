#include "Runtime/animation/runtime/MotionOutputBlend.h"

#include <algorithm>

#include "Runtime/animation/runtime/AvatarConstant.h"
#include "Runtime/animation/runtime/Float4Math.h"
#include "Runtime/animation/runtime/HumanPose.h"

namespace velmora::animation {

using namespace velmora::math;
using human::HumanPoseMask;

namespace {

enum
{
    kRootBit = human::kMaskRoot,
    kLeftFootBit = human::kMaskFirstGoal,
    kRightFootBit = human::kMaskFirstGoal + 1,
};

bool RootActive(bool rootMotion, bool human, const HumanPoseMask& mask)
{
    return rootMotion || (human && mask.Test(kRootBit));
}

// Calls f on each transform the human part gates, with its mask bit set.
template <class F> void ForEachHumanX(MotionOutput& d, const MotionOutput& s, const HumanPoseMask& mask, F f)
{
    if (mask.Test(kRootBit)) {
        f(d.m_PrevRootX, s.m_PrevRootX);
        f(d.m_TargetX, s.m_TargetX);
    }
    if (mask.Test(kLeftFootBit))
        f(d.m_PrevLeftFootX, s.m_PrevLeftFootX);
    if (mask.Test(kRightFootBit))
        f(d.m_PrevRightFootX, s.m_PrevRightFootX);
}

template <class F> void ForEachMotionX(MotionOutput& d, const MotionOutput& s, F f)
{
    f(d.m_MotionX, s.m_MotionX);
    f(d.m_MotionStartX, s.m_MotionStartX);
    f(d.m_MotionStopX, s.m_MotionStopX);
}

void MaxFootSpeeds(MotionOutput& d, const MotionOutput& s)
{
    d.m_LeftFootSpeedT = std::max(d.m_LeftFootSpeedT, s.m_LeftFootSpeedT);
    d.m_LeftFootSpeedQ = std::max(d.m_LeftFootSpeedQ, s.m_LeftFootSpeedQ);
    d.m_RightFootSpeedT = std::max(d.m_RightFootSpeedT, s.m_RightFootSpeedT);
    d.m_RightFootSpeedQ = std::max(d.m_RightFootSpeedQ, s.m_RightFootSpeedQ);
}

float4 Lerp(const float4& a, const float4& b, float x)
{
    return a + x * (b - a);
}

float Lerp(float a, float b, float x)
{
    return a + x * (b - a);
}

void AccumulateX(xform& d, const xform& s, float w)
{
    d.t = d.t + w * s.t;
    d.q = d.q + w * negateBySign(s.q, dot(d.q, s.q));
}

void BlendX(xform& d, const xform& s, float x)
{
    d.t = Lerp(d.t, s.t, x);
    d.s = Lerp(d.s, s.s, x);
    const float4 q = negateBySign(s.q, dot(d.q, s.q));
    d.q = quatNormalize(d.q + x * (q - d.q));
}

} // namespace

void MotionOutputReset(MotionOutput& output)
{
    output.m_DeltaTime = 0.0f;
    output.m_Velocity = float4{0.0f, 0.0f, 0.0f, 0.0f};
    output.m_AngularVelocity = float4{0.0f, 0.0f, 0.0f, 0.0f};
    for (xform* x : {&output.m_MotionX, &output.m_MotionStartX, &output.m_MotionStopX, &output.m_PrevRootX,
                     &output.m_PrevLeftFootX, &output.m_PrevRightFootX, &output.m_TargetX})
        *x = xformIdentity();
    output.m_GravityWeight = 0.0f;
    output.m_HorizontalMotionWeight = 0.0f;
}

void MotionOutputCopy(MotionOutput& d, const MotionOutput& s, bool rootMotion, bool human, const HumanPoseMask& mask)
{
    if (!rootMotion && !human)
        return;
    if (RootActive(rootMotion, human, mask)) {
        d.m_Velocity = s.m_Velocity;
        d.m_AngularVelocity = s.m_AngularVelocity;
        d.m_GravityWeight = s.m_GravityWeight;
        if (rootMotion)
            ForEachMotionX(d, s, [](xform& a, const xform& b) { a = b; });
    }
    if (!human)
        return;
    ForEachHumanX(d, s, mask, [](xform& a, const xform& b) { a = b; });
    d.m_HorizontalMotionWeight = s.m_HorizontalMotionWeight;
    d.m_LeftFootSpeedT = s.m_LeftFootSpeedT;
    d.m_LeftFootSpeedQ = s.m_LeftFootSpeedQ;
    d.m_RightFootSpeedT = s.m_RightFootSpeedT;
    d.m_RightFootSpeedQ = s.m_RightFootSpeedQ;
}

void MotionOutputClearAccumulator(MotionOutput& output)
{
    output.m_Velocity = float4{0.0f, 0.0f, 0.0f, 0.0f};
    output.m_AngularVelocity = float4{0.0f, 0.0f, 0.0f, 0.0f};
    for (xform* x : {&output.m_MotionX, &output.m_MotionStartX, &output.m_MotionStopX, &output.m_PrevRootX,
                     &output.m_PrevLeftFootX, &output.m_PrevRightFootX, &output.m_TargetX})
        *x = xform{float4{0.0f, 0.0f, 0.0f, 0.0f}, float4{0.0f, 0.0f, 0.0f, 0.0f}, float4{1.0f, 1.0f, 1.0f, 1.0f}};
    output.m_GravityWeight = 0.0f;
    output.m_HorizontalMotionWeight = 0.0f;
    output.m_LeftFootSpeedT = 0.0f;
    output.m_LeftFootSpeedQ = 0.0f;
    output.m_RightFootSpeedT = 0.0f;
    output.m_RightFootSpeedQ = 0.0f;
}

void MotionOutputAccumulate(MotionOutput& a, const MotionOutput& s, bool rootMotion, bool human,
                            const HumanPoseMask& mask, float w)
{
    if (!rootMotion && !human)
        return;
    if (RootActive(rootMotion, human, mask)) {
        a.m_Velocity = a.m_Velocity + w * s.m_Velocity;
        a.m_AngularVelocity = a.m_AngularVelocity + w * s.m_AngularVelocity;
        a.m_GravityWeight += w * s.m_GravityWeight;
        if (rootMotion)
            ForEachMotionX(a, s, [w](xform& d, const xform& x) { AccumulateX(d, x, w); });
    }
    if (!human)
        return;
    ForEachHumanX(a, s, mask, [w](xform& d, const xform& x) { AccumulateX(d, x, w); });
    a.m_HorizontalMotionWeight += w * s.m_HorizontalMotionWeight;
    MaxFootSpeeds(a, s);
}

void MotionOutputNormalize(MotionOutput& a, bool rootMotion, bool human, const HumanPoseMask& mask, float totalWeight)
{
    if (RootActive(rootMotion, human, mask) && totalWeight > 0.0f)
        a.m_GravityWeight /= totalWeight;
    const float4 c{0.0f, 0.0f, 0.0f, std::min(std::max(1.0f - totalWeight, 0.0f), 1.0f)};
    auto normalize = [&c](xform& x, const xform&) { x.q = quatNormalize(x.q + c); };
    if (rootMotion)
        ForEachMotionX(a, a, normalize);
    if (human) {
        ForEachHumanX(a, a, mask, normalize);
        if (totalWeight > 0.0f)
            a.m_HorizontalMotionWeight /= totalWeight;
    }
}

void MotionOutputBlend(MotionOutput& d, const MotionOutput& s, bool rootMotion, bool human, const HumanPoseMask& mask,
                       float x)
{
    if (x >= 1.0f) {
        MotionOutputCopy(d, s, rootMotion, human, mask);
        return;
    }
    if (!rootMotion && !human)
        return;
    if (RootActive(rootMotion, human, mask)) {
        d.m_Velocity = Lerp(d.m_Velocity, s.m_Velocity, x);
        d.m_AngularVelocity = Lerp(d.m_AngularVelocity, s.m_AngularVelocity, x);
        d.m_GravityWeight = Lerp(d.m_GravityWeight, s.m_GravityWeight, x);
        if (rootMotion)
            ForEachMotionX(d, s, [x](xform& a, const xform& b) { BlendX(a, b, x); });
    }
    if (!human)
        return;
    ForEachHumanX(d, s, mask, [x](xform& a, const xform& b) { BlendX(a, b, x); });
    d.m_HorizontalMotionWeight = Lerp(d.m_HorizontalMotionWeight, s.m_HorizontalMotionWeight, x);
    MaxFootSpeeds(d, s);
}

} // namespace velmora::animation
