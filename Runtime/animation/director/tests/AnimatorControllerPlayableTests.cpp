// The controller playable over a fixture controller: its sub-graph, parameter result codes,
// the warning of a controller whose constant cannot be built, layer and state queries, and
// the step run through the player loop's director phases.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Runtime/animation/AnimationClip.h"
#include "Runtime/animation/RuntimeAnimatorController.h"
#include "Runtime/animation/director/DirectorFrameData.h"
#include "Runtime/animation/director/DirectorManager.h"
#include "Runtime/animation/director/tests/DirectorTestSupport.h"
#include "Runtime/animation/playables/AnimationClipPlayable.h"
#include "Runtime/animation/playables/AnimationMixerPlayables.h"
#include "Runtime/animation/playables/AnimatorControllerPlayable.h"
#include "Runtime/animation/playables/AnimatorEvaluationConstant.h"
#include "Runtime/animation/runtime/AvatarConstant.h"
#include "Runtime/animation/runtime/ControllerConstant.h"
#include "Runtime/animation/runtime/StateMachine.h"
#include "Runtime/animation/runtime/ValueArray.h"
#include "Runtime/animation/testing/FixtureAnimatorController.h"
#include "Runtime/foundation/memory/MemoryManager.h"
#include "Runtime/objects/TypeRegistry.h"
#include "Runtime/objects/gameobject/Destruction.h"
#include "Runtime/objects/testing/StandInClass.h"
#include "Runtime/player/loop/PlayerLoop.h"
#include "Runtime/testing/LogCapture.h"

using namespace velmora::animation;
using namespace velmora::animation::testing;

namespace {

const char kInvalidWarning[] = "The Animator Controller (Fixture Controller) you have used is not valid. Animations "
                               "will not play";

TransitionDesc To(uint32_t destination, std::vector<ConditionDesc> conditions)
{
    TransitionDesc t;
    t.destination = destination;
    t.conditions = std::move(conditions);
    return t;
}

StateDesc State(const char* name, std::vector<TransitionDesc> transitions = {})
{
    StateDesc state;
    state.name = name;
    state.transitions = std::move(transitions);
    return state;
}

// Idle goes to Attack on the trigger "Attack" with "Speed" above 5; Attack has a blend tree
// of two leaves. Two layers play the one machine.
ControllerDesc TwoLayerDesc()
{
    ControllerDesc desc;
    desc.parameters = {{"Speed", kFloatType, 0.0f},
                       {"Count", kIntType, 3.0f},
                       {"Grounded", kBoolType, 1.0f},
                       {"Attack", kTriggerType, 0.0f},
                       {"Jump", kTriggerType, 0.0f}};
    StateMachineDesc machine;
    StateDesc attack = State("Attack");
    BlendNodeDesc root;
    root.type = kBlend1D;
    root.parameterX = "Speed";
    root.children = {1, 2};
    root.thresholds = {0.0f, 1.0f};
    attack.trees = {{root, Leaf(0), Leaf(1)}};
    machine.states = {State("Idle", {To(1, {{kConditionIsTrue, "Attack"}, {kConditionGreater, "Speed", 5.0f}})}),
                      attack};
    desc.machines = {machine, machine};
    desc.layers = {LayerDesc{0, 0, 0, 1.0f}, LayerDesc{1, 0, kLayerBlendingAdditive, 0.5f}};
    return desc;
}

class ControllerPlayables : public ::testing::Test
{
protected:
    void SetUp() override
    {
        manager = GetDirectorManager();
        ASSERT_NE(manager, nullptr);
        EnsureTimeManager();
    }
    void TearDown() override
    {
        for (Playable* p : playables)
            DestroyPlayable(p);
        manager->RunPhase(0);
        for (Object* o : objects)
            DestroyObjectImmediate(o);
    }
    FixtureAnimatorController* Controller(const ControllerDesc& desc)
    {
        FixtureAnimatorController* controller = FixtureAnimatorController::Create(desc);
        objects.push_back(controller);
        return controller;
    }
    AnimatorControllerPlayable* Playing(RuntimeAnimatorController* controller)
    {
        auto* playable = VorlaNew<AnimatorControllerPlayable>(kMemLabelDirector);
        playables.push_back(playable);
        playable->SetController(controller);
        return playable;
    }
    TestDirectorPlayer* Player(Playable* root)
    {
        auto* player = static_cast<TestDirectorPlayer*>(
            CreateObjectByClassID(TestDirectorPlayer::kClassID, 0, kMemLabelBaseObject, kCreateAndRegister));
        player->Reset();
        objects.insert(objects.begin(), player);
        player->Play(root, nullptr);
        return player;
    }

