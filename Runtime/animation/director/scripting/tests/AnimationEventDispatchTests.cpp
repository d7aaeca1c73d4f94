// Animation events dispatched to real script components: the argument each parameter type
// receives, refused signatures, coroutines, destruction refused during the call and nothing
// called on an inactive GameObject.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Platform/tarnic/TarnicEnum.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/TarnicString.h"
#include "Platform/tarnic/TarnicStringUtf8.h"
#include "Platform/tarnic/coroutines/TarnicCoroutine.h"
#include "Runtime/animation/AnimationClip.h"
#include "Runtime/animation/AnimationEvents.h"
#include "Runtime/animation/AnimationScriptingClasses.h"
#include "Runtime/animation/director/scripting/tests/ScriptTestPlayer.h"
#include "Runtime/foundation/callbacks/EngineCallbacks.h"
#include "Runtime/objects/TypeRegistry.h"
#include "Runtime/objects/gameobject/ComponentAdding.h"
#include "Runtime/objects/gameobject/Destruction.h"
#include "Runtime/objects/gameobject/GameObject.h"
#include "Runtime/objects/testing/StandInClass.h"
#include "Runtime/scripting/behaviour/ScriptBehaviour.h"
#include "Runtime/scripting/managed/ManagedRuntime.h"
#include "Runtime/testing/LogCapture.h"
#include "Scripting/VorlaEngine/animation/AnimationRecords.h"
#include "Scripting/VorlaEngine/math/Vector3.h"
#include "Scripting/VorlaEngine/objects/Component.h"
#include "Scripting/VorlaEngine/objects/ScriptBehaviour.h"

namespace EventScripts {

enum class Pose : int32_t
{
    Idle = 0,
    Run = 1,
    Jump = 2,
};

std::vector<std::string> gEventCalls;
GameObject* gVictim = nullptr;

TarnicCoroutine RoutineBody()
{
    gEventCalls.push_back("Routine.start");
    co_yield nullptr;
    gEventCalls.push_back("Routine.resumed");
}

class Receiver : public VorlaEngine::ScriptBehaviour
{
    TARNIC_CLASS(Receiver, VorlaEngine::ScriptBehaviour)

public:
    void Step() { gEventCalls.push_back("Step"); }
    void Pick(Pose pose) { gEventCalls.push_back("Pick " + std::to_string(static_cast<int>(pose))); }
    void Aim(VorlaEngine::Vector3) { gEventCalls.push_back("Aim"); }
    void Target(Ref<VorlaEngine::Component> c) { gEventCalls.push_back(c.Get() == nullptr ? "Target null" : "Target"); }
    void Info(Ref<VorlaEngine::AnimationEvent> e)
    {
        gEventCalls.push_back("Info " + std::to_string(e->m_AnimatorClipInfo.m_ClipInstanceID) + " " +
                              std::to_string(e->m_AnimatorClipInfo.m_Weight) + " " + std::to_string(e->m_Source) + " " +
                              std::to_string(e->m_IntParameter) + " " + tarnic_string_to_utf8(e->m_FunctionName.Get()));
    }
    Ref<System::Collections::IEnumerator> Routine() { return RoutineBody(); }
    void Kill()
    {
        DestroyObjectImmediate(gVictim);
        gEventCalls.push_back("Kill");
    }
};

} // namespace EventScripts

TARNIC_ENUM(EventScripts::Pose)
TARNIC_DEFINE_ENUM(EventScripts::Pose, "EventScripts", "Pose", TARNIC_ENUM_VALUE(EventScripts::Pose, Idle),
                   TARNIC_ENUM_VALUE(EventScripts::Pose, Run), TARNIC_ENUM_VALUE(EventScripts::Pose, Jump))
