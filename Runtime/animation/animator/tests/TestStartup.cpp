#include <chrono>
#include <thread>

#include "Runtime/animation/animator/tests/AnimatorTestSupport.h"
#include "Runtime/animation/bindings/AnimationBindingCache.h"
#include "Runtime/animation/bindings/ClipSetBindings.h"
#include "Runtime/animation/bindings/SceneBindings.h"
#include "Runtime/animation/director/DirectorManager.h"
#include "Runtime/animation/testing/ClipBuilder.h"
#include "Runtime/foundation/hash/CRC32.h"
#include "Runtime/foundation/memory/MemoryManager.h"
#include "Runtime/meshes/skinning/tests/SkinningTestSupport.h"
#include "Runtime/objects/TypeRegistry.h"
#include "Runtime/objects/gameobject/ComponentAdding.h"
#include "Runtime/objects/gameobject/Destruction.h"
#include "Runtime/objects/gameobject/GameObject.h"
#include "Runtime/objects/managers/ManagerContext.h"
#include "Runtime/objects/messages/EngineMessages.h"
#include "Runtime/objects/messages/MessageHandlerRegistration.h"
#include "Runtime/objects/time/TimeManager.h"
#include "Runtime/objects/transform/Transform.h"
#include "Runtime/player/loop/PlayerLoop.h"
#include "Runtime/testing/ManagedTestDomain.h"
#include "Runtime/testing/TestProgram.h"

using namespace velmora::animation;
using namespace velmora::animation::testing;

template <> const char* TestClip::s_Name = "AnimationClip";
template <> const char* TestAvatar::s_Name = "Avatar";
template <> const char* TestSkinnedMeshRenderer::s_Name = "TestSkinnedMeshRenderer";

ClassTypeInfo MoveHandler::s_TypeInfo;

Object* MoveHandler::Produce(MemoryLabel label, CreationMode mode)
{
    void* memory = AllocateObjectMemory(sizeof(MoveHandler), alignof(MoveHandler), label);
    return new (memory) MoveHandler(label, mode);
}

void MoveHandler::RegisterTypeOnce()
{
    RegisterTypeInfo(kClassID, &s_TypeInfo, FindTypeInfoByClassID(Component::kClassID), "MoveHandler",
                     sizeof(MoveHandler), &Produce, false);
}

namespace {

void OnAnimatorMove(Object* receiver, int, MessagePayload*)
{
    auto& handler = *static_cast<MoveHandler*>(receiver);
    ++handler.calls;
    handler.GetGameObject().GetTransform()->SetPosition(handler.place);
}

uint32_t Crc(const char* text)
{
    return CRC32Finish(CRC32Update(CRC32Begin(), text, std::strlen(text)));
}

} // namespace

void MoveHandler::InitializeClass()
{
    RegisterMessageHandler(kClassID, kOnAnimatorMove, &OnAnimatorMove, 0);
}

void RegisterAnimatorTestClasses()
{
    TestClip::Register();
    TestAvatar::Register();
    TestSkinnedMeshRenderer::Register();
    RegisterClassID(MoveHandler::kClassID, &MoveHandler::RegisterTypeOnce, &MoveHandler::InitializeClass, nullptr,
                    nullptr);
}

void AnimatorTest::SetUp()
{
    if (GetTimeManagerPtr() == nullptr) {
        Object* clock = CreateObjectByClassID(TimeManager::kClassID, 0, kMemLabelBaseObject, kCreateAndRegister);
        SetManagerInContext(ManagerContext::kTimeManager, clock);
        clock->Reset();
        clock->AwakeAfterLoad(0);
    }
    GetTimeManager().SetTimeScale(1.0f);
    ASSERT_NE(GetDirectorManager(), nullptr);
}

