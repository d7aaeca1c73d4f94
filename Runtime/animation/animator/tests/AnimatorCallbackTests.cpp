// The Animator's script callbacks through the player loop: state-machine behaviour messages
// of its controller, the animation events its evaluation collected (once, with no re-entry)
// and the IK callbacks, on real script objects.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Platform/tarnic/TarnicRegistration.h"
#include "Runtime/animation/AnimationEvents.h"
#include "Runtime/animation/animator/tests/AnimatorTestSupport.h"
#include "Runtime/animation/director/DirectorManager.h"
#include "Runtime/animation/director/PlayableGraph.h"
#include "Runtime/animation/playables/AnimatorControllerPlayable.h"
#include "Runtime/animation/playables/StateMachineBehaviourMessages.h"
#include "Runtime/animation/runtime/StateMachine.h"
#include "Runtime/animation/runtime/ValueArray.h"
#include "Runtime/animation/testing/AnimatorTestAccess.h"
#include "Runtime/animation/testing/ClipBuilder.h"
#include "Runtime/animation/testing/StateMachineFixtures.h"
#include "Runtime/objects/gameobject/ComponentAdding.h"
#include "Runtime/objects/gameobject/Destruction.h"
#include "Runtime/objects/gameobject/GameObject.h"
#include "Runtime/objects/messages/EngineMessages.h"
#include "Runtime/objects/time/TimeManager.h"
#include "Runtime/objects/transform/Transform.h"
#include "Runtime/scripting/behaviour/ScriptBehaviour.h"
#include "Runtime/scripting/managed/ManagedRuntime.h"
#include "Runtime/testing/LogCapture.h"
#include "Scripting/VorlaEngine/animation/AnimationRecords.h"
#include "Scripting/VorlaEngine/animation/Animator.h"
#include "Scripting/VorlaEngine/animation/StateMachineBehaviour.h"
#include "Scripting/VorlaEngine/director/AnimatorControllerPlayable.h"
#include "Scripting/VorlaEngine/director/Playable.h"
#include "Scripting/VorlaEngine/objects/ScriptBehaviour.h"

