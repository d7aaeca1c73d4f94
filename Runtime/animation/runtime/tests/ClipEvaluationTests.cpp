// Clip evaluation over builder clips: deltas across loop cycles, the root-motion settings,
// heading offsets, targets, mirroring and the root-motion-only evaluation.
#include <gtest/gtest.h>

#include <cmath>
#include <thread>
#include <vector>

#include "Runtime/animation/runtime/AvatarConstant.h"
#include "Runtime/animation/runtime/ClipConstant.h"
#include "Runtime/animation/runtime/ClipData.h"
#include "Runtime/animation/runtime/ClipEvaluation.h"
#include "Runtime/animation/runtime/Float4Math.h"
#include "Runtime/animation/runtime/HumanPose.h"
#include "Runtime/animation/runtime/VelmoraAllocator.h"
#include "Runtime/animation/testing/ClipBuilder.h"
#include "Runtime/foundation/memory/MemoryLabels.h"

using namespace velmora::animation;
using namespace velmora::human;
using velmora::animation::testing::ClipBuilder;
using velmora::animation::testing::ClipCurveKind;
using velmora::animation::testing::MakeLine;
using velmora::math::float4;
using velmora::math::xform;

namespace {

AnimationCurve ConstantCurve(float value)
{
    return MakeLine(0.0f, value, 1.0f, value);
}

bool Finite(const float4& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z) && std::isfinite(v.w);
}

// A built clip with its memory and value buffer, evaluated the way the clip playable does.
struct Clip
{
    velmora::memory::VelmoraAllocator alloc{kMemLabelAnimation};
    ClipRuntimeConstant* constant = nullptr;
    ClipMemory* memory = nullptr;
    ClipValueBuffer* values = nullptr;
    MotionOutput output;
    HumanPose pose;

    explicit Clip(const ClipBuilder& builder) : constant(builder.Build(alloc))
    {
        const ClipData& data = *constant->m_Clip.Get();
        memory = CreateClipMemory(data, ClipDataCurveCount(data), alloc);
        values = CreateClipValueBuffer(data, alloc);
        InitMotionOutput(output);
    }
    ~Clip()
    {
        DestroyClipValueBuffer(values, alloc);
        DestroyClipMemory(memory, alloc);
        alloc.Deallocate(constant);
    }

    static ClipInput Input(float previous, float time, float speed = 1.0f)
    {
        ClipInput input{};
        input.m_PreviousTime = previous;
        input.m_Time = time;
        input.m_Speed = speed;
        input.m_TargetTime = 1.0f;
        return input;
    }

    float ClipTime(const ClipInput& input) const
    {
        float position, cycles;
        return MapClipTime(constant->m_Loop, position, cycles, input.m_Time < 0.0f, input.m_Time, constant->m_StartTime,
                           constant->m_StopTime, constant->m_CycleOffset + input.m_CycleOffset, input.m_Speed);
    }

    void Evaluate(const ClipInput& input)
    {
        HumanPoseInit(pose);
        InitMotionOutput(output);
        EvaluatePreviousTransforms(*constant, input, output, *memory);
        EvaluateClipData(*constant->m_Clip.Get(), ClipTime(input), *memory, *values);
        EvaluateClip(*constant, input, *values, output, pose, *memory);
    }
};

} // namespace

