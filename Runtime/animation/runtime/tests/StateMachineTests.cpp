// A layer's state machine stepped frame by frame over fixture controllers and real playables:
// transition tests and conditions, triggers, interruptions, selectors, and the playback of
// states (speed, mirror, cycle offsets, carried time, clip binding, synchronised layers).
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Runtime/animation/AnimationClip.h"
#include "Runtime/animation/playables/AnimationClipPlayable.h"
#include "Runtime/animation/playables/AnimationMixerPlayables.h"
#include "Runtime/animation/runtime/ClipConstant.h"
#include "Runtime/animation/runtime/StateMachine.h"
#include "Runtime/animation/runtime/StateMachineStep.h"
#include "Runtime/animation/runtime/StatePlayback.h"
#include "Runtime/animation/runtime/ValueArray.h"
#include "Runtime/animation/runtime/VelmoraAllocator.h"
#include "Runtime/animation/testing/ClipBuilder.h"
#include "Runtime/animation/testing/StateMachineFixtures.h"
#include "Runtime/foundation/memory/MemoryLabels.h"
#include "Runtime/objects/gameobject/Destruction.h"
#include "Runtime/objects/testing/StandInClass.h"

using namespace velmora::animation;
using namespace velmora::animation::testing;
using velmora::memory::VelmoraAllocator;

namespace {

typedef StandIn<74, 130, AnimationClip> StateClip;

VelmoraAllocator gStateMachineAlloc(kMemLabelAnimation);

AnimationClip* MakeClip(float length)
{
    auto* clip = static_cast<AnimationClip*>(StateClip::Produce(kMemLabelAnimation, kCreateUnregistered));
    ClipBuilder builder(30.0f);
    builder.SetTimeRange(0.0f, length);
    EXPECT_TRUE(builder.BuildInto(*clip, gStateMachineAlloc));
    return clip;
}

struct SentMessage
{
    std::string message;
    uint32_t id;
    int32_t nextStateIndex;
    int32_t transitionType;
};

class RecordingSender : public IStateMachineBehaviourSender
{
public:
    bool IsValid() const override { return valid; }
    bool HasStateMachineBehaviours() const override { return true; }
    void SendStateMachineMessage(const char* message, uint32_t id, int32_t) override
    {
        sent.push_back({message, id, memory->m_NextStateIndex, memory->m_TransitionType});
    }

    bool valid = true;
    const StateMachineMemory* memory = nullptr;
    std::vector<SentMessage> sent;
};

struct RunOptions
{
    std::vector<ParameterDesc> parameters;
    // Seconds per clip index; a negative length leaves the table entry empty.
    std::vector<float> clipLengths = {1.0f};
    std::vector<float> motionSetWeights = {1.0f};
    uint32_t clipInputs = 4;
};

// One state machine with everything the controller playable would give it; Step runs one
// frame and then resets the consumed triggers as the controller playable does.
class StateMachineRun
{
public:
    StateMachineRun(const StateMachineDesc& desc, const RunOptions& options)
    {
        parameters = CreateParameterFixture(options.parameters, gStateMachineAlloc);
        machine = BuildStateMachine(desc, gStateMachineAlloc);
        memory = CreateStateMachineMemory(*machine, gStateMachineAlloc);
        workspace = CreateStateMachineWorkspace(*machine, options.clipInputs, gStateMachineAlloc);
        output = CreateStateMachineOutput(gStateMachineAlloc);
        CreateStateMachinePlayables(*output, desc.motionSetCount, options.clipInputs, playables);
        for (float length : options.clipLengths)
            clips.push_back(length < 0.0f ? nullptr : MakeClip(length));
        clipTable.assign(clips.begin(), clips.end());
        weights = options.motionSetWeights;
        consumed.assign(parameters.values->m_BoolCount + 1, 0);
        workspace->m_Values = parameters.constant;
        workspace->m_ConsumedTriggers = consumed.data();
        sender.memory = memory;
        input.m_Clips = ControllerClipList{clipTable.data(), static_cast<uint32_t>(clipTable.size())};
        input.m_Values = parameters.values;
        input.m_MotionSetWeights = weights.data();
        input.m_GotoState = &request;
        input.m_Sender = &sender;
    }
    ~StateMachineRun()
    {
        DestroyStateMachinePlayables(*output, playables);
        for (AnimationClip* clip : clips)
            if (clip != nullptr)
                DestroyObjectImmediate(clip);
        DestroyStateMachineOutput(output, gStateMachineAlloc);
        DestroyStateMachineWorkspace(workspace, gStateMachineAlloc);
        DestroyStateMachineMemory(memory, gStateMachineAlloc);
        DestroyBuiltStateMachine(machine, gStateMachineAlloc);
        DestroyParameterFixture(parameters, gStateMachineAlloc);
    }

