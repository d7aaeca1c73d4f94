// Hand poses onto the finger bones of a skeleton pose.
#include <gtest/gtest.h>

#include <cstring>

#include "Runtime/animation/runtime/Hand.h"
#include "Runtime/animation/runtime/Skeleton.h"
#include "Runtime/animation/runtime/VelmoraAllocator.h"
#include "Runtime/foundation/memory/MemoryLabels.h"

using namespace velmora::hand;
using velmora::math::float4;
using namespace velmora::skeleton;

TEST(Hand, FingerValuesTurnThePresentFingerBonesOnly)
{
    velmora::memory::VelmoraAllocator alloc(kMemLabelAnimation);
    // Sixteen nodes: a wrist and fifteen finger bones without axes (rotations (x, y, z, 1)).
    Skeleton* skeleton = CreateSkeleton(16, 0, alloc);
    SkeletonPose* pose = CreateSkeletonPose(*skeleton, alloc);
    for (uint32_t i = 0; i < 16; ++i)
        pose->m_X[i].q = float4{0.5f, 0.5f, 0.5f, 0.5f};
    SkeletonPose* untouched = CreateSkeletonPose(*skeleton, alloc);
    SkeletonPoseCopy(*pose, *untouched);

    HandPose hand;
    InitHandPose(hand);
    HandConstant absent;
    for (int32_t& node : absent.m_PhalangeToNode)
        node = -1;
    HandPoseToSkeletonPose(absent, *skeleton, hand, *pose);
    EXPECT_EQ(std::memcmp(pose->m_X.Get(), untouched->m_X.Get(), sizeof(velmora::math::xform) * 16), 0);

    // All values 0: every present finger bone gets the muscles (0, 0, 0); the thumb's
    // distal bone is missing and keeps its rotation.
    HandConstant present;
    for (int i = 0; i < kHandBoneCount; ++i)
        present.m_PhalangeToNode[i] = i + 1;
    present.m_PhalangeToNode[2] = -1;
    HandPoseToSkeletonPose(present, *skeleton, hand, *pose);
    for (int i = 0; i < kHandBoneCount; ++i) {
        const float4 q = pose->m_X[i + 1].q;
        const bool reset = q.x == 0 && q.y == 0 && q.z == 0 && q.w == 1;
        EXPECT_EQ(reset, i != 2) << i;
    }
    // The proximal phalange takes spread on y and the first stretch on z.
    hand.m_FingerValues[4 * 1 + 0] = 0.25f;
    hand.m_FingerValues[4 * 1 + 1] = 0.5f;
    hand.m_FingerValues[4 * 1 + 3] = 0.75f;
    HandPoseToSkeletonPose(present, *skeleton, hand, *pose);
    const float4 proximal = AxesRotationToMuscles(*skeleton, *pose, 4);
    EXPECT_FLOAT_EQ(proximal.y / proximal.w, 0.5f);
    EXPECT_FLOAT_EQ(proximal.z / proximal.w, 0.25f);
    const float4 distal = AxesRotationToMuscles(*skeleton, *pose, 6);
    EXPECT_FLOAT_EQ(distal.z / distal.w, 0.75f);

    // Copying keeps the destination's transform and further floats.
    HandPose destination;
    InitHandPose(destination);
    destination.m_GrabX.t = float4{1, 2, 3, 0};
    destination.m_Extra[2] = 9.0f;
    CopyHandPoseDoF(hand, destination);
    EXPECT_EQ(destination.m_FingerValues[7], 0.75f);
    EXPECT_EQ(destination.m_GrabX.t.y, 2.0f);
    EXPECT_EQ(destination.m_Extra[2], 9.0f);

    DestroySkeletonPose(pose, alloc);
    DestroySkeletonPose(untouched, alloc);
    DestroySkeleton(skeleton, alloc);
}
