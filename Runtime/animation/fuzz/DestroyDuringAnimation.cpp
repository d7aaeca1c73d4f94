// Scripts destroying objects of a small animated scene from the Animator's callbacks, through
// the player loop on a clock the target advances. Two Animators share one controller of two
// states ("Idle" plays clip 0, "Attack" clip 1) that swap every other frame on the "Speed"
// parameter; the states' behaviours hear the state messages, the clips' events ("Hit", one a
// frame) and the move callback reach a script beside each Animator. Deletion runs on the main
// thread when a batch is flushed, and every input runs twice: both runs must tear the scene's
// objects down in the same order at the same frames. The input is read two bytes a frame (up
// to eight frames): the first picks the object (kObjectCount of them: each Animator, its
// GameObject, its animated child and its script, the controller, both clips and both
// behaviours), the second the callback (the state messages, the event, the script's update
// and move callbacks) and, in its top bit, a deferred destruction (Object.Destroy) instead of
// an immediate one. With VORLA_FUZZ_WRITE_SEEDS=<folder> the start-up writes one seed per
// pair, both ways, the pair given for every frame.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "Platform/tarnic/TarnicRegistration.h"
#include "Runtime/animation/AnimationClip.h"
#include "Runtime/animation/AnimationEvents.h"
#include "Runtime/animation/Animator.h"
#include "Runtime/animation/bindings/AnimationBindingCache.h"
#include "Runtime/animation/bindings/ClipSetBindings.h"
#include "Runtime/animation/director/DirectorManager.h"
#include "Runtime/animation/playables/AnimatorControllerPlayable.h"
#include "Runtime/animation/runtime/StateMachine.h"
#include "Runtime/animation/runtime/ValueArray.h"
#include "Runtime/animation/runtime/VelmoraAllocator.h"
#include "Runtime/animation/testing/ClipBuilder.h"
#include "Runtime/animation/testing/FixtureAnimatorController.h"
#include "Runtime/foundation/hash/CRC32.h"
#include "Runtime/foundation/log/LogEntry.h"
#include "Runtime/foundation/startup/InitCleanupCallbacks.h"
#include "Runtime/objects/gameobject/ComponentAdding.h"
#include "Runtime/objects/gameobject/Destruction.h"
#include "Runtime/objects/gameobject/GameObject.h"
#include "Runtime/objects/lifecycle/BatchDelete.h"
#include "Runtime/objects/managers/ManagerContext.h"
#include "Runtime/objects/messages/MessageHandlerRegistration.h"
#include "Runtime/objects/testing/StandInClass.h"
#include "Runtime/objects/time/RealClock.h"
#include "Runtime/objects/time/TimeManager.h"
#include "Runtime/objects/transform/Transform.h"
#include "Runtime/player/EngineInitialization.h"
#include "Runtime/player/loop/PlayerLoop.h"
#include "Runtime/scripting/ManagedWrappers.h"
#include "Runtime/scripting/behaviour/ScriptBehaviour.h"
#include "Runtime/scripting/managed/ManagedRuntime.h"
#include "Runtime/testing/DestructionFuzzing.h"
#include "Runtime/testing/ManagedTestDomain.h"
#include "Scripting/VorlaEngine/animation/AnimationRecords.h"
#include "Scripting/VorlaEngine/animation/Animator.h"
#include "Scripting/VorlaEngine/animation/StateMachineBehaviour.h"
#include "Scripting/VorlaEngine/objects/ScriptBehaviour.h"

using DestructionFuzzing::Heard;
using namespace velmora::animation;
using namespace velmora::animation::testing;

namespace {

// New callbacks go at the end: a seed's second byte names its callback by index.
const char* const kCallbacks[] = {"OnStateEnter", "OnStateExit",    "OnStateUpdate", "OnStateMove",
                                  "Hit",          "OnAnimatorMove", "Update",        "LateUpdate"};
const int kCallbackCount = static_cast<int>(sizeof(kCallbacks) / sizeof(kCallbacks[0]));
const int kObjectCount = 13;
const int kMaxFrames = 8;
const double kFrameTime = 1.0 / 30.0;

// The clip class has no code of its own in this build: the target gives it one, as the
// Animator tests do.
typedef StandIn<74, 130, AnimationClip> FuzzClip;

} // namespace

