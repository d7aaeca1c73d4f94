// Clip samples into value arrays, Euler rotations, and xforms between value arrays and poses.
#include <gtest/gtest.h>

#include <cmath>

#include "Runtime/animation/bindings/ClipSetBindings.h"
#include "Runtime/animation/bindings/SceneBindings.h"
#include "Runtime/animation/runtime/ClipConstant.h"
#include "Runtime/animation/runtime/ClipValues.h"
#include "Runtime/animation/runtime/Skeleton.h"
#include "Runtime/animation/runtime/ValueArray.h"
#include "Runtime/animation/runtime/VelmoraAllocator.h"
#include "Runtime/animation/testing/ClipBuilder.h"
#include "Runtime/foundation/memory/MemoryLabels.h"

using namespace velmora::animation;
using velmora::math::float4;
using velmora::memory::VelmoraAllocator;
namespace sk = velmora::skeleton;

namespace {

VelmoraAllocator gClipValuesAlloc(kMemLabelAnimation);

void ExpectValuesNear(const float4& a, const float4& b, float eps = 1e-4f)
{
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
    EXPECT_NEAR(a.w, b.w, eps);
}

// One value of each kind: position, quaternion, scale, float, int.
struct Arrays
{
    ValueArrayConstant* constant = nullptr;
    ValueArray* defaults = nullptr;
    ValueArray* out = nullptr;
    ValueArrayMask* mask = nullptr;
    Arrays()
    {
        constant = CreateValueArrayConstant(0, 5, gClipValuesAlloc);
        const uint32_t types[] = {kPositionType, kQuaternionType, kScaleType, kFloatType, kIntType};
        for (uint32_t i = 0; i < 5; ++i)
            constant->m_ValueArray[i] = ValueConstant{i + 1, types[i], 0};
        defaults = CreateValueArray(constant, gClipValuesAlloc);
        out = CreateValueArray(constant, gClipValuesAlloc);
        mask = CreateValueArrayMask(constant, gClipValuesAlloc);
        defaults->m_PositionValues[0] = float4{7, 8, 9, 0};
        defaults->m_FloatValues[0] = 42.0f;
        defaults->m_IntValues[0] = 99;
    }
    ~Arrays()
    {
        DestroyValueArrayMask(mask, gClipValuesAlloc);
        DestroyValueArray(out, gClipValuesAlloc);
        DestroyValueArray(defaults, gClipValuesAlloc);
        DestroyValueArrayConstant(constant, gClipValuesAlloc);
    }
};

} // namespace

TEST(ClipValues, EulerAnglesGiveTheQuaternionOfEveryOrder)
{
    for (int32_t order = 0; order < 6; ++order)
        ExpectValuesNear(QuaternionFromEulerDegrees(0, 0, 0, order), float4{0, 0, 0, 1});
    const float h = std::sqrt(0.5f);
    struct Case
    {
        float x, y, z;
        float4 q;
    } cases[] = {
        {90, 0, 0, {h, 0, 0, h}},
        {0, 90, 0, {0, h, 0, h}},
        {0, 0, 90, {0, 0, h, h}},
        {180, 0, 0, {1, 0, 0, 0}},
    };
    for (const Case& c : cases)
        for (int32_t order = 0; order < 6; ++order)
            ExpectValuesNear(QuaternionFromEulerDegrees(c.x, c.y, c.z, order), c.q, 2e-4f);
    // Order 0 is qZ * qY * qX: x 90 then y 90 differs from order 5 (qX * qY * qZ).
    const float4 zyx = QuaternionFromEulerDegrees(90, 90, 0, 0);
    const float4 xyz = QuaternionFromEulerDegrees(90, 90, 0, 5);
    ExpectValuesNear(zyx, float4{0.5f, 0.5f, -0.5f, 0.5f}, 2e-4f);
    ExpectValuesNear(xyz, float4{0.5f, 0.5f, 0.5f, 0.5f}, 2e-4f);
}