TARNIC_DEFINE_CLASS(EventScripts::Receiver, "EventScripts", "Receiver", [](TarnicClassBuilder& b) {
    using EventScripts::Receiver;
    TARNIC_METHOD(b, Receiver, Step);
    TARNIC_METHOD(b, Receiver, Pick);
    TARNIC_METHOD(b, Receiver, Aim);
    TARNIC_METHOD(b, Receiver, Target);
    TARNIC_METHOD(b, Receiver, Info);
    TARNIC_METHOD(b, Receiver, Routine);
    TARNIC_METHOD(b, Receiver, Kill);
})

namespace {

using EventScripts::gEventCalls;
typedef std::vector<std::string> EventCalls;

struct Scene
{
    GameObject* gameObject = nullptr;
    ScriptTestPlayer* animator = nullptr;
    ScriptBehaviour* behaviour = nullptr;

    Scene()
    {
        gameObject = CreateGameObjectWithTransform("Animated");
        animator = static_cast<ScriptTestPlayer*>(
            AddComponentUnchecked(*gameObject, ScriptTestPlayer::kClassID, nullptr, nullptr));
        behaviour = static_cast<ScriptBehaviour*>(AddComponentUnchecked(*gameObject, 114, nullptr, nullptr));
        behaviour->RebuildScript(ManagedClassFromNamespaceAndName("EventScripts", "Receiver"), nullptr);
        gEventCalls.clear();
    }
    ~Scene()
    {
        if (gameObject != nullptr)
            DestroyObjectImmediate(gameObject);
    }
};

AnimationEvent Event(const char* name)
{
    AnimationEvent event;
    event.functionName = name;
    return event;
}

} // namespace

TEST(AnimationEventDispatch, EachParameterTypeGetsItsArgumentAndOthersAreRefused)
{
    Scene scene;
    ASSERT_NE(scene.behaviour->GetInstance(), nullptr);
    {
        LogCapture log;
        AnimationEvent aim = Event("Aim");
        EXPECT_TRUE(InvokeAnimationEvent(aim, *scene.animator, nullptr, nullptr, nullptr));
        EXPECT_EQ(gEventCalls, EventCalls{});
        EXPECT_TRUE(
            log.Contains("Failed to call AnimationEvent Aim of class Receiver.\nThe function must have either 0 "
                         "or 1 parameters and the parameter can only be: string, float, int, enum, Object and "
                         "AnimationEvent."))
            << (log.messages.empty() ? "" : log.messages.back());
    }
    AnimationEvent pick = Event("Pick");
    pick.intParameter = 2;
    AnimationEvent target = Event("Target");
    AnimationEvent step = Event("Step");
    AnimationEvent missing = Event("Missing");
    AnimationEvent engineMethod = Event("StartCoroutine");
    for (AnimationEvent* e : {&pick, &target, &step, &missing, &engineMethod})
        InvokeAnimationEvent(*e, *scene.animator, nullptr, nullptr, nullptr);
    EXPECT_EQ(gEventCalls, (EventCalls{"Pick 2", "Target null", "Step"}));

    // The clip id of the information no longer resolves: 0, the weight as it was.
    gEventCalls.clear();
    AnimationEvent info = Event("Info");
    info.intParameter = 7;
    AnimatorClipInfo clipInfo{987654321, 0.25f};
    AnimatorStateInfo stateInfo{};
    InvokeAnimationEvent(info, *scene.animator, nullptr, &stateInfo, &clipInfo);
    EXPECT_EQ(gEventCalls, EventCalls{"Info 0 0.250000 2 7 Info"});
    EXPECT_EQ(info.clipInfo, nullptr); // transient pointers cleared
    // An id that resolves is kept (any live object stands in for the clip here).
    gEventCalls.clear();
    clipInfo.m_ClipInstanceID = scene.gameObject->GetInstanceID();
    InvokeAnimationEvent(info, *scene.animator, nullptr, &stateInfo, &clipInfo);
    EXPECT_EQ(gEventCalls, EventCalls{"Info " + std::to_string(clipInfo.m_ClipInstanceID) + " 0.250000 2 7 Info"});
}