template <> const char* FuzzClip::s_Name = "AnimationClip";

namespace FuzzAnimationScripts {

using VorlaEngine::Animator;
using VorlaEngine::AnimatorStateInfo;

// A state's behaviour; reads its Animator's state after each message, as a game's does.
class Hearer : public VorlaEngine::StateMachineBehaviour
{
    TARNIC_CLASS(Hearer, VorlaEngine::StateMachineBehaviour)

public:
    void OnStateEnter(Ref<Animator> animator, AnimatorStateInfo, int32_t) { After(animator, "OnStateEnter"); }
    void OnStateExit(Ref<Animator> animator, AnimatorStateInfo, int32_t) { After(animator, "OnStateExit"); }
    void OnStateUpdate(Ref<Animator> animator, AnimatorStateInfo, int32_t) { After(animator, "OnStateUpdate"); }
    void OnStateMove(Ref<Animator> animator, AnimatorStateInfo, int32_t) { After(animator, "OnStateMove"); }

    static void After(Ref<Animator> animator, const char* callback)
    {
        Heard(callback);
        if (VorlaEngine::Object::op_Inequality(animator, nullptr))
            (void)animator->get_gameObject();
    }
};

// Beside each Animator: the clips' event and the move and update callbacks.
class Listener : public VorlaEngine::ScriptBehaviour
{
    TARNIC_CLASS(Listener, VorlaEngine::ScriptBehaviour)

public:
    void Hit() { Heard("Hit"); }
    void OnAnimatorMove() { Heard("OnAnimatorMove"); }
    void Update() { Heard("Update"); }
    void LateUpdate() { Heard("LateUpdate"); }
};

} // namespace FuzzAnimationScripts

TARNIC_DEFINE_CLASS(FuzzAnimationScripts::Hearer, "FuzzAnimationScripts", "Hearer", [](TarnicClassBuilder& b) {
    TARNIC_METHOD(b, FuzzAnimationScripts::Hearer, OnStateEnter);
    TARNIC_METHOD(b, FuzzAnimationScripts::Hearer, OnStateExit);
    TARNIC_METHOD(b, FuzzAnimationScripts::Hearer, OnStateUpdate);
    TARNIC_METHOD(b, FuzzAnimationScripts::Hearer, OnStateMove);
})
TARNIC_DEFINE_CLASS(FuzzAnimationScripts::Listener, "FuzzAnimationScripts", "Listener", [](TarnicClassBuilder& b) {
    TARNIC_METHOD(b, FuzzAnimationScripts::Listener, Hit);
    TARNIC_METHOD(b, FuzzAnimationScripts::Listener, OnAnimatorMove);
    TARNIC_METHOD(b, FuzzAnimationScripts::Listener, Update);
    TARNIC_METHOD(b, FuzzAnimationScripts::Listener, LateUpdate);
})

