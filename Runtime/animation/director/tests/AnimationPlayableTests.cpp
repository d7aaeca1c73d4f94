// Animation playables evaluated over a bound clip set: the base's walk through generic
// nodes and its rebinding flag, the clip playable's time, defaults and event windows, the
// mixer, layer mixer and pose playables, and a mixer of clips played by a director graph.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <thread>
#include <vector>

#include "Runtime/animation/AnimationClip.h"
#include "Runtime/animation/AnimationEvents.h"
#include "Runtime/animation/bindings/AnimationBindingCache.h"
#include "Runtime/animation/bindings/ClipSetBindings.h"
#include "Runtime/animation/bindings/SceneBindings.h"
#include "Runtime/animation/director/DirectorManager.h"
#include "Runtime/animation/director/PlayableGraph.h"
#include "Runtime/animation/director/tests/DirectorTestSupport.h"
#include "Runtime/animation/playables/AnimationClipPlayable.h"
#include "Runtime/animation/playables/AnimationMixerPlayables.h"
#include "Runtime/animation/playables/AnimatorEvaluationConstant.h"
#include "Runtime/animation/runtime/AvatarConstant.h"
#include "Runtime/animation/runtime/ClipConstant.h"
#include "Runtime/animation/runtime/HumanCurveNames.h"
#include "Runtime/animation/runtime/HumanPose.h"
#include "Runtime/animation/runtime/StateMachine.h"
#include "Runtime/animation/runtime/ValueArray.h"
#include "Runtime/animation/testing/ClipBuilder.h"
#include "Runtime/animation/testing/RecordFixtures.h"
#include "Runtime/camera/Camera.h"
#include "Runtime/foundation/hash/CRC32.h"
#include "Runtime/foundation/jobs/JobSystem.h"
#include "Runtime/foundation/memory/MemoryManager.h"
#include "Runtime/objects/gameobject/ComponentAdding.h"
#include "Runtime/objects/gameobject/Destruction.h"
#include "Runtime/objects/gameobject/GameObject.h"
#include "Runtime/objects/managers/ManagerContext.h"
#include "Runtime/objects/testing/StandInClass.h"
#include "Runtime/objects/time/TimeManager.h"
#include "Runtime/objects/transform/Transform.h"
#include "Runtime/player/loop/PlayerLoop.h"
#include "Runtime/testing/LogCapture.h"

using namespace velmora::animation;
using velmora::animation::testing::ClipBuilder;
using velmora::animation::testing::ClipCurveKind;
using velmora::animation::testing::MakeLine;

namespace {

typedef StandIn<74, 130, AnimationClip> PlayedClip;

uint32_t Crc(const char* text)
{
    return CRC32Finish(CRC32Update(CRC32Begin(), text, std::strlen(text)));
}

// A script's mixer: not an animation playable.
class GenericNode : public Playable
{
public:
    GenericNode() : Playable(nullptr, nullptr, 1) {}
};

// Writes its value into the float slot and records where it was asked to evaluate.
class ProbePlayable : public AnimationPlayable
{
public:
    explicit ProbePlayable(float v) : value(v) {}
    void Evaluate(const EvaluationConstant&, const EvaluationInput& input, EvaluationOutput& output) override
    {
        ++evaluations;
        lastState = output.state;
        lastInput = input;
        ValueArrayMaskFill(*output.state->m_Mask, false);
        output.state->m_Values->m_FloatValues[0] = value;
        output.state->m_Mask->m_FloatValues[0] = 1;
    }
    float value;
    int evaluations = 0;
    NodeState* lastState = nullptr;
    EvaluationInput lastInput;
};

struct Line
{
    float from, to;
};

// One clip over 0..length: "Body" position (x, y, z) and the Camera's depth on "Body".
struct ClipShape
{
    Line x, y, z, depth;
    float length = 10.0f;
    bool loop = false;
};

float At(const Line& line, float t, float length, bool loop)
{
    float u = t < 0.0f ? 0.0f : (t > length ? 1.0f : t / length);
    if (loop)
        u = std::fmod(t, length) / length;
    return line.from + (line.to - line.from) * u;
}

class AnimationPlayables : public ::testing::Test
{
protected:
    void SetUp() override
    {
        EnsureTimeManager();
        root = CreateGameObjectWithTransform("Root");
        body = CreateGameObjectWithTransform("Body");
        body->GetTransform()->SetParent(root->GetTransform());
        ASSERT_NE(AddComponent(*body, Camera::kClassID), nullptr);
        shapes = {{{0, 10}, {0, 20}, {0, 30}, {0, 100}}, {{4, 8}, {4, 0}, {2, 2}, {20, 10}}};
        shapes[1].loop = true;
        shapes[1].length = 1.0f;
        for (const ClipShape& shape : shapes)
            clips.push_back(MakeClip(shape));
        Bind();
    }
    void TearDown() override
    {
        for (AnimationPlayable* node : nodes) {
            node->OnDestroy();
            VorlaDelete(node, kMemLabelDirector);
        }
        for (Playable* node : generics)
            VorlaDelete(node, kMemLabelDirector);
        if (output != nullptr)
            DestroyAnimationNodeState(output, alloc);
        DestroySceneBindings(scene, alloc);
        DestroyClipSetBindings(set, alloc);
        DestroyGameObjectHierarchy(*root);
        for (AnimationClip* clip : clips)
            DestroyObjectImmediate(clip);
    }