    void Step(float deltaTime)
    {
        input.m_DeltaTime = deltaTime;
        EvaluateStateMachine(*machine, input, *output, *memory, *workspace);
        input.m_FirstEval = 0;
        for (uint32_t i = 0; i < parameters.values->m_BoolCount; ++i)
            if (consumed[i] != 0) {
                parameters.values->m_BoolValues[i] = 0;
                consumed[i] = 0;
            }
    }
    // Script request for a state by its full path.
    void Request(const char* state, float duration)
    {
        request.m_StateId = StateFullPathId(state);
        request.m_TransitionDuration = duration;
        request.m_NormalizedTime = 0.0f;
        request.m_TransitionTime = 0.0f;
        memory->m_ActiveGotoState = true;
    }
    Playable* Mixer(uint32_t motionSet) const { return playables.mixers[motionSet]; }
    AnimationClipPlayable* Clip(uint32_t motionSet, StateSlot slot, int32_t input) const
    {
        return dynamic_cast<AnimationClipPlayable*>(GetStatePlayable(*output, motionSet, slot)->GetInput(input));
    }

    ParameterFixture parameters;
    StateMachineConstant* machine = nullptr;
    StateMachineMemory* memory = nullptr;
    StateMachineWorkspace* workspace = nullptr;
    StateMachineOutput* output = nullptr;
    StateMachinePlayables playables;
    std::vector<AnimationClip*> clips;
    std::vector<const AnimationClip*> clipTable;
    std::vector<float> weights;
    std::vector<uint8_t> consumed;
    GotoStateRequest request{};
    RecordingSender sender;
    StateMachineInput input;
};

TransitionDesc To(uint32_t destination, std::vector<ConditionDesc> conditions = {})
{
    TransitionDesc t;
    t.destination = destination;
    t.conditions = std::move(conditions);
    return t;
}

StateDesc State(const char* name, std::vector<TransitionDesc> transitions = {}, int32_t clip = 0)
{
    StateDesc state;
    state.name = name;
    state.trees = {{Leaf(clip)}};
    state.transitions = std::move(transitions);
    return state;
}

// A long transition that only the given lists interrupt.
TransitionDesc Slow(uint32_t destination, const char* trigger, int32_t lists, bool ordered = false)
{
    TransitionDesc t = To(destination, {{kConditionIsTrue, trigger}});
    t.duration = 10.0f;
    t.durationInSeconds = true;
    t.interruptingLists = lists;
    t.priorityInterruptionOnly = ordered;
    return t;
}

} // namespace

