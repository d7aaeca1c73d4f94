// The clip constant's readers: clip time from normalised time, transforms and human poses
// from the human curves, the previous transforms, and the human curve name table.
#include <gtest/gtest.h>

#include <zlib.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <set>
#include <vector>

#include "Runtime/animation/runtime/AvatarConstant.h"
#include "Runtime/animation/runtime/ClipConstant.h"
#include "Runtime/animation/runtime/ClipData.h"
#include "Runtime/animation/runtime/Float4Math.h"
#include "Runtime/animation/runtime/HumanCurveNames.h"
#include "Runtime/animation/runtime/VelmoraAllocator.h"
#include "Runtime/animation/testing/ClipBuilder.h"
#include "Runtime/foundation/memory/MemoryLabels.h"

using namespace velmora::animation;
using namespace velmora::human;
using velmora::animation::testing::ClipBuilder;
using velmora::animation::testing::ClipCurveKind;
using velmora::math::float4;
using velmora::math::xform;

namespace {

AnimationCurve Line(float t0, float v0, float t1, float v1)
{
    return velmora::animation::testing::MakeLine(t0, v0, t1, v1);
}

AnimationCurve Constant(float value)
{
    return Line(0.0f, value, 1.0f, value);
}

void ExpectIdentity(const xform& x)
{
    EXPECT_EQ(x.t.x, 0.0f);
    EXPECT_EQ(x.t.y, 0.0f);
    EXPECT_EQ(x.t.z, 0.0f);
    EXPECT_EQ(x.q.x, 0.0f);
    EXPECT_EQ(x.q.w, 1.0f);
    EXPECT_EQ(x.s.x, 1.0f);
}

} // namespace

TEST(ClipTime, NormalisedTimeMapsIntoTheClip)
{
    struct Case
    {
        const char* what;
        bool loop, negative;
        float u, offset, speed;
        float position, cycles;
    };
    const Case cases[] = {
        {"looping with offset", true, false, 2.25f, 0.5f, 1.0f, 0.75f, 2.0f},
        {"looping below 0", true, true, -0.25f, 0.0f, 1.0f, 0.75f, -0.0f},
        {"looping below 0 reversed", true, true, -0.25f, 0.0f, -1.0f, 0.25f, -0.0f},
        {"minus zero speed reverses", true, false, 0.25f, 0.0f, -0.0f, 0.75f, 0.0f},
        {"below -1 keeps the sign", true, true, -1.25f, 0.0f, 1.0f, 0.75f, -1.0f},
        {"clamped past the end, offset ignored", false, false, 1.5f, 0.3f, 1.0f, 1.0f, 1.0f},
        {"clamped before the start", false, true, -0.2f, 0.0f, 1.0f, 0.0f, -0.0f},
        {"clamped reversed", false, false, 0.25f, 0.0f, -2.0f, 0.75f, 0.0f},
    };
    for (const Case& c : cases) {
        float position = -9.0f, cycles = -9.0f, duration = -9.0f;
        const float time =
            MapClipTime(c.loop, position, cycles, c.negative, c.u, 1.0f, 3.0f, c.offset, c.speed, &duration);
        EXPECT_FLOAT_EQ(position, c.position) << c.what;
        EXPECT_EQ(cycles, c.cycles) << c.what;
        EXPECT_FLOAT_EQ(time, 1.0f + 2.0f * c.position) << c.what;
        EXPECT_EQ(duration, 2.0f) << c.what;
    }
}

// The whole cycles and the looping position are std::modf's, bit for bit: signed zeros,
// whole numbers, the edge of exact float integers, huge, infinite and NaN times.
TEST(ClipTime, CyclesAndPositionAreModfsToTheBit)
{
    auto bits = [](float v) {
        uint32_t b;
        std::memcpy(&b, &v, sizeof b);
        return b;
    };
    const float inf = std::numeric_limits<float>::infinity();
    const float times[] = {0.0f,        -0.0f,  0.5f,    -0.5f,      1.0f,        -1.0f,      2.75f,
                           -3.0f,       1e-40f, -1e-40f, 8388607.5f, -8388607.5f, 8388608.0f, -8388609.0f,
                           16777217.0f, 3e9f,   -3e9f,   1e30f,      inf,         -inf,       std::nanf("")};
    for (float offset : {0.0f, -0.0f, 0.25f, -1.0f})
        for (float t : times) {
            float position = -9.0f, cycles = -9.0f;
            MapClipTime(true, position, cycles, false, t, 0.0f, 1.0f, offset, 1.0f);
            float whole;
            const float fraction = std::modf(t + offset, &whole);
            EXPECT_EQ(bits(cycles), bits(whole)) << t << " + " << offset;
            EXPECT_EQ(bits(position), bits(fraction)) << t << " + " << offset;
        }
}