namespace CallbackScripts {

using VorlaEngine::Animator;
using VorlaEngine::AnimatorStateInfo;
using VorlaEngine::Experimental::Director::AnimatorControllerPlayable;

std::vector<std::string> gCalls;
::Animator* gAnimator = nullptr;
uint32_t gStateInCall = 0;

std::string StateName(const AnimatorStateInfo& info)
{
    for (const char* name : {"Idle", "Attack"})
        if (static_cast<uint32_t>(info.m_FullPath) == velmora::animation::testing::StateFullPathId(name))
            return name;
    return "?";
}

class Tracker : public VorlaEngine::StateMachineBehaviour
{
    TARNIC_CLASS(Tracker, VorlaEngine::StateMachineBehaviour)

public:
    void OnStateEnter(Ref<Animator>, AnimatorStateInfo info, int32_t layer, AnimatorControllerPlayable)
    {
        gCalls.push_back("Enter " + StateName(info) + " " + std::to_string(layer));
    }
    void OnStateExit(Ref<Animator>, AnimatorStateInfo info, int32_t layer)
    {
        gCalls.push_back("Exit " + StateName(info) + " " + std::to_string(layer));
    }
};

class WrongEnter : public VorlaEngine::StateMachineBehaviour
{
    TARNIC_CLASS(WrongEnter, VorlaEngine::StateMachineBehaviour)

public:
    void OnStateEnter(Ref<Animator>, int32_t, int32_t) { gCalls.push_back("Wrong"); }
};

// Destroys the controller playable it is handed: directly, or a script's mixer it was
// connected into (whose destruction takes its inputs along).
class Destroyer : public VorlaEngine::StateMachineBehaviour
{
    TARNIC_CLASS(Destroyer, VorlaEngine::StateMachineBehaviour)

public:
    void OnStateEnter(Ref<Animator>, AnimatorStateInfo, int32_t, AnimatorControllerPlayable playable)
    {
        gCalls.push_back("Destroy");
        playable.ToPlayable().Destroy();
    }
};

class MixerDestroyer : public VorlaEngine::StateMachineBehaviour
{
    TARNIC_CLASS(MixerDestroyer, VorlaEngine::StateMachineBehaviour)

public:
    void OnStateEnter(Ref<Animator>, AnimatorStateInfo, int32_t, AnimatorControllerPlayable playable)
    {
        namespace Director = VorlaEngine::Experimental::Director;
        Director::Playable mixer = Director::GenericMixerPlayable::Create();
        gCalls.push_back(Director::Playables::Connect(playable.ToPlayable(), mixer, 0, -1) ? "Connected" : "Refused");
        mixer.Destroy();
    }
};

// Destroys gDestroyTarget (by instance id) at once: from a state's entry, or from the move
// callback of the Animator's object.
int32_t gDestroyTarget = 0;
void DestroyTarget(const char* from)
{
    gCalls.push_back(from);
    if (::Object* target = ::Object::IDToPointer(gDestroyTarget))
        DestroyObjectImmediate(target);
    gDestroyTarget = 0;
}

class EnterDestroyer : public VorlaEngine::StateMachineBehaviour
{
    TARNIC_CLASS(EnterDestroyer, VorlaEngine::StateMachineBehaviour)

public:
    void OnStateEnter(Ref<Animator>, AnimatorStateInfo, int32_t) { DestroyTarget("Enter"); }
};

class MoveDestroyer : public VorlaEngine::ScriptBehaviour
{
    TARNIC_CLASS(MoveDestroyer, VorlaEngine::ScriptBehaviour)

public:
    void OnAnimatorMove() { DestroyTarget("Move"); }
};

// On the Animator's object: the clip's event and the IK callback.
class Listener : public VorlaEngine::ScriptBehaviour
{
    TARNIC_CLASS(Listener, VorlaEngine::ScriptBehaviour)

public:
    // Updates the same Animator again, as a script forcing an update would.
    void Hit()
    {
        gCalls.push_back("Hit");
        gStateInCall = gAnimator->GetCallbackState();
        dynamic_array<DirectorPrepareEntry> entries;
        entries.push_back(
            DirectorPrepareEntry{gAnimator->GetGraph(), gAnimator, 0, gAnimator->GetRootPlayable(), 0, 0});
        ::Animator::UpdateAnimators(entries, true, false, true);
    }
    void OnAnimatorIK(int32_t layer)
    {
        gCalls.push_back("IK " + std::to_string(layer));
        gStateInCall = gAnimator->GetCallbackState();
    }
};

} // namespace CallbackScripts

TARNIC_DEFINE_CLASS(CallbackScripts::Tracker, "CallbackScripts", "Tracker", [](TarnicClassBuilder& b) {
    TARNIC_METHOD(b, CallbackScripts::Tracker, OnStateEnter);
    TARNIC_METHOD(b, CallbackScripts::Tracker, OnStateExit);
})
TARNIC_DEFINE_CLASS(CallbackScripts::Destroyer, "CallbackScripts", "Destroyer",
                    [](TarnicClassBuilder& b) { TARNIC_METHOD(b, CallbackScripts::Destroyer, OnStateEnter); })
TARNIC_DEFINE_CLASS(CallbackScripts::MixerDestroyer, "CallbackScripts", "MixerDestroyer",
                    [](TarnicClassBuilder& b) { TARNIC_METHOD(b, CallbackScripts::MixerDestroyer, OnStateEnter); })
TARNIC_DEFINE_CLASS(CallbackScripts::WrongEnter, "CallbackScripts", "WrongEnter",
                    [](TarnicClassBuilder& b) { TARNIC_METHOD(b, CallbackScripts::WrongEnter, OnStateEnter); })