namespace {

velmora::memory::VelmoraAllocator* gAlloc = nullptr;

int32_t IDOf(const Object* object)
{
    return object != nullptr ? object->GetInstanceID() : 0;
}

uint32_t Crc(const char* text)
{
    return CRC32Finish(CRC32Update(CRC32Begin(), text, std::strlen(text)));
}

// "Body" along x from 0 to `end` over 10 s, with a "Hit" event every frame.
AnimationClip* MakeClip(float end)
{
    auto* clip = static_cast<AnimationClip*>(
        CreateObjectByClassID(FuzzClip::kClassID, 0, kMemLabelAnimation, kCreateAndRegister));
    const AnimationCurve line = MakeLine(0.0f, 0.0f, 10.0f, end);
    ClipBuilder builder(30.0f);
    builder.AddCurve(line, ClipCurveKind::kStreamed);
    builder.AddCurve(line, ClipCurveKind::kStreamed);
    builder.AddCurve(line, ClipCurveKind::kStreamed);
    builder.SetTimeRange(0.0f, 10.0f);
    CurveBinding position;
    position.path = Crc("Body");
    position.attribute = kTargetPosition;
    position.classID = kTransformClassID;
    clip->SetBindings(&position, 1);
    clip->SetRuntimeConstant(builder.Build(*gAlloc), gAlloc);
    for (int frame = 0; frame < 300; ++frame) {
        AnimationEvent hit;
        hit.functionName = "Hit";
        hit.time = static_cast<float>(frame * kFrameTime + 0.001);
        clip->AddEvent(hit);
    }
    return clip;
}

::ScriptBehaviour* MakeBehaviour()
{
    ScriptingObjectPtr created =
        CreateManagedAssetFromType(ManagedClassGetSystemType(FuzzAnimationScripts::Hearer::StaticClass()), false);
    return created != nullptr ? static_cast<::ScriptBehaviour*>(ManagedObjectGetNativePtr(created)) : nullptr;
}

// "Idle" (clip 0) goes to "Attack" (clip 1) when "Speed" > 1 and back when it is below 1;
// behaviour 0 is on both states, behaviour 1 on "Attack".
FixtureAnimatorController* MakeController(AnimationClip* idle, AnimationClip* attack, ::ScriptBehaviour* both,
                                          ::ScriptBehaviour* attackOnly)
{
    ControllerDesc desc;
    desc.parameters = {{"Speed", kFloatType, 0.0f}};
    StateMachineDesc machine;
    StateDesc idleState;
    idleState.name = "Idle";
    idleState.trees = {{Leaf(0)}};
    TransitionDesc go;
    go.destination = 1;
    go.duration = 0.0f;
    go.conditions = {{kConditionGreater, "Speed", 1.0f}};
    idleState.transitions = {go};
    StateDesc attackState;
    attackState.name = "Attack";
    attackState.trees = {{Leaf(1)}};
    TransitionDesc back;
    back.destination = 0;
    back.duration = 0.0f;
    back.conditions = {{kConditionLess, "Speed", 1.0f}};
    attackState.transitions = {back};
    machine.states = {idleState, attackState};
    desc.machines = {machine};
    desc.layers = {LayerDesc{}};
    FixtureAnimatorController* controller = FixtureAnimatorController::Create(desc);
    controller->clips = {idle, attack};
    controller->behaviours = {IDOf(both), IDOf(attackOnly)};
    controller->behaviourIndexes = {0, 0, 1};
    controller->behaviourEntries = {{StateFullPathId("Idle"), 0, 0, 1}, {StateFullPathId("Attack"), 0, 1, 2}};
    std::sort(controller->behaviourEntries.begin(), controller->behaviourEntries.end(),
              [](const StateBehaviourEntry& a, const StateBehaviourEntry& b) { return a.m_Key < b.m_Key; });
    return controller;
}

struct AnimatedScene
{
    int32_t objects[kObjectCount] = {};
    int32_t animators[2] = {};
    std::vector<int32_t> roots;
    std::vector<int32_t> assets;
};

void BuildScene(AnimatedScene& scene)
{
    AnimationClip* idle = MakeClip(10.0f);
    AnimationClip* attack = MakeClip(-10.0f);
    ::ScriptBehaviour* both = MakeBehaviour();
    ::ScriptBehaviour* attackOnly = MakeBehaviour();
    FixtureAnimatorController* controller = MakeController(idle, attack, both, attackOnly);
    scene.objects[8] = IDOf(controller);
    scene.objects[9] = IDOf(idle);
    scene.objects[10] = IDOf(attack);
    scene.objects[11] = IDOf(both);
    scene.objects[12] = IDOf(attackOnly);
    // The controller first: it lets go of clips and behaviours being destroyed after it.
    scene.assets = {IDOf(controller), IDOf(idle), IDOf(attack), IDOf(both), IDOf(attackOnly)};
    for (int i = 0; i < 2; ++i) {
        GameObject* root = CreateGameObjectWithTransform(i == 0 ? "Boss" : "Escort");
        root->GetTransform()->SetPosition(Vector3f(static_cast<float>(i) * 5.0f, 0.0f, 0.0f));
        GameObject* body = CreateGameObjectWithTransform("Body");
        body->GetTransform()->SetParent(root->GetTransform(), false);
        auto* listener = static_cast<::ScriptBehaviour*>(
            AddComponent(*root, 114, FuzzAnimationScripts::Listener::StaticClass(), nullptr));
        if (listener != nullptr)
            listener->SetEnabled(true);
        auto* animator = static_cast<Animator*>(AddComponent(*root, Animator::kClassID));
        if (animator != nullptr)
            animator->SetController(controller->GetInstanceID());
        scene.objects[i * 4 + 0] = IDOf(animator);
        scene.objects[i * 4 + 1] = IDOf(root);
        scene.objects[i * 4 + 2] = IDOf(body);
        scene.objects[i * 4 + 3] = IDOf(listener);
        scene.animators[i] = IDOf(animator);
        scene.roots.push_back(IDOf(root));
    }
}

// The frame's drive: "Speed" above 1 on frames 0, 1, 4, 5 and below on the others, on each
// Animator still there (a state entered, updated, left).
void DriveFrame(const AnimatedScene& scene, size_t frame)
{
    for (int32_t id : scene.animators) {
        auto* animator = dynamic_cast<Animator*>(Object::IDToPointer(id));
        ::AnimatorControllerPlayable* playable = animator != nullptr ? animator->GetOwnControllerPlayable() : nullptr;
        if (playable != nullptr)
            playable->SetFloat(NameId("Speed"), frame % 4 < 2 ? 2.0f : 0.0f);
    }
}

void Step()
{
    DestructionFuzzing::AdvanceClock(kFrameTime);
    PlayerLoop();
}

void DestroyScene(const AnimatedScene& scene)
{
    for (int32_t id : scene.roots) {
        if (Object* object = Object::IDToPointer(id))
            DestroyObjectImmediate(object);
    }
    // The graph's playables of the destroyed Animators go in the director's phase.
    GetDirectorManager()->RunPhase(0);
    GetDirectorManager()->RunPhase(0);
    for (int32_t id : scene.assets) {
        if (Object* object = Object::IDToPointer(id))
            DestroyObjectImmediate(object);
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    ExecuteInitCallbacks();
    FuzzClip::RegisterUnlessImplemented();
    InitializeEngine();
    // Objects are freed when their batch is flushed, not when a thread gets to them.
    DeleteBatchesInPlace();
    SetStackTraceLogTypeForAll(kStackTraceLogNone);
    FinishMessageRegistration();
    ManagedTestDomainOptions options;
    options.delayedCallManager = true;
    if (!StartManagedTestDomain("vorla-fuzz-animation", options)) {
        std::fprintf(stderr, "The fuzz target could not start its managed domain\n");
        std::abort();
    }
    std::atexit(&RemoveManagedTestDomainFolder);
    if (GetDirectorManager() == nullptr) {
        std::fprintf(stderr, "The fuzz target has no director manager\n");
        std::abort();
    }
    gAlloc = new velmora::memory::VelmoraAllocator(kMemLabelAnimation);
    SetRealClockSource(&DestructionFuzzing::FakeClock);
    auto* time = static_cast<TimeManager*>(
        CreateObjectByClassID(TimeManager::kClassID, 0, kMemLabelBaseObject, kCreateAndRegister));
    time->Reset();
    time->ResetTime(true);
    SetManagerInContext(ManagerContext::kTimeManager, time);
    // The time manager's first frames after its reset step differently from the later ones:
    // every input starts after them.
    for (int i = 0; i < 3; ++i)
        Step();
    if (const char* seeds = std::getenv("VORLA_FUZZ_WRITE_SEEDS"))
        DestructionFuzzing::WriteSeeds(seeds, kObjectCount, kCallbacks, kCallbackCount, kMaxFrames);
    return 0;
}

namespace {

// One run of the input on a new scene; the teardown order it gave.
std::vector<int> RunInput(const uint8_t* data, size_t size)
{
    DestructionFuzzing::TornDown().clear();
    AnimatedScene scene;
    BuildScene(scene);
    DestructionFuzzing::ListenForTeardown(scene.objects, kObjectCount);
    // A first frame binds the Animators and enters "Idle", the same way in every run.
    Step();
    for (size_t at = 0, frame = 0; at + 2 <= size && frame < kMaxFrames; at += 2, ++frame) {
        DestructionFuzzing::SetOrder(data + at, scene.objects, kObjectCount, kCallbacks, kCallbackCount);
        DriveFrame(scene, frame);
        Step();
        DestructionFuzzing::EndFrame(frame);
    }
    DestructionFuzzing::CurrentOrder() = DestructionFuzzing::Order();
    DestroyScene(scene);
    // Deferred destructions still pending go in a last frame.
    Step();
    return DestructionFuzzing::TornDown();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::vector<int> first = RunInput(data, size);
    DestructionFuzzing::CompareRuns(first, RunInput(data, size));
    return 0;
}