TEST(StateMachineTransitions, ExitTimesAndConditionsDecideWhetherATransitionFires)
{
    ParameterFixture p = CreateParameterFixture(
        {{"Count", kIntType, 3}, {"Speed", kFloatType, 3}, {"Grounded", kBoolType, 1}, {"Jump", kTriggerType, 0}},
        gStateMachineAlloc);
    const struct
    {
        const char* what;
        bool usesExitTime;
        float exitTime;
        std::vector<ConditionDesc> conditions;
        float before, now;
        bool ok;
        float overshoot;
    } cases[] = {
        {"no exit time, no conditions", false, 0.0f, {}, 0.0f, 5.0f, false, 0.0f},
        {"exit 0.75, first cycle", true, 0.75f, {}, 0.5f, 0.8f, true, 0.05f},
        {"exit 0.75, third cycle", true, 0.75f, {}, 2.5f, 2.8f, true, 0.05f},
        {"exit 0.75, not crossed", true, 0.75f, {}, 0.8f, 0.9f, false, 0.0f},
        {"exit 1.5, crossed", true, 1.5f, {}, 1.4f, 1.6f, true, 0.1f},
        {"exit 1.5, once only", true, 1.5f, {}, 2.4f, 2.6f, false, 0.0f},
        {"exit 0.95 across the loop", true, 0.95f, {}, 0.9f, 1.1f, true, 0.15f},
        {"exit 0.02 in the second cycle", true, 0.02f, {}, 1.9f, 2.05f, true, 0.03f},
        {"exit time and a failing condition", true, 0.75f, {{kConditionIsTrue, "Jump"}}, 0.5f, 0.8f, false, 0.0f},
        {"int 3 equals 3.0", false, 0, {{kConditionEqual, "Count", 3.0f}}, 0, 0, true, 0},
        {"int 3 is not greater than 3.0", false, 0, {{kConditionGreater, "Count", 3.0f}}, 0, 0, false, 0},
        {"int 3 is not unequal to 3.0", false, 0, {{kConditionNotEqual, "Count", 3.0f}}, 0, 0, false, 0},
        {"int 3 is less than 3.5", false, 0, {{kConditionLess, "Count", 3.5f}}, 0, 0, true, 0},
        {"a float answers no equality", false, 0, {{kConditionEqual, "Speed", 3.0f}}, 0, 0, false, 0},
        {"float 3 greater than 2", false, 0, {{kConditionGreater, "Speed", 2.0f}}, 0, 0, true, 0},
        {"bool true", false, 0, {{kConditionIsTrue, "Grounded"}}, 0, 0, true, 0},
        {"bool not false", false, 0, {{kConditionIsFalse, "Grounded"}}, 0, 0, false, 0},
        {"trigger clear", false, 0, {{kConditionIsFalse, "Jump"}}, 0, 0, true, 0},
        {"a bool has no order", false, 0, {{kConditionGreater, "Grounded", -1.0f}}, 0, 0, false, 0},
        {"mode 0", false, 0, {{0, "Grounded"}}, 0, 0, false, 0},
        {"mode 5", false, 0, {{5, "Count", 3.0f}}, 0, 0, false, 0},
        {"unknown parameter", false, 0, {{kConditionIsFalse, "Missing"}}, 0, 0, false, 0},
        {"all must hold", false, 0, {{kConditionIsTrue, "Grounded"}, {kConditionIsTrue, "Jump"}}, 0, 0, false, 0},
    };
    for (const auto& c : cases) {
        StateMachineDesc desc;
        TransitionDesc t = To(0, c.conditions);
        t.usesExitTime = c.usesExitTime;
        t.exitTime = c.exitTime;
        desc.states = {State("A", {t})};
        StateMachineConstant* machine = BuildStateMachine(desc, gStateMachineAlloc);
        const TransitionConstant& transition = *machine->m_States[0]->m_Transitions[0].Get();
        TransitionTestResult result{true, -1.0f};
        TestTransition(transition, StateTimes{p.constant, p.values, c.now, c.before}, result);
        EXPECT_EQ(result.m_Ok, c.ok) << c.what;
        if (c.ok) {
            EXPECT_NEAR(result.m_Overshoot, c.overshoot, 1e-5f) << c.what;
        }
        DestroyBuiltStateMachine(machine, gStateMachineAlloc);
    }
    DestroyParameterFixture(p, gStateMachineAlloc);
}

TEST(StateMachineTransitions, AFiredTransitionConsumesItsTriggersAndFailedOnesKeepThem)
{
    StateMachineDesc desc;
    desc.states = {State("Idle", {To(1, {{kConditionIsTrue, "Attack"}, {kConditionGreater, "Speed", 5.0f}}),
                                  To(2, {{kConditionIsTrue, "Hit"}, {kConditionIsFalse, "Guard"}})}),
                   State("Attack"), State("Hurt")};
    RunOptions options;
    options.parameters = {
        {"Speed", kFloatType, 0}, {"Attack", kTriggerType, 1}, {"Hit", kTriggerType, 1}, {"Guard", kTriggerType, 0}};
    StateMachineRun run(desc, options);
    run.input.m_DeltaTime = 0.1f;
    EvaluateStateMachine(*run.machine, run.input, *run.output, *run.memory, *run.workspace);
    EXPECT_TRUE(run.memory->m_InTransition);
    EXPECT_EQ(run.memory->m_NextStateIndex, 2);
    EXPECT_EQ(run.memory->m_TransitionIndex, 1);
    EXPECT_EQ(run.memory->m_TransitionSourceStateIndex, 0);
    EXPECT_EQ(run.consumed[run.parameters.BoolSlot("Hit")], 1);
    EXPECT_EQ(run.consumed[run.parameters.BoolSlot("Attack")], 0);
    EXPECT_EQ(run.consumed[run.parameters.BoolSlot("Guard")], 0);
}