TARNIC_DEFINE_CLASS(CallbackScripts::EnterDestroyer, "CallbackScripts", "EnterDestroyer",
                    [](TarnicClassBuilder& b) { TARNIC_METHOD(b, CallbackScripts::EnterDestroyer, OnStateEnter); })
TARNIC_DEFINE_CLASS(CallbackScripts::MoveDestroyer, "CallbackScripts", "MoveDestroyer",
                    [](TarnicClassBuilder& b) { TARNIC_METHOD(b, CallbackScripts::MoveDestroyer, OnAnimatorMove); })
TARNIC_DEFINE_CLASS(CallbackScripts::Listener, "CallbackScripts", "Listener", [](TarnicClassBuilder& b) {
    TARNIC_METHOD(b, CallbackScripts::Listener, Hit);
    TARNIC_METHOD(b, CallbackScripts::Listener, OnAnimatorIK);
})

using namespace velmora::animation;
using namespace velmora::animation::testing;
using CallbackScripts::gCalls;

namespace {

typedef std::vector<std::string> Calls;

ScriptingClassPtr ClassOf(const char* name)
{
    return ManagedClassFromNamespaceAndName("CallbackScripts", name);
}

class AnimatorCallbacks : public AnimatorTest
{
protected:
    void SetUp() override
    {
        AnimatorTest::SetUp();
        gCalls.clear();
        CallbackScripts::gStateInCall = 0;
    }
    void TearDown() override
    {
        AnimatorTest::TearDown();
        for (Object* o : scripts)
            if (Object::IDToPointer(o->GetInstanceID()) == o)
                DestroyObjectImmediate(o);
        CallbackScripts::gAnimator = nullptr;
    }
    ::ScriptBehaviour* MakeBehaviour(const char* className)
    {
        ScriptingObjectPtr created = CreateManagedAssetFromType(ManagedClassGetSystemType(ClassOf(className)), false);
        EXPECT_NE(created, nullptr) << className;
        auto* native = static_cast<::ScriptBehaviour*>(ManagedObjectGetNativePtr(created));
        scripts.push_back(native);
        return native;
    }
    // "Idle" goes to "Attack" at once when "Speed" > 1; both states have the behaviours.
    FixtureAnimatorController* Controller(const std::vector<::ScriptBehaviour*>& list)
    {
        FixtureAnimatorController* controller = MakeController(MakeClip());
        controller->desc.parameters = {{"Speed", kFloatType, 0.0f}};
        StateMachineDesc& machine = controller->desc.machines[0];
        machine.states[0].name = "Idle";
        TransitionDesc go;
        go.destination = 1;
        go.duration = 0.0f;
        go.conditions = {{kConditionGreater, "Speed", 1.0f}};
        machine.states[0].transitions = {go};
        StateDesc attack = machine.states[0];
        attack.name = "Attack";
        attack.transitions.clear();
        machine.states.push_back(attack);
        for (::ScriptBehaviour* b : list) {
            controller->behaviourIndexes.push_back(static_cast<uint32_t>(controller->behaviours.size()));
            controller->behaviours.push_back(b->GetInstanceID());
        }
        const uint32_t count = static_cast<uint32_t>(list.size());
        controller->behaviourEntries = {{StateFullPathId("Idle"), 0, 0, count},
                                        {StateFullPathId("Attack"), 0, 0, count}};
        std::sort(controller->behaviourEntries.begin(), controller->behaviourEntries.end(),
                  [](const StateBehaviourEntry& a, const StateBehaviourEntry& b) { return a.m_Key < b.m_Key; });
        return controller;
    }
    ::ScriptBehaviour& AddListener(GameObject& go)
    {
        auto* listener = static_cast<::ScriptBehaviour*>(AddComponentUnchecked(go, 114, nullptr, nullptr));
        listener->RebuildScript(ClassOf("Listener"), nullptr);
        return *listener;
    }
    // An Animator of one clip with the listener beside it, after three frames (no calls).
    Animator& ListenedAnimatorAfterFrames()
    {
        GameObject& go = MakeHierarchy();
        AddListener(go);
        Animator& animator = AddAnimator(go, MakeController(MakeClip()));
        CallbackScripts::gAnimator = &animator;
        for (int i = 0; i < 3; ++i)
            Frame();
        EXPECT_EQ(gCalls, Calls{});
        return animator;
    }

