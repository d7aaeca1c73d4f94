// State-machine behaviours of a controller playable, on real script objects: the seven
// message slots and their signature checks, the per-Animator copies and the shared ones, and
// the sending of a message to the behaviours of a state.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Platform/tarnic/TarnicRegistration.h"
#include "Runtime/animation/playables/AnimatorControllerPlayable.h"
#include "Runtime/animation/playables/StateMachineBehaviourMessages.h"
#include "Runtime/animation/runtime/StateMachine.h"
#include "Runtime/animation/runtime/ValueArray.h"
#include "Runtime/animation/testing/FixtureAnimatorController.h"
#include "Runtime/foundation/memory/MemoryManager.h"
#include "Runtime/objects/gameobject/Destruction.h"
#include "Runtime/scripting/ScriptAssetCache.h"
#include "Runtime/scripting/behaviour/ScriptBehaviour.h"
#include "Runtime/scripting/managed/ManagedRuntime.h"
#include "Runtime/testing/LogCapture.h"
#include "Scripting/VorlaEngine/animation/AnimationRecords.h"
#include "Scripting/VorlaEngine/animation/Animator.h"
#include "Scripting/VorlaEngine/animation/StateMachineBehaviour.h"
#include "Scripting/VorlaEngine/director/AnimatorControllerPlayable.h"

namespace BehaviourScripts {

using VorlaEngine::Animator;
using VorlaEngine::AnimatorStateInfo;
using VorlaEngine::Experimental::Director::AnimatorControllerPlayable;

std::vector<std::string> gBehaviourCalls;
::AnimatorControllerPlayable* gRemoveFrom = nullptr;

class Counting : public VorlaEngine::StateMachineBehaviour
{
    TARNIC_CLASS(Counting, VorlaEngine::StateMachineBehaviour)

public:
    void OnStateEnter(Ref<Animator>, AnimatorStateInfo info, int32_t layer)
    {
        gBehaviourCalls.push_back("Counting " + std::to_string(info.m_Name) + " " + std::to_string(layer));
    }
    void OnStateMachineEnter(Ref<Animator>, int32_t id)
    {
        gBehaviourCalls.push_back("Counting machine " + std::to_string(id));
    }
};

class WithPlayable : public VorlaEngine::StateMachineBehaviour
{
    TARNIC_CLASS(WithPlayable, VorlaEngine::StateMachineBehaviour)

public:
    void OnStateEnter(Ref<Animator>, AnimatorStateInfo, int32_t, AnimatorControllerPlayable playable)
    {
        gBehaviourCalls.push_back("WithPlayable " + std::to_string(playable.m_Version));
    }
    void OnStateMachineEnter(Ref<Animator>, int32_t, AnimatorControllerPlayable playable)
    {
        gBehaviourCalls.push_back("WithPlayable machine " + std::to_string(playable.m_Version));
    }
};

class WrongSignature : public VorlaEngine::StateMachineBehaviour
{
    TARNIC_CLASS(WrongSignature, VorlaEngine::StateMachineBehaviour)

public:
    void OnStateEnter(Ref<Animator>, int32_t, int32_t, AnimatorControllerPlayable)
    {
        gBehaviourCalls.push_back("Wrong4");
    }
    void OnStateExit(Ref<Animator>, int32_t, int32_t) { gBehaviourCalls.push_back("Wrong3"); }
    void OnStateMachineExit(Ref<Animator>, AnimatorStateInfo) { gBehaviourCalls.push_back("Wrong2"); }
};

// Every message without parameters: any other count is accepted as found.
class AllMessages : public VorlaEngine::StateMachineBehaviour
{
    TARNIC_CLASS(AllMessages, VorlaEngine::StateMachineBehaviour)

public:
    void OnStateEnter() {}
    void OnStateExit() {}
    void OnStateUpdate() {}
    void OnStateMove() {}
    void OnStateIK() {}
    void OnStateMachineEnter() {}
    void OnStateMachineExit() {}
};

class Remover : public VorlaEngine::StateMachineBehaviour
{
    TARNIC_CLASS(Remover, VorlaEngine::StateMachineBehaviour)

public:
    void OnStateEnter(Ref<Animator>, AnimatorStateInfo, int32_t)
    {
        gBehaviourCalls.push_back("Remover");
        gRemoveFrom->SetController(nullptr);
    }
};

class Shared : public VorlaEngine::StateMachineBehaviour
{
    TARNIC_CLASS(Shared, VorlaEngine::StateMachineBehaviour)

public:
    void OnStateEnter(Ref<Animator>, AnimatorStateInfo, int32_t) { gBehaviourCalls.push_back("Shared"); }
};

} // namespace BehaviourScripts

