#include "Runtime/animation/runtime/AvatarSteps.h"

#include <algorithm>
#include <cmath>

#include "Runtime/animation/runtime/AvatarConstant.h"
#include "Runtime/animation/runtime/Float4Math.h"
#include "Runtime/animation/runtime/Human.h"
#include "Runtime/animation/runtime/HumanPose.h"
#include "Runtime/animation/runtime/RootMotion.h"
#include "Runtime/animation/runtime/Skeleton.h"
#include "Runtime/animation/runtime/XformMath.h"

namespace velmora::animation {

using math::float4;
using math::quatConj;
using math::quatMul;
using math::quatMulVec;
using math::xform;

namespace {

const human::HumanConstant* HumanOf(const AvatarConstant& constant)
{
    if (constant.m_Human.IsNull())
        return nullptr;
    const human::HumanConstant* human = constant.m_Human.Get();
    if (human->m_HumanSkeleton.IsNull() || human->m_HumanSkeleton->m_Count == 0)
        return nullptr;
    return human;
}

float Length3(const float4& v)
{
    return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
}

float4 Scale3(const float4& v, float s)
{
    return float4{v.x * s, v.y * s, v.z * s, v.w};
}

// p seen from x: rotate(conj(x.q), p - x.t) / x.s, tiny scales counting as 1.
float4 InverseApply(const xform& x, const float4& p)
{
    return math::mul(math::reciprocalOrOne(x.s), quatMulVec(quatConj(x.q), p - x.t));
}

float4 RotationVector(const float4& r)
{
    const float w = std::fabs(r.w) < 1e-6f ? 1e-6f : r.w;
    return float4{2.0f * std::atan(r.x / w), 2.0f * std::atan(r.y / w), 2.0f * std::atan(r.z / w), 0.0f};
}

float WrapHalfClamp(float angle)
{
    const float pi = 3.14159265f;
    float wrapped = angle - 2.0f * pi * std::nearbyint(angle / (2.0f * pi));
    return std::clamp(0.5f * wrapped, -0.5f * pi, 0.5f * pi);
}

float TanOf(float angle)
{
    return PolySin(angle) / PolyCos(angle);
}

void ClearGoalWeights(human::HumanPose& pose)
{
    for (human::HumanGoal& goal : pose.m_GoalList) {
        goal.m_PositionWeight = 0.0f;
        goal.m_RotationWeight = 0.0f;
        goal.m_HintWeight = 0.0f;
    }
    pose.m_LookAtWeights = float4{0.0f, 0.0f, 0.0f, 0.0f};
}

} // namespace

void AvatarComputePivot(const AvatarConstant& constant, const AvatarInput& input, AvatarMemory& memory,
                        AvatarWorkspace& workspace, AvatarOutput& output)
{
    const human::HumanConstant* human = HumanOf(constant);
    if (human == nullptr)
        return;
    MotionOutput& motion = *output.m_MotionOutput;
    const human::HumanPose& pose = *output.m_HumanPoseOutput;
    xform delta = MotionDeltaFromVelocity(motion);
    const float dt = motion.m_DeltaTime;
    const float h = motion.m_HorizontalMotionWeight;
    const float4 left = pose.m_GoalList[0].m_X.t;
    const float4 right = pose.m_GoalList[1].m_X.t;

    float speedL = 0.0f;
    float speedR = 0.0f;
    if (dt != 0.0f) {
        const float4 carriedL = delta.t + quatMulVec(delta.q, math::mul(delta.s, left));
        const float4 carriedR = delta.t + quatMulVec(delta.q, math::mul(delta.s, right));
        speedL = Length3(InverseApply(motion.m_PrevLeftFootX, carriedL)) / dt;
        speedR = Length3(InverseApply(motion.m_PrevRightFootX, carriedR)) / dt;
    }

    if (!memory.m_FirstEval) {
        const float4 footL = motion.m_PrevLeftFootX.t;
        const float4 footR = motion.m_PrevRightFootX.t;
        const float4 e = memory.m_Pivot - (footL + memory.m_PivotWeight * (footR - footL));
        const float k = input.m_PivotScale * h;
        delta.t = delta.t + quatMulVec(delta.q, math::mul(delta.s, float4{k * e.x, 0.0f, k * e.z, e.w}));
        MotionVelocityFromDelta(motion, delta);
    }

    const float total = speedL + speedR;
    if (total > 0.0f)
        memory.m_PivotWeight = 0.5f + h * (std::max(0.0f, speedL / total) - 0.5f);
    else
        memory.m_PivotWeight = 0.5f;
    memory.m_Pivot = left + memory.m_PivotWeight * (right - left);

    delta.t = Scale3(delta.t, human->m_BodyScale);
    workspace.m_BodyX = math::xformMul(memory.m_AvatarX, delta);
}

void AvatarApplyBodyDelta(const AvatarConstant& constant, const AvatarInput&, AvatarOutput& output,
                          AvatarMemory& memory, AvatarWorkspace&)
{
    xform delta = MotionDeltaFromVelocity(*output.m_MotionOutput);
    if (const human::HumanConstant* human = HumanOf(constant))
        delta.t = Scale3(delta.t, human->m_BodyScale);
    memory.m_AvatarX = math::xformMul(memory.m_AvatarX, delta);
}

void AvatarHumanToSkeleton(const AvatarConstant& constant, const AvatarInput& input, AvatarOutput& output,
                           AvatarMemory& memory, AvatarWorkspace& workspace, bool singlePose)
{
    const human::HumanConstant* human = HumanOf(constant);
    if (human == nullptr)
        return;
    human::HumanPose separate;
    human::HumanPoseInit(separate);
    const xform bodyX = memory.m_AvatarX;
    human::HumanPose& pose = *output.m_HumanPoseOutput;
    human::HumanPose& second = *output.m_HumanPoseBaseOutput;
    const human::HumanPose* passed = nullptr;
    if (singlePose)
        human::HumanPoseCopy(second, pose, false);
    else {
        human::HumanPoseCopy(separate, pose, false);
        passed = &separate;
    }
    human::HumanPoseToSkeleton(*human, second, passed, bodyX, pose, *workspace.m_BodySkeletonPoseWs,
                               *workspace.m_BodySkeletonPoseWsA);
    ClearGoalWeights(pose);
    if (input.m_FeetPassRequested) {
        AvatarStabilizeFoot(kAvatarLeftFoot, constant, input, memory, workspace, output);
        AvatarStabilizeFoot(kAvatarRightFoot, constant, input, memory, workspace, output);
    }
}

void AvatarStabilizeFoot(int side, const AvatarConstant& constant, const AvatarInput& input, AvatarMemory& memory,
                         AvatarWorkspace& workspace, AvatarOutput& output)
{
    const human::HumanConstant* human = HumanOf(constant);
    if (human == nullptr)
        return;
    const bool left = side == kAvatarLeftFoot;
    const MotionOutput& motion = *output.m_MotionOutput;
    human::HumanGoal& goal = output.m_HumanPoseOutput->m_GoalList[left ? 0 : 1];
    xform& foot = left ? memory.m_LeftFootX : memory.m_RightFootX;
    const float speedT = left ? motion.m_LeftFootSpeedT : motion.m_RightFootSpeedT;
    const float speedQ = left ? motion.m_LeftFootSpeedQ : motion.m_RightFootSpeedQ;
    const float sign = left ? -1.0f : 1.0f;

    goal.m_PositionWeight = 1.0f;
    goal.m_RotationWeight = 1.0f;
    const float dt = motion.m_DeltaTime;
    // Without elapsed time the foot cannot move: it stays where it was.
    if (input.m_StabilizeFeet && !memory.m_FirstEval) {
        const xform& avatarX = memory.m_AvatarX;
        const float4 avatarConj = quatConj(avatarX.q);
        const float4 d = quatMulVec(avatarConj, workspace.m_BodyX.t - avatarX.t);
        const float4 bodyRotation = RotationVector(quatMul(avatarConj, workspace.m_BodyX.q));
        const float4 footConj = quatConj(foot.q);

        float4 step = quatMulVec(footConj, goal.m_X.t - foot.t);
        step.w = 0.0f;
        const float m = Length3(step);
        if (m > 0.0f) {
            float allowed = dt > 0.0f ? Length3(d) / dt + speedT : 0.0f;
            if (!(allowed > 0.1f))
                allowed = 0.0f;
            else if (allowed > 1.0f)
                allowed *= 2.0f;
            const float wanted = dt > 0.0f ? m / dt : 0.0f;
            step = wanted > 0.0f ? Scale3(step, std::min(allowed, wanted) / wanted) : float4{0, 0, 0, 0};
        }

        const float4 turn = quatMul(footConj, goal.m_X.q);
        float4 rho = RotationVector(turn);
        const float s = Length3(rho);
        float4 u;
        if (s > 0.0f) {
            float allowed = dt > 0.0f ? Length3(bodyRotation) / dt + speedQ : 0.0f;
            if (!(allowed > 0.17453292f))
                allowed = 0.0f;
            else if (allowed > 1.7453293f)
                allowed *= 2.0f;
            const float wanted = dt > 0.0f ? s / dt : 0.0f;
            rho = wanted > 0.0f ? Scale3(rho, std::min(allowed, wanted) / wanted) : float4{0, 0, 0, 0};
            u = math::quatNormalize(
                float4{TanOf(WrapHalfClamp(rho.x)), TanOf(WrapHalfClamp(rho.y)), TanOf(WrapHalfClamp(rho.z)), 1.0f});
        } else
            u = turn;

        foot.t = foot.t + quatMulVec(foot.q, math::mul(step, foot.s));
        foot.q = quatMul(foot.q, u);
        goal.m_X = foot;
    }

    const float v = sign * human->m_BodyScale * human->m_FootOffset;
    const float4 offset = quatMulVec(goal.m_X.q, float4{0.0f, 0.0f, v, 0.0f});
    goal.m_X.t = goal.m_X.t + math::mul(memory.m_AvatarX.s, float4{offset.x, 0.0f, offset.z, 0.0f});
}

void AvatarGoalPass(const AvatarConstant& constant, AvatarOutput& output, AvatarMemory& memory,
                    AvatarWorkspace& workspace, bool goalsFromPose)
{
    const human::HumanConstant* human = HumanOf(constant);
    if (human == nullptr || !workspace.m_IKPassRequested)
        return;
    human::HumanPose& pose = *output.m_HumanPoseOutput;
    const float4& look = pose.m_LookAtWeights;
    bool solve = look.x > 0.0f || look.y > 0.0f || look.z > 0.0f || look.w > 0.0f;
    for (const human::HumanGoal& goal : pose.m_GoalList)
        solve = solve || goal.m_PositionWeight > 0.0f || goal.m_RotationWeight > 0.0f || goal.m_HintWeight > 0.0f;

    skeleton::SkeletonPose& local = *workspace.m_BodySkeletonPoseWs;
    skeleton::SkeletonPose& global = *workspace.m_BodySkeletonPoseWsA;
    local.m_X[0] = pose.m_BodyX;
    if (solve || goalsFromPose) {
        skeleton::SkeletonPoseComputeGlobal(*human->m_HumanSkeleton.Get(), local, global);
        if (goalsFromPose)
            for (int32_t g = 0; g < human::kGoalCount; ++g)
                pose.m_GoalList[g].m_HintPosition = human::HumanGoalHint(*human, global, g);
        if (solve)
            human::HumanSolveIK(*human, pose, local, global, *workspace.m_BodySkeletonPoseWsB);
    }
    memory.m_LeftFootX = pose.m_GoalList[0].m_X;
    memory.m_RightFootX = pose.m_GoalList[1].m_X;
    ClearGoalWeights(pose);
}

void AvatarSkeletonFromHuman(const AvatarConstant& constant, AvatarOutput& output, const xform& bodyX,
                             AvatarWorkspace& workspace)
{
    const human::HumanConstant* human = HumanOf(constant);
    if (human == nullptr || constant.m_AvatarSkeleton.IsNull() || constant.m_AvatarSkeletonPose.IsNull())
        return;
    const skeleton::Skeleton& humanSkeleton = *human->m_HumanSkeleton.Get();
    const skeleton::Skeleton& avatarSkeleton = *constant.m_AvatarSkeleton.Get();
    skeleton::SkeletonPose& second = *workspace.m_BodySkeletonPoseWsA;
    skeleton::SkeletonPose& out = *output.m_SkeletonPoseOutput;
    const int32_t c = constant.m_HumanSkeletonIndexCount > 0 ? constant.m_HumanSkeletonIndexArray[0] : -1;

    skeleton::SkeletonPoseCopy(*workspace.m_BodySkeletonPoseWs, second);
    human::HumanTwistDistribution(*human, second, *workspace.m_BodySkeletonPoseWsB);
    skeleton::SkeletonPoseCopy(*constant.m_AvatarSkeletonPose.Get(), out);
    out.m_X[0] = bodyX;
    // A human skeleton whose first node has no avatar node has no chain to walk.
    if (c >= 0 && static_cast<uint32_t>(c) < avatarSkeleton.m_Count) {
        skeleton::SkeletonPoseComputeGlobalChain(humanSkeleton, second, second, 1, 1);
        skeleton::SkeletonPoseComputeGlobalChain(avatarSkeleton, out, out, c, 0);
        second.m_X[0] = out.m_X[c];
        skeleton::SkeletonPoseComputeLocalChain(avatarSkeleton, out, out, c, 0);
        skeleton::SkeletonPoseComputeLocalChain(humanSkeleton, second, second, 1, 1);
        second.m_X[0] = out.m_X[c];
    }
    skeleton::SkeletonPoseCopyMapped(second, out, constant.m_HumanSkeletonIndexCount,
                                     constant.m_HumanSkeletonIndexArray.Get());
}

} // namespace velmora::animation