TEST(StateMachineTransitions, ASelfTransitionWithoutSelfTargetFiresOnlyDuringATransition)
{
    TransitionDesc self = To(0, {{kConditionIsTrue, "Again"}});
    self.allowSelfTarget = false;
    StateMachineDesc desc;
    desc.states = {State("Idle", {Slow(1, "Go", 1), self}), State("Walk")};
    RunOptions options;
    options.parameters = {{"Go", kTriggerType}, {"Again", kBoolType, 1}};
    StateMachineRun run(desc, options);
    run.Step(0.1f);
    EXPECT_FALSE(run.memory->m_InTransition);

    run.parameters.SetBool("Go", true);
    run.Step(0.1f);
    ASSERT_TRUE(run.memory->m_InTransition);
    EXPECT_EQ(run.memory->m_NextStateIndex, 1);

    // The running transition lets the current state's list interrupt it.
    run.Step(0.1f);
    EXPECT_EQ(run.memory->m_NextStateIndex, 0);
    EXPECT_EQ(run.memory->m_TransitionIndex, 1);
    EXPECT_EQ(run.output->m_InterruptedThisFrame, 1);
    EXPECT_TRUE(run.memory->m_InInterruptedTransition);
}

TEST(StateMachineTransitions, NoInterruptingListTestsNothingButAScriptRequestStillInterrupts)
{
    StateMachineDesc desc;
    desc.states = {State("Idle", {Slow(1, "Go", 0)}), State("Walk"), State("Hurt")};
    desc.anyState = {To(2, {{kConditionIsTrue, "Hit"}})};
    RunOptions options;
    options.parameters = {{"Go", kTriggerType, 1}, {"Hit", kTriggerType}};
    StateMachineRun run(desc, options);
    run.Step(0.1f);
    ASSERT_EQ(run.memory->m_NextStateIndex, 1);
    Playable* currentPlayable = run.Mixer(0)->GetInput(0);
    Playable* pose = run.Mixer(0)->GetInput(2);

    run.parameters.SetBool("Hit", true);
    run.Step(0.1f);
    EXPECT_EQ(run.memory->m_NextStateIndex, 1);
    EXPECT_EQ(run.output->m_InterruptedThisFrame, 0);
    EXPECT_TRUE(run.parameters.GetBool("Hit"));

    run.Request("Hurt", 0.5f);
    run.Step(0.1f);
    EXPECT_EQ(run.memory->m_NextStateIndex, 2);
    EXPECT_TRUE(run.memory->m_InDynamicTransition);
    EXPECT_EQ(run.output->m_InterruptedThisFrame, 1);
    // The pose playable froze the mix in the current slot; the old current state waits on input 2.
    EXPECT_TRUE(run.memory->m_InInterruptedTransition);
    EXPECT_EQ(run.Mixer(0)->GetInput(0), pose);
    EXPECT_EQ(run.Mixer(0)->GetInput(2), currentPlayable);
    EXPECT_TRUE(static_cast<AnimationPosePlayable*>(pose)->IsCaptureRequested());
    EXPECT_EQ(CountWeightedInputs(*run.output, *run.memory, 0, kCurrentStateSlot), 1u);
}

