// The human description at work on the fixture humanoid: retargeting a human pose onto the
// skeleton, the body transform, translation degrees of freedom, twist distribution and the
// IK steps.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "Runtime/animation/runtime/Float4Math.h"
#include "Runtime/animation/runtime/Human.h"
#include "Runtime/animation/runtime/HumanPose.h"
#include "Runtime/animation/runtime/Skeleton.h"
#include "Runtime/animation/runtime/VelmoraAllocator.h"
#include "Runtime/animation/testing/AnimationFixtures.h"
#include "Runtime/foundation/memory/MemoryLabels.h"

using namespace velmora::human;
using namespace velmora::skeleton;
using velmora::animation::testing::CreateHumanFixture;
using velmora::animation::testing::DestroyHumanFixture;
using velmora::animation::testing::HumanFixture;
using velmora::animation::testing::HumanFixtureOptions;
using velmora::math::float4;
using velmora::math::xform;
using velmora::math::xformIdentity;
using velmora::memory::VelmoraAllocator;

namespace {

VelmoraAllocator gAlloc(kMemLabelAnimation);

float Distance(const float4& a, const float4& b)
{
    const float4 d = a - b;
    return std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
}

// Same rotation, either sign.
float RotationGap(const float4& a, const float4& b)
{
    return 1.0f - std::fabs(velmora::math::dot(a, b));
}

// A fixture with its three poses; the human pose placed with the identity body.
struct Humanoid
{
    explicit Humanoid(const HumanFixtureOptions& options = {})
    {
        fixture = CreateHumanFixture(gAlloc, options);
        local = CreateSkeletonPose(*fixture.skeleton, gAlloc);
        global = CreateSkeletonPose(*fixture.skeleton, gAlloc);
        scratch = CreateSkeletonPose(*fixture.skeleton, gAlloc);
        HumanPoseInit(pose);
        HumanPoseInit(work);
    }
    ~Humanoid()
    {
        DestroySkeletonPose(local, gAlloc);
        DestroySkeletonPose(global, gAlloc);
        DestroySkeletonPose(scratch, gAlloc);
        DestroyHumanFixture(fixture, gAlloc);
    }
    void Place(const xform& x = xformIdentity())
    {
        HumanPoseToSkeleton(*fixture.human, pose, nullptr, x, work, *local, *global);
        SkeletonPoseComputeGlobal(*fixture.skeleton, *local, *global);
    }
    int32_t Node(int32_t bone) const { return fixture.human->m_BoneToNode[bone]; }
    float4 Position(int32_t bone) const { return global->m_X[Node(bone)].t; }

    HumanFixture fixture;
    SkeletonPose* local = nullptr;
    SkeletonPose* global = nullptr;
    SkeletonPose* scratch = nullptr;
    HumanPose pose;
    HumanPose work;
};

} // namespace

TEST(Human, WithoutAChestTheChestMusclesBendTheSpine)
{
    Humanoid noChest({.withChest = false});
    ASSERT_EQ(noChest.Node(kChest), -1);
    noChest.pose.m_BodyMuscles[0] = 0.5f; // "Spine Front-Back"
    noChest.pose.m_BodyMuscles[3] = 0.5f; // "Chest Front-Back"
    noChest.Place();
    const float4 folded = noChest.local->m_X[noChest.Node(kSpine)].q;
    EXPECT_EQ(noChest.work.m_BodyMuscles[3], 0.0f);
    EXPECT_FLOAT_EQ(noChest.work.m_BodyMuscles[0], 1.0f);

    Humanoid spineOnly({.withChest = false});
    spineOnly.pose.m_BodyMuscles[0] = 1.0f;
    spineOnly.Place();
    EXPECT_LT(RotationGap(folded, spineOnly.local->m_X[spineOnly.Node(kSpine)].q), 1e-6f);

    // With a chest the chest muscle stays on the chest.
    Humanoid withChest;
    withChest.pose.m_BodyMuscles[0] = 0.5f;
    withChest.pose.m_BodyMuscles[3] = 0.5f;
    withChest.Place();
    Humanoid halfSpine;
    halfSpine.pose.m_BodyMuscles[0] = 0.5f;
    halfSpine.Place();
    EXPECT_LT(
        RotationGap(withChest.local->m_X[withChest.Node(kSpine)].q, halfSpine.local->m_X[halfSpine.Node(kSpine)].q),
        1e-6f);
    EXPECT_GT(RotationGap(withChest.local->m_X[withChest.Node(kChest)].q, float4{0, 0, 0, 1}), 1e-3f);
}