    AnimationClip* MakeClip(const ClipShape& shape)
    {
        auto* clip = static_cast<AnimationClip*>(PlayedClip::Produce(kMemLabelAnimation, kCreateUnregistered));
        std::vector<AnimationCurve> curves;
        for (const Line& line : {shape.x, shape.y, shape.z, shape.depth})
            curves.push_back(MakeLine(0.0f, line.from, shape.length, line.to));
        ClipBuilder builder(30.0f);
        for (const AnimationCurve& curve : curves)
            builder.AddCurve(curve, ClipCurveKind::kStreamed);
        builder.SetLoop(shape.loop);
        builder.SetTimeRange(0.0f, shape.length);
        CurveBinding position;
        position.path = Crc("Body");
        position.attribute = kTargetPosition;
        position.classID = kTransformClassID;
        CurveBinding depth;
        depth.path = Crc("Body");
        depth.attribute = Crc("m_Depth");
        depth.classID = Camera::kClassID;
        const CurveBinding bindings[2] = {position, depth};
        clip->SetBindings(bindings, 2);
        clip->SetLooping(shape.loop);
        EXPECT_TRUE(clip->SetRuntimeConstant(builder.Build(alloc), &alloc));
        return clip;
    }
    // The evaluation constant from the clip-set and scene bindings, as the Animator fills it.
    void Bind()
    {
        std::vector<const AnimationClip*> list(clips.begin(), clips.end());
        set = CreateClipSetBindings(list.data(), list.size(), alloc);
        scene = BindClipSetToHierarchy(*set, *root->GetTransform(), nullptr, nullptr, false, alloc);
        ASSERT_NE(scene, nullptr);
        constant.valuesConstant = scene->values.valuesConstant;
        constant.defaultValues = scene->values.defaultValues;
        constant.nodeSlots = scene->values.nodeSlots;
        constant.clips = set->animationSet->clips;
        constant.clipCount = set->animationSet->clipCount;
        constant.gravityWeightIndex = set->animationSet->gravityWeightIndex;
        constant.keyStride = sizeof(PPtrKeyframe);
        constant.allConstantsMatch = scene->allConstantsMatch;
        output = CreateAnimationNodeState(constant.valuesConstant, false, false, true, alloc);
        const ValueArray& defaults = *constant.defaultValues;
        ASSERT_EQ(defaults.m_FloatCount, 1u);
        ASSERT_EQ(defaults.m_PositionCount, 1u);
        defaultDepth = defaults.m_FloatValues[0];
        defaultX = defaults.m_PositionValues[0].x;
    }

    template <class T, class... Args> T* New(Args... args)
    {
        T* node = VorlaNew<T>(kMemLabelDirector, args...);
        nodes.push_back(node);
        return node;
    }
    GenericNode* Generic()
    {
        GenericNode* node = VorlaNew<GenericNode>(kMemLabelDirector);
        generics.push_back(node);
        return node;
    }
    AnimationClipPlayable* Clip(size_t index)
    {
        auto* node = New<AnimationClipPlayable>();
        node->SetClip(clips[index]);
        return node;
    }
    static void Wire(Playable* consumer, std::initializer_list<std::pair<Playable*, float>> inputs)
    {
        for (const auto& [source, weight] : inputs) {
            ASSERT_TRUE(Playable::Connect(source, consumer, 0, -1));
            consumer->SetInputWeight(consumer->GetInputCount() - 1, weight);
        }
    }
    // Only the root's Evaluate: the output mask as the tree wrote it.
    void EvaluateRaw(AnimationPlayable* node, const AnimationEvaluationInput& input = {})
    {
        AnimationPlayable::AllocateTree(node, constant);
        node->PreEvaluate(constant, *output);
        AnimationEvaluationOutput out{output, 0};
        node->Evaluate(constant, input, out);
        footIK = out.footIK;
    }
    // As the Animator evaluates: every value ends written, unwritten ones by their default.
    void Play(AnimationPlayable* node)
    {
        AnimationEvaluationInput input;
        AnimationPlayable::AllocateTree(node, constant);
        node->PreEvaluate(constant, *output);
        AnimationPlayable::BeginEvaluation(constant, input, *output);
        AnimationEvaluationOutput out{output, 0};
        node->Evaluate(constant, input, out);
        AnimationPlayable::EndEvaluation(constant, input, *output);
    }
    float Depth() const { return output->m_Values->m_FloatValues[0]; }
    velmora::math::float4 Position() const { return output->m_Values->m_PositionValues[0]; }
    bool DepthWritten() const { return output->m_Mask->m_FloatValues[0] != 0; }
    bool PositionWritten() const { return output->m_Mask->m_PositionValues[0] != 0; }
    void ExpectClipValues(float depth, float x, float y, float z) const
    {
        EXPECT_NEAR(Depth(), depth, 1e-3f);
        EXPECT_NEAR(Position().x, x, 1e-3f);
        EXPECT_NEAR(Position().y, y, 1e-3f);
        EXPECT_NEAR(Position().z, z, 1e-3f);
    }

    static DirectorFrameData FrameAt(int32_t counter, double previous, double time)
    {
        DirectorFrameData frame;
        frame.frameCounter = counter;
        frame.previousTime = previous;
        frame.time = time;
        return frame;
    }

    velmora::memory::VelmoraAllocator alloc{kMemLabelAnimation};
    GameObject* root = nullptr;
    GameObject* body = nullptr;
    std::vector<ClipShape> shapes;
    std::vector<AnimationClip*> clips;
    ClipSetBindings* set = nullptr;
    SceneBindings* scene = nullptr;
    AnimatorEvaluationConstant constant;
    AnimationNodeState* output = nullptr;
    uint8_t footIK = 0;
    float defaultDepth = 0.0f;
    float defaultX = 0.0f;
    std::vector<AnimationPlayable*> nodes;
    std::vector<Playable*> generics;
};

} // namespace

// Only this file of the program uses the clip stand-in.
template <> const char* PlayedClip::s_Name = "AnimationClip";

TEST_F(AnimationPlayables, TheBaseWalksThroughGenericNodesAndAnEmptyOneContributesNothing)
{
    // Mixer -> generic -> clip A at 5 s: the clip's values, as if the generic node were not there.
    AnimationMixerPlayable* mixer = New<AnimationMixerPlayable>();
    GenericNode* generic = Generic();
    AnimationClipPlayable* clip = Clip(0);
    clip->SetTime(5.0);
    Wire(generic, {{clip, 1.0f}});
    Wire(mixer, {{generic, 1.0f}});
    EXPECT_EQ(AnimationPlayable::FindAnimationInput(mixer, 0), clip);
    EXPECT_EQ(AnimationPlayable::FindAnimationInput(mixer, 1), nullptr);
    Play(mixer);
    ExpectClipValues(50.0f, 5.0f, 10.0f, 15.0f);

    // An empty generic node: every value keeps its default.
    AnimationMixerPlayable* empty = New<AnimationMixerPlayable>();
    Wire(empty, {{Generic(), 1.0f}});
    EXPECT_EQ(AnimationPlayable::FindAnimationInput(empty, 0), nullptr);
    Play(empty);
    EXPECT_EQ(Depth(), defaultDepth);
    EXPECT_EQ(Position().x, defaultX);
}