TEST(StateMachineTransitions, AnOrderedInterruptionYieldsToAnyStateAndEarlierTransitionsOnly)
{
    const struct
    {
        const char* trigger;
        int32_t next;
    } cases[] = {{"Later", 2}, {"Earlier", 1}, {"Any", 4}};
    for (const auto& c : cases) {
        StateMachineDesc desc;
        desc.states = {State("Idle", {To(1, {{kConditionIsTrue, "Earlier"}}), Slow(2, "Mid", 1, true),
                                      To(3, {{kConditionIsTrue, "Later"}})}),
                       State("A"), State("B"), State("C"), State("D")};
        desc.anyState = {To(4, {{kConditionIsTrue, "Any"}})};
        RunOptions options;
        options.parameters = {
            {"Earlier", kTriggerType}, {"Mid", kTriggerType, 1}, {"Later", kTriggerType}, {"Any", kTriggerType}};
        StateMachineRun run(desc, options);
        run.Step(0.1f);
        ASSERT_EQ(run.memory->m_NextStateIndex, 2);
        run.parameters.SetBool(c.trigger, true);
        run.Step(0.1f);
        EXPECT_EQ(run.memory->m_NextStateIndex, c.next) << c.trigger;
        EXPECT_EQ(run.output->m_InterruptedThisFrame, c.next != 2 ? 1 : 0) << c.trigger;
    }
}

TEST(StateMachineTransitions, AtTheEndCurrentAndNextAreEqualAndThePlayablesSwapAtTheNextStep)
{
    TransitionDesc t = To(1, {{kConditionIsTrue, "Go"}});
    t.duration = 0.25f;
    StateMachineDesc desc;
    desc.states = {State("Idle", {t}, 0), State("Walk", {}, 1)};
    RunOptions options;
    options.parameters = {{"Go", kTriggerType, 1}};
    options.clipLengths = {1.0f, 2.0f};
    StateMachineRun run(desc, options);
    Playable* idle = run.Mixer(0)->GetInput(0);
    Playable* walk = run.Mixer(0)->GetInput(1);
    run.Step(0.1f);
    ASSERT_TRUE(run.memory->m_InTransition);
    EXPECT_EQ(run.output->m_NextStateMessageMask, kStateMessagesEnter);
    EXPECT_EQ(run.Clip(0, kNextStateSlot, 0)->GetClip(), run.clips[1]);
    // 0.1 s of a 1 s source per step against 0.25: the third step ends it.
    run.Step(0.1f);
    EXPECT_NEAR(run.memory->m_TransitionTime, 0.4f, 1e-5f);
    EXPECT_NEAR(run.Mixer(0)->GetInputWeight(1), 0.4f, 1e-5f);
    run.Step(0.1f);
    run.Step(0.1f);
    EXPECT_FALSE(run.memory->m_InTransition);
    EXPECT_EQ(run.memory->m_CurrentStateIndex, 1);
    EXPECT_EQ(run.memory->m_NextStateIndex, 1);
    EXPECT_EQ(run.memory->m_ExitStateIndex, 0);
    EXPECT_EQ(run.output->m_CurrentStateMessageMask, kStateMessagesExit);
    EXPECT_TRUE(run.memory->m_CleanAfterTransition);
    EXPECT_EQ(run.Mixer(0)->GetInput(0), idle);

    run.Step(0.1f);
    EXPECT_FALSE(run.memory->m_CleanAfterTransition);
    EXPECT_EQ(run.Mixer(0)->GetInput(0), walk);
    EXPECT_EQ(run.Mixer(0)->GetInput(1), idle);
    EXPECT_EQ(run.Mixer(0)->GetInputWeight(0), 1.0f);
    EXPECT_EQ(run.Mixer(0)->GetInputWeight(1), 0.0f);
    EXPECT_EQ(run.Clip(0, kNextStateSlot, 0)->GetClip(), nullptr);
    EXPECT_EQ(run.Clip(0, kCurrentStateSlot, 0)->GetClip(), run.clips[1]);
}

