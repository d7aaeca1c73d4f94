// Skeletons and poses: index maps, mapped copies, global and local chains, and the muscle
// conversions of the axes.
#include <gtest/gtest.h>

#include <cmath>

#include "Runtime/animation/runtime/Float4Math.h"
#include "Runtime/animation/runtime/Skeleton.h"
#include "Runtime/animation/runtime/VelmoraAllocator.h"
#include "Runtime/foundation/memory/MemoryLabels.h"

using namespace velmora::skeleton;
using velmora::math::float4;
using velmora::math::xform;
using velmora::memory::VelmoraAllocator;

namespace {

VelmoraAllocator gSkeletonAlloc(kMemLabelAnimation);

void ExpectNear(const float4& a, const float4& b, float tolerance)
{
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
    EXPECT_NEAR(a.w, b.w, tolerance);
}

// A chain root -> 1 -> 2, node 2 with axes 0.
Skeleton* Chain(int32_t representation, float limit)
{
    Skeleton* skeleton = CreateSkeleton(3, 1, gSkeletonAlloc);
    for (uint32_t i = 0; i < 3; ++i) {
        skeleton->m_Nodes[i].m_ParentIndex = static_cast<int32_t>(i) - 1;
        skeleton->m_NodeIds[i] = 100 + i;
    }
    skeleton->m_Nodes[2].m_AxesIndex = 0;
    MuscleAxes& axes = skeleton->m_Axes[0];
    axes.m_Representation = representation;
    axes.m_MinAngles = float4{-limit, -limit, -limit, 0};
    axes.m_MaxAngles = float4{limit, limit, limit, 0};
    axes.m_PreRotation = velmora::math::quatNormalize(float4{0.1f, 0.2f, 0.0f, 1.0f});
    axes.m_PostRotation = velmora::math::quatNormalize(float4{0.0f, -0.1f, 0.3f, 1.0f});
    axes.m_Signs = float4{1, -1, 1, 1};
    return skeleton;
}

} // namespace

TEST(Skeleton, IndexMapsAndMappedCopiesStayInsideThePoses)
{
    Skeleton* a = Chain(0, 1.0f);
    Skeleton* b = CreateSkeleton(2, 0, gSkeletonAlloc);
    b->m_NodeIds[0] = 102;
    b->m_NodeIds[1] = 100;
    EXPECT_EQ(FindSkeletonNode(*a, 101), 1);
    EXPECT_EQ(FindSkeletonNode(*a, 7), -1);
    int32_t map[3];
    BuildSkeletonIndexMap(map, *a, *b);
    EXPECT_EQ(map[0], 1);
    EXPECT_EQ(map[1], -1);
    EXPECT_EQ(map[2], 0);
    // Two sources on one destination node: the later one stays.
    const int32_t doubled[3] = {0, 1, 1};
    int32_t inverse[2];
    InvertSkeletonIndexMap(inverse, doubled, *a, *b);
    EXPECT_EQ(inverse[0], 0);
    EXPECT_EQ(inverse[1], 2);

    SkeletonPose* source = CreateSkeletonPose(*a, gSkeletonAlloc);
    SkeletonPose* destination = CreateSkeletonPose(*b, gSkeletonAlloc);
    for (uint32_t i = 0; i < 3; ++i)
        source->m_X[i].t = float4{static_cast<float>(i + 1), 0, 0, 0};
    // A bone the destination lacks (-1) and an index beyond it are skipped.
    const int32_t holes[3] = {1, -1, 5};
    SkeletonPoseCopyMapped(*source, *destination, 3, holes);
    EXPECT_EQ(destination->m_X[1].t.x, 1.0f);
    EXPECT_EQ(destination->m_X[0].t.x, 0.0f);
    SkeletonPoseCopy(*source, *destination);
    EXPECT_EQ(destination->m_X[1].t.x, 2.0f);
    DestroySkeletonPose(source, gSkeletonAlloc);
    DestroySkeletonPose(destination, gSkeletonAlloc);
    DestroySkeleton(a, gSkeletonAlloc);
    DestroySkeleton(b, gSkeletonAlloc);
    DestroySkeletonPose(nullptr, gSkeletonAlloc);
    DestroySkeleton(nullptr, gSkeletonAlloc);
}