TARNIC_DEFINE_CLASS(BehaviourScripts::Counting, "BehaviourScripts", "Counting", [](TarnicClassBuilder& b) {
    TARNIC_METHOD(b, BehaviourScripts::Counting, OnStateEnter);
    TARNIC_METHOD(b, BehaviourScripts::Counting, OnStateMachineEnter);
})
TARNIC_DEFINE_CLASS(BehaviourScripts::WithPlayable, "BehaviourScripts", "WithPlayable", [](TarnicClassBuilder& b) {
    TARNIC_METHOD(b, BehaviourScripts::WithPlayable, OnStateEnter);
    TARNIC_METHOD(b, BehaviourScripts::WithPlayable, OnStateMachineEnter);
})
TARNIC_DEFINE_CLASS(BehaviourScripts::WrongSignature, "BehaviourScripts", "WrongSignature", [](TarnicClassBuilder& b) {
    TARNIC_METHOD(b, BehaviourScripts::WrongSignature, OnStateEnter);
    TARNIC_METHOD(b, BehaviourScripts::WrongSignature, OnStateExit);
    TARNIC_METHOD(b, BehaviourScripts::WrongSignature, OnStateMachineExit);
})
TARNIC_DEFINE_CLASS(BehaviourScripts::AllMessages, "BehaviourScripts", "AllMessages", [](TarnicClassBuilder& b) {
    using BehaviourScripts::AllMessages;
    TARNIC_METHOD(b, AllMessages, OnStateEnter);
    TARNIC_METHOD(b, AllMessages, OnStateExit);
    TARNIC_METHOD(b, AllMessages, OnStateUpdate);
    TARNIC_METHOD(b, AllMessages, OnStateMove);
    TARNIC_METHOD(b, AllMessages, OnStateIK);
    TARNIC_METHOD(b, AllMessages, OnStateMachineEnter);
    TARNIC_METHOD(b, AllMessages, OnStateMachineExit);
})
TARNIC_DEFINE_CLASS(BehaviourScripts::Remover, "BehaviourScripts", "Remover",
                    [](TarnicClassBuilder& b) { TARNIC_METHOD(b, BehaviourScripts::Remover, OnStateEnter); })
TARNIC_DEFINE_CLASS(BehaviourScripts::Shared, "BehaviourScripts", "Shared", [](TarnicClassBuilder& b) {
    b.Attribute(&VorlaEngine::SharedBetweenAnimatorsAttribute::StaticClass);
    TARNIC_METHOD(b, BehaviourScripts::Shared, OnStateEnter);
})

using namespace velmora::animation;
using namespace velmora::animation::testing;
using BehaviourScripts::gBehaviourCalls;

namespace {

typedef std::vector<std::string> BehaviourCalls;

ScriptingClassPtr ClassOf(const char* name)
{
    return ManagedClassFromNamespaceAndName("BehaviourScripts", name);
}

ControllerDesc OneStateDesc()
{
    ControllerDesc desc;
    desc.parameters = {{"Speed", kFloatType, 0.0f}};
    StateMachineDesc machine;
    StateDesc idle;
    idle.name = "Idle";
    machine.states = {idle};
    desc.machines = {machine};
    desc.layers = {LayerDesc{}};
    return desc;
}

class Behaviours : public ::testing::Test
{
protected:
    void TearDown() override
    {
        for (::AnimatorControllerPlayable* p : playables) {
            p->DestroyStateMachineBehaviours();
            VorlaDelete(p, kMemLabelDirector);
        }
        for (Object* o : objects)
            if (Object::IDToPointer(o->GetInstanceID()) == o)
                DestroyObjectImmediate(o);
        BehaviourScripts::gRemoveFrom = nullptr;
    }
    ::ScriptBehaviour* Make(const char* className)
    {
        ScriptingObjectPtr created = CreateManagedAssetFromType(ManagedClassGetSystemType(ClassOf(className)), false);
        EXPECT_NE(created, nullptr) << className;
        auto* native = static_cast<::ScriptBehaviour*>(ManagedObjectGetNativePtr(created));
        objects.push_back(native);
        return native;
    }
    // A controller whose state "Idle" on layer 0 has the given behaviours in this order.
    FixtureAnimatorController* Controller(const std::vector<::ScriptBehaviour*>& list)
    {
        FixtureAnimatorController* controller = FixtureAnimatorController::Create(OneStateDesc());
        objects.push_back(controller);
        for (::ScriptBehaviour* b : list) {
            controller->behaviourIndexes.push_back(static_cast<uint32_t>(controller->behaviours.size()));
            controller->behaviours.push_back(b->GetInstanceID());
        }
        controller->behaviourEntries = {
            {StateFullPathId("Idle"), 0, 0, static_cast<uint32_t>(list.size())},
            {NameId("Sub"), 0, 0, static_cast<uint32_t>(list.size())},
        };
        std::sort(controller->behaviourEntries.begin(), controller->behaviourEntries.end(),
                  [](const StateBehaviourEntry& a, const StateBehaviourEntry& b) { return a.m_Key < b.m_Key; });
        return controller;
    }
    ::AnimatorControllerPlayable* Playing(FixtureAnimatorController* controller)
    {
        auto* playable = VorlaNew<::AnimatorControllerPlayable>(kMemLabelDirector);
        playables.push_back(playable);
        playable->SetController(controller);
        playable->CreateStateMachineBehaviours(nullptr);
        return playable;
    }
    AnimatorStateInfo IdleInfo(::AnimatorControllerPlayable* playable)
    {
        AnimatorStateInfo info{};
        EXPECT_TRUE(playable->GetStateInfoOfSlot(0, 0, info));
        return info;
    }