TEST(StateMachineSelectors, SelectorsMarkTheTransitionTypeSendTheirMessagesAndStopWhenTheyLoop)
{
    const uint32_t entry = kSelectorStateEncoding;
    const struct
    {
        const char* what;
        std::vector<SelectorDesc> selectors;
        int32_t next;
        int32_t type;
        std::vector<std::string> messages;
    } cases[] = {
        {"entry", {{"Sub", true, {{2, {}}}}}, 2, 3, {"OnStateMachineEnter"}},
        {"exit then entry",
         {{"Sub", false, {{entry + 1, {}}}}, {"Other", true, {{1, {{kConditionIsTrue, "Never"}}}, {2, {}}}}},
         2,
         7,
         {"OnStateMachineExit", "OnStateMachineEnter"}},
        {"looping", {{"Sub", true, {{entry + 1, {}}}}, {"Other", true, {{entry, {}}}}}, 0, 3, {}},
        {"none holds", {{"Sub", true, {{1, {{kConditionIsTrue, "Never"}}}}}}, 0, 3, {"OnStateMachineEnter"}},
    };
    for (const auto& c : cases) {
        StateMachineDesc desc;
        desc.states = {State("Idle", {To(entry, {{kConditionIsTrue, "Go"}})}), State("A"), State("B")};
        desc.selectors = c.selectors;
        RunOptions options;
        options.parameters = {{"Go", kTriggerType, 1}, {"Never", kBoolType}};
        StateMachineRun run(desc, options);
        run.Step(0.1f);
        EXPECT_TRUE(run.memory->m_InTransition) << c.what;
        EXPECT_EQ(run.memory->m_NextStateIndex, c.next) << c.what;
        EXPECT_EQ(run.memory->m_TransitionType, c.type) << c.what;
        if (std::string(c.what) == "looping") {
            EXPECT_EQ(run.sender.sent.size(), 2u);
            continue;
        }
        ASSERT_EQ(run.sender.sent.size(), c.messages.size()) << c.what;
        for (size_t i = 0; i < c.messages.size(); ++i) {
            EXPECT_EQ(run.sender.sent[i].message, c.messages[i]) << c.what;
            // Sent before the destination is chosen.
            EXPECT_EQ(run.sender.sent[i].nextStateIndex, 0) << c.what;
        }
        EXPECT_EQ(run.sender.sent[0].id, NameId(c.selectors[0].name)) << c.what;
    }
}

TEST(StateMachineSelectors, ASenderThatFailsStopsTheStep)
{
    class FailingSender : public RecordingSender
    {
    public:
        void SendStateMachineMessage(const char* message, uint32_t id, int32_t layer) override
        {
            RecordingSender::SendStateMachineMessage(message, id, layer);
            valid = false;
        }
    };
    StateMachineDesc desc;
    desc.states = {State("Idle", {To(kSelectorStateEncoding, {{kConditionIsTrue, "Go"}})}), State("A")};
    desc.selectors = {{"Sub", true, {{1, {}}}}};
    RunOptions options;
    options.parameters = {{"Go", kTriggerType, 1}};
    StateMachineRun run(desc, options);
    FailingSender failing;
    failing.memory = run.memory;
    run.input.m_Sender = &failing;
    run.Step(0.1f);
    EXPECT_TRUE(HasSenderFailed(run.input));
    EXPECT_EQ(failing.sent.size(), 1u);
    EXPECT_EQ(run.memory->m_TransitionIndex, -1);
}

TEST(StatePlayback, SpeedMirrorAndCycleOffsetReachTheClipPlayables)
{
    StateDesc backwards = State("Back");
    backwards.speed = -1.0f;
    StateDesc byParameter = State("ByParameter");
    byParameter.speedParameter = "Rate";
    // Leaf 1 is mirrored itself and has its own offset.
    StateDesc mirrored = State("Mirrored");
    BlendNodeDesc root;
    root.parameterX = "X";
    root.thresholds = {0, 1};
    root.children = {1, 2};
    BlendNodeDesc second = Leaf(1);
    second.mirror = true;
    second.cycleOffset = 0.1f;
    mirrored.trees = {{root, Leaf(0), second}};
    mirrored.mirror = true;
    mirrored.cycleOffset = 0.2f;
    StateDesc offsetParameter = State("Offset");
    offsetParameter.cycleOffsetParameter = "Cycle";

    const struct
    {
        const char* what;
        StateDesc state;
        float time;
        bool mirror0, mirror1;
        float cycle0, cycle1;
    } cases[] = {
        {"speed -1 goes forwards", backwards, 0.2f, false, false, 0.0f, 0.0f},
        {"a speed parameter of -1 goes backwards", byParameter, -0.2f, false, false, 0.0f, 0.0f},
        {"mirrored", mirrored, 0.2f, true, false, 0.7f, 0.8f},
        {"cycle offset parameter clamps", offsetParameter, 0.2f, false, false, 1.0f, 0.0f},
    };
    for (const auto& c : cases) {
        StateMachineDesc desc;
        desc.states = {c.state};
        RunOptions options;
        options.parameters = {{"Rate", kFloatType, -1}, {"X", kFloatType, 0.5f}, {"Cycle", kFloatType, 1.5f}};
        options.clipLengths = {1.0f, 1.0f};
        StateMachineRun run(desc, options);
        run.Step(0.1f);
        run.Step(0.1f);
        EXPECT_NEAR(run.memory->m_CurrentStatePreviousTime, c.time, 1e-5f) << c.what;
        AnimationClipPlayable* clip0 = run.Clip(0, kCurrentStateSlot, 0);
        EXPECT_EQ(clip0->GetClip(), run.clips[0]) << c.what;
        EXPECT_NEAR(clip0->GetTime(), c.time, 1e-5f) << c.what;
        EXPECT_NEAR(clip0->GetPreviousTime(), c.time / 2.0f, 1e-5f) << c.what;
        EXPECT_EQ(clip0->GetMirror(), c.mirror0) << c.what;
        EXPECT_NEAR(clip0->GetCycleOffset(), c.cycle0, 1e-5f) << c.what;
        EXPECT_EQ(clip0->GetStateInfo().m_FullPath, static_cast<int32_t>(StateFullPathId(c.state.name))) << c.what;
        if (c.state.trees[0].size() > 1) {
            AnimationClipPlayable* clip1 = run.Clip(0, kCurrentStateSlot, 1);
            EXPECT_EQ(clip1->GetMirror(), c.mirror1) << c.what;
            EXPECT_NEAR(clip1->GetCycleOffset(), c.cycle1, 1e-5f) << c.what;
        }
    }
}