TEST(ClipEvaluation, DeltasAcrossLoopCycles)
{
    // One unit along z per cycle of one second.
    const AnimationCurve motionZ = MakeLine(0.0f, 0.0f, 1.0f, 1.0f);
    ClipBuilder builder;
    builder.AddCurve(motionZ, ClipCurveKind::kStreamed, kHumanCurveMotion + 2);
    builder.SetLoop(true);
    Clip clip(builder);

    struct Case
    {
        const char* what;
        float previous, time, speed;
        float deltaZ, elapsed;
    };
    const Case cases[] = {
        {"inside one cycle", 0.25f, 0.5f, 1.0f, 0.25f, 0.25f},
        // inverse(P) ∘ E ∘ inverse(S) ∘ C: 0.25 to the stop, 0.25 from the start.
        {"one boundary forward", 0.75f, 1.25f, 1.0f, 0.5f, 0.5f},
        // Reversed playback crossing the boundary: start and stop exchange, so the motion runs
        // back from 0.25 through the start to 0.75 of the previous cycle.
        {"one boundary backward", 0.75f, 1.25f, -1.0f, -0.5f, 0.5f},
        {"half-way in cycle 0 to half-way in cycle 3", 0.5f, 3.5f, 1.0f, 3.0f, 3.0f},
        {"speed 2", 0.25f, 0.5f, 2.0f, 0.25f, 0.125f},
    };
    for (const Case& c : cases) {
        clip.Evaluate(Clip::Input(c.previous, c.time, c.speed));
        EXPECT_NEAR(clip.output.m_DeltaTime, c.elapsed, 1e-6f) << c.what;
        EXPECT_NEAR(clip.output.m_Velocity.z * c.elapsed, c.deltaZ, 1e-5f) << c.what;
        EXPECT_NEAR(clip.output.m_Velocity.x, 0.0f, 1e-6f) << c.what;
        EXPECT_NEAR(clip.output.m_AngularVelocity.y, 0.0f, 1e-6f) << c.what;
        EXPECT_EQ(clip.output.m_HorizontalMotionWeight, 1.0f) << c.what;
        // The current motion is the clip's at the current time.
        EXPECT_NEAR(clip.output.m_MotionX.t.z,
                    c.speed < 0.0f ? 1.0f - std::fmod(c.time, 1.0f) : std::fmod(c.time, 1.0f), 1e-5f)
            << c.what;
    }

    // The root-motion-only evaluation gives the same deltas, with the start and stop motion.
    for (const Case& c : cases) {
        EvaluateClipRootMotion(*clip.constant, Clip::Input(c.previous, c.time, c.speed), clip.output, *clip.memory);
        EXPECT_NEAR(clip.output.m_Velocity.z * c.elapsed, c.deltaZ, 1e-5f) << c.what;
        EXPECT_NEAR(clip.output.m_MotionStopX.t.z, 1.0f, 1e-6f) << c.what;
        EXPECT_NEAR(clip.output.m_MotionStartX.t.z, 0.0f, 1e-6f) << c.what;
    }
}

TEST(ClipEvaluation, EqualTimesAndHalfTurns)
{
    const AnimationCurve motionZ = MakeLine(0.0f, 0.0f, 1.0f, 1.0f);
    const AnimationCurve qy = MakeLine(0.0f, 0.0f, 1.0f, 1.0f), qw = MakeLine(0.0f, 1.0f, 1.0f, 0.0f);
    ClipBuilder builder;
    builder.AddCurve(motionZ, ClipCurveKind::kStreamed, kHumanCurveMotion + 2);
    builder.AddCurve(qy, ClipCurveKind::kStreamed, kHumanCurveMotion + 4);
    builder.AddCurve(qw, ClipCurveKind::kDense, kHumanCurveMotion + 6);
    Clip clip(builder);

    // Equal times on a clip that does not loop: no delta, no velocities.
    clip.Evaluate(Clip::Input(0.4f, 0.4f));
    EXPECT_EQ(clip.output.m_DeltaTime, 0.0f);
    for (const float4& v : {clip.output.m_Velocity, clip.output.m_AngularVelocity})
        EXPECT_TRUE(v.x == 0.0f && v.y == 0.0f && v.z == 0.0f && v.w == 0.0f);
    EXPECT_EQ(clip.output.m_LeftFootSpeedT, 0.0f);

    // From no turn to a half turn about Y: the delta's w is 0, yet everything stays finite.
    clip.Evaluate(Clip::Input(0.0f, 1.0f));
    EXPECT_NEAR(clip.output.m_MotionX.q.y, 1.0f, 1e-5f);
    for (const float4& v : {clip.output.m_Velocity, clip.output.m_AngularVelocity, clip.output.m_TargetX.q,
                            clip.pose.m_BodyX.q, clip.pose.m_BodyX.t})
        EXPECT_TRUE(Finite(v));
    EXPECT_GT(clip.output.m_AngularVelocity.y, 3.0f);
    EXPECT_TRUE(std::isfinite(clip.output.m_LeftFootSpeedQ));

    // Speed 0: no elapsed time, no velocities or foot speeds.
    clip.Evaluate(Clip::Input(0.2f, 0.6f, 0.0f));
    EXPECT_EQ(clip.output.m_DeltaTime, 0.0f);
    EXPECT_EQ(clip.output.m_Velocity.z, 0.0f);
    EXPECT_EQ(clip.output.m_RightFootSpeedQ, 0.0f);
}