    std::vector<Object*> scripts;
};

} // namespace

TEST_F(AnimatorCallbacks, StateMessagesReachMatchingSignaturesAndTheLeftStateFirst)
{
    GameObject& go = MakeHierarchy();
    Animator& animator = AddAnimator(go, Controller({MakeBehaviour("Tracker"), MakeBehaviour("WrongEnter")}));
    LogCapture log;
    for (int i = 0; i < 3; ++i)
        Frame();
    ASSERT_TRUE(animator.IsBound());
    ::AnimatorControllerPlayable* playable = animator.GetOwnControllerPlayable();
    ASSERT_NE(playable, nullptr);
    EXPECT_EQ(playable->GetBehaviourList().size(), 2u);
    // The first evaluation enters "Idle"; the wrong signature is never called.
    EXPECT_EQ(gCalls, Calls{"Enter Idle 0"});

    gCalls.clear();
    EXPECT_EQ(playable->SetFloat(NameId("Speed"), 2.0f), kParameterDone);
    Frame();
    Frame();
    // The state being left gets its exit as the first state, then the entered one.
    EXPECT_EQ(gCalls, (Calls{"Exit Idle 0", "Enter Attack 0"}));
    EXPECT_TRUE(log.messages.empty()) << log.messages.front();
}

TEST_F(AnimatorCallbacks, AControllerPlayableDestroyedByItsBehaviourStaysTheAnimators)
{
    struct Case
    {
        const char* behaviour;
        Calls calls;
        const char* error;
    };
    const Case cases[] = {
        {"Destroyer", {"Destroy"}, "Cannot destroy playables where canDestroy is false."},
        // The mixer goes, and lets go of its input, which stays the Animator's.
        {"MixerDestroyer", {"Connected"}, nullptr},
    };
    for (const Case& k : cases) {
        gCalls.clear();
        GameObject& go = MakeHierarchy();
        Animator& animator = AddAnimator(go, Controller({MakeBehaviour(k.behaviour)}));
        LogCapture log;
        double played = 0.0;
        for (int i = 0; i < 5; ++i) {
            Frame();
            played += GetTimeManager().GetDeltaTime();
        }
        EXPECT_EQ(gCalls, k.calls) << k.behaviour;
        if (k.error != nullptr) {
            EXPECT_EQ(log.messages.size(), 1u) << k.behaviour;
            EXPECT_TRUE(log.Contains(k.error)) << k.behaviour;
        } else {
            EXPECT_TRUE(log.messages.empty()) << k.behaviour << ": " << log.messages.front();
        }
        // Still the Animator's, unconnected, valid to scripts, and playing the clip.
        ::AnimatorControllerPlayable* playable = animator.GetOwnControllerPlayable();
        ASSERT_NE(playable, nullptr) << k.behaviour;
        EXPECT_TRUE(animator.IsBound()) << k.behaviour;
        EXPECT_EQ(playable->GetOutput(0), nullptr) << k.behaviour;
        EXPECT_TRUE(PlayableHandle::IsValid(playable->GetHandle())) << k.behaviour;
        const float expected = MakeLine(0.0f, 0.0f, 10.0f, 10.0f).Evaluate(static_cast<float>(played));
        EXPECT_NEAR(Body(go).GetLocalPosition().x, expected, 1e-3f) << k.behaviour;
    }
}