TEST(ClipConstant, TransformsAndPosesFromTheHumanCurves)
{
    velmora::memory::VelmoraAllocator alloc(kMemLabelAnimation);
    const AnimationCurve rootX = Constant(0.5f), rootT = Line(0.0f, 0.0f, 2.0f, 4.0f),
                         muscle = Line(0.0f, 1.0f, 2.0f, 0.0f);
    const AnimationCurve tdof = Constant(-2.0f), finger = Constant(0.25f), goalY = Line(0.0f, 1.0f, 2.0f, 3.0f);
    ClipBuilder builder;
    builder.AddCurve(rootX, ClipCurveKind::kStreamed, kHumanCurveRoot + 3); // RootQ.x, no RootQ.w
    builder.AddCurve(rootT, ClipCurveKind::kDense, kHumanCurveRoot + 2);    // RootT.z
    builder.AddCurve(muscle, ClipCurveKind::kStreamed, kHumanCurveFirstMuscle + 5);
    builder.AddCurve(tdof, ClipCurveKind::kConstant, kHumanCurveFirstTDoF + 3 * 6 + 1);
    builder.AddCurve(finger, ClipCurveKind::kConstant, kHumanCurveRightHand + 19);
    builder.AddCurve(goalY, ClipCurveKind::kDense, kHumanCurveFirstGoal + 7 * 1 + 1); // RightFootT.y
    builder.SetTimeRange(0.0f, 2.0f);
    ClipRuntimeConstant* constant = builder.Build(alloc);
    ASSERT_EQ(CheckClipRuntimeConstant(*constant, 6), nullptr);
    ClipData& data = *constant->m_Clip.Get();
    ClipMemory* memory = CreateClipMemory(data, ClipDataCurveCount(data), alloc);

    EXPECT_FALSE(HasMotionCurves(*constant));
    EXPECT_TRUE(HasRootCurves(*constant));
    ExpectIdentity(EvaluateMotionX(*constant, *memory, 1.0f));
    ExpectIdentity(GetMotionStartX(*constant));
    ExpectIdentity(EvaluateGoalX(*constant, *memory, 2, 1.0f));

    // The root rotation without its w curve is normalised with w = 1.
    const xform root = EvaluateRootX(*constant, *memory, 1.0f);
    EXPECT_NEAR(root.q.x, 0.5f / std::sqrt(1.25f), 1e-6f);
    EXPECT_NEAR(root.q.w, 1.0f / std::sqrt(1.25f), 1e-6f);
    EXPECT_NEAR(root.t.z, 2.0f, 1e-4f);
    EXPECT_EQ(root.t.w, 0.0f);
    EXPECT_NEAR(GetRootStartX(*constant).t.z, 0.0f, 1e-6f);
    EXPECT_NEAR(GetRootStopX(*constant).t.z, 4.0f, 1e-5f);
    EXPECT_NEAR(EvaluateGoalX(*constant, *memory, 1, 0.5f).t.y, 1.5f, 1e-4f);
    EXPECT_NEAR(constant->m_RightFootStartX.t.y, 1.0f, 1e-6f);

    // Values into a pose: what the curves name, the rest as the caller left it.
    ClipValueBuffer* buffer = CreateClipValueBuffer(data, alloc);
    EvaluateClipData(data, 1.0f, *memory, *buffer);
    HumanPose pose;
    HumanPoseInit(pose);
    pose.m_GoalList[1].m_PositionWeight = 0.75f;
    pose.m_LookAtWeights = float4{1, 2, 3, 4};
    HumanPoseFromValues(*constant, buffer->m_Values, pose);
    EXPECT_NEAR(pose.m_BodyX.t.z, 2.0f, 1e-4f);
    EXPECT_NEAR(pose.m_BodyX.q.w, 1.0f / std::sqrt(1.25f), 1e-6f);
    EXPECT_NEAR(pose.m_BodyMuscles[5], 0.5f, 1e-5f);
    EXPECT_EQ(pose.m_BodyMuscles[4], 0.0f);
    EXPECT_EQ(pose.m_TDoFVectors[6].y, -2.0f);
    EXPECT_EQ(pose.m_TDoFVectors[6].w, 0.0f);
    EXPECT_EQ(pose.m_RightHandPose.m_FingerValues[19], 0.25f);
    EXPECT_NEAR(pose.m_GoalList[1].m_X.t.y, 2.0f, 1e-4f);
    EXPECT_EQ(pose.m_GoalList[1].m_PositionWeight, 0.75f);
    EXPECT_EQ(pose.m_LookAtWeights.w, 4.0f);
    HumanPoseFromStartValues(*constant, constant->m_StartStopValues.Get(), pose);
    EXPECT_NEAR(pose.m_BodyMuscles[5], 1.0f, 1e-6f);
    EXPECT_NEAR(pose.m_BodyX.t.z, 0.0f, 1e-6f);

    // The difference pose takes the stop back to the start.
    EXPECT_NEAR(constant->m_DeltaPose.m_BodyMuscles[5], 1.0f, 1e-5f);
    EXPECT_NEAR(constant->m_DeltaPose.m_GoalList[1].m_X.t.y, -2.0f, 1e-5f);

    DestroyClipValueBuffer(buffer, alloc);
    DestroyClipMemory(memory, alloc);
    alloc.Deallocate(constant);
}