TEST(ClipEvaluation, RootCurveSettingsAndHeading)
{
    // Root motion derived from the root: it moves 2 along x and 4 along z and turns 90
    // degrees about Y over the clip, at height 1.
    const AnimationCurve x = MakeLine(0.0f, 0.0f, 1.0f, 2.0f), y = ConstantCurve(1.0f),
                         z = MakeLine(0.0f, 0.0f, 1.0f, 4.0f);
    const float h = std::sqrt(0.5f);
    const AnimationCurve qy = MakeLine(0.0f, 0.0f, 1.0f, h), qw = MakeLine(0.0f, 1.0f, 1.0f, h);
    ClipBuilder builder;
    builder.AddCurve(x, ClipCurveKind::kStreamed, kHumanCurveRoot + 0);
    builder.AddCurve(y, ClipCurveKind::kConstant, kHumanCurveRoot + 1);
    builder.AddCurve(z, ClipCurveKind::kDense, kHumanCurveRoot + 2);
    builder.AddCurve(qy, ClipCurveKind::kStreamed, kHumanCurveRoot + 4);
    builder.AddCurve(qw, ClipCurveKind::kStreamed, kHumanCurveRoot + 6);
    Clip clip(builder);
    ASSERT_FALSE(HasMotionCurves(*clip.constant));

    struct Case
    {
        const char* what;
        bool keepRotation, keepHorizontal;
        bool turns, movesXZ;
        float horizontalWeight;
    };
    const Case cases[] = {
        {"no flags", false, false, true, true, 1.0f},
        {"keep horizontal position (1917)", false, true, true, false, 0.0f},
        {"keep rotation (1915)", true, false, false, true, 1.0f},
    };
    for (const Case& c : cases) {
        clip.constant->m_KeepRotation = c.keepRotation;
        clip.constant->m_KeepHorizontal = c.keepHorizontal;
        for (bool rootOnly : {false, true}) {
            const ClipInput input = Clip::Input(0.25f, 0.5f);
            if (rootOnly) {
                InitMotionOutput(clip.output);
                EvaluateClipRootMotion(*clip.constant, input, clip.output, *clip.memory);
            } else {
                clip.Evaluate(input);
            }
            const MotionOutput& m = clip.output;
            EXPECT_EQ(m.m_HorizontalMotionWeight, c.horizontalWeight) << c.what << rootOnly;
            EXPECT_EQ(std::fabs(m.m_Velocity.x) > 0.1f, c.movesXZ) << c.what << rootOnly;
            EXPECT_EQ(std::fabs(m.m_Velocity.z) > 0.1f, c.movesXZ) << c.what << rootOnly;
            EXPECT_NEAR(m.m_Velocity.y, 0.0f, 1e-5f) << c.what << rootOnly;
            EXPECT_EQ(std::fabs(m.m_AngularVelocity.y) > 0.1f, c.turns) << c.what << rootOnly;
            if (!c.movesXZ) {
                EXPECT_EQ(m.m_Velocity.x, 0.0f);
                EXPECT_EQ(m.m_Velocity.z, 0.0f);
            }
            if (!c.turns) {
                EXPECT_EQ(m.m_AngularVelocity.y, 0.0f);
            }
        }
    }
    clip.constant->m_KeepRotation = false;
    clip.constant->m_KeepHorizontal = false;

    // Heading offsets turn derived motion about Y: 270 degrees wraps to -90; 180 reaches the
    // half-angle clamp, just short of a half turn.
    struct Heading
    {
        float degrees;
        float4 q;
        float tolerance;
    };
    const Heading headings[] = {
        {0.0f, float4{0, 0, 0, 1}, 1e-6f},  {270.0f, float4{0, -h, 0, h}, 1e-3f}, {-90.0f, float4{0, -h, 0, h}, 1e-3f},
        {90.0f, float4{0, h, 0, h}, 1e-3f}, {180.0f, float4{0, -1, 0, 0}, 1e-5f},
    };
    for (const Heading& heading : headings) {
        clip.constant->m_HeadingOffset = heading.degrees;
        InitMotionOutput(clip.output);
        EvaluateClipRootMotion(*clip.constant, Clip::Input(0.0f, 0.0f), clip.output, *clip.memory);
        const float4 q = clip.output.m_MotionStartX.q;
        EXPECT_NEAR(q.x, heading.q.x, heading.tolerance) << heading.degrees;
        EXPECT_NEAR(q.y, heading.q.y, heading.tolerance) << heading.degrees;
        EXPECT_NEAR(q.w, heading.q.w, heading.tolerance) << heading.degrees;
        if (heading.degrees == 180.0f) {
            EXPECT_GT(q.w, 0.0f);
            const float halfAngle = std::atan2(-q.y, q.w);
            EXPECT_NEAR(halfAngle, 1.5707954f, 1e-5f);
            EXPECT_LT(halfAngle, 3.14159265f / 2.0f);
        }
    }
    clip.constant->m_HeadingOffset = 0.0f;

    // Height and horizontal offsets relative to the start.
    clip.constant->m_HeightOffset = 0.5f;
    clip.constant->m_HeightRelative = true;
    clip.constant->m_HorizontalRelative = true;
    InitMotionOutput(clip.output);
    EvaluateClipRootMotion(*clip.constant, Clip::Input(0.0f, 0.5f), clip.output, *clip.memory);
    EXPECT_NEAR(clip.output.m_MotionStartX.t.y, 0.5f, 1e-6f);
    EXPECT_NEAR(clip.output.m_MotionStartX.t.x, 0.0f, 1e-6f);
    EXPECT_NEAR(clip.output.m_MotionX.t.z, 2.0f, 1e-3f);
}