    DirectorManager* manager = nullptr;
    std::vector<Playable*> playables;
    std::vector<Object*> objects;
};

} // namespace

TEST_F(ControllerPlayables, TheControllerClassIsAbstractBelowNamedObject)
{
    const ClassTypeInfo* info = FindTypeInfoByClassID(RuntimeAnimatorController::kClassID);
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(RuntimeAnimatorController::kClassID, 93);
    EXPECT_STREQ(ClassIDToString(93), "RuntimeAnimatorController");
    EXPECT_EQ(GetBaseClassID(93), 130);
    EXPECT_TRUE(info->factory != nullptr && info->factory(kMemLabelBaseObject, kCreateAndRegister) == nullptr);
    EXPECT_EQ(CreateObjectByClassID(93, 0, kMemLabelBaseObject, kCreateAndRegister), nullptr);
}

TEST_F(ControllerPlayables, RebuildMakesALayerMixerWithAStateMixerPerLayer)
{
    FixtureAnimatorController* controller = Controller(TwoLayerDesc());
    AnimatorControllerPlayable* playable = Playing(controller);
    ASSERT_TRUE(playable->IsValid());
    AnimationLayerMixerPlayable* layers = playable->GetLayerMixer();
    ASSERT_NE(layers, nullptr);
    ASSERT_EQ(layers->GetInputCount(), 2);
    // The largest tree has three nodes: three clip playables and a pose playable per state
    // playable.
    for (int32_t l = 0; l < 2; ++l) {
        SCOPED_TRACE(l);
        Playable* mixer = layers->GetInput(l);
        ASSERT_EQ(mixer->GetInputCount(), 3);
        EXPECT_EQ(mixer->GetInputWeight(0), 1.0f);
        EXPECT_EQ(mixer->GetInputWeight(1), 0.0f);
        EXPECT_NE(dynamic_cast<AnimationPosePlayable*>(mixer->GetInput(2)), nullptr);
        for (int32_t s = 0; s < 2; ++s) {
            Playable* state = mixer->GetInput(s);
            ASSERT_EQ(state->GetInputCount(), 4);
            for (int32_t c = 0; c < 3; ++c) {
                auto* clip = dynamic_cast<AnimationClipPlayable*>(state->GetInput(c));
                ASSERT_NE(clip, nullptr);
                EXPECT_EQ(clip->GetPlayState(), kPlayStatePaused);
            }
            EXPECT_NE(dynamic_cast<AnimationPosePlayable*>(state->GetInput(3)), nullptr);
        }
    }
    EXPECT_EQ(playable->GetLayerCount(), 2);
    // A second rebuild replaces the sub-graph instead of adding to it.
    playable->Rebuild();
    EXPECT_EQ(playable->GetInputCount(), 1);
    ASSERT_NE(playable->GetLayerMixer(), nullptr);
    EXPECT_EQ(playable->GetLayerMixer()->GetInputCount(), 2);
    // Without a controller only the teardown remains: the input is left empty.
    playable->SetController(nullptr);
    EXPECT_EQ(playable->GetInput(0), nullptr);
    EXPECT_EQ(playable->GetLayerMixer(), nullptr);
}