    std::vector<::AnimatorControllerPlayable*> playables;
    std::vector<Object*> objects;
};

ScriptingMethodPtr SlotMethod(const char* className, int slot)
{
    ScriptAssetCache* cache = GetOrBuildScriptCache(ClassOf(className), nullptr);
    ScriptingMethodPtr method = cache->GetMethod(slot);
    cache->Release();
    return method;
}

} // namespace

TEST_F(Behaviours, TheSevenMessagesHoldSlots22To28)
{
    const char* names[] = {"OnStateEnter", "OnStateExit",         "OnStateUpdate",     "OnStateMove",
                           "OnStateIK",    "OnStateMachineEnter", "OnStateMachineExit"};
    for (int i = 0; i < 7; ++i) {
        SCOPED_TRACE(names[i]);
        ScriptingMethodPtr method = SlotMethod("AllMessages", 22 + i);
        ASSERT_NE(method, nullptr);
        EXPECT_STREQ(ManagedMethodGetName(method), names[i]);
        EXPECT_EQ(StateMachineMessageSlot(1 << i), 22 + i);
    }
    EXPECT_EQ(StateMachineMessageSlot(3), -1);
    EXPECT_EQ(StateMachineMessageSlot(128), -1);
}

TEST_F(Behaviours, WrongThreeAndFourParameterSignaturesAreAbsentWithoutALog)
{
    LogCapture log;
    EXPECT_NE(SlotMethod("Counting", 22), nullptr);
    EXPECT_NE(SlotMethod("WithPlayable", 22), nullptr);
    EXPECT_NE(SlotMethod("Counting", 27), nullptr);
    EXPECT_NE(SlotMethod("WithPlayable", 27), nullptr);
    EXPECT_EQ(SlotMethod("WrongSignature", 22), nullptr);
    EXPECT_EQ(SlotMethod("WrongSignature", 23), nullptr);
    EXPECT_EQ(SlotMethod("WrongSignature", 28), nullptr);
    EXPECT_TRUE(log.messages.empty()) << log.messages.front();
}

TEST_F(Behaviours, SharedBehavioursAreOneObjectAndOthersAreCopiedPerPlayable)
{
    ::ScriptBehaviour* shared = Make("Shared");
    ::ScriptBehaviour* counting = Make("Counting");
    FixtureAnimatorController* controller = Controller({shared, counting});
    ::AnimatorControllerPlayable* first = Playing(controller);
    ::AnimatorControllerPlayable* second = Playing(controller);
    ASSERT_EQ(first->GetBehaviourList().size(), 2u);
    ASSERT_EQ(second->GetBehaviourList().size(), 2u);
    EXPECT_EQ(first->GetBehaviourList()[0], shared->GetInstanceID());
    EXPECT_EQ(second->GetBehaviourList()[0], shared->GetInstanceID());
    const int32_t copies[] = {first->GetBehaviourList()[1], second->GetBehaviourList()[1]};
    EXPECT_NE(copies[0], counting->GetInstanceID());
    EXPECT_NE(copies[0], copies[1]);
    for (int32_t id : copies) {
        auto* copy = dynamic_cast<::ScriptBehaviour*>(Object::IDToPointer(id));
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(copy->GetClass(), ClassOf("Counting"));
        EXPECT_EQ(copy->GetHideFlags(), 61);
    }
    // A second creation keeps the list.
    first->CreateStateMachineBehaviours(nullptr);
    EXPECT_EQ(first->GetBehaviourList()[1], copies[0]);

    first->DestroyStateMachineBehaviours();
    EXPECT_TRUE(first->GetBehaviourList().empty());
    EXPECT_EQ(Object::IDToPointer(copies[0]), nullptr);
    EXPECT_NE(Object::IDToPointer(copies[1]), nullptr);
    second->DestroyStateMachineBehaviours();
    EXPECT_EQ(Object::IDToPointer(copies[1]), nullptr);
    EXPECT_EQ(Object::IDToPointer(shared->GetInstanceID()), shared);
    EXPECT_EQ(Object::IDToPointer(counting->GetInstanceID()), counting);
}