TEST(Skeleton, GlobalAndLocalChainsInvertEachOtherAndAZeroScaleDividesAsOne)
{
    Skeleton* skeleton = Chain(0, 1.0f);
    SkeletonPose* local = CreateSkeletonPose(*skeleton, gSkeletonAlloc);
    SkeletonPose* global = CreateSkeletonPose(*skeleton, gSkeletonAlloc);
    SkeletonPose* back = CreateSkeletonPose(*skeleton, gSkeletonAlloc);
    local->m_X[0] = xform{float4{1, 2, 3, 0}, velmora::math::quatNormalize(float4{0, 0.3f, 0, 1}), float4{2, 2, 2, 1}};
    local->m_X[1] = xform{float4{0, 1, 0, 0}, velmora::math::quatNormalize(float4{0.2f, 0, 0, 1}), float4{1, 3, 1, 1}};
    local->m_X[2] = xform{float4{1, 1, 0, 0}, velmora::math::quatNormalize(float4{0, 0, 0.4f, 1}), float4{1, 1, 1, 1}};
    SkeletonPoseComputeGlobal(*skeleton, *local, *global);
    SkeletonPose* chained = CreateSkeletonPose(*skeleton, gSkeletonAlloc);
    SkeletonPoseComputeGlobalChain(*skeleton, *local, *chained, 2, -1);
    for (uint32_t i = 0; i < 3; ++i) {
        ExpectNear(chained->m_X[i].t, global->m_X[i].t, 1e-5f);
        ExpectNear(chained->m_X[i].q, global->m_X[i].q, 1e-6f);
    }
    SkeletonPose* rotations = CreateSkeletonPose(*skeleton, gSkeletonAlloc);
    SkeletonPoseComputeGlobalQChain(*skeleton, *local, *rotations, 2, -1);
    for (uint32_t i = 0; i < 3; ++i)
        ExpectNear(rotations->m_X[i].q, global->m_X[i].q, 1e-6f);
    SkeletonPoseComputeLocalQChain(*skeleton, *global, *rotations, 2, -1);
    for (uint32_t i = 0; i < 3; ++i)
        ExpectNear(rotations->m_X[i].q, local->m_X[i].q, 1e-6f);
    DestroySkeletonPose(rotations, gSkeletonAlloc);
    SkeletonPoseComputeLocalChain(*skeleton, *global, *back, 2, -1);
    for (uint32_t i = 0; i < 3; ++i) {
        ExpectNear(back->m_X[i].t, local->m_X[i].t, 1e-5f);
        ExpectNear(back->m_X[i].q, local->m_X[i].q, 1e-6f);
        ExpectNear(back->m_X[i].s, local->m_X[i].s, 1e-6f);
    }

    // A parent scale component of 0 leaves that component of the translation undivided.
    global->m_X[1] = xform{float4{0, 0, 0, 0}, float4{0, 0, 0, 1}, float4{0, 2, 1, 1}};
    global->m_X[2] = xform{float4{3, 4, 5, 0}, float4{0, 0, 0, 1}, float4{1, 1, 1, 1}};
    SkeletonPoseComputeLocalChain(*skeleton, *global, *back, 2, 2);
    ExpectNear(back->m_X[2].t, float4{3, 2, 5, 0}, 1e-6f);
    EXPECT_EQ(back->m_X[2].s.x, 1.0f);
    EXPECT_TRUE(std::isfinite(back->m_X[2].s.x));

    // Rotations of mirrored ancestors are mirrored before they are composed.
    local->m_X[0].s = float4{-1, 1, 1, 1};
    const float4 q = SkeletonNodeGlobalRotation(*skeleton, *local, 2);
    EXPECT_NEAR(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w, 1.0f, 1e-5f);
    for (SkeletonPose* pose : {local, global, back, chained})
        DestroySkeletonPose(pose, gSkeletonAlloc);
    DestroySkeleton(skeleton, gSkeletonAlloc);
}