TEST(Human, ThePlacedBodyIsTheRootTransformCarriedByTheBodyXform)
{
    Humanoid h;
    // At rest the body faces its reference: the identity.
    h.Place();
    const xform rest = HumanBodyTransform(*h.fixture.human, *h.global);
    EXPECT_LT(RotationGap(rest.q, float4{0, 0, 0, 1}), 1e-6f);

    h.pose.m_BodyX.t = float4{0.1f, 0.9f, 0.2f, 0};
    h.pose.m_BodyX.q = velmora::math::quatNormalize(float4{0, 0.3f, 0, 1});
    h.pose.m_BodyMuscles[21] = 0.4f; // a bent knee moves the centre, not the placement
    xform x = xformIdentity();
    x.t = float4{1, 0, -2, 0};
    x.q = velmora::math::quatNormalize(float4{0, 0, 0.2f, 1});
    h.Place(x);
    const xform expected{x.t + velmora::math::quatMulVec(x.q, h.pose.m_BodyX.t),
                         velmora::math::quatMul(x.q, h.pose.m_BodyX.q), float4{1, 1, 1, 1}};
    const xform body = HumanBodyTransform(*h.fixture.human, *h.global);
    EXPECT_LT(Distance(body.t, expected.t), 1e-4f);
    EXPECT_LT(RotationGap(body.q, expected.q), 1e-5f);
    EXPECT_LT(Distance(h.local->m_X[0].t, expected.t), 1e-6f);
}

TEST(Human, BonesAtOnePointHaveThatPointAsBodyTransform)
{
    Humanoid h;
    const float4 point{0.5f, 1.5f, -0.25f, 0};
    for (uint32_t i = 0; i < h.global->m_Count; ++i)
        h.global->m_X[i].t = point;
    const xform body = HumanBodyTransform(*h.fixture.human, *h.global);
    EXPECT_LT(Distance(body.t, point), 1e-6f);
    EXPECT_TRUE(std::isfinite(body.q.x) && std::isfinite(body.q.y) && std::isfinite(body.q.z) &&
                std::isfinite(body.q.w));
}

TEST(Human, TranslationDegreesOfFreedomMoveTheirBoneOnlyWhenPresent)
{
    for (bool present : {false, true}) {
        Humanoid plain({.withTDoF = present});
        plain.Place();
        Humanoid moved({.withTDoF = present});
        moved.pose.m_TDoFVectors[0] = float4{0.0f, 0.05f, 0.02f, 0}; // Spine
        moved.Place();
        const int32_t spine = moved.Node(kSpine);
        const float4 shift = moved.local->m_X[spine].t - plain.local->m_X[spine].t;
        if (!present) {
            for (uint32_t i = 0; i < moved.local->m_Count; ++i)
                EXPECT_LT(Distance(moved.local->m_X[i].t, plain.local->m_X[i].t), 1e-7f) << "node " << i;
        } else {
            // In the hips' frame, which at rest is the identity.
            EXPECT_LT(Distance(shift, float4{0.0f, 0.05f, 0.02f, 0}), 1e-5f);
        }
    }
}

TEST(Human, TwistOfAForearmIsSharedWithTheHand)
{
    Humanoid h;
    h.pose.m_BodyMuscles[40] = 0.6f; // "Left Forearm Twist In-Out"
    h.Place();
    const Skeleton& s = *h.fixture.skeleton;
    const int32_t forearm = h.Node(kLeftLowerArm), hand = h.Node(kLeftHand);
    const float4 handInArm = velmora::math::quatMul(h.local->m_X[forearm].q, h.local->m_X[hand].q);
    EXPECT_NEAR(AxesRotationToMuscles(s, *h.local, forearm).x, 0.6f, 1e-3f); // the sine polynomial

    HumanTwistDistribution(*h.fixture.human, *h.local, *h.scratch);
    EXPECT_NEAR(AxesRotationToMuscles(s, *h.local, forearm).x, 0.3f, 1e-3f);
    EXPECT_NEAR(AxesRotationToMuscles(s, *h.local, hand).x, 0.3f, 1e-3f);
    const float4 after = velmora::math::quatMul(h.local->m_X[forearm].q, h.local->m_X[hand].q);
    EXPECT_LT(RotationGap(after, handInArm), 1e-6f);
}