TEST_F(AnimationPlayables, AnInputConnectedFromScriptAsksForRebindingUntilTheNextPreEvaluate)
{
    AnimationLayerMixerPlayable* top = New<AnimationLayerMixerPlayable>();
    AnimationMixerPlayable* mixer = New<AnimationMixerPlayable>();
    Wire(mixer, {{Clip(0), 1.0f}});
    Wire(top, {{mixer, 1.0f}});
    EXPECT_TRUE(top->NeedsRebinding());
    EvaluateRaw(top);
    EXPECT_FALSE(top->NeedsRebinding());

    struct Case
    {
        const char* what;
        bool silently;
        bool rebinding;
    };
    for (const Case& c : {Case{"script connect", false, true}, Case{"silent connect", true, false}}) {
        SCOPED_TRACE(c.what);
        AnimationClipPlayable* added = Clip(1);
        if (c.silently)
            AnimationPlayable::ConnectSilently(added, mixer, 0, -1);
        else
            ASSERT_TRUE(Playable::Connect(added, mixer, 0, -1));
        EXPECT_EQ(top->NeedsRebinding(), c.rebinding);
        top->PreEvaluate(constant, *output);
        EXPECT_FALSE(top->NeedsRebinding());
    }
}

TEST_F(AnimationPlayables, CollectedEventWindowsCarryTheWeightsAlongThePath)
{
    AnimationEvent event;
    event.time = 0.0f;
    for (AnimationClip* clip : clips)
        clip->AddEvent(event);
    // root -(0.5)-> mixer -(0.5)-> clip A, root -(0)-> clip B; both clips in their first window.
    // The base calls every child, the layer mixer only those of positive weight.
    struct Case
    {
        const char* root;
        std::vector<float> weights;
    };
    for (const Case& c : {Case{"base", {0.25f, 0.0f}}, Case{"layer mixer", {0.25f}}}) {
        SCOPED_TRACE(c.root);
        AnimationPlayable* top = c.weights.size() == 2 ? New<AnimationPlayable>()
                                                       : static_cast<AnimationPlayable*>(New<AnimationLayerMixerPlayable>());
        AnimationMixerPlayable* mixer = New<AnimationMixerPlayable>();
        AnimationClipPlayable* a = Clip(0);
        AnimationClipPlayable* b = Clip(1);
        Wire(mixer, {{a, 0.5f}});
        Wire(top, {{mixer, 0.5f}, {b, 0.0f}});
        for (AnimationClipPlayable* clip : {a, b})
            clip->PrepareFrame(FrameAt(1, 0.0, 0.25));
        Play(top);
        dynamic_array<AnimationClipEventWindow> windows(kMemLabelAnimation);
        top->CollectEvents(windows, 1.0f);
        ASSERT_EQ(windows.size(), c.weights.size());
        for (size_t i = 0; i < windows.size(); ++i) {
            EXPECT_EQ(windows[i].clip, clips[i]);
            EXPECT_FLOAT_EQ(windows[i].weight, c.weights[i]);
        }
    }
}

TEST_F(AnimationPlayables, EveryAnimationPlayableIsNamedAnimationPlayable)
{
    AnimationPlayable* all[] = {New<AnimationPlayable>(), New<AnimationClipPlayable>(), New<AnimationMixerPlayable>(),
                                New<AnimationLayerMixerPlayable>(), New<AnimationPosePlayable>()};
    for (AnimationPlayable* node : all) {
        EXPECT_STREQ(node->GetTypeName(), "AnimationPlayable");
        EXPECT_EQ(node->GetKind(), 0);
    }
    EXPECT_EQ(all[1]->GetFlags() & kPlayableCannotChangeInputs, kPlayableCannotChangeInputs);
}

TEST_F(AnimationPlayables, AClipPlayableAdvancesOncePerFrameAndNotWhilePaused)
{
    AnimationClipPlayable* clip = Clip(0);
    struct Step
    {
        int32_t counter;
        double previous, time;
        bool playing;
        float speedFactor;
        float expectTime;
        int32_t expectFlags;
        int32_t expectState;
    };
    const Step steps[] = {
        {1, 0.0, 0.5, true, 1.0f, 0.5f, kClipEventIncludeStart, 1},
        // The same frame again changes nothing.
        {1, 0.5, 0.9, true, 1.0f, 0.5f, kClipEventIncludeStart, 1},
        {2, 0.5, 0.75, true, 1.0f, 0.75f, kClipEventUndecided, 2},
        {3, 0.75, 1.0, false, 1.0f, 0.75f, kClipEventUndecided, 2},
        {4, 1.0, 1.25, true, 2.0f, 1.25f, kClipEventUndecided, 2},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.counter);
        clip->SetPlayState(step.playing ? kPlayStatePlaying : kPlayStatePaused);
        clip->SetSpeedFactor(step.speedFactor);
        clip->PrepareFrame(FrameAt(step.counter, step.previous, step.time));
        EXPECT_FLOAT_EQ(static_cast<float>(clip->GetTime()), step.expectTime);
        EXPECT_EQ(clip->GetEventFlags(), step.expectFlags);
        EXPECT_EQ(clip->GetFirstEvaluationState(), step.expectState);
    }
    // A step of zero does not start the state's first window.
    AnimationClipPlayable* still = Clip(0);
    still->PrepareFrame(FrameAt(1, 0.0, 0.0));
    EXPECT_EQ(still->GetFirstEvaluationState(), 0);
}