TEST(ClipConstant, PreviousTransformsComeFromThePreviousTime)
{
    velmora::memory::VelmoraAllocator alloc(kMemLabelAnimation);
    const AnimationCurve motionZ = Line(0.0f, 0.0f, 1.0f, 1.0f), rootY = Line(0.0f, 1.0f, 1.0f, 2.0f);
    const AnimationCurve footX = Line(0.0f, 0.0f, 1.0f, -1.0f);
    ClipBuilder builder;
    builder.AddCurve(motionZ, ClipCurveKind::kStreamed, kHumanCurveMotion + 2);
    builder.AddCurve(rootY, ClipCurveKind::kStreamed, kHumanCurveRoot + 1);
    builder.AddCurve(footX, ClipCurveKind::kDense, kHumanCurveFirstGoal);
    builder.SetLoop(true);
    ClipRuntimeConstant* constant = builder.Build(alloc);
    ClipData& data = *constant->m_Clip.Get();
    ClipMemory* memory = CreateClipMemory(data, ClipDataCurveCount(data), alloc);
    EXPECT_TRUE(HasMotionCurves(*constant));

    struct Case
    {
        float time, previous, speed, expected;
    };
    // The negative-time flag follows the current time: 1.25 wraps to 0.25, -0.75 with a
    // negative current time to 0.25, and reversed 0.25 maps to 0.75.
    const Case cases[] = {{0.5f, 1.25f, 1.0f, 0.25f}, {-0.5f, -0.75f, 1.0f, 0.25f}, {0.5f, 0.25f, -1.0f, 0.75f}};
    for (const Case& c : cases) {
        ClipInput input{};
        input.m_Time = c.time;
        input.m_PreviousTime = c.previous;
        input.m_Speed = c.speed;
        MotionOutput output{};
        EvaluatePreviousTransforms(*constant, input, output, *memory);
        EXPECT_NEAR(output.m_PrevMotionX.t.z, c.expected, 1e-5f) << c.previous;
        EXPECT_NEAR(output.m_PrevRootX.t.y, 1.0f + c.expected, 1e-5f) << c.previous;
        EXPECT_NEAR(output.m_PrevLeftFootX.t.x, -c.expected, 1e-3f) << c.previous;
        ExpectIdentity(output.m_PrevRightFootX);
    }
    DestroyClipMemory(memory, alloc);
    alloc.Deallocate(constant);
}

TEST(ClipConstant, YawProjectionKeepsTheTurnAboutY)
{
    const float h = std::sqrt(0.5f);
    const float4 yaw{0.0f, h, 0.0f, h};                               // 90 degrees about +Y
    const float4 pitch{std::sin(0.25f), 0.0f, 0.0f, std::cos(0.25f)}; // 0.5 rad about +X
    const float4 projected = ProjectOnYaw(velmora::math::quatMul(yaw, pitch));
    EXPECT_NEAR(projected.x, 0.0f, 1e-6f);
    EXPECT_NEAR(projected.y, h, 1e-5f);
    EXPECT_NEAR(projected.z, 0.0f, 1e-6f);
    EXPECT_NEAR(projected.w, h, 1e-5f);
}