TEST(Human, StretchingALimbTowardAFarGoal)
{
    Humanoid h;
    h.Place();
    const Skeleton& s = *h.fixture.skeleton;
    const int32_t a = h.Node(kLeftUpperLeg), b = h.Node(kLeftLowerLeg), c = h.Node(kLeftFoot);
    const float4 pa = h.Position(kLeftUpperLeg);
    const float length =
        Distance(h.Position(kLeftLowerLeg), pa) + Distance(h.Position(kLeftFoot), h.Position(kLeftLowerLeg));
    const float4 goal = pa + (1.05f * length) * float4{0, -1, 0, 0};
    const float4 lowerBefore = h.local->m_X[b].t, endBefore = h.local->m_X[c].t;

    LimbStretch(s, *h.local, *h.global, a, b, c, goal, 0.0f); // no stretch allowed
    EXPECT_EQ(h.local->m_X[b].t.y, lowerBefore.y);
    LimbStretch(s, *h.local, *h.global, a, b, c, goal, 0.1f); // u = 0.75
    EXPECT_NEAR(h.local->m_X[b].t.y / lowerBefore.y, 1.05625f, 1e-5f);
    EXPECT_NEAR(h.local->m_X[c].t.z / endBefore.z, 1.05625f, 1e-5f);
    // The global chain follows.
    EXPECT_NEAR(Distance(h.Position(kLeftFoot), h.Position(kLeftLowerLeg)),
                1.05625f * Distance(endBefore, float4{0, 0, 0, 0}), 1e-5f);
}

TEST(Human, AHintTurnsABentLimbButNotAStraightOne)
{
    Humanoid h;
    h.pose.m_BodyMuscles[21] = 0.5f; // a clearly bent knee
    h.Place();
    const Skeleton& s = *h.fixture.skeleton;
    const int32_t a = h.Node(kLeftUpperLeg), b = h.Node(kLeftLowerLeg), c = h.Node(kLeftFoot);
    const float4 hint = h.Position(kLeftLowerLeg) + float4{-0.5f, 0, 0, 0}; // knee outward
    const float4 foot = h.Position(kLeftFoot);
    const float xBefore = h.Position(kLeftLowerLeg).x;
    LimbHintAlign(s, *h.local, *h.global, a, b, c, hint, 1.0f, 0.05f);
    EXPECT_LT(h.Position(kLeftLowerLeg).x, xBefore - 0.01f);
    EXPECT_LT(Distance(h.Position(kLeftFoot), foot), 1e-5f);

    // The rest pose's knee is within 5% of the limb length of the line hip to foot.
    Humanoid straight;
    straight.Place();
    const float4 q = straight.local->m_X[a].q;
    LimbHintAlign(s, *straight.local, *straight.global, a, b, c,
                  straight.Position(kLeftLowerLeg) + float4{-0.5f, 0, 0, 0}, 1.0f, 0.05f);
    EXPECT_EQ(std::memcmp(&q, &straight.local->m_X[a].q, sizeof q), 0);
}

TEST(Human, IKPutsAReachableFootOnItsGoalAndLeavesThePoseWithoutWeights)
{
    Humanoid h;
    h.Place();
    // No weights: nothing moves.
    const float4 knee = h.local->m_X[h.Node(kLeftLowerLeg)].q;
    HumanSolveIK(*h.fixture.human, h.work, *h.local, *h.global, *h.scratch);
    EXPECT_EQ(std::memcmp(&knee, &h.local->m_X[h.Node(kLeftLowerLeg)].q, sizeof knee), 0);

    const float4 goal = h.Position(kLeftFoot) + float4{0.05f, 0.15f, 0.12f, 0};
    h.work.m_GoalList[0].m_X.t = goal;
    h.work.m_GoalList[0].m_PositionWeight = 1.0f;
    const float4 rightFoot = h.Position(kRightFoot);
    HumanSolveIK(*h.fixture.human, h.work, *h.local, *h.global, *h.scratch);
    EXPECT_LT(Distance(h.Position(kLeftFoot), goal), 1e-4f);
    EXPECT_LT(Distance(h.Position(kRightFoot), rightFoot), 1e-6f);

    // Half the weight goes part of the way.
    Humanoid half;
    half.Place();
    const float4 start = half.Position(kLeftFoot);
    half.work.m_GoalList[0].m_X.t = goal;
    half.work.m_GoalList[0].m_PositionWeight = 0.5f;
    HumanSolveIK(*half.fixture.human, half.work, *half.local, *half.global, *half.scratch);
    EXPECT_GT(Distance(half.Position(kLeftFoot), start), 0.02f);
    EXPECT_GT(Distance(half.Position(kLeftFoot), goal), 0.02f);
}

