#include "Runtime/animation/runtime/ClipEvaluation.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "Runtime/animation/runtime/AvatarConstant.h"
#include "Runtime/animation/runtime/ClipConstant.h"
#include "Runtime/animation/runtime/ClipData.h"
#include "Runtime/animation/runtime/HumanPose.h"
#include "Runtime/animation/runtime/RootMotion.h"
#include "Runtime/animation/runtime/XformMath.h"

namespace velmora::animation {

using namespace velmora::math;
using human::HumanPose;

namespace {

constexpr float kPi = 3.14159265f;
constexpr float kHalfAngleLimit = 1.5707954f;

struct ClipTimes
{
    float previous, current;          // clip times
    float previousPosition, position; // normalised positions
    float previousCycles, cycles;
    float cycleOffset;
};

ClipTimes MapTimes(const ClipRuntimeConstant& k, const ClipInput& input)
{
    ClipTimes times;
    times.cycleOffset = k.m_CycleOffset + input.m_CycleOffset;
    const bool negative = input.m_Time < 0.0f;
    times.previous = MapClipTime(k.m_Loop, times.previousPosition, times.previousCycles, negative, input.m_PreviousTime,
                                 k.m_StartTime, k.m_StopTime, times.cycleOffset, input.m_Speed);
    times.current = MapClipTime(k.m_Loop, times.position, times.cycles, negative, input.m_Time, k.m_StartTime,
                                k.m_StopTime, times.cycleOffset, input.m_Speed);
    return times;
}

xform WithYaw(const xform& x)
{
    return xform{x.t, ProjectOnYaw(x.q), x.s};
}

// The stop root: the start root composed with the inverse of the difference pose's root.
xform StopRoot(const ClipRuntimeConstant& k)
{
    return xformMul(k.m_StartX, xformInv(k.m_DeltaPose.m_BodyX));
}

// The motion transforms derived from the root curves, and the target's when there is one.
struct DerivedMotion
{
    xform* s;
    xform* e;
    xform* p;
    xform* c;
    xform* target; // may be null
};

// Heading, height and horizontal offsets and the keep flags on root motion derived from root
// curves; returns the horizontal-motion weight.
float ApplyRootSettings(const ClipRuntimeConstant& k, const DerivedMotion& m)
{
    const float a = k.m_HeadingOffset * 0.017453292f;
    const float shifted = std::fabs(a) + kPi;
    // Wrapped into [-π, π) for |a|, then given the sign of a (270 degrees gives -90).
    const float wrapped =
        (a < 0.0f ? -1.0f : 1.0f) * (shifted - std::trunc(shifted / (2.0f * kPi)) * (2.0f * kPi) - kPi);
    const float h = std::clamp(0.5f * wrapped, -kHalfAngleLimit, kHalfAngleLimit);
    float4 heading = quatNormalize(float4{0.0f, PolySin(h) / PolyCos(h), 0.0f, 1.0f});

    const xform& s = *m.s;
    float4 offset{0.0f, k.m_HeightOffset, 0.0f, 0.0f};
    if (k.m_HeightRelative)
        offset.y = k.m_HeightOffset - s.t.y;
    if (k.m_HorizontalRelative) {
        offset.x = -s.t.x;
        offset.z = -s.t.z;
    }
    if (k.m_HeadingRelative)
        heading = quatNormalize(quatMul(heading, quatConj(s.q)));

    xform* all[5] = {m.s, m.e, m.p, m.c, m.target};
    for (xform* x : all) {
        if (x == nullptr)
            continue;
        x->t = x->t + offset;
        x->q = quatNormalize(quatMul(heading, x->q));
    }
    const xform start = *m.s;
    for (xform* x : {m.e, m.p, m.c, m.target}) {
        if (x == nullptr)
            continue;
        if (k.m_KeepRotation)
            x->q = start.q;
        if (k.m_KeepHeight)
            x->t.y = start.t.y;
        if (k.m_KeepHorizontal) {
            x->t.x = start.t.x;
            x->t.z = start.t.z;
        }
    }
    return k.m_KeepHorizontal ? 0.0f : 1.0f;
}

// The delta from previous to current, its rotation made to have positive w and, for motion
// derived from the root, reduced to its turn about Y and cleared by the keep flags.
xform MotionDelta(const ClipRuntimeConstant& k, const ClipInput& input, const ClipTimes& times, bool motionCurves,
                  const xform& p, const xform& c, xform s, xform e)
{
    xform d;
    if (k.m_Loop) {
        const float cycles = times.cycles - times.previousCycles;
        if ((cycles < 0.0f) != (input.m_Speed < 0.0f))
            std::swap(s, e);
        d = CycleDelta(c, p, s, e, static_cast<int32_t>(std::fabs(cycles)));
    } else if (input.m_PreviousTime == input.m_Time) {
        d = xformIdentity();
    } else {
        d = xformInvMulUnit(p, c);
    }
    // A half turn has w 0: the smallest w of its sign keeps the division finite.
    float w = d.q.w;
    if (std::fabs(w) < 1e-6f)
        w = w >= 0.0f ? 1e-6f : -1e-6f;
    if (motionCurves) {
        d.q = quatNormalize(float4{d.q.x / w, d.q.y / w, d.q.z / w, 1.0f});
        return d;
    }
    d.q = quatNormalize(float4{0.0f, d.q.y / w, 0.0f, 1.0f});
    if (k.m_KeepHeight)
        d.t.y = 0.0f;
    if (k.m_KeepHorizontal) {
        d.t.x = 0.0f;
        d.t.z = 0.0f;
    }
    if (k.m_KeepRotation)
        d.q = float4{0.0f, 0.0f, 0.0f, 1.0f};
    return d;
}

float ElapsedTime(const ClipRuntimeConstant& k, const ClipInput& input)
{
    if (input.m_Speed == 0.0f)
        return 0.0f;
    return (input.m_Time - input.m_PreviousTime) * (k.m_StopTime - k.m_StartTime) / std::fabs(input.m_Speed);
}

void WriteVelocities(MotionOutput& output, const xform& delta, float elapsed)
{
    output.m_DeltaTime = elapsed;
    MotionVelocitiesFromDelta(output, delta);
}

// t.x negated, q.y and q.z negated.
xform MirrorX(const xform& x)
{
    return xform{float4{-x.t.x, x.t.y, x.t.z, x.t.w}, float4{x.q.x, -x.q.y, -x.q.z, x.q.w}, x.s};
}

// Translation and rotation speed of a foot from prev to current (both in the previous motion
// frame) over the elapsed time.
void FootSpeeds(const xform& previous, const xform& current, float elapsed, float& speedT, float& speedQ)
{
    const float4 conj = quatConj(previous.q);
    const float4 displacement = mul(reciprocalOrOne(previous.s), quatMulVec(conj, current.t - previous.t));
    const float time = std::fabs(elapsed);
    speedT = std::sqrt(dot(float4{displacement.x, displacement.y, displacement.z, 0.0f},
                           float4{displacement.x, displacement.y, displacement.z, 0.0f})) /
             time;
    const float4 dq = quatMul(conj, current.q);
    const float w = std::fabs(dq.w) < 1e-6f ? 1e-6f : dq.w;
    const float ax = 2.0f * std::atan(dq.x / w), ay = 2.0f * std::atan(dq.y / w), az = 2.0f * std::atan(dq.z / w);
    speedQ = std::sqrt(ax * ax + ay * ay + az * az) / time;
}

float LowestFoot(const xform& root, const xform& left, const xform& right)
{
    const float leftY = xformMul(root, left).t.y;
    const float rightY = xformMul(root, right).t.y;
    return std::min(leftY, rightY);
}

} // namespace

void EvaluateClip(const ClipRuntimeConstant& k, const ClipInput& input, const ClipValueBuffer& values, MotionOutput& m,
                  HumanPose& pose, ClipMemory& memory)
{
    // 1-2. Times and the pose of the current values.
    const ClipTimes times = MapTimes(k, input);
    const bool motionCurves = HasMotionCurves(k);
    const bool mirror = k.m_Mirror != input.m_Mirror;
    const int32_t target = std::clamp(input.m_TargetIndex, 0, 5);
    HumanPoseFromValues(k, values.m_Values, pose);

    // 3. Start, stop, previous and current motion.
    xform s, e, p, c;
    const xform stopRoot = StopRoot(k);
    if (motionCurves) {
        s = GetMotionStartX(k);
        e = GetMotionStopX(k);
        p = m.m_PrevMotionX;
        c = EvaluateMotionX(k, memory, times.current);
    } else {
        s = WithYaw(k.m_StartX);
        e = WithYaw(stopRoot);
        p = WithYaw(m.m_PrevRootX);
        c = WithYaw(pose.m_BodyX);
    }

    // 4. The target: the motion, root and feet at the target time, and the goal it follows.
    const bool atStop = input.m_TargetTime == 1.0f;
    const int32_t goal = target >= kClipTargetFirstGoal ? target - kClipTargetFirstGoal : -1;
    const int32_t sourceGoal = goal < 0 ? -1 : (mirror ? (goal ^ 1) : goal);
    xform targetMotion, targetRoot, targetGoal = xformIdentity();
    float targetCycles = times.cycles;
    float targetLeftY, targetRightY;
    if (atStop) {
        targetMotion = e;
        targetRoot = GetRootStopX(k);
        targetLeftY = xformMul(targetRoot, GetGoalStopX(k, 0)).t.y;
        targetRightY = xformMul(targetRoot, GetGoalStopX(k, 1)).t.y;
        if (sourceGoal >= 0)
            targetGoal = GetGoalStopX(k, sourceGoal);
    } else {
        float position;
        const float time = MapClipTime(k.m_Loop, position, targetCycles, input.m_TargetTime < 0.0f, input.m_TargetTime,
                                       k.m_StartTime, k.m_StopTime, times.cycleOffset, input.m_Speed);
        targetRoot = EvaluateRootX(k, memory, time);
        targetLeftY = xformMul(targetRoot, EvaluateGoalX(k, memory, 0, time)).t.y;
        targetRightY = xformMul(targetRoot, EvaluateGoalX(k, memory, 1, time)).t.y;
        targetMotion = motionCurves ? EvaluateMotionX(k, memory, time) : WithYaw(targetRoot);
        if (sourceGoal >= 0)
            targetGoal = EvaluateGoalX(k, memory, sourceGoal, time);
    }

    // 5. Settings of root motion derived from the root.
    m.m_HorizontalMotionWeight = 1.0f;
    if (!motionCurves) {
        if (k.m_HeightFromFeet) {
            const xform stopLeft = xformMul(k.m_LeftFootStartX, xformInv(k.m_DeltaPose.m_GoalList[0].m_X));
            const xform stopRight = xformMul(k.m_RightFootStartX, xformInv(k.m_DeltaPose.m_GoalList[1].m_X));
            s.t.y = std::min(s.t.y, LowestFoot(k.m_StartX, k.m_LeftFootStartX, k.m_RightFootStartX));
            e.t.y = std::min(e.t.y, LowestFoot(stopRoot, stopLeft, stopRight));
            p.t.y = std::min(p.t.y, LowestFoot(m.m_PrevRootX, m.m_PrevLeftFootX, m.m_PrevRightFootX));
            c.t.y = std::min(c.t.y, LowestFoot(pose.m_BodyX, pose.m_GoalList[0].m_X, pose.m_GoalList[1].m_X));
            targetMotion.t.y = std::min(targetMotion.t.y, std::max(targetLeftY, targetRightY));
        }
        m.m_HorizontalMotionWeight = ApplyRootSettings(k, DerivedMotion{&s, &e, &p, &c, &targetMotion});
    }
    // The root relative to the target motion, before loop cycles are added to the latter.
    const xform targetRootInMotion = xformInvMulUnit(targetMotion, targetRoot);

    // 6. The pose root and the previous feet in motion space.
    pose.m_BodyX = xformInvMulUnit(c, pose.m_BodyX);
    const xform previousRoot = xformInvMulUnit(p, m.m_PrevRootX);
    m.m_PrevLeftFootX = xformMulUnit(previousRoot, m.m_PrevLeftFootX);
    m.m_PrevRightFootX = xformMulUnit(previousRoot, m.m_PrevRightFootX);

    // 7. Loop blend: each moment takes its share of the mismatch between start and stop.
    if (k.m_Loop && k.m_LoopBlend) {
        HumanPose share;
        HumanPoseScale(share, k.m_DeltaPose, times.position);
        HumanPoseAdd(pose, pose, share);
        m.m_PrevLeftFootX =
            xformMul(m.m_PrevLeftFootX, xformPartial(k.m_DeltaPose.m_GoalList[0].m_X, times.previousPosition));
        m.m_PrevRightFootX =
            xformMul(m.m_PrevRightFootX, xformPartial(k.m_DeltaPose.m_GoalList[1].m_X, times.previousPosition));
        const xform startRelative = xformInvMulUnit(s, k.m_StartX);
        const xform stopRelative = xformInvMulUnit(e, stopRoot);
        const xform mismatch = xformInvMulUnit(stopRelative, startRelative);
        m.m_PrevRootX = xformMul(m.m_PrevRootX, xformPartial(mismatch, times.previousPosition));
        pose.m_BodyX = xformMul(pose.m_BodyX, xformPartial(mismatch, times.position));
        const int32_t wholeCycles = static_cast<int32_t>(targetCycles - times.cycles);
        if (!atStop && wholeCycles >= 1)
            targetMotion = xformMulUnit(targetMotion, TransformPower(xformInvMulUnit(s, e), wholeCycles));
    }

    // 8. Goals in motion space.
    for (human::HumanGoal& g : pose.m_GoalList)
        g.m_X = xformMul(pose.m_BodyX, g.m_X);

    // 9. The delta from previous to current.
    xform delta = MotionDelta(k, input, times, motionCurves, p, c, s, e);

    // 10. The target relative to the current motion: the motion, then the root, then the goal.
    xform targetX = xformInvMulUnit(c, targetMotion);
    if (target >= kClipTargetRoot)
        targetX = xformMulUnit(targetX, targetRootInMotion);

    // 11. Mirroring.
    if (mirror) {
        human::HumanPoseMirror(pose);
        delta.t.x = -delta.t.x;
        delta.q.y = -delta.q.y;
        delta.q.z = -delta.q.z;
        const xform left = m.m_PrevLeftFootX;
        m.m_PrevLeftFootX = MirrorX(m.m_PrevRightFootX);
        m.m_PrevRightFootX = MirrorX(left);
        targetX = MirrorX(targetX);
        if (goal >= 0) {
            targetGoal = MirrorX(targetGoal);
            const float4 halfTurn = goal < 2 ? float4{0.0f, 1.0f, 0.0f, 0.0f} : float4{0.0f, 0.0f, 1.0f, 0.0f};
            targetGoal.q = quatNormalize(quatMul(targetGoal.q, halfTurn));
        }
    }
    m.m_TargetX = goal >= 0 ? xformMulUnit(targetX, targetGoal) : targetX;

    // 12. Current motion, elapsed time and velocities.
    m.m_PrevMotionX = p;
    m.m_MotionX = c;
    const float elapsed = ElapsedTime(k, input);
    WriteVelocities(m, delta, elapsed);

    // 13. Foot speeds: the current feet carried into the previous motion frame.
    if (elapsed == 0.0f) {
        m.m_LeftFootSpeedT = m.m_LeftFootSpeedQ = m.m_RightFootSpeedT = m.m_RightFootSpeedQ = 0.0f;
        return;
    }
    FootSpeeds(m.m_PrevLeftFootX, xformMul(delta, pose.m_GoalList[0].m_X), elapsed, m.m_LeftFootSpeedT,
               m.m_LeftFootSpeedQ);
    FootSpeeds(m.m_PrevRightFootX, xformMul(delta, pose.m_GoalList[1].m_X), elapsed, m.m_RightFootSpeedT,
               m.m_RightFootSpeedQ);
}

void EvaluateClipRootMotion(const ClipRuntimeConstant& k, const ClipInput& input, MotionOutput& m, ClipMemory& memory)
{
    m.m_Velocity = float4{0.0f, 0.0f, 0.0f, 0.0f};
    m.m_AngularVelocity = float4{0.0f, 0.0f, 0.0f, 0.0f};
    m.m_MotionX = xformIdentity();
    const bool motionCurves = HasMotionCurves(k);
    if (!motionCurves && !HasRootCurves(k))
        return;
    const ClipTimes times = MapTimes(k, input);
    xform s, e, p, c;
    if (motionCurves) {
        s = GetMotionStartX(k);
        e = GetMotionStopX(k);
        p = EvaluateMotionX(k, memory, times.previous);
        c = EvaluateMotionX(k, memory, times.current);
    } else {
        s = WithYaw(GetRootStartX(k));
        e = WithYaw(GetRootStopX(k));
        p = WithYaw(EvaluateRootX(k, memory, times.previous));
        c = WithYaw(EvaluateRootX(k, memory, times.current));
        m.m_HorizontalMotionWeight = ApplyRootSettings(k, DerivedMotion{&s, &e, &p, &c, nullptr});
    }
    m.m_MotionX = c;
    m.m_MotionStartX = s;
    m.m_MotionStopX = e;
    const xform delta = MotionDelta(k, input, times, motionCurves, p, c, s, e);
    WriteVelocities(m, delta, ElapsedTime(k, input));
}

} // namespace velmora::animation