TEST(Skeleton, MuscleValuesBecomeAnglesByTheLimitsAndConvertBack)
{
    struct Case
    {
        float value, limit, angle;
    };
    const Case cases[] = {{-1.0f, 0.5f, -0.5f}, {-1.0f, 0.0f, 0.0f}, {0.5f, 1.0f, 0.5f}};
    for (const Case& c : cases) {
        Skeleton* skeleton = CreateSkeleton(1, 1, gSkeletonAlloc);
        skeleton->m_Nodes[0].m_AxesIndex = 0;
        skeleton->m_Axes[0].m_MinAngles = float4{-c.limit, 0, 0, 0};
        skeleton->m_Axes[0].m_MaxAngles = float4{c.limit, 0, 0, 0};
        SkeletonPose* pose = CreateSkeletonPose(*skeleton, gSkeletonAlloc);
        AxesMusclesToRotation(*skeleton, *pose, float4{c.value, 0, 0, 0}, 0);
        ExpectNear(pose->m_X[0].q, float4{std::sin(c.angle / 2), 0, 0, std::cos(c.angle / 2)}, 2e-4f);
        DestroySkeletonPose(pose, gSkeletonAlloc);
        DestroySkeleton(skeleton, gSkeletonAlloc);
    }

    for (int32_t representation : {0, 1, 2}) {
        SCOPED_TRACE(representation);
        Skeleton* skeleton = Chain(representation, 1.2f);
        SkeletonPose* pose = CreateSkeletonPose(*skeleton, gSkeletonAlloc);
        const float4 values{0.3f, -0.4f, 0.5f, 0.0f};
        AxesMusclesToRotation(*skeleton, *pose, values, 2);
        const float4 back = AxesRotationToMuscles(*skeleton, *pose, 2);
        ExpectNear(float4{back.x, back.y, back.z, 0}, values, 2e-3f);
        DestroySkeletonPose(pose, gSkeletonAlloc);
        DestroySkeleton(skeleton, gSkeletonAlloc);
    }

    // Half a turn about the axis: w is 0 and the guard gives finite values.
    Skeleton* skeleton = CreateSkeleton(1, 1, gSkeletonAlloc);
    skeleton->m_Nodes[0].m_AxesIndex = 0;
    skeleton->m_Axes[0].m_MinAngles = float4{-1, -1, -1, 0};
    skeleton->m_Axes[0].m_MaxAngles = float4{1, 1, 1, 0};
    SkeletonPose* pose = CreateSkeletonPose(*skeleton, gSkeletonAlloc);
    pose->m_X[0].q = float4{1, 0, 0, 0};
    const float4 guarded = AxesRotationToMuscles(*skeleton, *pose, 0);
    EXPECT_TRUE(std::isfinite(guarded.x) && std::isfinite(guarded.y) && std::isfinite(guarded.z));
    EXPECT_NEAR(guarded.x, 2.0f * std::atan(1e6f), 1e-5f);
    // A node without axes: raw components either way.
    skeleton->m_Nodes[0].m_AxesIndex = -1;
    pose->m_X[0].q = float4{0.1f, 0.2f, 0.3f, 0.9f};
    ExpectNear(AxesRotationToMuscles(*skeleton, *pose, 0), float4{0.1f, 0.2f, 0.3f, 0.9f}, 0.0f);
    DestroySkeletonPose(pose, gSkeletonAlloc);
    DestroySkeleton(skeleton, gSkeletonAlloc);
}

TEST(Skeleton, TheApproximationsStayCloseToTheFunctions)
{
    for (float angle = -3.0f; angle <= 3.0f; angle += 0.25f) {
        float s, c;
        ApproxSinCos(angle, s, c);
        EXPECT_NEAR(s, std::sin(angle), 2e-3f) << angle;
        EXPECT_NEAR(c, std::cos(angle), 2e-3f) << angle;
        EXPECT_NEAR(ApproxAtan2(std::sin(angle), std::cos(angle)), angle, 2e-2f) << angle;
    }
    for (float s = -1.0f; s <= 1.0f; s += 0.125f)
        EXPECT_NEAR(ApproxAsin(s), std::asin(s), 1e-3f) << s;
    EXPECT_NEAR(ApproxAsin(2.0f), std::asin(1.0f), 1e-3f);
}