TEST(ClipConstant, MalformedConstantsAreFound)
{
    velmora::memory::VelmoraAllocator alloc(kMemLabelAnimation);
    const AnimationCurve curve = Constant(1.0f);
    ClipBuilder builder;
    builder.AddCurve(curve, ClipCurveKind::kStreamed, kHumanCurveRoot);
    struct Case
    {
        const char* what;
        uint32_t bindings;
        void (*damage)(ClipRuntimeConstant& c);
    };
    const Case cases[] = {
        {"more bindings than curves", 2, [](ClipRuntimeConstant&) {}},
        {"human index past the curves", 1, [](ClipRuntimeConstant& c) { c.m_HumanCurveIndex[20] = 1; }},
        {"human index below -1", 1, [](ClipRuntimeConstant& c) { c.m_HumanCurveIndex[3] = -2; }},
        {"no start and stop values", 1, [](ClipRuntimeConstant& c) { c.m_StartStopValues.Set(nullptr); }},
        {"no curve data", 1, [](ClipRuntimeConstant& c) { c.m_Clip.Set(nullptr); }},
        {"stop before start", 1, [](ClipRuntimeConstant& c) { c.m_StopTime = -1.0f; }},
    };
    for (const Case& c : cases) {
        ClipRuntimeConstant* constant = builder.Build(alloc);
        EXPECT_EQ(CheckClipRuntimeConstant(*constant, 1), nullptr);
        c.damage(*constant);
        EXPECT_NE(CheckClipRuntimeConstant(*constant, c.bindings), nullptr) << c.what;
        alloc.Deallocate(constant);
    }
}

TEST(HumanCurveNames, TheTableNamesEveryCurveOnceInItsOrder)
{
    BuildHumanCurveNameTable();
    ASSERT_TRUE(IsHumanCurveNameTableBuilt());
    struct Case
    {
        int position;
        const char* name;
    };
    const Case cases[] = {
        {0, "MotionT.x"},
        {6, "MotionQ.w"},
        {7, "RootT.x"},
        {13, "RootQ.w"},
        {14, "LeftFootT.x"},
        {21, "RightFootT.x"},
        {41, "RightHandQ.w"},
        {42, "Spine Front-Back"},
        {93, "Right Hand In-Out"},
        {94, "LeftHand.Thumb.1 Stretched"},
        {113, "LeftHand.Little.3 Stretched"},
        {114, "RightHand.Thumb.1 Stretched"},
        {134, "SpineTDOF.x"},
        {143, "LeftUpperLegTDOF.x"},
        {154, "RightShoulderTDOF.z"},
    };
    for (const Case& c : cases)
        EXPECT_STREQ(GetHumanCurveName(c.position), c.name) << c.position;
    EXPECT_STREQ(GetHumanCurveName(-1), "");
    EXPECT_STREQ(GetHumanCurveName(155), "");

    // The pairs hold each position once, sorted by the name's CRC-32 (computed here by zlib).
    const HumanCurveIdPair* pairs = GetHumanCurveIdPairs();
    std::set<uint32_t> positions;
    uint32_t smallest = 0xFFFFFFFFu;
    for (int p = 0; p < kHumanCurveCount; ++p) {
        const char* name = GetHumanCurveName(p);
        const uint32_t id = static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(name), std::strlen(name)));
        smallest = std::min(smallest, id);
        EXPECT_EQ(FindHumanCurvePosition(id), p) << name;
    }
    for (int i = 0; i < kHumanCurveCount; ++i) {
        positions.insert(pairs[i].m_Position);
        if (i > 0) {
            EXPECT_LT(pairs[i - 1].m_Id, pairs[i].m_Id);
        }
        EXPECT_TRUE(CompareHumanCurveIds(pairs[0], pairs[i]) || i == 0);
    }
    EXPECT_EQ(pairs[0].m_Id, smallest);
    EXPECT_EQ(positions.size(), 155u);
    EXPECT_EQ(*positions.rbegin(), 154u);
    EXPECT_EQ(FindHumanCurvePosition(0x12345678u), -1);

    // A second build keeps the table.
    const std::vector<HumanCurveIdPair> before(pairs, pairs + kHumanCurveCount);
    BuildHumanCurveNameTable();
    for (int i = 0; i < kHumanCurveCount; ++i)
        EXPECT_EQ(pairs[i].m_Id, before[i].m_Id);
}
