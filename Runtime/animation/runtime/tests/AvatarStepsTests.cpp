// The avatar's steps after evaluation: feet pivot, body update, human pose to skeleton with
// the feet pass, goal pass and the solved skeleton written back.
#include <gtest/gtest.h>

#include <cmath>

#include "Runtime/animation/runtime/AvatarConstant.h"
#include "Runtime/animation/runtime/AvatarSteps.h"
#include "Runtime/animation/runtime/Human.h"
#include "Runtime/animation/runtime/HumanPose.h"
#include "Runtime/animation/runtime/Skeleton.h"
#include "Runtime/animation/runtime/ValueArray.h"
#include "Runtime/animation/runtime/VelmoraAllocator.h"
#include "Runtime/animation/testing/AnimationFixtures.h"
#include "Runtime/animation/testing/RecordFixtures.h"
#include "Runtime/foundation/memory/MemoryLabels.h"

using namespace velmora::animation;
using velmora::math::float4;
using velmora::math::xform;
using velmora::math::xformIdentity;
using velmora::memory::VelmoraAllocator;
namespace testing_ = velmora::animation::testing;

namespace {

VelmoraAllocator gAvatarStepsAlloc(kMemLabelAnimation);

// An avatar with its records, the output with a motion output and both human poses.
struct Avatar
{
    testing_::AvatarFixture fixture;
    ValueArrayConstant* values = nullptr;
    AvatarInput* input = nullptr;
    AvatarMemory* memory = nullptr;
    AvatarWorkspace* workspace = nullptr;
    AvatarOutput* output = nullptr;

    explicit Avatar(bool human)
    {
        fixture = testing_::CreateAvatarFixture(human, gAvatarStepsAlloc);
        values = CreateValueArrayConstant(kFloatType, 0, gAvatarStepsAlloc);
        input = CreateAvatarInput(fixture.constant, gAvatarStepsAlloc);
        memory = CreateAvatarMemory(fixture.constant, gAvatarStepsAlloc);
        workspace = CreateAvatarWorkspace(fixture.constant, gAvatarStepsAlloc);
        output = CreateAvatarOutput(fixture.constant, true, gAvatarStepsAlloc);
        FillAvatarOutput(*output, true, values, gAvatarStepsAlloc);
        if (output->m_HumanPoseOutput != nullptr) {
            velmora::human::HumanPoseInit(*output->m_HumanPoseOutput);
            velmora::human::HumanPoseInit(*output->m_HumanPoseBaseOutput);
        }
    }
    ~Avatar()
    {
        DestroyAvatarOutput(output, gAvatarStepsAlloc);
        DestroyAvatarWorkspace(workspace, gAvatarStepsAlloc);
        DestroyAvatarMemory(memory, gAvatarStepsAlloc);
        DestroyAvatarInput(input, gAvatarStepsAlloc);
        DestroyValueArrayConstant(values, gAvatarStepsAlloc);
        testing_::DestroyAvatarFixture(fixture, gAvatarStepsAlloc);
    }
    MotionOutput& motion() { return *output->m_MotionOutput; }
    velmora::human::HumanPose& pose() { return *output->m_HumanPoseOutput; }
};

} // namespace

TEST(AvatarSteps, PivotWeightFollowsTheFootThatMovesLess)
{
    struct Case
    {
        const char* what;
        float dt;
        float h;
        float leftMove; // how far the left goal lies from the left foot
        float expectedWeight;
    } cases[] = {
        {"no elapsed time: speeds 0", 0.0f, 1.0f, 1.0f, 0.5f},
        {"no horizontal motion weight", 0.5f, 0.0f, 1.0f, 0.5f},
        {"only the left foot moves: pivot on the right", 0.5f, 1.0f, 1.0f, 1.0f},
        {"neither foot moves", 0.5f, 1.0f, 0.0f, 0.5f},
    };
    for (const Case& c : cases) {
        Avatar a(true);
        a.motion().m_DeltaTime = c.dt;
        a.motion().m_HorizontalMotionWeight = c.h;
        a.motion().m_PrevLeftFootX = xformIdentity();
        a.motion().m_PrevLeftFootX.t = float4{-0.1f, 0, 0, 0};
        a.motion().m_PrevRightFootX = xformIdentity();
        a.motion().m_PrevRightFootX.t = float4{0.1f, 0, 0, 0};
        a.pose().m_GoalList[0].m_X.t = float4{-0.1f, 0, c.leftMove, 0};
        a.pose().m_GoalList[1].m_X.t = float4{0.1f, 0, 0, 0};
        AvatarComputePivot(*a.fixture.constant, *a.input, *a.memory, *a.workspace, *a.output);
        EXPECT_FLOAT_EQ(a.memory->m_PivotWeight, c.expectedWeight) << c.what;
        const float4 pivot = a.memory->m_Pivot;
        EXPECT_FLOAT_EQ(pivot.x, -0.1f + 0.2f * c.expectedWeight) << c.what;
    }
}