TEST_F(AnimationPlayables, AClipPlayableWithoutAnEvaluableClipWritesNothingOrEveryDefault)
{
    auto* bare = static_cast<AnimationClip*>(PlayedClip::Produce(kMemLabelAnimation, kCreateUnregistered));
    clips.push_back(bare);
    struct Case
    {
        const char* what;
        AnimationClip* clip;
        bool noDefaults;
    };
    for (const Case& c : {Case{"no clip, no defaults", nullptr, true}, Case{"no clip, defaults", nullptr, false},
                          Case{"no constant, no defaults", bare, true}, Case{"no constant, defaults", bare, false}}) {
        SCOPED_TRACE(c.what);
        AnimationClipPlayable* node = New<AnimationClipPlayable>();
        node->SetClip(c.clip);
        node->SetNoDefaultValues(c.noDefaults);
        output->m_Values->m_FloatValues[0] = 7.0f;
        output->m_Values->m_PositionValues[0].x = 7.0f;
        ValueArrayMaskFill(*output->m_Mask, !c.noDefaults ? false : true);
        EvaluateRaw(node);
        EXPECT_EQ(node->GetHeldConstant(), nullptr);
        EXPECT_EQ(DepthWritten(), !c.noDefaults);
        EXPECT_EQ(PositionWritten(), !c.noDefaults);
        EXPECT_EQ(Depth(), c.noDefaults ? 7.0f : defaultDepth);
        EXPECT_EQ(Position().x, c.noDefaults ? 7.0f : defaultX);
        EXPECT_EQ(footIK, 1);
    }
}

