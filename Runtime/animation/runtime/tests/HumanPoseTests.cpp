// Human pose masks and arithmetic: blends, accumulation, masked copies and mirroring.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "Runtime/animation/runtime/HumanPose.h"

using namespace velmora::human;
using velmora::math::float4;

namespace {

// A pose with distinct values everywhere.
HumanPose Sample(float seed)
{
    HumanPose pose;
    HumanPoseInit(pose);
    const float h = std::sqrt(0.5f);
    pose.m_BodyX.t = float4{seed, 2 * seed, 3 * seed, 0};
    pose.m_BodyX.q = float4{0, h, 0, h};
    for (int g = 0; g < kGoalCount; ++g) {
        pose.m_GoalList[g].m_X.t = float4{seed + g, -seed, 0.5f * g, 0};
        pose.m_GoalList[g].m_X.q = float4{h, 0, 0, h};
        pose.m_GoalList[g].m_PositionWeight = 0.5f;
    }
    for (int m = 0; m < kHumanMuscleCount; ++m)
        pose.m_BodyMuscles[m] = seed * 0.01f * static_cast<float>(m + 1);
    for (int i = 0; i < velmora::hand::kHandDoFCount; ++i) {
        pose.m_LeftHandPose.m_FingerValues[i] = seed + i;
        pose.m_RightHandPose.m_FingerValues[i] = -seed - i;
    }
    for (int t = 0; t < kTDoFCount; ++t)
        pose.m_TDoFVectors[t] = float4{seed * t, 1, 2, 0};
    return pose;
}

} // namespace

TEST(HumanPose, MasksAndBonesOfTheTDoF)
{
    const HumanPoseMask full = FullHumanPoseMask();
    EXPECT_EQ(full.m_Words[0], 0xFFFFFFFFu);
    EXPECT_EQ(full.m_Words[1], 0xFFFFFFFFu);
    EXPECT_EQ(full.m_Words[2], 3u);
    EXPECT_TRUE(HumanPoseMaskHasLeftFootGoal(full) && HumanPoseMaskHasRightFootGoal(full));
    EXPECT_EQ(TDoFBone(7), -1);
    EXPECT_EQ(TDoFBone(-1), -1);
    EXPECT_EQ(TDoFBone(0), 7);
    EXPECT_EQ(TDoFBone(6), 12);
}

TEST(HumanPose, BlendCopiesAtFullWeightAndChangesNothingAtZero)
{
    const HumanPose source = Sample(2.0f);
    HumanPose destination = Sample(1.0f);
    const HumanPose before = destination;
    HumanPoseBlend(destination, source, FullHumanPoseMask(), 0.0f);
    EXPECT_EQ(std::memcmp(&destination, &before, sizeof(HumanPose)), 0);
    HumanPoseBlend(destination, source, FullHumanPoseMask(), 1.0f);
    EXPECT_EQ(std::memcmp(destination.m_BodyMuscles, source.m_BodyMuscles, sizeof(source.m_BodyMuscles)), 0);
    EXPECT_EQ(std::memcmp(&destination.m_BodyX, &source.m_BodyX, sizeof(source.m_BodyX)), 0);
    EXPECT_EQ(destination.m_RightHandPose.m_FingerValues[3], source.m_RightHandPose.m_FingerValues[3]);
    EXPECT_EQ(destination.m_GoalList[1].m_PositionWeight, 0.5f); // weights are not blended
}

TEST(HumanPose, NormalizingAPartialAccumulationAddsTheMissingIdentity)
{
    HumanPose sum;
    HumanPoseInit(sum);
    HumanPoseZero(sum);
    const HumanPose a = Sample(1.0f);
    const HumanPose b = Sample(3.0f);
    HumanPoseAccumulate(sum, a, 0.3f);
    HumanPoseAccumulate(sum, b, 0.3f);
    EXPECT_NEAR(sum.m_BodyMuscles[9], 0.3f * 0.1f + 0.3f * 0.3f, 1e-6f);
    HumanPoseNormalize(sum, 0.6f);
    // 0.6 of a rotation about y plus 0.4 of identity, normalised.
    const float h = std::sqrt(0.5f);
    const float y = 0.6f * h, w = 0.6f * h + 0.4f;
    const float n = std::sqrt(y * y + w * w);
    EXPECT_NEAR(sum.m_BodyX.q.y, y / n, 1e-6f);
    EXPECT_NEAR(sum.m_BodyX.q.w, w / n, 1e-6f);
}