TEST(ClipEvaluation, TargetsAndMirroring)
{
    const AnimationCurve leftX = ConstantCurve(0.3f), rightX = ConstantCurve(-0.5f),
                         leftY = MakeLine(0.0f, 0.0f, 1.0f, 2.0f);
    ClipBuilder builder;
    builder.AddCurve(leftX, ClipCurveKind::kConstant, kHumanCurveFirstGoal + 0);
    builder.AddCurve(leftY, ClipCurveKind::kStreamed, kHumanCurveFirstGoal + 1);
    builder.AddCurve(rightX, ClipCurveKind::kConstant, kHumanCurveFirstGoal + 7);
    Clip clip(builder);

    struct Case
    {
        const char* what;
        int32_t target;
        bool mirror;
        float targetTime;
        float4 t, q;
    };
    const Case cases[] = {
        {"right foot", 3, false, 0.5f, float4{-0.5f, 0, 0, 0}, float4{0, 0, 0, 1}},
        // Mirrored, the right foot follows the left one, mirrored and turned half about Y.
        {"right foot mirrored", 3, true, 0.5f, float4{-0.3f, 1.0f, 0, 0}, float4{0, 1, 0, 0}},
        {"left foot", 2, false, 0.5f, float4{0.3f, 1.0f, 0, 0}, float4{0, 0, 0, 1}},
        {"motion", 0, false, 0.5f, float4{0, 0, 0, 0}, float4{0, 0, 0, 1}},
    };
    for (const Case& c : cases) {
        ClipInput input = Clip::Input(0.25f, 0.5f);
        input.m_TargetIndex = c.target;
        input.m_TargetTime = c.targetTime;
        input.m_Mirror = c.mirror;
        clip.Evaluate(input);
        const xform& x = clip.output.m_TargetX;
        for (int i = 0; i < 4; ++i) {
            EXPECT_NEAR((&x.t.x)[i], (&c.t.x)[i], 1e-5f) << c.what << i;
            EXPECT_NEAR((&x.q.x)[i], (&c.q.x)[i], 1e-5f) << c.what << i;
        }
    }

    // Mirroring exchanges the feet of the pose and of the motion output.
    ClipInput mirrored = Clip::Input(0.25f, 0.5f);
    mirrored.m_Mirror = true;
    clip.Evaluate(mirrored);
    EXPECT_NEAR(clip.pose.m_GoalList[1].m_X.t.x, -0.3f, 1e-5f);
    EXPECT_NEAR(clip.pose.m_GoalList[0].m_X.t.x, 0.5f, 1e-5f);
    EXPECT_NEAR(clip.output.m_PrevRightFootX.t.x, -0.3f, 1e-5f);
    EXPECT_NEAR(clip.output.m_PrevRightFootX.t.y, 0.5f, 1e-5f);
    clip.constant->m_Mirror = true; // the clip's flag and the request cancel out
    clip.Evaluate(mirrored);
    EXPECT_NEAR(clip.pose.m_GoalList[0].m_X.t.x, 0.3f, 1e-5f);
    clip.constant->m_Mirror = false;

    // Target time exactly 1.0 takes the stop values and samples no curve for the target.
    const uint32_t leftYIndex = static_cast<uint32_t>(clip.constant->m_HumanCurveIndex[kHumanCurveFirstGoal + 1]);
    clip.constant->m_StartStopValues[leftYIndex].m_Stop = 7.0f;
    ClipInput atStop = Clip::Input(0.25f, 0.5f);
    atStop.m_TargetIndex = 2;
    atStop.m_TargetTime = 1.0f;
    clip.Evaluate(atStop);
    EXPECT_NEAR(clip.output.m_TargetX.t.y, 7.0f, 1e-5f);
    EXPECT_EQ(clip.memory->m_StreamedClipCache.m_LastTime, 0.5f);
    atStop.m_TargetTime = 0.75f;
    clip.Evaluate(atStop);
    EXPECT_NEAR(clip.output.m_TargetX.t.y, 1.5f, 1e-5f);
}