TEST_F(ControllerPlayables, ParameterCallsAnswerWithTheirResultCodes)
{
    FixtureAnimatorController* controller = Controller(TwoLayerDesc());
    AnimatorControllerPlayable* playable = Playing(controller);
    // "Count" is driven by a clip curve.
    std::vector<int32_t> curves = {-1, 4, -1, -1, -1};
    playable->SetParameterCurveMap(curves.data(), static_cast<uint32_t>(curves.size()));
    struct Case
    {
        const char* what;
        int32_t result;
    };
    float f = 0.0f;
    int32_t i = 0;
    bool b = false;
    const uint32_t speed = NameId("Speed"), count = NameId("Count"), grounded = NameId("Grounded");
    const uint32_t attack = NameId("Attack"), missing = NameId("Missing");
    const Case cases[] = {
        {"SetFloat on a float", playable->SetFloat(speed, 2.5f)},
        {"SetFloat on an int", playable->SetFloat(count, 9.0f)},
        {"SetInteger on a curve", playable->SetInteger(count, 9)},
        {"SetBool on a float", playable->SetBool(speed, true)},
        {"SetTrigger", playable->SetTrigger(attack)},
        {"SetFloat on a missing one", playable->SetFloat(missing, 1.0f)},
        {"GetFloat", playable->GetFloat(speed, f)},
        {"GetInteger", playable->GetInteger(count, i)},
        {"GetBool on a trigger", playable->GetBool(attack, b)},
        {"GetBool on an int", playable->GetBool(count, b)},
        {"GetInteger on a missing one", playable->GetInteger(missing, i)},
    };
    const int32_t expected[] = {1, 16, 16, 2, 1, 4, 1, 1, 1, 2, 4};
    for (size_t c = 0; c < std::size(cases); ++c)
        EXPECT_EQ(cases[c].result, expected[c]) << cases[c].what;
    EXPECT_EQ(playable->GetFloat(speed, f), 1);
    EXPECT_EQ(f, 2.5f);
    EXPECT_EQ(playable->GetInteger(count, i), 1);
    EXPECT_EQ(i, 3);
    EXPECT_EQ(playable->GetBool(grounded, b), 1);
    EXPECT_TRUE(b);
    // Failures leave the out value 0.
    f = 7.0f;
    EXPECT_EQ(playable->GetFloat(count, f), 2);
    EXPECT_EQ(f, 0.0f);
    // Without a curve map an int is written by SetInteger but refused by SetFloat.
    playable->SetParameterCurveMap(nullptr, 0);
    EXPECT_EQ(playable->SetFloat(count, 9.0f), 2);
    EXPECT_EQ(playable->GetInteger(count, i), 1);
    EXPECT_EQ(i, 3);
}

TEST_F(ControllerPlayables, AControllerWhoseConstantCannotBeBuiltWarnsOncePerRebuildAndPlaysNothing)
{
    ControllerDesc desc = TwoLayerDesc();
    // A transition into a state the machine does not have.
    desc.machines[0].states[0].transitions[0].destination = 7;
    FixtureAnimatorController* controller = Controller(desc);
    LogCapture log;
    AnimatorControllerPlayable* playable = Playing(controller);
    EXPECT_EQ(std::count(log.messages.begin(), log.messages.end(), std::string(kInvalidWarning)), 1);
    EXPECT_FALSE(playable->IsValid());
    EXPECT_EQ(playable->GetLayerMixer(), nullptr);
    EXPECT_EQ(playable->GetLayerCount(), 0);
    float f = 3.0f;
    int32_t i = 3;
    bool b = true;
    const uint32_t speed = NameId("Speed");
    for (int32_t result :
         {playable->SetFloat(speed, 1.0f), playable->GetFloat(speed, f), playable->SetInteger(speed, 1),
          playable->GetInteger(speed, i), playable->SetBool(speed, true), playable->GetBool(speed, b),
          playable->SetTrigger(speed), playable->ResetTrigger(speed)})
        EXPECT_EQ(result, 8);
    EXPECT_EQ(f, 0.0f);
    EXPECT_EQ(i, 0);
    EXPECT_FALSE(b);
    playable->Rebuild();
    EXPECT_EQ(std::count(log.messages.begin(), log.messages.end(), std::string(kInvalidWarning)), 2);
}