TEST_F(Behaviours, AnUnknownMessageIdIsLoggedForEachBehaviourAndCallsNothing)
{
    ::AnimatorControllerPlayable* playable = Playing(Controller({Make("Counting"), Make("WithPlayable")}));
    gBehaviourCalls.clear();
    LogCapture log;
    EXPECT_FALSE(SendStateMessage(playable->GetSenderRecord(), IdleInfo(playable), 0, 3));
    EXPECT_EQ(std::count(log.messages.begin(), log.messages.end(), std::string("Unknow Message ID: 3")), 2);
    EXPECT_EQ(gBehaviourCalls, BehaviourCalls{});
}

TEST_F(Behaviours, TheControllerPlayableIsPassedOnlyToMethodsThatTakeIt)
{
    ::ScriptBehaviour* disabled = Make("Shared");
    ::AnimatorControllerPlayable* playable =
        Playing(Controller({Make("Counting"), disabled, Make("WrongSignature"), Make("WithPlayable")}));
    disabled->SetEnabled(false);
    gBehaviourCalls.clear();
    LogCapture log;
    const AnimatorStateInfo info = IdleInfo(playable);
    EXPECT_TRUE(SendStateMessage(playable->GetSenderRecord(), info, 0, kStateEnterMessage));
    const std::string version = std::to_string(playable->GetHandle().m_Version);
    EXPECT_EQ(gBehaviourCalls,
              (BehaviourCalls{"Counting " + std::to_string(info.m_Name) + " 0", "WithPlayable " + version}));
    EXPECT_TRUE(log.messages.empty());

    // Another layer, or a state without behaviours: nothing.
    gBehaviourCalls.clear();
    EXPECT_FALSE(SendStateMessage(playable->GetSenderRecord(), info, 1, kStateEnterMessage));
    AnimatorStateInfo other = info;
    other.m_FullPath = 12345;
    EXPECT_FALSE(SendStateMessage(playable->GetSenderRecord(), other, 0, kStateEnterMessage));
    EXPECT_EQ(gBehaviourCalls, BehaviourCalls{});

    // State-machine messages: the playable goes to methods of three parameters.
    EXPECT_TRUE(SendStateMachineMessage(playable->GetSenderRecord(), NameId("Sub"), 0, kStateMachineEnterMessage));
    EXPECT_EQ(gBehaviourCalls,
              (BehaviourCalls{"Counting machine " + std::to_string(static_cast<int32_t>(NameId("Sub"))),
                              "WithPlayable machine " + version}));
}

TEST_F(Behaviours, RemovingTheControllerInACallbackStopsBeforeTheNextBehaviour)
{
    ::AnimatorControllerPlayable* playable = Playing(Controller({Make("Remover"), Make("Counting")}));
    BehaviourScripts::gRemoveFrom = playable;
    gBehaviourCalls.clear();
    const AnimatorStateInfo info = IdleInfo(playable);
    EXPECT_TRUE(SendStateMessage(playable->GetSenderRecord(), info, 0, kStateEnterMessage));
    EXPECT_EQ(gBehaviourCalls, BehaviourCalls{"Remover"});
    EXPECT_FALSE(playable->IsValid());
}

TEST_F(Behaviours, TheStepSendsASelectorsMessageToTheBehavioursOfItsStateMachine)
{
    ::ScriptBehaviour* counting = Make("Counting");
    FixtureAnimatorController* controller = Controller({counting});
    StateMachineDesc& machine = controller->desc.machines[0];
    TransitionDesc enter;
    enter.destination = kSelectorStateEncoding;
    enter.conditions = {{kConditionGreater, "Speed", 1.0f}};
    machine.states[0].transitions = {enter};
    StateDesc attack;
    attack.name = "Attack";
    machine.states.push_back(attack);
    SelectorDesc selector;
    selector.name = "Sub";
    selector.transitions = {{1, {}}};
    machine.selectors = {selector};
    ::AnimatorControllerPlayable* playable = Playing(controller);
    gBehaviourCalls.clear();
    playable->ControllerStep(0.1f);
    EXPECT_EQ(gBehaviourCalls, BehaviourCalls{});
    ASSERT_EQ(playable->SetFloat(NameId("Speed"), 2.0f), 1);
    playable->ControllerStep(0.1f);
    EXPECT_EQ(gBehaviourCalls,
              BehaviourCalls{"Counting machine " + std::to_string(static_cast<int32_t>(NameId("Sub")))});
    EXPECT_TRUE(playable->IsInTransition(0));
}