TEST(ClipEvaluation, RootMotionWithoutMotionOrRootCurvesIsStill)
{
    const AnimationCurve muscle = MakeLine(0.0f, 0.0f, 1.0f, 1.0f);
    ClipBuilder builder;
    builder.AddCurve(muscle, ClipCurveKind::kStreamed, kHumanCurveFirstMuscle);
    Clip clip(builder);
    clip.output.m_Velocity = float4{5, 5, 5, 0};
    clip.output.m_AngularVelocity = float4{1, 1, 1, 0};
    clip.output.m_MotionX.t = float4{3, 3, 3, 0};
    EvaluateClipRootMotion(*clip.constant, Clip::Input(0.25f, 0.5f), clip.output, *clip.memory);
    EXPECT_EQ(clip.output.m_Velocity.x, 0.0f);
    EXPECT_EQ(clip.output.m_AngularVelocity.y, 0.0f);
    EXPECT_EQ(clip.output.m_MotionX.t.x, 0.0f);
    EXPECT_EQ(clip.output.m_MotionX.q.w, 1.0f);

    // The full evaluation moves by the root's derived motion alone (none here) and fills the pose.
    clip.Evaluate(Clip::Input(0.25f, 0.5f));
    EXPECT_NEAR(clip.pose.m_BodyMuscles[0], 0.5f, 1e-5f);
    EXPECT_EQ(clip.output.m_Velocity.z, 0.0f);
}