TEST_F(AnimatorCallbacks, AnEventThatUpdatesTheSameAnimatorDoesNotFireEventsAgain)
{
    GameObject& go = MakeHierarchy();
    AddListener(go);
    FixtureAnimatorController* controller = MakeController(MakeClip());
    AnimationEvent hit;
    hit.functionName = "Hit";
    hit.time = 0.001f;
    clips.back()->AddEvent(hit);
    Animator& animator = AddAnimator(go, controller);
    CallbackScripts::gAnimator = &animator;
    for (int i = 0; i < 4; ++i)
        Frame();
    EXPECT_EQ(gCalls, Calls{"Hit"});
    // The guard was set while the event ran and is cleared after.
    EXPECT_NE(CallbackScripts::gStateInCall & kAnimatorFiringEvents, 0u);
    EXPECT_EQ(animator.GetCallbackState() & kAnimatorFiringEvents, 0u);
    EXPECT_TRUE(AnimatorTestAccess::Collected(animator).empty());
}

TEST_F(AnimatorCallbacks, AnEventAddedAfterFramesWithoutEventsFiresWhenCrossed)
{
    Animator& animator = ListenedAnimatorAfterFrames();
    ASSERT_TRUE(animator.IsBound());
    AnimatorStateInfo info{};
    ASSERT_TRUE(animator.GetOwnControllerPlayable()->GetStateInfoOfSlot(0, 0, info));
    // Frames whose clips have no events collect nothing; an event added now, just ahead of
    // the clip's time (length 10), is found by the next frames.
    AnimationEvent hit;
    hit.functionName = "Hit";
    hit.time = info.m_NormalizedTime * 10.0f + 0.001f;
    clips.back()->AddEvent(hit);
    for (int i = 0; i < 3; ++i)
        Frame();
    EXPECT_EQ(gCalls, Calls{"Hit"});
}

// The controller playable keeps whether its clips have events while no clip's events
// change: an event cleared and one added again later, each while the Animator runs its
// steady frames, is seen by the next frames; so is a clip with an event that another
// controller brings.
TEST_F(AnimatorCallbacks, EventsClearedAndAddedAgainOrBroughtByAnotherControllerAreSeen)
{
    Animator& animator = ListenedAnimatorAfterFrames();
    ASSERT_TRUE(animator.IsBound());
    auto eventAhead = [&] {
        AnimatorStateInfo info{};
        EXPECT_TRUE(animator.GetOwnControllerPlayable()->GetStateInfoOfSlot(0, 0, info));
        AnimationEvent hit;
        hit.functionName = "Hit";
        hit.time = info.m_NormalizedTime * 10.0f + 0.001f;
        return hit;
    };
    AnimationClip& clip = *clips.back();
    clip.AddEvent(eventAhead());
    for (int i = 0; i < 3; ++i)
        Frame();
    EXPECT_EQ(gCalls, Calls{"Hit"});
    clip.ClearEvents();
    for (int i = 0; i < 3; ++i)
        Frame();
    EXPECT_EQ(gCalls, Calls{"Hit"});
    clip.AddEvent(eventAhead());
    for (int i = 0; i < 3; ++i)
        Frame();
    EXPECT_EQ(gCalls, (Calls{"Hit", "Hit"}));

    // Another controller whose clip has an event at its start.
    clip.ClearEvents();
    FixtureAnimatorController* other = MakeController(MakeClip());
    AnimationEvent start;
    start.functionName = "Hit";
    start.time = 0.001f;
    clips.back()->AddEvent(start);
    for (int i = 0; i < 3; ++i)
        Frame();
    EXPECT_EQ(gCalls, (Calls{"Hit", "Hit"}));
    animator.SetController(other->GetInstanceID());
    for (int i = 0; i < 4; ++i)
        Frame();
    EXPECT_EQ(gCalls, (Calls{"Hit", "Hit", "Hit"}));
}