TEST(StatePlayback, TheDestinationStartsAtItsOffsetPlusTheCarriedOvershoot)
{
    // A 2 s source crosses its exit time 0.5 by 0.1 (0.2 s) into a 4 s destination.
    TransitionDesc t = To(1);
    t.usesExitTime = true;
    t.exitTime = 0.5f;
    t.offset = 0.25f;
    t.duration = 0.5f;
    StateMachineDesc desc;
    desc.states = {State("Source", {t}, 0), State("Destination", {}, 1)};
    RunOptions options;
    options.clipLengths = {2.0f, 4.0f};
    StateMachineRun run(desc, options);
    run.Step(0.8f);
    EXPECT_FALSE(run.memory->m_InTransition);
    run.Step(0.4f);
    ASSERT_TRUE(run.memory->m_InTransition);
    EXPECT_NEAR(run.memory->m_NextStatePreviousTime, 0.25f + 0.2f / 4.0f, 1e-5f);
    EXPECT_NEAR(run.memory->m_TransitionTime, 0.1f / 0.5f, 1e-5f);
    EXPECT_FALSE(run.memory->m_ActiveGotoState);
    EXPECT_EQ(run.request.m_CarriedTime, 0.0f);
}

TEST(StatePlayback, BindingSkipsAMissingClipAndClearsTheInputsAfterTheLeaves)
{
    StateDesc state = State("Blend");
    BlendNodeDesc root;
    root.parameterX = "X";
    root.thresholds = {0, 1, 2};
    root.children = {1, 2, 3};
    state.trees = {{root, Leaf(0), Leaf(1), Leaf(2)}};
    StateMachineDesc desc;
    desc.states = {state};
    RunOptions options;
    options.parameters = {{"X", kFloatType, 0}};
    options.clipLengths = {1.0f, -1.0f, 1.0f, 1.0f};
    StateMachineRun run(desc, options);
    run.Clip(0, kCurrentStateSlot, 1)->SetClip(run.clips[3]);
    run.Clip(0, kCurrentStateSlot, 3)->SetClip(run.clips[3]);
    BindStateClips(*run.machine, run.input, *run.output, *run.memory, kCurrentStateSlot);
    EXPECT_EQ(run.Clip(0, kCurrentStateSlot, 0)->GetClip(), run.clips[0]);
    EXPECT_EQ(run.Clip(0, kCurrentStateSlot, 1)->GetClip(), run.clips[3]);
    EXPECT_EQ(run.Clip(0, kCurrentStateSlot, 2)->GetClip(), run.clips[2]);
    EXPECT_EQ(run.Clip(0, kCurrentStateSlot, 3)->GetClip(), nullptr);
}