TEST(ClipValues, SamplesFillDrivenSlotsAndDefaultsTheRest)
{
    PPtrKeyframe keys[] = {{0.0f, 1001}, {1.0f, 1002}, {2.0f, 1003}};
    int16_t none = -1;
    // Curves: position 0-2, quaternion 3-6, Euler 7-9, float 10, pptr 11.
    int16_t position = 0, quaternion = 3, euler = 7, eulerOrder = 0, floatMap = 10, pptr = 11;
    ClipBindingMaps maps;
    maps.positionMap = &position;
    maps.quaternionMap = &quaternion;
    maps.eulerMap = &euler;
    maps.eulerOrder = &eulerOrder;
    maps.scaleMap = &none;
    maps.floatMap = &floatMap;
    maps.pptrMap = &pptr;
    maps.pptrKeys = keys;
    maps.pptrKeyCount = 3;
    float samples[12] = {1, 2, 3, 0, 0, 0.6f, 0.8f, 90, 0, 0, 5, 2};

    for (bool flag : {false, true}) {
        Arrays a;
        ClipValuesToValueArray(*a.defaults, samples, maps, sizeof(PPtrKeyframe), *a.out, *a.mask, flag);
        // A position stores w = 0; quaternion curves win over Euler ones.
        ExpectValuesNear(a.out->m_PositionValues[0], float4{1, 2, 3, 0}, 0);
        EXPECT_EQ(a.mask->m_PositionValues[0], 1);
        ExpectValuesNear(a.out->m_QuaternionValues[0], float4{0, 0, 0.6f, 0.8f}, 0);
        EXPECT_EQ(a.mask->m_QuaternionValues[0], 1);
        // The undriven scale takes its default (identity) and the caller's flag.
        ExpectValuesNear(a.out->m_ScaleValues[0], float4{1, 1, 1, 1}, 0);
        EXPECT_EQ(a.mask->m_ScaleValues[0], flag ? 1 : 0);
        EXPECT_EQ(a.out->m_FloatValues[0], 5.0f);
        EXPECT_EQ(a.out->m_IntValues[0], 1003);
        EXPECT_EQ(a.mask->m_IntValues[0], 1);
    }

    // Without quaternion curves the Euler curves drive the slot.
    maps.quaternionMap = &none;
    Arrays a;
    ClipValuesToValueArray(*a.defaults, samples, maps, sizeof(PPtrKeyframe), *a.out, *a.mask, false);
    const float h = std::sqrt(0.5f);
    ExpectValuesNear(a.out->m_QuaternionValues[0], float4{h, 0, 0, h}, 2e-4f);
    EXPECT_EQ(a.mask->m_QuaternionValues[0], 1);

    // Object-reference samples: negative selects the first key, at or past the key count 0.
    struct PPtrCase
    {
        float sample;
        int32_t expected;
    } pptrCases[] = {{-1.0f, 1001}, {0.0f, 1001}, {1.9f, 1002}, {3.0f, 0}, {4.0f, 0}, {NAN, 1001}};
    for (const PPtrCase& c : pptrCases) {
        samples[11] = c.sample;
        ClipValuesToValueArray(*a.defaults, samples, maps, sizeof(PPtrKeyframe), *a.out, *a.mask, false);
        EXPECT_EQ(a.out->m_IntValues[0], c.expected) << c.sample;
    }
    // No curve for a float or int: the defaults.
    maps.floatMap = &none;
    maps.pptrMap = &none;
    ClipValuesToValueArray(*a.defaults, samples, maps, sizeof(PPtrKeyframe), *a.out, *a.mask, false);
    EXPECT_EQ(a.out->m_FloatValues[0], 42.0f);
    EXPECT_EQ(a.out->m_IntValues[0], 99);
    EXPECT_EQ(a.mask->m_FloatValues[0], 0);
}