TEST(HumanPose, AMaskOfTheLeftHandAloneCopiesItsFingersAndClearsTheRest)
{
    const HumanPose source = Sample(2.0f);
    HumanPose destination = Sample(1.0f);
    destination.m_LeftHandPose.m_GrabX.t = float4{7, 7, 7, 0};
    HumanPoseMask mask{{0, 0, 0}};
    mask.Set(kMaskLeftHand, true);
    HumanPoseCopyMasked(destination, source, mask);
    for (int i = 0; i < velmora::hand::kHandDoFCount; ++i) {
        EXPECT_EQ(destination.m_LeftHandPose.m_FingerValues[i], source.m_LeftHandPose.m_FingerValues[i]);
        EXPECT_EQ(destination.m_RightHandPose.m_FingerValues[i], 0.0f);
    }
    EXPECT_EQ(destination.m_LeftHandPose.m_GrabX.t.x, 7.0f);
    for (float muscle : destination.m_BodyMuscles)
        EXPECT_EQ(muscle, 0.0f);
    EXPECT_EQ(destination.m_BodyX.t.x, 0.0f);
    EXPECT_EQ(destination.m_BodyX.q.w, 1.0f);
    EXPECT_EQ(destination.m_GoalList[2].m_X.t.x, 0.0f);
    EXPECT_EQ(destination.m_TDoFVectors[3].x, 0.0f);
}

TEST(HumanPose, MirroringTwiceRestoresMusclesAndGoalTranslations)
{
    const HumanPose original = Sample(1.5f);
    HumanPose pose = original;
    HumanPoseMirror(pose);
    EXPECT_EQ(pose.m_BodyMuscles[1], -original.m_BodyMuscles[1]);
    EXPECT_EQ(pose.m_BodyMuscles[18], original.m_BodyMuscles[26]);
    EXPECT_EQ(pose.m_BodyMuscles[12], original.m_BodyMuscles[12]); // eyes stay with their eye
    EXPECT_EQ(pose.m_GoalList[0].m_X.t.x, -original.m_GoalList[1].m_X.t.x);
    EXPECT_EQ(pose.m_LeftHandPose.m_FingerValues[0], original.m_RightHandPose.m_FingerValues[0]);
    HumanPoseMirror(pose);
    EXPECT_EQ(std::memcmp(pose.m_BodyMuscles, original.m_BodyMuscles, sizeof(original.m_BodyMuscles)), 0);
    for (int g = 0; g < kGoalCount; ++g) {
        EXPECT_EQ(pose.m_GoalList[g].m_X.t.x, original.m_GoalList[g].m_X.t.x);
        EXPECT_EQ(pose.m_GoalList[g].m_X.t.y, original.m_GoalList[g].m_X.t.y);
    }
    EXPECT_EQ(pose.m_TDoFVectors[4].x, original.m_TDoFVectors[4].x);
}

TEST(HumanPose, AddingADifferenceGivesBackThePose)
{
    const HumanPose a = Sample(2.0f);
    const HumanPose b = Sample(0.5f);
    HumanPose difference;
    HumanPoseInit(difference);
    HumanPoseSub(difference, a, b);
    HumanPose sum;
    HumanPoseInit(sum);
    HumanPoseAdd(sum, b, difference);
    EXPECT_NEAR(sum.m_BodyX.t.x, a.m_BodyX.t.x, 1e-5f);
    EXPECT_NEAR(sum.m_BodyX.t.z, a.m_BodyX.t.z, 1e-5f);
    EXPECT_NEAR(sum.m_GoalList[3].m_X.q.x, a.m_GoalList[3].m_X.q.x, 1e-6f);
    EXPECT_NEAR(sum.m_BodyMuscles[40], a.m_BodyMuscles[40], 1e-6f);
    // Scaling by 0 leaves identity rotations and no translation.
    HumanPose none;
    HumanPoseInit(none);
    HumanPoseScale(none, a, 0.0f);
    EXPECT_EQ(none.m_BodyX.t.x, 0.0f);
    EXPECT_NEAR(none.m_BodyX.q.w, 1.0f, 1e-6f);
    EXPECT_EQ(none.m_BodyMuscles[5], 0.0f);
}