TEST(AvatarSteps, PivotCorrectionRunsOnlyAfterTheFirstEvaluationAndWithHorizontalWeight)
{
    struct Case
    {
        bool firstEval;
        float h;
        bool corrected;
    } cases[] = {{true, 1.0f, false}, {false, 0.0f, false}, {false, 1.0f, true}};
    for (const Case& c : cases) {
        Avatar a(true);
        a.input->m_PivotScale = 1.0f;
        a.memory->m_FirstEval = c.firstEval;
        a.memory->m_Pivot = float4{0.5f, 0, 0.25f, 0};
        a.motion().m_DeltaTime = 0.5f;
        a.motion().m_HorizontalMotionWeight = c.h;
        a.motion().m_Velocity = float4{0, 0, 1, 0};
        a.motion().m_PrevLeftFootX = xformIdentity();
        a.motion().m_PrevRightFootX = xformIdentity();
        AvatarComputePivot(*a.fixture.constant, *a.input, *a.memory, *a.workspace, *a.output);
        const float4 v = a.motion().m_Velocity;
        if (c.corrected) {
            // The pivot error (0.5, 0, 0.25) over the half second.
            EXPECT_NEAR(v.x, 1.0f, 1e-5f);
            EXPECT_NEAR(v.z, 1.5f, 1e-5f);
        } else {
            EXPECT_EQ(v.x, 0.0f);
            EXPECT_EQ(v.z, 1.0f);
        }
    }
}

TEST(AvatarSteps, AGenericAvatarOnlyMovesByTheUnscaledDelta)
{
    Avatar a(false);
    a.motion().m_DeltaTime = 0.5f;
    a.motion().m_Velocity = float4{2, 0, 0, 0};
    const xform before = a.memory->m_AvatarX;
    AvatarComputePivot(*a.fixture.constant, *a.input, *a.memory, *a.workspace, *a.output);
    AvatarHumanToSkeleton(*a.fixture.constant, *a.input, *a.output, *a.memory, *a.workspace, true);
    AvatarGoalPass(*a.fixture.constant, *a.output, *a.memory, *a.workspace, true);
    EXPECT_EQ(a.memory->m_PivotWeight, 0.5f);
    EXPECT_EQ(a.memory->m_AvatarX.t.x, before.t.x);
    AvatarApplyBodyDelta(*a.fixture.constant, *a.input, *a.output, *a.memory, *a.workspace);
    EXPECT_FLOAT_EQ(a.memory->m_AvatarX.t.x, 1.0f);

    // A human avatar scales the delta by its body scale.
    Avatar h(true);
    h.fixture.human.human->m_BodyScale = 2.0f;
    h.motion().m_DeltaTime = 0.5f;
    h.motion().m_Velocity = float4{2, 0, 0, 0};
    AvatarApplyBodyDelta(*h.fixture.constant, *h.input, *h.output, *h.memory, *h.workspace);
    EXPECT_FLOAT_EQ(h.memory->m_AvatarX.t.x, 2.0f);
}

TEST(AvatarSteps, FeetStabilisationKeepsASlowGoalAndSkipsTheFirstEvaluation)
{
    struct Case
    {
        const char* what;
        bool firstEval;
        float goalZ;
        float expectedZ;
    } cases[] = {
        {"slow goal stays on the foot", false, 0.04f, 0.0f},
        {"first evaluation: the goal is kept", true, 0.04f, 0.04f},
        {"a foot moving fast follows its goal", false, 1.0f, 1.0f},
    };
    for (const Case& c : cases) {
        Avatar a(true);
        a.fixture.human.human->m_FootOffset = 0.0f;
        a.input->m_StabilizeFeet = true;
        a.memory->m_FirstEval = c.firstEval;
        a.memory->m_LeftFootX = xformIdentity();
        a.workspace->m_BodyX = a.memory->m_AvatarX;
        a.motion().m_DeltaTime = 0.5f;
        a.motion().m_LeftFootSpeedT = c.goalZ > 0.5f ? 2.0f : 0.0f;
        a.pose().m_GoalList[0].m_X = xformIdentity();
        a.pose().m_GoalList[0].m_X.t = float4{0, 0, c.goalZ, 0};
        AvatarStabilizeFoot(kAvatarLeftFoot, *a.fixture.constant, *a.input, *a.memory, *a.workspace, *a.output);
        EXPECT_NEAR(a.pose().m_GoalList[0].m_X.t.z, c.expectedZ, 1e-5f) << c.what;
        EXPECT_EQ(a.pose().m_GoalList[0].m_PositionWeight, 1.0f);
    }
}

TEST(AvatarSteps, AHumanWhoseFirstNodeHasNoAvatarNodeRunsEveryStepClean)
{
    Avatar a(true);
    // The human skeleton's first node maps onto no node of the avatar skeleton.
    a.fixture.constant->m_HumanSkeletonIndexArray[0] = -1;
    a.input->m_FeetPassRequested = true;
    a.input->m_StabilizeFeet = true;
    a.workspace->m_IKPassRequested = true;
    a.motion().m_DeltaTime = 1.0f / 30.0f;
    a.motion().m_PrevLeftFootX = xformIdentity();
    a.motion().m_PrevRightFootX = xformIdentity();
    for (int frame = 0; frame < 2; ++frame) {
        AvatarComputePivot(*a.fixture.constant, *a.input, *a.memory, *a.workspace, *a.output);
        AvatarApplyBodyDelta(*a.fixture.constant, *a.input, *a.output, *a.memory, *a.workspace);
        AvatarHumanToSkeleton(*a.fixture.constant, *a.input, *a.output, *a.memory, *a.workspace, frame == 0);
        a.pose().m_GoalList[0].m_PositionWeight = 1.0f;
        AvatarGoalPass(*a.fixture.constant, *a.output, *a.memory, *a.workspace, true);
        AvatarSkeletonFromHuman(*a.fixture.constant, *a.output, a.memory->m_AvatarX, *a.workspace);
        a.memory->m_FirstEval = false;
    }
    // Weights are reset after the passes; the output root carries the body transform.
    EXPECT_EQ(a.pose().m_GoalList[0].m_PositionWeight, 0.0f);
    const float4 root = a.output->m_SkeletonPoseOutput->m_X[0].t;
    EXPECT_TRUE(std::isfinite(root.x) && std::isfinite(root.y) && std::isfinite(root.z));
}