TEST_F(AnimatorCallbacks, WithoutARootPlayableNoEventFiresAndTheListIsCleared)
{
    GameObject& go = MakeHierarchy();
    AddListener(go);
    Animator& animator = AddAnimator(go, MakeController(MakeClip()));
    CallbackScripts::gAnimator = &animator;
    Frame();
    ASSERT_TRUE(animator.IsBound());
    AnimationClipEventWindow record;
    record.clip = clips.back();
    record.startTime = 0.0f;
    record.endTime = 1.0f;
    record.speed = 1.0f;
    AnimationEvent hit;
    hit.functionName = "Hit";
    hit.time = 0.5f;
    clips.back()->AddEvent(hit);
    animator.SetRootPlayable(nullptr);
    AnimatorTestAccess::Collected(animator).push_back(record);
    animator.FireCollectedEvents();
    EXPECT_EQ(gCalls, Calls{});
    EXPECT_TRUE(AnimatorTestAccess::Collected(animator).empty());
    EXPECT_EQ(animator.GetCallbackState() & kAnimatorFiringEvents, 0u);
}

TEST_F(AnimatorCallbacks, IKCallbacksGoOnlyToLayersWithAnIKPass)
{
    // The one layer has no IK pass: the player loop sends no "OnAnimatorIK".
    Animator& animator = ListenedAnimatorAfterFrames();
    // Sent for a layer, the callback sees the IK bit set; it is cleared after.
    animator.SendIKCallbacks(2);
    EXPECT_EQ(gCalls, Calls{"IK 2"});
    EXPECT_NE(CallbackScripts::gStateInCall & kAnimatorInIKCallbacks, 0u);
    EXPECT_EQ(animator.GetCallbackState() & kAnimatorInIKCallbacks, 0u);
}

// What a callback destroys is not used by the rest of the pass: the controller whose
// behaviour table and constant the state messages walk, or another Animator of the same
// pass (and its GameObject) from the first Animator's move callback. Clean under the
// address sanitizer; before, each read freed memory.
TEST_F(AnimatorCallbacks, ObjectsDestroyedByTheAnimatorsCallbacksAreNotUsedByThePass)
{
    enum Target
    {
        kController,
        kOtherAnimator,
        kOtherGameObject,
    };
    const struct
    {
        const char* name;
        Target target;
    } cases[] = {{"the controller from a state's entry", kController},
                 {"the next Animator from the move callback", kOtherAnimator},
                 {"the next Animator's GameObject from the move callback", kOtherGameObject}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        gCalls.clear();
        GameObject& first = MakeHierarchy("First");
        GameObject& second = MakeHierarchy("Second");
        FixtureAnimatorController* controller =
            k.target == kController ? Controller({MakeBehaviour("EnterDestroyer")}) : Controller({});
        if (k.target != kController) {
            auto* mover = static_cast<::ScriptBehaviour*>(AddComponentUnchecked(first, 114, nullptr, nullptr));
            mover->RebuildScript(ClassOf("MoveDestroyer"), nullptr);
        }
        Animator& a = AddAnimator(first, controller);
        Animator& b = AddAnimator(second, controller);
        const int32_t bID = b.GetInstanceID();
        const int32_t secondID = second.GetInstanceID();
        const int32_t controllerID = controller->GetInstanceID();
        CallbackScripts::gDestroyTarget = k.target == kController      ? controllerID
                                          : k.target == kOtherAnimator ? bID
                                                                       : secondID;
        LogCapture log;
        for (int i = 0; i < 4; ++i)
            Frame();
        EXPECT_EQ(CallbackScripts::gDestroyTarget, 0) << "the target was destroyed";
        ASSERT_FALSE(gCalls.empty());
        EXPECT_EQ(gCalls[0], k.target == kController ? "Enter" : "Move");
        if (k.target == kController) {
            EXPECT_EQ(::Object::IDToPointer(controllerID), nullptr);
            assets.erase(std::remove(assets.begin(), assets.end(), static_cast<Object*>(controller)), assets.end());
        } else {
            EXPECT_EQ(::Object::IDToPointer(bID), nullptr);
            EXPECT_TRUE(a.IsBound());
            if (::Object::IDToPointer(secondID) == nullptr)
                roots.erase(std::remove(roots.begin(), roots.end(), &second), roots.end());
        }
    }
}