TEST(Human, AHandGoalRotationTurnsTheHandWhereItIs)
{
    Humanoid h;
    h.Place();
    const float4 wrist = h.Position(kLeftHand);
    const float4 goal = velmora::math::quatNormalize(float4{0.3f, 0.2f, 0.1f, 1});
    h.work.m_GoalList[2].m_X.q = goal;
    h.work.m_GoalList[2].m_RotationWeight = 1.0f;
    HumanSolveIK(*h.fixture.human, h.work, *h.local, *h.global, *h.scratch);
    EXPECT_LT(RotationGap(h.global->m_X[h.Node(kLeftHand)].q, goal), 1e-5f);
    EXPECT_LT(Distance(h.Position(kLeftHand), wrist), 1e-5f);
}

TEST(Human, GoalHintsAreTheElbowAndAPointBeforeTheKnee)
{
    Humanoid h;
    h.Place();
    const HumanConstant& human = *h.fixture.human;
    EXPECT_LT(Distance(HumanGoalHint(human, *h.global, 2), h.Position(kLeftLowerArm)), 1e-7f);
    // The foot's y axis of its frame points forward at rest (-z of the leg frame's y).
    const float4 hint = HumanGoalHint(human, *h.global, 0);
    EXPECT_LT(Distance(hint, h.Position(kLeftLowerLeg) + float4{0, 0, 0.25f, 0}), 1e-5f);
}

TEST(Human, TheLookAtTurnsTheHeadTowardTheTarget)
{
    Humanoid h;
    h.Place();
    const float4 eyes = 0.5f * (h.Position(kLeftEye) + h.Position(kRightEye));
    h.work.m_LookAtTarget = eyes + float4{1.0f, 0, 1.0f, 0}; // 45 degrees to the right
    h.work.m_LookAtWeights = float4{0, 0, 1, 0};
    HumanSolveIK(*h.fixture.human, h.work, *h.local, *h.global, *h.scratch);
    const float4 forward = velmora::math::quatMulVec(h.global->m_X[h.Node(kHead)].q, float4{0, 0, 1, 0});
    EXPECT_GT(forward.x, 0.3f);
    EXPECT_TRUE(std::isfinite(forward.x));
}

TEST(Human, ASecondPoseGivesTheLimbsAndTheFirstTheBody)
{
    Humanoid first;
    first.pose.m_BodyX.t = float4{0.3f, 1.0f, 0, 0};
    first.pose.m_BodyMuscles[21] = 0.6f; // bent left knee
    HumanPose second;
    HumanPoseInit(second);
    second.m_BodyMuscles[29] = 0.4f; // bent right knee instead
    HumanPoseToSkeleton(*first.fixture.human, first.pose, &second, xformIdentity(), first.work, *first.local,
                        *first.global);

    Humanoid alone;
    alone.pose.m_BodyMuscles[29] = 0.4f;
    alone.Place();
    for (int32_t bone : {kLeftLowerLeg, kRightLowerLeg})
        EXPECT_LT(RotationGap(first.local->m_X[first.Node(bone)].q, alone.local->m_X[alone.Node(bone)].q), 1e-7f);
    EXPECT_LT(Distance(first.local->m_X[0].t, float4{0.3f, 1.0f, 0, 0}), 1e-7f);
}

TEST(Human, ALimbOfNoLengthIsLeftAsItIs)
{
    Humanoid h;
    h.Place();
    const int32_t a = h.Node(kLeftUpperLeg), b = h.Node(kLeftLowerLeg), c = h.Node(kLeftFoot);
    h.local->m_X[c].t = float4{0, 0, 0, 0};
    SkeletonPoseComputeGlobal(*h.fixture.skeleton, *h.local, *h.global);
    const float4 top = h.local->m_X[a].q, middle = h.local->m_X[b].q;
    LimbSolve(*h.fixture.skeleton, *h.local, *h.global, a, b, c, h.Position(kLeftFoot) + float4{0, 0.2f, 0.1f, 0},
              1.0f);
    EXPECT_EQ(std::memcmp(&top, &h.local->m_X[a].q, sizeof top), 0);
    EXPECT_EQ(std::memcmp(&middle, &h.local->m_X[b].q, sizeof middle), 0);
}