TEST(ClipEvaluation, LoopBlendSpreadsTheMismatchOverTheCycle)
{
    // A muscle and a left-foot height that end 1 above where they start.
    const AnimationCurve muscle = MakeLine(0.0f, 0.0f, 1.0f, 1.0f), footY = MakeLine(0.0f, 0.0f, 1.0f, 1.0f);
    const AnimationCurve rootZ = MakeLine(0.0f, 0.0f, 1.0f, 2.0f);
    ClipBuilder builder;
    builder.AddCurve(muscle, ClipCurveKind::kStreamed, kHumanCurveFirstMuscle);
    builder.AddCurve(footY, ClipCurveKind::kDense, kHumanCurveFirstGoal + 1);
    builder.AddCurve(rootZ, ClipCurveKind::kStreamed, kHumanCurveRoot + 2);
    builder.SetLoop(true);
    Clip clip(builder);
    clip.constant->m_LoopBlend = true;
    for (float time : {0.25f, 0.5f, 0.99f}) {
        clip.Evaluate(Clip::Input(time - 0.1f, time));
        // Each moment takes its share of start - stop: the cycle closes on itself.
        EXPECT_NEAR(clip.pose.m_BodyMuscles[0], 0.0f, 1e-5f) << time;
        EXPECT_NEAR(clip.pose.m_GoalList[0].m_X.t.y, 0.0f, 1e-3f) << time;
        EXPECT_NEAR(clip.output.m_PrevLeftFootX.t.y, 0.0f, 1e-3f) << time;
        for (const float4& v : {clip.output.m_Velocity, clip.output.m_PrevRootX.t, clip.pose.m_BodyX.t})
            EXPECT_TRUE(Finite(v)) << time;
    }
    // The root derives the motion: 2 units a cycle along z.
    EXPECT_NEAR(clip.output.m_Velocity.z, 2.0f, 1e-3f);
}

TEST(ClipEvaluation, PlayablesOfOneClipEvaluateOnSeparateThreads)
{
    // Each playable owns its memory and outputs; they share only the constant.
    const AnimationCurve motionZ = MakeLine(0.0f, 0.0f, 1.0f, 1.0f), muscle = MakeLine(0.0f, 0.0f, 1.0f, 1.0f);
    ClipBuilder builder;
    builder.AddCurve(motionZ, ClipCurveKind::kStreamed, kHumanCurveMotion + 2);
    builder.AddCurve(muscle, ClipCurveKind::kDense, kHumanCurveFirstMuscle + 3);
    builder.SetLoop(true);
    velmora::memory::VelmoraAllocator alloc(kMemLabelAnimation);
    ClipRuntimeConstant* constant = builder.Build(alloc);
    const ClipData& data = *constant->m_Clip.Get();

    constexpr int kPlayables = 4;
    float velocity[kPlayables] = {};
    float muscleValue[kPlayables] = {};
    std::vector<std::thread> threads;
    for (int i = 0; i < kPlayables; ++i) {
        threads.emplace_back([&, i] {
            ClipMemory* memory = CreateClipMemory(data, ClipDataCurveCount(data), alloc);
            ClipValueBuffer* values = CreateClipValueBuffer(data, alloc);
            MotionOutput output;
            HumanPose pose;
            for (int step = 1; step <= 200; ++step) {
                const ClipInput input = Clip::Input(0.01f * (step - 1) + 0.1f * i, 0.01f * step + 0.1f * i);
                float position, cycles;
                const float time = MapClipTime(true, position, cycles, false, input.m_Time, 0.0f, 1.0f, 0.0f, 1.0f);
                HumanPoseInit(pose);
                InitMotionOutput(output);
                EvaluatePreviousTransforms(*constant, input, output, *memory);
                EvaluateClipData(data, time, *memory, *values);
                EvaluateClip(*constant, input, *values, output, pose, *memory);
            }
            velocity[i] = output.m_Velocity.z;
            muscleValue[i] = pose.m_BodyMuscles[3];
            DestroyClipValueBuffer(values, alloc);
            DestroyClipMemory(memory, alloc);
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    for (int i = 0; i < kPlayables; ++i) {
        EXPECT_NEAR(velocity[i], 1.0f, 1e-3f) << i;
        // Normalised time 2 + 0.1 i.
        EXPECT_NEAR(muscleValue[i], std::fmod(2.0f + 0.1f * i, 1.0f), 1e-3f) << i;
    }
    alloc.Deallocate(constant);
}