TEST(AnimationEventDispatch, CoroutinesRunAndDestructionIsRefusedDuringTheCall)
{
    Scene scene;
    AnimationEvent routine = Event("Routine");
    InvokeAnimationEvent(routine, *scene.animator, nullptr, nullptr, nullptr);
    // The body only runs once started as a coroutine (it waits until its first MoveNext).
    EXPECT_EQ(gEventCalls, EventCalls{"Routine.start"});

    LogCapture log;
    EventScripts::gVictim = scene.gameObject;
    AnimationEvent kill = Event("Kill");
    InvokeAnimationEvent(kill, *scene.animator, nullptr, nullptr, nullptr);
    EXPECT_TRUE(log.Contains("Destroying GameObjects immediately is not permitted during physics trigger/contact, "
                             "animation event callbacks or OnValidate. You must use Destroy instead."));
    EXPECT_FALSE(GetDisableImmediateDestruction());
    EXPECT_NE(GameObject::IDToPointer(scene.gameObject->GetInstanceID()), nullptr);

    // Inactive: nothing is called.
    gEventCalls.clear();
    scene.gameObject->SetActive(false);
    AnimationEvent step = Event("Step");
    EXPECT_FALSE(InvokeAnimationEvent(step, *scene.animator, nullptr, nullptr, nullptr));
    EXPECT_EQ(gEventCalls, EventCalls{});
}

TEST(AnimationModuleClasses, TheTableFillsWithoutLoggingAndRefillsAfterTheCachesAreCleared)
{
    LogCapture log;
    GetEngineCallbacks().onScriptCachesCleared.Invoke();
    const AnimationScriptingClasses& table = GetAnimationModuleScriptingClasses();
    // The required entries exist, so nothing logs; the optional ones may be absent.
    for (ScriptingClassPtr klass : {table.animationEvent, table.animatorStateInfo, table.animatorTransitionInfo,
                                    table.customAnimationPlayable, table.humanBone, table.skeletonBone})
        EXPECT_NE(klass, nullptr);
    EXPECT_NE(table.animationState, nullptr);
    EXPECT_EQ(table.animationEvent, ManagedClassFromNamespaceAndName("VorlaEngine", "AnimationEvent"));
    EXPECT_TRUE(log.messages.empty()) << log.messages.front();

    GetEngineCallbacks().onScriptCachesCleared.Invoke();
    const AnimationScriptingClasses& again = GetAnimationModuleScriptingClasses();
    EXPECT_EQ(again.animationEvent, ManagedClassFromNamespaceAndName("VorlaEngine", "AnimationEvent"));
}

namespace {
typedef StandIn<74, 140, AnimationClip> DispatchClip;
}
template <> const char* DispatchClip::s_Name = "AnimationClip";

TEST(AnimationEventDispatch, FiringAWindowCallsEveryCrossedEventWithTheClipInformation)
{
    Scene scene;
    auto* clip = static_cast<AnimationClip*>(DispatchClip::Produce(kMemLabelAnimation, kCreateUnregistered));
    clip->SetLooping(true);
    clip->SetCurveRange(0.0f, 1.0f);
    AnimationEvent step = Event("Step");
    step.time = 0.5f;
    clip->AddEvent(step);
    AnimationEvent info = Event("Info");
    info.time = 0.75f;
    info.intParameter = 3;
    clip->AddEvent(info);
    AnimatorClipInfo clipInfo{clip->GetInstanceID(), 0.5f};
    FireAnimationEvents(*clip, *scene.animator, nullptr, &clipInfo, false, 0.9f, 2.6f);
    // Cycle 1 crosses 1.5 and 1.75, cycle 2 only 2.5; the clip is not registered, so its id
    // resolves to nothing.
    EXPECT_EQ(gEventCalls, (EventCalls{"Step", "Info 0 0.500000 2 3 Info", "Step"}));
    DeleteObjectStorage(clip);
}