TEST_F(ControllerPlayables, ConstantsWithIndexesOutsideTheirArraysAreNotTaken)
{
    struct Case
    {
        const char* what;
        void (*breakIt)(ControllerConstant&);
    };
    const Case cases[] = {
        {"layer machine", [](ControllerConstant& c) { c.m_LayerArray[1]->m_StateMachineIndex = 2; }},
        {"layer motion set", [](ControllerConstant& c) { c.m_LayerArray[0]->m_MotionSetIndex = 1; }},
        {"start state", [](ControllerConstant& c) { c.m_StateMachineArray[0]->m_StartState = 2; }},
        {"selector destination",
         [](ControllerConstant& c) {
             c.m_StateMachineArray[0]->m_States[0]->m_Transitions[0]->m_Destination = kSelectorStateEncoding;
         }},
        {"tree index", [](ControllerConstant& c) { c.m_StateMachineArray[1]->m_States[1]->m_BlendTreeIndices[0] = 1; }},
        {"tree child",
         [](ControllerConstant& c) {
             c.m_StateMachineArray[0]->m_States[1]->m_BlendTrees[0]->m_NodeArray[0]->m_ChildIndices[1] = 3;
         }},
        {"parameter slot", [](ControllerConstant& c) { c.m_Values->m_ValueArray[0].m_Index = 1; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FixtureAnimatorController* controller = Controller(TwoLayerDesc());
        controller->afterBuild = c.breakIt;
        LogCapture log;
        AnimatorControllerPlayable* playable = Playing(controller);
        EXPECT_EQ(controller->GetControllerConstant(true), nullptr);
        EXPECT_FALSE(playable->IsValid());
        EXPECT_TRUE(log.Contains(kInvalidWarning));
    }
    FixtureAnimatorController* intact = Controller(TwoLayerDesc());
    EXPECT_NE(intact->GetControllerConstant(true), nullptr);
}

TEST_F(ControllerPlayables, LayerIndexesOutsideTheControllerWarnAndGiveFalse)
{
    AnimatorControllerPlayable* playable = Playing(Controller(TwoLayerDesc()));
    LogCapture log;
    AnimatorStateInfo info{};
    EXPECT_FALSE(playable->GetStateInfoOfSlot(5, 0, info));
    EXPECT_TRUE(log.Contains("Invalid Layer Index '5'"));
    EXPECT_FALSE(playable->CheckLayerIndex(-1));
    EXPECT_TRUE(log.Contains("Invalid Layer Index '-1'"));
    EXPECT_TRUE(playable->CheckLayerIndex(1));
    // Without a controller: false, no warning.
    AnimatorControllerPlayable* empty = Playing(nullptr);
    LogCapture quiet;
    EXPECT_FALSE(empty->CheckLayerIndex(5));
    EXPECT_TRUE(quiet.messages.empty());
}

TEST_F(ControllerPlayables, TriggersConsumedByATransitionReadFalseAfterTheFrame)
{
    ControllerDesc desc = TwoLayerDesc();
    desc.layers = {LayerDesc{}};
    desc.machines.resize(1);
    AnimatorControllerPlayable* playable = Playing(Controller(desc));
    Player(playable);
    // "Jump" is no transition's: it stays set. "Attack" alone does not pass ("Speed" is 0).
    ASSERT_EQ(playable->SetTrigger(NameId("Jump")), 1);
    ASSERT_EQ(playable->SetTrigger(NameId("Attack")), 1);
    PlayerLoop();
    bool b = false;
    EXPECT_EQ(playable->GetBool(NameId("Attack"), b), 1);
    EXPECT_TRUE(b);
    EXPECT_FALSE(playable->IsInTransition(0));
    AnimatorStateInfo info{};
    EXPECT_TRUE(playable->GetStateInfoOfSlot(0, 0, info));
    EXPECT_EQ(info.m_FullPath, static_cast<int32_t>(StateFullPathId("Idle")));
    EXPECT_FALSE(playable->GetStateInfoOfSlot(0, 1, info));

    ASSERT_EQ(playable->SetFloat(NameId("Speed"), 6.0f), 1);
    PlayerLoop();
    EXPECT_TRUE(playable->IsInTransition(0));
    EXPECT_EQ(playable->GetBool(NameId("Attack"), b), 1);
    EXPECT_FALSE(b);
    EXPECT_EQ(playable->GetBool(NameId("Jump"), b), 1);
    EXPECT_TRUE(b);
    ASSERT_TRUE(playable->GetStateInfoOfSlot(0, 1, info));
    EXPECT_EQ(info.m_FullPath, static_cast<int32_t>(StateFullPathId("Attack")));
    EXPECT_EQ(info.m_Name, static_cast<int32_t>(NameId("Attack")));
    EXPECT_EQ(info.m_Speed, 1.0f);
}

TEST_F(ControllerPlayables, TheStepWeightsTheLayersAndMarksAdditiveOnes)
{
    AnimatorControllerPlayable* playable = Playing(Controller(TwoLayerDesc()));
    Player(playable);
    PlayerLoop();
    AnimationLayerMixerPlayable* layers = playable->GetLayerMixer();
    ASSERT_NE(layers, nullptr);
    EXPECT_EQ(layers->GetInputWeight(0), 1.0f);
    EXPECT_FLOAT_EQ(layers->GetInputWeight(1), 0.5f);
    EXPECT_EQ(layers->GetLayerRecord(0).additive, 0);
    EXPECT_EQ(layers->GetLayerRecord(1).additive, 1);
}

TEST_F(ControllerPlayables, AControllerWithBehavioursIsPreparedOnTheMainThread)
{
    FixtureAnimatorController* plain = Controller(TwoLayerDesc());
    EXPECT_TRUE(Playing(plain)->IsNative());
    FixtureAnimatorController* withBehaviours = Controller(TwoLayerDesc());
    withBehaviours->behaviours = {0};
    AnimatorControllerPlayable* playable = Playing(withBehaviours);
    EXPECT_FALSE(playable->IsNative());
    playable->SetController(nullptr);
    EXPECT_FALSE(playable->IsNative());
    EXPECT_FALSE(playable->IsValid());
}

TEST_F(ControllerPlayables, AChangedConstantRebuildsAtTheNextFrame)
{
    FixtureAnimatorController* controller = Controller(TwoLayerDesc());
    AnimatorControllerPlayable* playable = Playing(controller);
    Player(playable);
    const ControllerConstant* first = playable->GetControllerRecords().constant;
    controller->Invalidate();
    controller->GetControllerConstant(true);
    PlayerLoop();
    EXPECT_NE(playable->GetControllerRecords().constant, first);
    EXPECT_EQ(playable->GetControllerRecords().constant, controller->GetControllerConstant(false));
    EXPECT_EQ(playable->GetLayerCount(), 2);
}

TEST_F(ControllerPlayables, ACompactedMemoryKeepsItsValuesAndARestoredOneIsPlayedBack)
{
    FixtureAnimatorController* controller = Controller(TwoLayerDesc());
    AnimatorControllerPlayable* recorded = Playing(controller);
    AnimatorControllerPlayable* playable = Playing(controller);
    ASSERT_EQ(playable->SetFloat(NameId("Speed"), 2.0f), 1);
    playable->CompactMemory();
    const size_t block = playable->GetControllerRecords().blockSize;
    EXPECT_GT(block, 0u);
    float f = 0.0f;
    EXPECT_EQ(playable->GetFloat(NameId("Speed"), f), 1);
    EXPECT_EQ(f, 2.0f);
    EXPECT_EQ(playable->SetInteger(NameId("Count"), 8), 1);

    ASSERT_EQ(recorded->SetFloat(NameId("Speed"), 6.0f), 1);
    ASSERT_EQ(recorded->SetTrigger(NameId("Attack")), 1);
    playable->RestoreMemory(*recorded->GetControllerRecords().memory);
    EXPECT_EQ(playable->GetControllerRecords().blockSize, block);
    EXPECT_TRUE(playable->GetControllerRecords().memory->m_InPlayback);
    EXPECT_EQ(playable->GetFloat(NameId("Speed"), f), 1);
    EXPECT_EQ(f, 6.0f);
    int32_t i = 0;
    EXPECT_EQ(playable->GetInteger(NameId("Count"), i), 1);
    EXPECT_EQ(i, 3);
    // In playback only a forced update steps the machines: the trigger is kept until then.
    DirectorFrameData frame;
    frame.time = 0.1;
    playable->UpdateController(frame, false);
    EXPECT_FALSE(playable->IsInTransition(0));
    playable->UpdateController(frame, true);
    EXPECT_TRUE(playable->IsInTransition(0));
    bool b = true;
    EXPECT_EQ(playable->GetBool(NameId("Attack"), b), 1);
    EXPECT_FALSE(b);

    // Separate records are replaced by a block.
    recorded->RestoreMemory(*playable->GetControllerRecords().memory);
    EXPECT_GT(recorded->GetControllerRecords().blockSize, 0u);
    EXPECT_TRUE(recorded->IsInTransition(0));
}

TEST_F(ControllerPlayables, AFrameBindsTheCurrentStatesClipsToItsClipPlayables)
{
    ControllerDesc desc = TwoLayerDesc();
    desc.layers = {LayerDesc{}};
    desc.machines.resize(1);
    FixtureAnimatorController* controller = Controller(desc);
    std::vector<AnimationClip*> made;
    for (int c = 0; c < 2; ++c) {
        // The clip stand-in of the animation playable tests (unregistered clips, no curves).
        auto* clip = static_cast<AnimationClip*>(
            StandIn<74, 130, AnimationClip>::Produce(kMemLabelAnimation, kCreateUnregistered));
        objects.push_back(clip);
        made.push_back(clip);
        controller->clips.push_back(clip);
    }
    AnimatorControllerPlayable* playable = Playing(controller);
    Player(playable);
    ASSERT_EQ(playable->SetFloat(NameId("Speed"), 6.0f), 1);
    ASSERT_EQ(playable->SetTrigger(NameId("Attack")), 1);
    PlayerLoop();
    ASSERT_TRUE(playable->IsInTransition(0));
    // The state mixer's input 1 plays the next state, Attack, whose leaves play clips 0 and 1.
    Playable* next = playable->GetLayerMixer()->GetInput(0)->GetInput(1);
    std::vector<const AnimationClip*> bound;
    for (int32_t c = 0; c < next->GetInputCount(); ++c)
        if (auto* clip = dynamic_cast<AnimationClipPlayable*>(next->GetInput(c)))
            if (clip->GetClip() != nullptr)
                bound.push_back(clip->GetClip());
    EXPECT_EQ(bound, (std::vector<const AnimationClip*>{made[0], made[1]}));
    dynamic_array<const AnimationClip*> collected(kMemLabelAnimation);
    playable->CollectClips(collected);
    EXPECT_EQ(collected.size(), 2u);
}

TEST_F(ControllerPlayables, EvaluationWritesTheParametersIntoTheValuesTheyAreMappedTo)
{
    AnimatorControllerPlayable* playable = Playing(Controller(TwoLayerDesc()));
    velmora::memory::VelmoraAllocator alloc(kMemLabelAnimation);
    // The evaluation's values: a float and an int, fed by "Speed" and "Count".
    ParameterFixture bound = CreateParameterFixture({{"Depth", kFloatType}, {"Steps", kIntType}}, alloc);
    const std::vector<int32_t> map = {0, 1};
    playable->SetParameterValueMap(map.data());
    ASSERT_EQ(playable->SetFloat(NameId("Speed"), 4.5f), 1);
    AnimatorEvaluationConstant constant;
    constant.valuesConstant = bound.constant;
    AnimationNodeState* output = CreateAnimationNodeState(bound.constant, false, false, true, alloc);
    AnimationPlayable::AllocateTree(playable, constant);
    playable->PreEvaluate(constant, *output);
    // The layer records take their layers' body masks.
    AnimationLayerMixerPlayable* layers = playable->GetLayerMixer();
    const ControllerConstant* controller = playable->GetControllerRecords().constant;
    EXPECT_EQ(layers->GetLayerRecord(1).humanPoseMask, &controller->m_LayerArray[1]->m_BodyMask);
    EXPECT_FALSE(playable->NeedsRebinding());
    AnimationEvaluationOutput out{output, 0};
    playable->Evaluate(constant, {}, out);
    EXPECT_EQ(output->m_Values->m_FloatValues[0], 4.5f);
    EXPECT_EQ(output->m_Values->m_IntValues[0], 3);
    DestroyAnimationNodeState(output, alloc);
    DestroyParameterFixture(bound, alloc);
}