void AnimatorTest::TearDown()
{
    for (GameObject* root : roots)
        DestroyGameObjectHierarchy(*root);
    for (Playable* playable : playables)
        DestroyPlayable(playable);
    GetDirectorManager()->RunPhase(0);
    GetDirectorManager()->RunPhase(0);
    for (Object* asset : assets)
        DestroyObjectImmediate(asset);
    for (AnimationClip* clip : clips)
        DestroyObjectImmediate(clip);
    GetTimeManager().SetTimeScale(1.0f);
}

GameObject& AnimatorTest::MakeHierarchy(const char* name)
{
    GameObject* root = CreateGameObjectWithTransform(name);
    GameObject* body = CreateGameObjectWithTransform("Body");
    body->GetTransform()->SetParent(root->GetTransform(), false);
    roots.push_back(root);
    return *root;
}

Transform& AnimatorTest::Body(GameObject& root)
{
    return *root.GetTransform()->GetChild(0);
}

const SkeletonTransformBindings* AnimatorTest::ExposedBodyAfterFrames(Animator& animator, GameObject& root)
{
    for (int i = 0; i < 3; ++i)
        Frame();
    const SkeletonTransformBindings* bindings =
        animator.IsBound() ? animator.GetAvatarBinding().skeletonBindings : nullptr;
    if (bindings == nullptr || bindings->exposedCount != 1 || bindings->exposed[0].transform != &Body(root)) {
        ADD_FAILURE() << "the Animator did not bind \"Body\" as its one exposed transform";
        return nullptr;
    }
    return bindings;
}

AnimationClip* AnimatorTest::MakeClip()
{
    auto* clip = static_cast<AnimationClip*>(
        CreateObjectByClassID(TestClip::kClassID, 0, kMemLabelAnimation, kCreateAndRegister));
    const AnimationCurve line = MakeLine(0.0f, 0.0f, 10.0f, 10.0f);
    const AnimationCurve flat = MakeLine(0.0f, 0.0f, 10.0f, 0.0f);
    ClipBuilder builder(30.0f);
    builder.AddCurve(line, ClipCurveKind::kStreamed);
    builder.AddCurve(flat, ClipCurveKind::kStreamed);
    builder.AddCurve(flat, ClipCurveKind::kStreamed);
    builder.SetTimeRange(0.0f, 10.0f);
    CurveBinding position;
    position.path = Crc("Body");
    position.attribute = kTargetPosition;
    position.classID = kTransformClassID;
    clip->SetBindings(&position, 1);
    EXPECT_TRUE(clip->SetRuntimeConstant(builder.Build(alloc), &alloc));
    clips.push_back(clip);
    return clip;
}

FixtureAnimatorController* AnimatorTest::MakeController(AnimationClip* clip)
{
    ControllerDesc desc;
    StateMachineDesc machine;
    StateDesc state;
    state.name = "Fly";
    state.trees = {{Leaf(0)}};
    machine.states = {state};
    desc.machines = {machine};
    desc.layers = {LayerDesc{}};
    FixtureAnimatorController* controller = FixtureAnimatorController::Create(desc);
    if (clip != nullptr)
        controller->clips = {clip};
    assets.push_back(controller);
    return controller;
}

Animator& AnimatorTest::AddAnimator(GameObject& go, FixtureAnimatorController* controller)
{
    auto* animator = static_cast<Animator*>(AddComponent(go, Animator::kClassID));
    EXPECT_NE(animator, nullptr);
    if (controller != nullptr)
        animator->SetController(controller->GetInstanceID());
    return *animator;
}

void AnimatorTest::Frame()
{
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    PlayerLoop();
}

namespace {
int StartDomain(int, char**)
{
    return StartManagedTestDomainForTests("vorla-animation-animator");
}
} // namespace

// The graphics start-up brings the job queue: the waves run on workers. The managed domain
// holds the scripts of the callback tests.
VORLA_TEST_PROGRAM({.startup = TestStartup::kEngineGraphics,
                    .registerClasses = &RegisterAnimatorTestClasses,
                    .afterStart = &StartDomain,
                    .beforeCleanup = &RemoveManagedTestDomainFolder});
