#include "Runtime/animation/runtime/HumanPose.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "Runtime/animation/runtime/Float4Math.h"

namespace velmora::human {

using namespace velmora::math;
using hand::HandPose;
using hand::kHandDoFCount;

namespace {

const float4 kPoseIdentityQ{0.0f, 0.0f, 0.0f, 1.0f};

// Normalised; a zero vector stays as it is.
float4 Normalize(const float4& q)
{
    const float d = dot(q, q);
    return d > 0.0f ? rsqrt(d) * q : q;
}

// Applies f to the root transform and each goal transform.
template <class F> void ForEachX(HumanPose& pose, F f)
{
    f(pose.m_BodyX, kMaskRoot);
    for (int g = 0; g < kGoalCount; ++g)
        f(pose.m_GoalList[g].m_X, kMaskFirstGoal + g);
}

// Applies f(destination value, source value, mask bit) to the muscles, finger values and
// TDoF vectors (components), as floats.
template <class F> void ForEachValue(HumanPose& d, const HumanPose& s, F f)
{
    for (int m = 0; m < kHumanMuscleCount; ++m)
        f(d.m_BodyMuscles[m], s.m_BodyMuscles[m], kMaskFirstMuscle + m);
    for (int i = 0; i < kHandDoFCount; ++i) {
        f(d.m_LeftHandPose.m_FingerValues[i], s.m_LeftHandPose.m_FingerValues[i], kMaskLeftHand);
        f(d.m_RightHandPose.m_FingerValues[i], s.m_RightHandPose.m_FingerValues[i], kMaskRightHand);
    }
    for (int t = 0; t < kTDoFCount; ++t) {
        f(d.m_TDoFVectors[t].x, s.m_TDoFVectors[t].x, kMaskFirstTDoF + t);
        f(d.m_TDoFVectors[t].y, s.m_TDoFVectors[t].y, kMaskFirstTDoF + t);
        f(d.m_TDoFVectors[t].z, s.m_TDoFVectors[t].z, kMaskFirstTDoF + t);
        f(d.m_TDoFVectors[t].w, s.m_TDoFVectors[t].w, kMaskFirstTDoF + t);
    }
}

const xform& XOf(const HumanPose& pose, int bit)
{
    return bit == kMaskRoot ? pose.m_BodyX : pose.m_GoalList[bit - kMaskFirstGoal].m_X;
}

bool IsFull(const HumanPoseMask& mask)
{
    const HumanPoseMask full = FullHumanPoseMask();
    return mask.m_Words[0] == full.m_Words[0] && mask.m_Words[1] == full.m_Words[1] &&
           (mask.m_Words[2] & 3u) == full.m_Words[2];
}

void ResetTransforms(HumanPose& pose)
{
    ForEachX(pose, [](xform& x, int) { x = xformIdentity(); });
}

void ClearValues(HumanPose& pose)
{
    ForEachValue(pose, pose, [](float& d, float, int) { d = 0.0f; });
}

} // namespace

HumanPoseMask FullHumanPoseMask()
{
    return HumanPoseMask{{0xFFFFFFFFu, 0xFFFFFFFFu, 3u}};
}

bool HumanPoseMaskHasLeftFootGoal(const HumanPoseMask& mask)
{
    return mask.Test(kMaskFirstGoal);
}

bool HumanPoseMaskHasRightFootGoal(const HumanPoseMask& mask)
{
    return mask.Test(kMaskFirstGoal + 1);
}

int32_t TDoFBone(int32_t index)
{
    static const int32_t kBones[kTDoFCount] = {7, 8, 9, 1, 2, 11, 12};
    return index >= 0 && index < kTDoFCount ? kBones[index] : -1;
}

float4 HumanGoalReferenceRotation(int32_t goal)
{
    switch (goal) {
    case 0:
    case 1:
        return float4{0.5f, -0.5f, 0.5f, 0.5f};
    case 2:
        return float4{0.70710677f, 0.0f, 0.70710677f, 0.0f};
    case 3:
        return float4{0.0f, 0.70710677f, 0.0f, 0.70710677f};
    default:
        return kPoseIdentityQ;
    }
}

void HumanPoseInit(HumanPose& pose)
{
    ResetTransforms(pose);
    pose.m_LookAtTarget = float4{0, 0, 0, 0};
    pose.m_LookAtWeights = float4{0, 0, 0, 0};
    for (HumanGoal& goal : pose.m_GoalList) {
        goal.m_PositionWeight = 0.0f;
        goal.m_RotationWeight = 0.0f;
        goal.m_HintPosition = float4{0, 0, 0, 0};
        goal.m_HintWeight = 0.0f;
    }
    hand::InitHandPose(pose.m_LeftHandPose);
    hand::InitHandPose(pose.m_RightHandPose);
    ClearValues(pose);
}

void HumanPoseReset(HumanPose& pose)
{
    ResetTransforms(pose);
    ClearValues(pose);
}

void HumanPoseZero(HumanPose& pose)
{
    ForEachX(pose, [](xform& x, int) {
        x.t = float4{0, 0, 0, 0};
        x.q = float4{0, 0, 0, 0};
        x.s = float4{1, 1, 1, 1};
    });
    ClearValues(pose);
}

void HumanPoseCopy(HumanPose& destination, const HumanPose& source, bool skipRootAndGoals)
{
    for (int m = 0; m < kHumanMuscleCount; ++m)
        destination.m_BodyMuscles[m] = source.m_BodyMuscles[m];
    hand::CopyHandPoseDoF(source.m_LeftHandPose, destination.m_LeftHandPose);
    hand::CopyHandPoseDoF(source.m_RightHandPose, destination.m_RightHandPose);
    for (int t = 0; t < kTDoFCount; ++t)
        destination.m_TDoFVectors[t] = source.m_TDoFVectors[t];
    if (!skipRootAndGoals)
        ForEachX(destination, [&source](xform& x, int bit) { x = XOf(source, bit); });
}

void HumanPoseCopyMasked(HumanPose& destination, const HumanPose& source, const HumanPoseMask& mask)
{
    if (IsFull(mask)) {
        HumanPoseCopy(destination, source, false);
        return;
    }
    ForEachValue(destination, source, [&mask](float& d, float s, int bit) { d = mask.Test(bit) ? s : 0.0f; });
    ForEachX(destination, [&](xform& x, int bit) { x = mask.Test(bit) ? XOf(source, bit) : xformIdentity(); });
}

void HumanPoseApplyMask(HumanPose& pose, const HumanPoseMask& mask)
{
    ForEachValue(pose, pose, [&mask](float& d, float, int bit) {
        if (!mask.Test(bit))
            d = 0.0f;
    });
    ForEachX(pose, [&mask](xform& x, int bit) {
        if (!mask.Test(bit))
            x = xformIdentity();
    });
}

void HumanPoseAdd(HumanPose& destination, const HumanPose& a, const HumanPose& b)
{
    ForEachX(destination, [&](xform& x, int bit) {
        const xform& xa = XOf(a, bit);
        const xform& xb = XOf(b, bit);
        xform out;
        out.t = xa.t + quatMulVec(xa.q, mul(xa.s, xb.t));
        out.q = quatMul(xa.q, xb.q);
        out.s = mul(xa.s, xb.s);
        x = out;
    });
    HumanPose& d = destination;
    for (int m = 0; m < kHumanMuscleCount; ++m)
        d.m_BodyMuscles[m] = a.m_BodyMuscles[m] + b.m_BodyMuscles[m];
    for (int i = 0; i < kHandDoFCount; ++i) {
        d.m_LeftHandPose.m_FingerValues[i] = a.m_LeftHandPose.m_FingerValues[i] + b.m_LeftHandPose.m_FingerValues[i];
        d.m_RightHandPose.m_FingerValues[i] = a.m_RightHandPose.m_FingerValues[i] + b.m_RightHandPose.m_FingerValues[i];
    }
    for (int t = 0; t < kTDoFCount; ++t)
        d.m_TDoFVectors[t] = a.m_TDoFVectors[t] + b.m_TDoFVectors[t];
}

void HumanPoseSub(HumanPose& destination, const HumanPose& a, const HumanPose& b)
{
    ForEachX(destination, [&](xform& x, int bit) {
        const xform& xa = XOf(a, bit);
        const xform& xb = XOf(b, bit);
        const float4 conj = quatConj(xb.q);
        xform out;
        out.t = quatMulVec(conj, xa.t - xb.t);
        out.q = quatMul(conj, xa.q);
        out.s = float4{1, 1, 1, 1};
        x = out;
    });
    HumanPose& d = destination;
    for (int m = 0; m < kHumanMuscleCount; ++m)
        d.m_BodyMuscles[m] = a.m_BodyMuscles[m] - b.m_BodyMuscles[m];
    for (int i = 0; i < kHandDoFCount; ++i) {
        d.m_LeftHandPose.m_FingerValues[i] = a.m_LeftHandPose.m_FingerValues[i] - b.m_LeftHandPose.m_FingerValues[i];
        d.m_RightHandPose.m_FingerValues[i] = a.m_RightHandPose.m_FingerValues[i] - b.m_RightHandPose.m_FingerValues[i];
    }
    for (int t = 0; t < kTDoFCount; ++t)
        d.m_TDoFVectors[t] = a.m_TDoFVectors[t] - b.m_TDoFVectors[t];
}

void HumanPoseScale(HumanPose& destination, const HumanPose& source, float w)
{
    ForEachX(destination, [&](xform& x, int bit) {
        const xform& xs = XOf(source, bit);
        x.t = w * xs.t;
        x.q = Normalize(float4{w * xs.q.x, w * xs.q.y, w * xs.q.z, xs.q.w});
        x.s = float4{1, 1, 1, 1};
    });
    ForEachValue(destination, source, [w](float& d, float s, int) { d = s * w; });
}

void HumanPoseAccumulate(HumanPose& accumulator, const HumanPose& source, float w)
{
    ForEachValue(accumulator, source, [w](float& d, float s, int) { d = d + w * s; });
    ForEachX(accumulator, [&](xform& x, int bit) {
        const xform& xs = XOf(source, bit);
        x.t = x.t + w * xs.t;
        const float4 term = w * xs.q;
        x.q = x.q + (dot(x.q, xs.q) < 0.0f ? -1.0f * term : term);
    });
}

void HumanPoseNormalize(HumanPose& accumulator, float totalWeight)
{
    const float r = std::clamp(1.0f - totalWeight, 0.0f, 1.0f);
    ForEachX(accumulator, [r](xform& x, int) { x.q = Normalize(x.q + float4{0.0f, 0.0f, 0.0f, r}); });
}

void HumanPoseBlend(HumanPose& destination, const HumanPose& source, const HumanPoseMask& mask, float w)
{
    if (!(w > 0.0f))
        return;
    const bool full = w >= 1.0f;
    ForEachValue(destination, source, [&](float& d, float s, int bit) {
        if (mask.Test(bit))
            d = full ? s : d + w * (s - d);
    });
    ForEachX(destination, [&](xform& x, int bit) {
        if (!mask.Test(bit))
            return;
        const xform& xs = XOf(source, bit);
        if (full) {
            x = xs;
            return;
        }
        x.t = x.t + w * (xs.t - x.t);
        x.s = x.s + w * (xs.s - x.s);
        const float4 s = dot(x.q, xs.q) < 0.0f ? -1.0f * xs.q : xs.q;
        x.q = Normalize(x.q + w * (s - x.q));
    });
}

void HumanPoseAddLayer(HumanPose& destination, const HumanPose& source, const HumanPoseMask& mask, float w)
{
    if (!(w > 0.0f))
        return;
    ForEachValue(destination, source, [&](float& d, float s, int bit) {
        if (mask.Test(bit))
            d = d + w * s;
    });
    ForEachX(destination, [&](xform& x, int bit) {
        if (!mask.Test(bit))
            return;
        const xform& xs = XOf(source, bit);
        x.t = x.t + quatMulVec(x.q, mul(x.s, w * xs.t));
        x.q = quatMul(x.q, Normalize(float4{w * xs.q.x, w * xs.q.y, w * xs.q.z, xs.q.w}));
    });
}

void HumanPoseMirror(HumanPose& pose)
{
    static const float kSpine[6] = {1, -1, -1, 1, -1, -1};
    static const float kHead[12] = {1, -1, -1, 1, -1, -1, 1, -1, 1, -1, 1, -1};
    float* m = pose.m_BodyMuscles;
    for (int i = 0; i < 6; ++i)
        m[i] *= kSpine[i];
    for (int i = 0; i < 12; ++i)
        m[6 + i] *= kHead[i];
    for (int i = 0; i < 8; ++i)
        std::swap(m[18 + i], m[26 + i]);
    for (int i = 0; i < 9; ++i)
        std::swap(m[34 + i], m[43 + i]);

    std::swap(pose.m_GoalList[0].m_X, pose.m_GoalList[1].m_X);
    std::swap(pose.m_GoalList[2].m_X, pose.m_GoalList[3].m_X);
    ForEachX(pose, [](xform& x, int bit) {
        x.t = float4{-x.t.x, x.t.y, x.t.z, 0.0f};
        x.q = float4{x.q.x, -x.q.y, -x.q.z, x.q.w};
        if (bit == kMaskRoot)
            return;
        const int goal = bit - kMaskFirstGoal;
        const float4 halfTurn = goal < 2 ? float4{0, 0, 1, 0} : float4{1, 0, 0, 0};
        x.q = Normalize(quatMul(x.q, halfTurn));
    });

    for (int i = 0; i < kHandDoFCount; ++i)
        std::swap(pose.m_LeftHandPose.m_FingerValues[i], pose.m_RightHandPose.m_FingerValues[i]);

    for (float4& v : pose.m_TDoFVectors)
        v = float4{-v.x, v.y, v.z, 0.0f};
    std::swap(pose.m_TDoFVectors[3], pose.m_TDoFVectors[4]);
    std::swap(pose.m_TDoFVectors[5], pose.m_TDoFVectors[6]);
}

} // namespace velmora::human