TEST_F(AnimationPlayables, ClipEventWindowsCoverLoopCyclesAndTheFirstWindowsStart)
{
    AnimationEvent event;
    event.time = 0.0f;
    clips[1]->AddEvent(event);
    event.time = 0.5f;
    clips[1]->AddEvent(event);
    struct Frame
    {
        int32_t counter;
        double previous, time;
        float start, end;
        int visits;
    };
    struct Case
    {
        const char* what;
        std::vector<Frame> frames;
    };
    // Clip B loops over one second with events at 0 and 0.5.
    const Case cases[] = {
        {"first window from 0", {{1, 0.0, 0.2, -1e-6f, 0.2f, 1}}},
        {"later window from 0.5", {{1, 0.0, 0.25, -1e-6f, 0.25f, 1}, {2, 0.25, 0.5, 0.25f, 0.5f, 1}, {3, 0.5, 0.75, 0.5f, 0.75f, 0}}},
        {"two ends crossed", {{1, 0.0, 0.25, -1e-6f, 0.25f, 1}, {2, 0.25, 2.75, 0.25f, 2.75f, 5}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AnimationClipPlayable* node = Clip(1);
        AnimationPlayable::AllocateTree(node, constant);
        ASSERT_NE(node->GetHeldConstant(), nullptr);
        for (const Frame& frame : c.frames) {
            SCOPED_TRACE(frame.counter);
            node->PrepareFrame(FrameAt(frame.counter, frame.previous, frame.time));
            dynamic_array<AnimationClipEventWindow> windows(kMemLabelAnimation);
            node->CollectEvents(windows, 1.0f);
            ASSERT_EQ(windows.size(), 1u);
            EXPECT_NEAR(windows[0].startTime, frame.start, 1e-5f);
            EXPECT_NEAR(windows[0].endTime, frame.end, 1e-5f);
            EXPECT_FLOAT_EQ(windows[0].speed, 1.0f);
            int visits = 0;
            VisitAnimationEventsInWindow(
                *clips[1], false, windows[0].startTime, windows[0].endTime,
                [](size_t, void* count) { ++*static_cast<int*>(count); }, &visits);
            EXPECT_EQ(visits, frame.visits);
        }
    }
}

TEST_F(AnimationPlayables, AClipPlayablesDurationFollowsItsClip)
{
    AnimationClipPlayable* node = Clip(0);
    EXPECT_DOUBLE_EQ(node->GetDuration(), 10.0);
    {
        LogCapture log;
        node->SetDuration(3.0);
        EXPECT_TRUE(log.Contains(
            "Cannot set duration on AnimationClipPlayable, the duration is inherited from its AnimationClip"));
    }
    EXPECT_DOUBLE_EQ(node->GetDuration(), 10.0);
    node->SetClip(clips[1]);
    EXPECT_DOUBLE_EQ(node->GetDuration(), 1.0);
    node->SetClip(nullptr);
    EXPECT_DOUBLE_EQ(node->GetDuration(), 0.0);
    EXPECT_EQ(node->GetAnimationSource(), nullptr);
}

TEST_F(AnimationPlayables, AMixerEvaluatesItsWeightedInputsDirectlyOrByAccumulation)
{
    struct Case
    {
        std::vector<float> weights;
        std::vector<int> evaluations;
        bool direct;
        float depth;
    };
    // Probes write 2, 4 and 8 into the float value only.
    const Case cases[] = {
        {{0.0f, 1.0f, 0.0f}, {0, 1, 0}, true, 4.0f},
        {{0.5f, 0.5f, 0.0f}, {1, 1, 0}, false, 3.0f},
        {{0.25f, 0.25f, 0.0f}, {1, 1, 0}, false, 1.5f + 0.5f * defaultDepth},
        {{0.0f, 0.5f, 0.5f}, {0, 1, 1}, false, 6.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.depth);
        AnimationMixerPlayable* mixer = New<AnimationMixerPlayable>();
        ProbePlayable* probes[3] = {New<ProbePlayable>(2.0f), New<ProbePlayable>(4.0f), New<ProbePlayable>(8.0f)};
        Wire(mixer, {{probes[0], c.weights[0]}, {probes[1], c.weights[1]}, {probes[2], c.weights[2]}});
        EvaluateRaw(mixer);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(probes[i]->evaluations, c.evaluations[i]) << i;
            if (probes[i]->evaluations > 0) {
                EXPECT_EQ(probes[i]->lastState == output, c.direct) << i;
            }
        }
        EXPECT_FLOAT_EQ(Depth(), c.depth);
        EXPECT_TRUE(DepthWritten());
        EXPECT_FALSE(PositionWritten());
    }

    // The only other positive input leads to an empty generic node: the defaults fill its share.
    AnimationMixerPlayable* mixer = New<AnimationMixerPlayable>();
    Wire(mixer, {{Generic(), 0.5f}, {New<ProbePlayable>(8.0f), 0.5f}});
    EvaluateRaw(mixer);
    EXPECT_FLOAT_EQ(Depth(), 4.0f + 0.5f * defaultDepth);
}

TEST_F(AnimationPlayables, LayerMixersStackTheirLayersAndKeepEachLayersOutput)
{
    struct Case
    {
        const char* what;
        std::vector<float> weights;
        float depth;
    };
    // One layer hands the output mask on as written; several invert their pending mask at the
    // end, which gives the same written flags.
    for (const Case& c : {Case{"one layer", {1.0f}, 2.0f}, Case{"two layers", {1.0f, 1.0f}, 4.0f},
                          Case{"half layer", {1.0f, 0.5f}, 3.0f}, Case{"zero layer", {1.0f, 0.0f}, 2.0f}}) {
        SCOPED_TRACE(c.what);
        AnimationLayerMixerPlayable* layers = New<AnimationLayerMixerPlayable>();
        std::vector<ProbePlayable*> probes;
        for (size_t i = 0; i < c.weights.size(); ++i) {
            probes.push_back(New<ProbePlayable>(2.0f * static_cast<float>(i + 1)));
            Wire(layers, {{probes.back(), c.weights[i]}});
        }
        EvaluateRaw(layers);
        EXPECT_FLOAT_EQ(Depth(), c.depth);
        EXPECT_TRUE(DepthWritten());
        EXPECT_FALSE(PositionWritten());
        ASSERT_EQ(layers->GetLayerOutputCount(), c.weights.size());
        for (size_t i = 0; i < probes.size(); ++i) {
            SCOPED_TRACE(i);
            const AnimationNodeState* kept = layers->GetLayerOutput(static_cast<int32_t>(i));
            if (c.weights[i] == 0.0f) {
                // Skipped entirely: its output keeps the defaults it was bound with.
                EXPECT_EQ(probes[i]->evaluations, 0);
                EXPECT_EQ(kept->m_Values->m_FloatValues[0], defaultDepth);
                continue;
            }
            EXPECT_EQ(probes[i]->evaluations, 1);
            EXPECT_EQ(probes[i]->lastInput.defaultValues, layers->GetLayerOutput(0)->m_Values);
            EXPECT_EQ(probes[i]->lastState == output, probes.size() == 1);
            EXPECT_FLOAT_EQ(kept->m_Values->m_FloatValues[0], probes[i]->value);
        }
    }
}

TEST_F(AnimationPlayables, AThirdLayerConnectedFromScriptGetsItsOutputAtTheNextBinding)
{
    AnimationLayerMixerPlayable* layers = New<AnimationLayerMixerPlayable>();
    Wire(layers, {{New<ProbePlayable>(2.0f), 1.0f}, {New<ProbePlayable>(4.0f), 1.0f}});
    layers->GetLayerRecord(1).additive = 1;
    EvaluateRaw(layers);
    ASSERT_EQ(layers->GetLayerOutputCount(), 2u);

    ProbePlayable* third = New<ProbePlayable>(8.0f);
    ASSERT_TRUE(Playable::Connect(third, layers, 0, -1));
    layers->SetInputWeight(2, 1.0f);
    ASSERT_EQ(layers->GetLayerRecordCount(), 3u);
    const AnimationLayerRecord& record = layers->GetLayerRecord(2);
    EXPECT_EQ(record.additive, 0);
    EXPECT_EQ(record.body, 0);
    EXPECT_EQ(record.valueMask, nullptr);
    EXPECT_EQ(record.humanPoseMask, nullptr);
    EXPECT_EQ(layers->GetLayerOutput(2), nullptr);
    EXPECT_TRUE(layers->NeedsRebinding());

    // Evaluated before the binding: the new layer goes through a temporary state.
    AnimationEvaluationOutput out{output, 0};
    layers->Evaluate(constant, {}, out);
    EXPECT_EQ(third->evaluations, 1);
    EXPECT_FLOAT_EQ(Depth(), 8.0f);

    EvaluateRaw(layers);
    ASSERT_EQ(layers->GetLayerOutputCount(), 3u);
    EXPECT_EQ(third->lastState, layers->GetLayerOutput(2));
    EXPECT_FALSE(layers->NeedsRebinding());
}

TEST_F(AnimationPlayables, APosePlayablePlaysItsStateAsCreatedUntilItCaptures)
{
    AnimationPosePlayable* pose = New<AnimationPosePlayable>();
    output->m_Values->m_FloatValues[0] = 9.0f;
    ValueArrayMaskFill(*output->m_Mask, true);
    EvaluateRaw(pose);
    // A fresh state: values reset, nothing written.
    EXPECT_EQ(Depth(), 0.0f);
    EXPECT_EQ(Position().x, 0.0f);
    EXPECT_FALSE(DepthWritten());
    EXPECT_FALSE(PositionWritten());

    AnimationNodeState* captured = CreateAnimationNodeState(constant.valuesConstant, false, false, true, alloc);
    captured->m_Values->m_FloatValues[0] = 5.0f;
    captured->m_Mask->m_FloatValues[0] = 1;
    pose->RequestCapture();
    pose->PreEvaluate(constant, *captured);
    EXPECT_FALSE(pose->IsCaptureRequested());
    captured->m_Values->m_FloatValues[0] = 6.0f;
    AnimationEvaluationOutput out{output, 0};
    pose->Evaluate(constant, {}, out);
    EXPECT_EQ(Depth(), 5.0f);
    EXPECT_TRUE(DepthWritten());
    EXPECT_FALSE(PositionWritten());
    DestroyAnimationNodeState(captured, alloc);
}

TEST_F(AnimationPlayables, ADirectorGraphOfTwoClipsUnderAMixerBlendsThemAtTheGraphTime)
{
    DirectorManager* manager = GetDirectorManager();
    ASSERT_NE(manager, nullptr);
    auto* player = static_cast<TestDirectorPlayer*>(
        CreateObjectByClassID(TestDirectorPlayer::kClassID, 0, kMemLabelBaseObject, kCreateAndRegister));
    player->Reset();
    auto* mixer = VorlaNew<AnimationMixerPlayable>(kMemLabelDirector);
    AnimationClipPlayable* pair[2];
    for (int i = 0; i < 2; ++i) {
        pair[i] = VorlaNew<AnimationClipPlayable>(kMemLabelDirector);
        pair[i]->SetClip(clips[i]);
    }
    Wire(mixer, {{pair[0], 0.3f}, {pair[1], 0.7f}});
    player->Play(mixer, nullptr);
    for (int frame = 0; frame < 3; ++frame) {
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
        PlayerLoop();
        const float t = static_cast<float>(player->GetTime());
        SCOPED_TRACE(t);
        ASSERT_GT(t, 0.0f);
        for (AnimationClipPlayable* clip : pair)
            EXPECT_NEAR(clip->GetTime(), t, 1e-5);
        Play(mixer);
        auto blend = [&](Line ClipShape::*part) {
            return 0.3f * At(shapes[0].*part, t, shapes[0].length, shapes[0].loop) +
                   0.7f * At(shapes[1].*part, t, shapes[1].length, shapes[1].loop);
        };
        ExpectClipValues(blend(&ClipShape::depth), blend(&ClipShape::x), blend(&ClipShape::y), blend(&ClipShape::z));
    }
    DestroyObjectImmediate(player);
    DestroyPlayable(mixer);
    manager->RunPhase(0);
}

TEST_F(AnimationPlayables, AnAdditiveLayerMakesAClipRelativeToItsStart)
{
    struct Case
    {
        uint8_t additive;
        float depth, x, y, z;
    };
    // Clip B at 0.5 s: depth 15 and position (6, 2, 2); it starts at depth 20 and (4, 4, 2).
    for (const Case& c : {Case{0, 15.0f, 6.0f, 2.0f, 2.0f}, Case{1, -5.0f, 2.0f, -2.0f, 0.0f}}) {
        SCOPED_TRACE(c.additive);
        AnimationLayerMixerPlayable* layers = New<AnimationLayerMixerPlayable>();
        AnimationClipPlayable* clip = Clip(1);
        clip->SetTime(0.5);
        Wire(layers, {{clip, 1.0f}});
        layers->GetLayerRecord(0).additive = c.additive;
        EvaluateRaw(layers);
        EXPECT_TRUE(DepthWritten());
        EXPECT_TRUE(PositionWritten());
        ExpectClipValues(c.depth, c.x, c.y, c.z);
        dynamic_array<const AnimationClip*> used(kMemLabelAnimation);
        layers->CollectClips(used);
        ASSERT_EQ(used.size(), 1u);
        EXPECT_EQ(used[0], clips[1]);
    }
}

TEST_F(AnimationPlayables, GraphsSharingOneEvaluationConstantEvaluateOnJobWorkers)
{
    struct Graph
    {
        AnimationLayerMixerPlayable* root;
        AnimationNodeState* state;
        const AnimatorEvaluationConstant* constant;
        float depth;
    };
    std::vector<Graph> graphs;
    for (int i = 0; i < 8; ++i) {
        AnimationLayerMixerPlayable* layers = New<AnimationLayerMixerPlayable>();
        AnimationMixerPlayable* mixer = New<AnimationMixerPlayable>();
        AnimationClipPlayable* a = Clip(0);
        AnimationClipPlayable* b = Clip(1);
        a->SetTime(0.5 * i);
        b->SetTime(0.125 * i);
        Wire(mixer, {{a, 0.25f}, {b, 0.75f}});
        Wire(layers, {{mixer, 1.0f}, {New<ProbePlayable>(static_cast<float>(i)), 0.5f}});
        Play(layers);
        graphs.push_back({layers, CreateAnimationNodeState(constant.valuesConstant, false, false, true, alloc),
                          &constant, Depth()});
    }
    JobGroupHandle handle;
    ScheduleJobForEach(
        handle,
        [](void* data, uint32_t index) {
            Graph& graph = static_cast<Graph*>(data)[index];
            AnimationEvaluationInput input;
            AnimationPlayable::BeginEvaluation(*graph.constant, input, *graph.state);
            AnimationEvaluationOutput out{graph.state, 0};
            graph.root->Evaluate(*graph.constant, input, out);
            AnimationPlayable::EndEvaluation(*graph.constant, input, *graph.state);
        },
        graphs.data(), static_cast<int32_t>(graphs.size()), nullptr, 0);
    WaitForJobGroup(handle);
    for (size_t i = 0; i < graphs.size(); ++i) {
        EXPECT_FLOAT_EQ(graphs[i].state->m_Values->m_FloatValues[0], graphs[i].depth) << i;
        DestroyAnimationNodeState(graphs[i].state, alloc);
    }
}

TEST_F(AnimationPlayables, HumanPosesPassThroughClipsMixersAndLayers)
{
    // Two clips driving the first body muscle: 0.2 -> 0.6 and 0.0 -> 0.4 over one second.
    AnimationCurve lines[2] = {MakeLine(0.0f, 0.2f, 1.0f, 0.6f), MakeLine(0.0f, 0.0f, 1.0f, 0.4f)};
    AnimationClip* muscles[2];
    for (int i = 0; i < 2; ++i) {
        muscles[i] = static_cast<AnimationClip*>(PlayedClip::Produce(kMemLabelAnimation, kCreateUnregistered));
        clips.push_back(muscles[i]);
        ClipBuilder builder(30.0f);
        builder.AddCurve(lines[i], ClipCurveKind::kStreamed, velmora::human::kHumanCurveFirstMuscle);
        builder.SetTimeRange(0.0f, 1.0f);
        CurveBinding muscle;
        muscle.attribute = Crc("Spine Front-Back");
        muscle.classID = 95;
        muscle.customType = kAnimatorCustomType;
        muscles[i]->SetBindings(&muscle, 1);
        ASSERT_TRUE(muscles[i]->SetRuntimeConstant(builder.Build(alloc), &alloc));
    }
    DestroySceneBindings(scene, alloc);
    DestroyClipSetBindings(set, alloc);
    DestroyAnimationNodeState(output, alloc);
    Bind();
    velmora::animation::testing::AvatarFixture avatar = velmora::animation::testing::CreateAvatarFixture(true, alloc);
    constant.avatarConstant = avatar.constant;
    constant.human = true;
    DestroyAnimationNodeState(output, alloc);
    output = CreateAnimationNodeState(constant.valuesConstant, false, true, false, alloc);
    AvatarInput avatarInput{};
    avatarInput.m_DeltaTime = 0.5f;

    struct Case
    {
        const char* what;
        int graph;
        float muscle;
    };
    for (const Case& c : {Case{"clip", 0, 0.4f}, Case{"mixer", 1, 0.3f}, Case{"additive layer", 2, 0.2f}}) {
        SCOPED_TRACE(c.what);
        AnimationPlayable* top = nullptr;
        AnimationClipPlayable* first = New<AnimationClipPlayable>();
        first->SetClip(muscles[0]);
        first->SetTime(0.5);
        if (c.graph == 0) {
            top = first;
        } else if (c.graph == 1) {
            AnimationClipPlayable* second = New<AnimationClipPlayable>();
            second->SetClip(muscles[1]);
            second->SetTime(0.5);
            top = New<AnimationMixerPlayable>();
            Wire(top, {{first, 0.5f}, {second, 0.5f}});
        } else {
            auto* layers = New<AnimationLayerMixerPlayable>();
            Wire(layers, {{first, 1.0f}});
            layers->GetLayerRecord(0).additive = 1;
            top = layers;
        }
        AnimationEvaluationInput input;
        input.avatarInput = &avatarInput;
        EvaluateRaw(top, input);
        EXPECT_NEAR(output->m_HumanPose->m_BodyMuscles[0], c.muscle, 1e-4f);
        EXPECT_NEAR(output->m_HumanPoseBase->m_BodyMuscles[0], c.muscle, 1e-4f);
        EXPECT_EQ(footIK, 1);
    }
    velmora::animation::testing::DestroyAvatarFixture(avatar, alloc);
}

TEST_F(AnimationPlayables, GenericRootMotionPutsTheMotionOnTheRootMotionNode)
{
    // "Body" is the generic avatar's root-motion node; the clip moves it and has motion curves.
    AnimationCurve body[3] = {MakeLine(0.0f, 0.0f, 10.0f, 1.0f), MakeLine(0.0f, 0.0f, 10.0f, 2.0f),
                              MakeLine(0.0f, 0.0f, 10.0f, 3.0f)};
    AnimationCurve motion[7] = {MakeLine(0.0f, 0.0f, 10.0f, 10.0f), MakeLine(0.0f, 0.0f, 10.0f, 0.0f),
                                MakeLine(0.0f, 0.0f, 10.0f, 20.0f), MakeLine(0.0f, 0.0f, 10.0f, 0.0f),
                                MakeLine(0.0f, 0.0f, 10.0f, 0.0f),  MakeLine(0.0f, 0.0f, 10.0f, 0.0f),
                                MakeLine(0.0f, 1.0f, 10.0f, 1.0f)};
    const char* motionNames[7] = {"MotionT.x", "MotionT.y", "MotionT.z", "MotionQ.x",
                                  "MotionQ.y", "MotionQ.z", "MotionQ.w"};
    ClipBuilder builder(30.0f);
    for (const AnimationCurve& curve : body)
        builder.AddCurve(curve, ClipCurveKind::kStreamed);
    for (int i = 0; i < 7; ++i)
        builder.AddCurve(motion[i], ClipCurveKind::kStreamed, velmora::human::kHumanCurveMotion + i);
    builder.SetTimeRange(0.0f, 10.0f);
    std::vector<CurveBinding> bindings(1);
    bindings[0].path = Crc("Body");
    bindings[0].attribute = kTargetPosition;
    bindings[0].classID = kTransformClassID;
    for (const char* name : motionNames) {
        CurveBinding binding;
        binding.attribute = Crc(name);
        binding.classID = 95;
        binding.customType = kAnimatorCustomType;
        bindings.push_back(binding);
    }
    auto* moving = static_cast<AnimationClip*>(PlayedClip::Produce(kMemLabelAnimation, kCreateUnregistered));
    clips.push_back(moving);
    moving->SetBindings(bindings.data(), bindings.size());
    ASSERT_TRUE(moving->SetRuntimeConstant(builder.Build(alloc), &alloc));

    velmora::animation::testing::AvatarFixture avatar = velmora::animation::testing::CreateAvatarFixture(false, alloc);
    ASSERT_EQ(avatar.constant->m_RootMotionNodeIndex, 1);
    DestroySceneBindings(scene, alloc);
    DestroyClipSetBindings(set, alloc);
    std::vector<const AnimationClip*> list(clips.begin(), clips.end());
    set = CreateClipSetBindings(list.data(), list.size(), alloc);
    scene = BindClipSetToHierarchy(*set, *root->GetTransform(), avatar.constant, nullptr, false, alloc);
    ASSERT_NE(scene, nullptr);
    ASSERT_NE(scene->values.nodeSlots, nullptr);
    constant.valuesConstant = scene->values.valuesConstant;
    constant.defaultValues = scene->values.defaultValues;
    constant.nodeSlots = scene->values.nodeSlots;
    constant.clips = set->animationSet->clips;
    constant.clipCount = set->animationSet->clipCount;
    constant.avatarConstant = avatar.constant;
    constant.genericWithRootMotion = true;
    const int32_t slot = scene->values.nodeSlots[1].positionSlot;
    ASSERT_GE(slot, 0);
    DestroyAnimationNodeState(output, alloc);
    output = CreateAnimationNodeState(constant.valuesConstant, true, false, true, alloc);
    AvatarInput avatarInput{};
    avatarInput.m_DeltaTime = 0.5f;

    for (uint8_t additive : {uint8_t{0}, uint8_t{1}}) {
        SCOPED_TRACE(additive);
        AnimationLayerMixerPlayable* layers = New<AnimationLayerMixerPlayable>();
        AnimationClipPlayable* clip = New<AnimationClipPlayable>();
        clip->SetClip(moving);
        clip->SetTime(5.0);
        Wire(layers, {{clip, 1.0f}});
        layers->GetLayerRecord(0).additive = additive;
        AnimationEvaluationInput input;
        input.avatarInput = &avatarInput;
        EvaluateRaw(layers, input);
        ASSERT_NE(clip->GetHeldConstant(), nullptr);
        const velmora::math::float4 p = output->m_Values->m_PositionValues[slot];
        const MotionOutput& motionOutput = *output->m_MotionOutput;
        if (additive == 0) {
            // The node's own curve (0.5, 1, 1.5) gives way to the motion.
            EXPECT_GT(std::fabs(motionOutput.m_MotionX.t.x), 1.0f);
            EXPECT_NEAR(p.x, motionOutput.m_MotionX.t.x, 1e-4f);
            EXPECT_NEAR(p.y, motionOutput.m_MotionX.t.y, 1e-4f);
            EXPECT_NEAR(p.z, motionOutput.m_MotionX.t.z, 1e-4f);
        } else {
            // Additive: no motion, the node keeps its curve relative to the start.
            EXPECT_EQ(motionOutput.m_MotionX.t.x, 0.0f);
            EXPECT_NEAR(p.x, 0.5f, 1e-4f);
            EXPECT_NEAR(p.y, 1.0f, 1e-4f);
            EXPECT_NEAR(p.z, 1.5f, 1e-4f);
        }
    }
    velmora::animation::testing::DestroyAvatarFixture(avatar, alloc);
}

TEST_F(AnimationPlayables, ALoopPoseClipAddsItsStartToStopDifferencePerWholeCycle)
{
    // Clip B (x 4 -> 8 over one second) with its loop pose blended, at 0.5 s into cycle 2.
    const_cast<ClipRuntimeConstant*>(clips[1]->GetRuntimeConstant())->m_LoopBlend = true;
    struct Case
    {
        double time;
        float x;
    };
    for (const Case& c : {Case{0.5, 6.0f}, Case{2.5, 14.0f}}) {
        SCOPED_TRACE(c.time);
        AnimationClipPlayable* clip = Clip(1);
        clip->SetTime(c.time);
        EvaluateRaw(clip);
        EXPECT_NEAR(Position().x, c.x, 1e-3f);
        // z stays 2 at start and stop: nothing added.
        EXPECT_NEAR(Position().z, 2.0f, 1e-3f);
    }
}

TEST_F(AnimationPlayables, AWindowLeavingATransitionEndsWhereTheTransitionEnds)
{
    AnimationEvent event;
    event.time = 0.5f;
    clips[1]->AddEvent(event);
    StateMachineMemory machine{};
    machine.m_TransitionStartTime = 0.0f;
    machine.m_TransitionDuration = 0.25f;
    struct Case
    {
        bool fixed;
        float start, end;
        int visits;
    };
    // The window (0.25, 0.75] is cut at 0.25 (a quarter of the clip) or at 0.6 s.
    for (const Case& c : {Case{false, 0.25f, 0.25f, 0}, Case{true, 0.25f, 0.6f, 1}}) {
        SCOPED_TRACE(c.fixed);
        machine.m_FixedTransition = c.fixed;
        machine.m_TransitionDuration = c.fixed ? 0.6f : 0.25f;
        AnimationClipPlayable* node = Clip(1);
        node->SetStateMachineMemory(&machine);
        AnimationPlayable::AllocateTree(node, constant);
        node->PrepareFrame(FrameAt(1, 0.0, 0.25));
        node->PrepareFrame(FrameAt(2, 0.25, 0.75));
        node->SetEventFlags(kClipEventEndAtTransition | 4);
        dynamic_array<AnimationClipEventWindow> windows(kMemLabelAnimation);
        node->CollectEvents(windows, 0.0f);
        ASSERT_EQ(windows.size(), 1u);
        EXPECT_NEAR(windows[0].startTime, c.start, 1e-5f);
        EXPECT_NEAR(windows[0].endTime, c.end, 1e-5f);
        int visits = 0;
        VisitAnimationEventsInWindow(
            *clips[1], false, windows[0].startTime, windows[0].endTime,
            [](size_t, void* count) { ++*static_cast<int*>(count); }, &visits);
        EXPECT_EQ(visits, c.visits);
        // Other flag bits are kept for the state playback.
        EXPECT_EQ(node->GetEventFlags(), kClipEventEndAtTransition | 4);
    }
}

TEST_F(AnimationPlayables, EndingAnEvaluationTurnsTheMotionIntoVelocitiesAndFillsDefaults)
{
    constant.genericWithRootMotion = true;
    DestroyAnimationNodeState(output, alloc);
    output = CreateAnimationNodeState(constant.valuesConstant, true, false, true, alloc);
    struct Case
    {
        float delta;
        bool velocityBlending;
        velmora::math::float4 velocity;
    };
    const Case cases[] = {
        {0.5f, false, {4.0f, 8.0f, 12.0f, 0.0f}},
        {0.0f, false, {0.0f, 0.0f, 0.0f, 0.0f}},
        {0.5f, true, {2.0f, 4.0f, 6.0f, 1.0f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.delta);
        AvatarInput avatarInput{};
        avatarInput.m_DeltaTime = c.delta;
        avatarInput.m_VelocityBlending = c.velocityBlending;
        AnimationEvaluationInput input;
        input.avatarInput = &avatarInput;
        ValueArrayMaskFill(*output->m_Mask, true);
        AnimationPlayable::BeginEvaluation(constant, input, *output);
        EXPECT_FALSE(DepthWritten());
        EXPECT_EQ(output->m_MotionOutput->m_Velocity.x, 0.0f);
        // One value written by a playable, the other left to its default.
        output->m_Values->m_FloatValues[0] = 3.0f;
        output->m_Mask->m_FloatValues[0] = 1;
        output->m_Values->m_PositionValues[0].x = 99.0f;
        output->m_MotionOutput->m_Velocity = {2.0f, 4.0f, 6.0f, 1.0f};
        output->m_MotionOutput->m_AngularVelocity = {2.0f, 4.0f, 6.0f, 1.0f};
        AnimationPlayable::EndEvaluation(constant, input, *output);
        EXPECT_EQ(Depth(), 3.0f);
        EXPECT_EQ(Position().x, defaultX);
        EXPECT_EQ(output->m_MotionOutput->m_DeltaTime, c.delta);
        for (const velmora::math::float4& v :
             {output->m_MotionOutput->m_Velocity, output->m_MotionOutput->m_AngularVelocity}) {
            EXPECT_FLOAT_EQ(v.x, c.velocity.x);
            EXPECT_FLOAT_EQ(v.y, c.velocity.y);
            EXPECT_FLOAT_EQ(v.z, c.velocity.z);
            EXPECT_FLOAT_EQ(v.w, c.velocity.w);
        }
    }
}