TEST(ClipValues, PosesMoveThroughNodeSlotsAndChainsStopAtTheStopNode)
{
    // Three nodes in a chain 0 <- 1 <- 2, bound transforms in reverse order.
    sk::Skeleton* skeleton = sk::CreateSkeleton(3, 0, gClipValuesAlloc);
    skeleton->m_Nodes[1].m_ParentIndex = 0;
    skeleton->m_Nodes[2].m_ParentIndex = 1;
    sk::SkeletonPose* defaults = sk::CreateSkeletonPose(*skeleton, gClipValuesAlloc);
    sk::SkeletonPose* output = sk::CreateSkeletonPose(*skeleton, gClipValuesAlloc);
    for (uint32_t i = 0; i < 3; ++i)
        defaults->m_X[i].t = float4{float(i) + 10, 0, 0, 0};
    ValueArrayConstant* constant = CreateValueArrayConstant(kPositionType, 2, gClipValuesAlloc);
    ValueArray* values = CreateValueArray(constant, gClipValuesAlloc);
    values->m_PositionValues[0] = float4{1, 0, 0, 0};
    values->m_PositionValues[1] = float4{2, 0, 0, 0};
    // Transform 0 drives position slot 1, transform 1 nothing, transform 2 slot 0.
    NodeSlots slots[3] = {{1, -1, -1}, {-1, -1, -1}, {0, -1, -1}};
    const int32_t nodeMap[3] = {2, 1, 0};

    auto reset = [&] {
        for (uint32_t i = 0; i < 3; ++i)
            output->m_X[i].t = float4{-1, -1, -1, 0};
    };
    reset();
    ValueArrayToPoseChain(*skeleton, *defaults, *values, slots, nodeMap, *output, 2, 2);
    for (uint32_t i = 0; i < 3; ++i)
        EXPECT_EQ(output->m_X[i].t.x, -1.0f);

    ValueArrayToPoseChain(*skeleton, *defaults, *values, slots, nodeMap, *output, 2, 0);
    EXPECT_EQ(output->m_X[0].t.x, -1.0f); // stop node excluded
    EXPECT_EQ(output->m_X[1].t.x, 11.0f); // transform 1 undriven: its default
    EXPECT_EQ(output->m_X[2].t.x, 2.0f);  // transform 0 through slot 1

    reset();
    const int32_t skip[3] = {-1, 5, -1};
    ValueArrayToSkeletonPose(3, *defaults, *values, slots, *output, skip, 1);
    EXPECT_EQ(output->m_X[0].t.x, -1.0f); // before the first node
    EXPECT_EQ(output->m_X[1].t.x, -1.0f); // skipped
    EXPECT_EQ(output->m_X[2].t.x, 1.0f);

    // Back into values: the chain writes only driven slots.
    values->m_PositionValues[0] = float4{0, 0, 0, 0};
    values->m_PositionValues[1] = float4{0, 0, 0, 0};
    output->m_X[2].t = float4{5, 0, 0, 0};
    PoseChainToValueArray(*skeleton, *output, slots, nodeMap, *values, 2, 0);
    EXPECT_EQ(values->m_PositionValues[1].x, 5.0f);
    EXPECT_EQ(values->m_PositionValues[0].x, 0.0f);
    DefaultPoseToValueArray(3, *defaults, slots, *values);
    EXPECT_EQ(values->m_PositionValues[1].x, 10.0f);
    EXPECT_EQ(values->m_PositionValues[0].x, 12.0f);

    DestroyValueArray(values, gClipValuesAlloc);
    DestroyValueArrayConstant(constant, gClipValuesAlloc);
    sk::DestroySkeletonPose(output, gClipValuesAlloc);
    sk::DestroySkeletonPose(defaults, gClipValuesAlloc);
    sk::DestroySkeleton(skeleton, gClipValuesAlloc);
}

TEST(ClipValues, StartStopAndReferenceValuesOfMaskedSlots)
{
    using velmora::animation::testing::ClipBuilder;
    using velmora::animation::testing::ClipCurveKind;
    using velmora::animation::testing::MakeLine;
    // Euler x from 0 to 90 degrees (y and z 0), a float from 2 to 5.
    const AnimationCurve ex = MakeLine(0, 0, 1, 90), zero = MakeLine(0, 0, 1, 0), f = MakeLine(0, 2, 1, 5);
    ClipBuilder builder;
    const int hx = builder.AddCurve(ex, ClipCurveKind::kDense);
    builder.AddCurve(zero, ClipCurveKind::kDense);
    builder.AddCurve(zero, ClipCurveKind::kDense);
    const int hf = builder.AddCurve(f, ClipCurveKind::kDense);
    ClipRuntimeConstant* constant = builder.Build(gClipValuesAlloc);
    ASSERT_NE(constant, nullptr);

    int16_t none = -1, euler = static_cast<int16_t>(builder.CurveIndex(hx)), order = 0;
    int16_t floatMap = static_cast<int16_t>(builder.CurveIndex(hf)), position = 0;
    ClipBindingMaps maps;
    maps.positionMap = &position;
    maps.quaternionMap = &none;
    maps.eulerMap = &euler;
    maps.eulerOrder = &order;
    maps.scaleMap = &none;
    maps.floatMap = &floatMap;
    maps.pptrMap = &none;
    Arrays start, stop, reference;
    ValueArrayMask& mask = *start.mask;
    ValueArrayMaskFill(mask, true);
    mask.m_PositionValues[0] = 0; // a slot outside the mask is left alone
    ClipStartStopToValueArrays(*constant, maps, mask, *start.out, *stop.out, *reference.out);
    const float h = std::sqrt(0.5f);
    ExpectValuesNear(start.out->m_QuaternionValues[0], float4{0, 0, 0, 1});
    ExpectValuesNear(stop.out->m_QuaternionValues[0], float4{h, 0, 0, h}, 2e-4f);
    ExpectValuesNear(reference.out->m_QuaternionValues[0], float4{0, 0, 0, 1}); // no reference values: the start
    EXPECT_FLOAT_EQ(start.out->m_FloatValues[0], 2.0f);
    EXPECT_FLOAT_EQ(stop.out->m_FloatValues[0], 5.0f);
    EXPECT_FLOAT_EQ(reference.out->m_FloatValues[0], 2.0f);
    ExpectValuesNear(start.out->m_PositionValues[0], float4{0, 0, 0, 0}, 0);
    gClipValuesAlloc.Deallocate(constant);
}