TEST(StatePlayback, BindingPlaysTheFirstOverrideThatResolves)
{
    StateMachineDesc desc;
    desc.states = {State("Attack")};
    RunOptions options;
    options.clipLengths = {1.0f, 2.0f};
    StateMachineRun run(desc, options);
    // Registered, so that the override's instance id resolves.
    for (AnimationClip* clip : run.clips)
        clip->AllocateInstanceID();
    const int32_t original = run.clips[0]->GetInstanceID();
    // The first pair's replacement is gone; the second one plays.
    const ClipOverridePair pairs[] = {{original, 123456}, {original, run.clips[1]->GetInstanceID()}};
    run.input.m_ClipOverrides = pairs;
    run.input.m_ClipOverrideCount = 2;
    BindStateClips(*run.machine, run.input, *run.output, *run.memory, kCurrentStateSlot);
    EXPECT_EQ(run.Clip(0, kCurrentStateSlot, 0)->GetClip(), run.clips[1]);

    run.input.m_ClipOverrideCount = 1;
    BindStateClips(*run.machine, run.input, *run.output, *run.memory, kCurrentStateSlot);
    EXPECT_EQ(run.Clip(0, kCurrentStateSlot, 0)->GetClip(), run.clips[0]);
}

TEST(StatePlayback, SynchronisedLayersBlendTheDurationByTheirWeights)
{
    StateDesc state = State("Walk");
    state.treeIndices = {0, 1};
    state.trees = {{Leaf(0)}, {Leaf(1)}};
    StateMachineDesc desc;
    desc.states = {state};
    desc.motionSetCount = 2;
    RunOptions options;
    options.clipLengths = {2.0f, 4.0f};
    options.motionSetWeights = {1.0f, 0.5f};
    StateMachineRun run(desc, options);
    run.Step(0.3f);
    EXPECT_NEAR(run.memory->m_CurrentStateDuration, 3.0f, 1e-5f);
    EXPECT_NEAR(run.memory->m_CurrentStatePreviousTime, 0.1f, 1e-5f);
    EXPECT_EQ(run.Clip(1, kCurrentStateSlot, 0)->GetClip(), run.clips[1]);
}

TEST(StatePlayback, AMotionSetWhereOnlyTheNextStateMovesFadesInThroughItsAutoWeight)
{
    StateDesc idle = State("Idle", {To(1, {{kConditionIsTrue, "Go"}})});
    idle.treeIndices = {0, -1};
    // Without default values the motionless set holds no pose either.
    idle.noDefaultValues = true;
    StateDesc walk = State("Walk");
    walk.treeIndices = {0, 0};
    StateMachineDesc desc;
    desc.states = {idle, walk};
    desc.motionSetCount = 2;
    RunOptions options;
    options.parameters = {{"Go", kTriggerType}};
    options.motionSetWeights = {1.0f, 1.0f};
    StateMachineRun run(desc, options);
    run.Step(0.1f);
    EXPECT_EQ(run.memory->m_MotionSetAutoWeightArray[1], 0.0f);
    run.parameters.SetBool("Go", true);
    run.Step(0.1f);
    run.Step(0.1f);
    ASSERT_TRUE(run.memory->m_InTransition);
    const float w = run.memory->m_TransitionTime;
    EXPECT_GT(w, 0.0f);
    EXPECT_EQ(run.Mixer(1)->GetInputWeight(0), 0.0f);
    EXPECT_EQ(run.Mixer(1)->GetInputWeight(1), 1.0f);
    EXPECT_NEAR(run.memory->m_MotionSetAutoWeightArray[1], w, 1e-6f);
    EXPECT_NEAR(run.Mixer(0)->GetInputWeight(1), w, 1e-6f);
}

TEST(StateMachineStep, AMachineWithoutStatesOnlyClearsItsAutoWeights)
{
    StateMachineDesc desc;
    desc.motionSetCount = 2;
    RunOptions options;
    StateMachineRun run(desc, options);
    run.memory->m_MotionSetAutoWeightArray[1] = 1.0f;
    run.output->m_InterruptedThisFrame = 1;
    run.Step(0.1f);
    EXPECT_EQ(run.memory->m_MotionSetAutoWeightArray[1], 0.0f);
    EXPECT_EQ(run.output->m_InterruptedThisFrame, 0);
}
