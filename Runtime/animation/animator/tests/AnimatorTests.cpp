// The Animator: its stored form through the persistent manager, culling by renderer
// visibility, the update passes through the player loop, root motion and the exposed
// transform maths.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "Runtime/animation/HumanNameLists.h"
#include "Runtime/animation/animator/tests/AnimatorTestSupport.h"
#include "Runtime/animation/bindings/AnimationBindingCache.h"
#include "Runtime/animation/bindings/ClipSetBindings.h"
#include "Runtime/animation/bindings/SceneBindings.h"
#include "Runtime/animation/director/DirectorManager.h"
#include "Runtime/animation/director/PlayableGraph.h"
#include "Runtime/animation/playables/AnimationClipPlayable.h"
#include "Runtime/animation/playables/AnimationMixerPlayables.h"
#include "Runtime/animation/playables/AnimatorControllerPlayable.h"
#include "Runtime/animation/runtime/AvatarConstant.h"
#include "Runtime/animation/runtime/ControllerConstant.h"
#include "Runtime/animation/runtime/Skeleton.h"
#include "Runtime/animation/runtime/ValueArray.h"
#include "Runtime/animation/testing/AnimatorTestAccess.h"
#include "Runtime/animation/testing/AvatarPlaybackTestAccess.h"
#include "Runtime/animation/testing/ClipBuilder.h"
#include "Runtime/animation/testing/FixtureAnimatorController.h"
#include "Runtime/animation/testing/RecordFixtures.h"
#include "Runtime/camera/Renderer.h"
#include "Runtime/foundation/callbacks/EngineCallbacks.h"
#include "Runtime/foundation/hash/CRC32.h"
#include "Runtime/foundation/jobs/JobSystem.h"
#include "Runtime/foundation/memory/MemoryManager.h"
#include "Runtime/objects/gameobject/ComponentAdding.h"
#include "Runtime/objects/gameobject/Destruction.h"
#include "Runtime/objects/gameobject/GameObject.h"
#include "Runtime/objects/managers/tests/StoredObjectSupport.h"
#include "Runtime/objects/messages/EngineMessages.h"
#include "Runtime/objects/time/TimeManager.h"
#include "Runtime/objects/transform/Transform.h"
#include "Runtime/player/loop/PlayerLoop.h"
#include "Runtime/serialization/files/SerializedFileWriter.h"
#include "Runtime/serialization/transfer/RenamedFieldTable.h"
#include "Runtime/testing/LogCapture.h"

namespace {

constexpr int32_t kMeshRendererClassID = 23;
constexpr int32_t kMeshFilterClassID = 33;

// An Animator as version-2 data stored it: m_AnimatePhysics instead of m_UpdateMode.
class StoredOldAnimator : public Animator
{
public:
    StoredOldAnimator() : Animator(kMemLabelBaseObject, kCreateUnregistered) {}

    bool withKey = true;
    bool animatePhysics = true;

    template <class TransferFunction> void Fields(TransferFunction& transfer)
    {
        Behaviour::TransferFields(transfer);
        transfer.SetVersion(2);
        int32_t cullingMode = 1;
        transfer.Transfer(cullingMode, "m_CullingMode");
        if (withKey) {
            transfer.Transfer(animatePhysics, "m_AnimatePhysics");
            transfer.Align();
        }
    }
    void Transfer(StreamWriteTransfer& transfer) override { Fields(transfer); }
    void Transfer(TypeTreeGenerator& transfer) override
    {
        transfer.BeginField("Base", "Animator", this, 0);
        Fields(transfer);
        transfer.EndField();
    }
};

class AnimatorStoredTest : public StoredObjectTest
{
protected:
    Animator* WriteAndLoad(Object& object, bool typeTrees, bool otherByteOrder)
    {
        SerializedFileWriter writer(typeTrees, otherByteOrder);
        EXPECT_TRUE(writer.AddObject(1, object));
        const std::string path = m_Folder + "/animator" + std::to_string(m_Files++);
        EXPECT_TRUE(writer.WriteToFile(path.c_str()));
        Object* loaded = PPtrToObject(GetPersistentManager().PathAndLocalIDToInstanceID(path.c_str(), 1));
        if (loaded == nullptr || loaded->GetClassID() != Animator::kClassID)
            return nullptr;
        m_Loaded.push_back(loaded->GetInstanceID());
        return static_cast<Animator*>(loaded);
    }
};

// The readers a stored Animator goes through: with type trees the checked one, in the other
// byte order the swapped one.
const struct StoredReader
{
    const char* what;
    bool typeTrees, otherByteOrder;
} kStoredReaders[] = {
    {"checked", true, false}, {"plain", false, false}, {"swapped", false, true}, {"checked, swapped", true, true}};

Animator* NewLooseAnimator()
{
    return static_cast<Animator*>(
        CreateObjectByClassID(Animator::kClassID, 0, kMemLabelBaseObject, kCreateAndRegister));
}

} // namespace

TEST_F(AnimatorStoredTest, AnAnimatorReadsBackAlikeThroughTheCheckedThePlainAndTheSwappedReaders)
{
    Animator* animator = NewLooseAnimator();
    animator->Reset();
    animator->SetCullingMode(2);
    animator->SetUpdateMode(2);
    animator->SetApplyRootMotion(true);
    animator->SetLinearVelocityBlending(true);
    animator->SetHasTransformHierarchy(false);
    animator->SetAllowConstantClipSamplingOptimization(false);
    for (const StoredReader& reader : kStoredReaders) {
        SCOPED_TRACE(reader.what);
        Animator* loaded = WriteAndLoad(*animator, reader.typeTrees, reader.otherByteOrder);
        ASSERT_NE(loaded, nullptr);
        EXPECT_EQ(loaded->GetCullingMode(), 2);
        EXPECT_EQ(loaded->GetAnimatorUpdateMode(), 2);
        EXPECT_TRUE(loaded->GetApplyRootMotion());
        EXPECT_TRUE(loaded->GetLinearVelocityBlending());
        EXPECT_FALSE(loaded->GetHasTransformHierarchy());
        EXPECT_FALSE(loaded->GetAllowConstantClipSamplingOptimization());
        // Nothing resolves: the Animator does not play.
        EXPECT_EQ(loaded->GetControllerID(), 0);
        EXPECT_EQ(loaded->GetOwnControllerPlayable(), nullptr);
    }
    DestroySingleObject(animator);
}

TEST_F(AnimatorStoredTest, VersionTwoDataMapsAnimatePhysicsToTheUpdateMode)
{
    const struct
    {
        bool withKey, animatePhysics;
        int32_t updateMode;
    } cases[] = {{true, true, 1}, {true, false, 0}, {false, false, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.withKey << c.animatePhysics);
        StoredOldAnimator stored;
        stored.withKey = c.withKey;
        stored.animatePhysics = c.animatePhysics;
        Animator* loaded = WriteAndLoad(stored, true, false);
        ASSERT_NE(loaded, nullptr);
        EXPECT_EQ(loaded->GetAnimatorUpdateMode(), c.updateMode);
        EXPECT_EQ(loaded->GetCullingMode(), 1);
    }
}

TEST_F(AnimatorStoredTest, UnremappedTheControllerIsItsInstanceIdThenEightZeroBytes)
{
    Animator* animator = NewLooseAnimator();
    const dynamic_array<uint8_t> without = WriteLayout(*animator);
    // Any id: the plain write does not resolve it.
    animator->SetController(0x1234567);
    const dynamic_array<uint8_t> with = WriteLayout(*animator);
    ASSERT_EQ(without.size(), with.size());
    size_t at = 0;
    while (at < with.size() && with[at] == without[at])
        ++at;
    ASSERT_LE(at + 12, with.size());
    int32_t id = 0;
    std::memcpy(&id, &with[at], 4);
    EXPECT_EQ(id, 0x1234567);
    for (size_t i = at + 4; i < at + 12; ++i)
        EXPECT_EQ(with[i], 0u) << i;
    DestroySingleObject(animator);
}

// The Animator stored with the avatar and the controller it references, in one file: the
// loaded Animator's references resolve to the loaded assets, whichever reader reads them.
TEST_F(AnimatorStoredTest, StoredReferencesResolveToTheAvatarAndControllerLoadedWithIt)
{
    Animator* animator = NewLooseAnimator();
    auto* avatar =
        static_cast<Avatar*>(CreateObjectByClassID(TestAvatar::kClassID, 0, kMemLabelAnimation, kCreateAndRegister));
    avatar->SetName("Stored Avatar");
    FixtureAnimatorController* controller =
        FixtureAnimatorController::Create(velmora::animation::testing::ControllerDesc{});
    animator->SetAvatar(avatar->GetInstanceID());
    animator->SetController(controller->GetInstanceID());
    for (const StoredReader& reader : kStoredReaders) {
        SCOPED_TRACE(reader.what);
        SerializedFileWriter writer(reader.typeTrees, reader.otherByteOrder);
        writer.MapInstanceID(avatar->GetInstanceID(), 0, 2);
        writer.MapInstanceID(controller->GetInstanceID(), 0, 3);
        ASSERT_TRUE(writer.AddObject(1, *animator));
        ASSERT_TRUE(writer.AddObject(2, *avatar));
        ASSERT_TRUE(writer.AddObject(3, *controller));
        const std::string path = m_Folder + "/referencing" + std::to_string(m_Files++);
        ASSERT_TRUE(writer.WriteToFile(path.c_str()));
        const int32_t ids[3] = {GetPersistentManager().PathAndLocalIDToInstanceID(path.c_str(), 1),
                                GetPersistentManager().PathAndLocalIDToInstanceID(path.c_str(), 2),
                                GetPersistentManager().PathAndLocalIDToInstanceID(path.c_str(), 3)};
        auto* loaded = dynamic_cast<Animator*>(PPtrToObject(ids[0]));
        Object* loadedAvatar = PPtrToObject(ids[1]);
        Object* loadedController = PPtrToObject(ids[2]);
        for (int32_t id : ids)
            if (Object::IDToPointer(id) != nullptr)
                m_Loaded.push_back(id);
        ASSERT_NE(loaded, nullptr);
        ASSERT_NE(loadedAvatar, nullptr);
        ASSERT_NE(loadedController, nullptr);
        EXPECT_NE(loadedAvatar, avatar);
        EXPECT_NE(loadedController, controller);
        EXPECT_EQ(loadedAvatar->GetClassID(), TestAvatar::kClassID);
        EXPECT_EQ(loadedController->GetClassID(), FixtureAnimatorController::kClassID);
        EXPECT_EQ(loaded->GetAvatarID(), ids[1]);
        EXPECT_EQ(loaded->GetControllerID(), ids[2]);
        EXPECT_EQ(loaded->GetAvatar(), loadedAvatar);
        EXPECT_EQ(loaded->GetRuntimeAnimatorController(), loadedController);
        EXPECT_STREQ(static_cast<Avatar*>(loadedAvatar)->GetName(), "Stored Avatar");
    }
    DestroySingleObject(animator);
    DestroySingleObject(avatar);
    DestroySingleObject(controller);
}

TEST_F(AnimatorTest, CullingFollowsTheRenderersOfTheHierarchy)
{
    struct Case
    {
        const char* what;
        int32_t mode;
        bool withRenderer, rendererVisible, visible;
    } cases[] = {
        {"mode 0 without renderers", 0, false, false, true},
        {"mode 1 without renderers", 1, false, false, false},
        {"mode 2 without renderers", 2, false, false, false},
        {"mode 2 with a visible renderer", 2, true, true, true},
        {"mode 1 with an invisible renderer", 1, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GameObject& go = MakeHierarchy();
        if (c.withRenderer) {
            auto* renderer = static_cast<Renderer*>(AddComponent(Body(go).GetGameObject(), kMeshRendererClassID));
            ASSERT_NE(renderer, nullptr);
            if (c.rendererVisible)
                renderer->RendererBecameVisible();
        }
        Animator& animator = AddAnimator(go, nullptr);
        animator.SetCullingMode(c.mode);
        EXPECT_EQ(animator.IsVisible(), c.visible);
        EXPECT_EQ(animator.GetCullingRenderers().size(), c.withRenderer && c.mode != 0 ? 1u : 0u);
    }
}

TEST_F(AnimatorTest, AddingARendererRecollectsAndADestroyedOneLeavesTheList)
{
    GameObject& go = MakeHierarchy();
    Animator& animator = AddAnimator(go, nullptr);
    animator.SetCullingMode(1);
    EXPECT_TRUE(animator.GetCullingRenderers().empty());
    // A renderer added below is not told to the Animator: the list is stale until the next
    // collection, which would take it.
    auto* below = static_cast<Renderer*>(AddComponent(Body(go).GetGameObject(), kMeshRendererClassID));
    ASSERT_NE(below, nullptr);
    EXPECT_TRUE(animator.GetCullingRenderers().empty());
    // Another component on the Animator's own GameObject reaches it and changes nothing.
    ASSERT_NE(AddComponent(go, kMeshFilterClassID), nullptr);
    EXPECT_TRUE(animator.GetCullingRenderers().empty());
    // A renderer on the Animator's GameObject collects again at once, the one below too.
    auto* own = static_cast<Renderer*>(AddComponent(go, kMeshRendererClassID));
    ASSERT_NE(own, nullptr);
    ASSERT_EQ(animator.GetCullingRenderers().size(), 2u);
    EXPECT_EQ(animator.GetCullingRenderers()[0], own->GetInstanceID());
    EXPECT_EQ(animator.GetCullingRenderers()[1], below->GetInstanceID());
    DestroyObjectImmediate(below);
    ASSERT_EQ(animator.GetCullingRenderers().size(), 1u);
    // Seen by a camera: visible; destroyed: it leaves the list and visibility goes with it.
    own->RendererBecameVisible();
    EXPECT_TRUE(animator.IsVisible());
    DestroyObjectImmediate(own);
    EXPECT_TRUE(animator.GetCullingRenderers().empty());
    EXPECT_FALSE(animator.IsVisible());
}

TEST_F(AnimatorTest, TheControllerPlaysTheClipOnTheChildThroughThePlayerLoop)
{
    GameObject& go = MakeHierarchy();
    FixtureAnimatorController* controller = MakeController(MakeClip());
    Animator& animator = AddAnimator(go, controller);
    ASSERT_NE(animator.GetOwnControllerPlayable(), nullptr);
    ASSERT_NE(animator.GetGraph(), nullptr);
    // The clip's time is what the frames added up to.
    double played = 0.0;
    for (int i = 0; i < 4; ++i) {
        Frame();
        played += GetTimeManager().GetDeltaTime();
    }
    ASSERT_TRUE(animator.IsBound());
    AnimationCurve line = velmora::animation::testing::MakeLine(0.0f, 0.0f, 10.0f, 10.0f);
    const float expected = line.Evaluate(static_cast<float>(played));
    EXPECT_GT(expected, 0.0f);
    const Vector3f body = Body(go).GetLocalPosition();
    EXPECT_NEAR(body.x, expected, 1e-4f);
    EXPECT_NEAR(body.y, 0.0f, 1e-5f);
    // The Animator's own transform is not animated.
    EXPECT_EQ(go.GetTransform()->GetLocalPosition().x, 0.0f);
}

namespace {

// An Animator playing one clip through its controller's sub-graph, three frames in.
class AnimatorSubGraphTest : public AnimatorTest
{
protected:
    void SetUp() override
    {
        AnimatorTest::SetUp();
        animator = &AddAnimator(MakeHierarchy(), MakeController(MakeClip()));
        for (int i = 0; i < 3; ++i)
            Frame();
        ASSERT_TRUE(animator->IsBound());
        // Layer mixer, the layer's state-machine mixer, then its current and next state mixers.
        machine = animator->GetOwnControllerPlayable()->GetLayerMixer()->GetInput(0);
        ASSERT_NE(machine, nullptr);
        current = machine->GetInput(0);
        next = machine->GetInput(1);
        ASSERT_NE(current, nullptr);
        ASSERT_NE(next, nullptr);
    }

    Animator* animator = nullptr;
    Playable* machine = nullptr;
    Playable* current = nullptr;
    Playable* next = nullptr;
};

} // namespace

TEST_F(AnimatorSubGraphTest, NodesDestroyedByAScriptLeaveTheFramesRunning)
{
    // What a script's Destroy does: the nodes go at the next phase step, while the controller
    // keeps stepping and evaluating the rest.
    DestroyPlayable(current->GetInput(0));
    DestroyPlayable(next);
    LogCapture log;
    for (int i = 0; i < 3; ++i)
        Frame();
    EXPECT_TRUE(animator->IsBound());
    EXPECT_EQ(machine->GetInput(1), nullptr);
    EXPECT_TRUE(log.messages.empty()) << log.messages.front();
}

TEST_F(AnimatorSubGraphTest, ANodeConnectedIntoItIsReachedByTheEvaluation)
{
    // A clip playable of the next state: paused and of weight 0, so the prepare pass does
    // not reach it and its new input leaves the graph's topology hash as it was.
    Playable* clip = next->GetInput(0);
    ASSERT_NE(AnimationPlayable::CastClip(clip), nullptr);
    // A script's mixer with an input of its own, connected as the clip playable's input.
    auto* mixer = VorlaNew<AnimationMixerPlayable>(kMemLabelDirector);
    auto* inner = VorlaNew<AnimationMixerPlayable>(kMemLabelDirector);
    Playable::Connect(inner, mixer, 0, -1);
    ASSERT_TRUE(mixer->IsTopologyDirty());
    ASSERT_TRUE(Playable::Connect(mixer, clip, 0, -1));
    Frame();
    // The evaluation's pre-step reached the mixer through the tree and cleared its mark.
    EXPECT_FALSE(mixer->IsTopologyDirty());
    EXPECT_TRUE(animator->IsBound());
}

TEST_F(AnimatorTest, ABatchOfMoreThan124AnimatorsAllocatesItsJobArray)
{
    FixtureAnimatorController* controller = MakeController(MakeClip());
    for (int i = 0; i < 124; ++i)
        AddAnimator(MakeHierarchy(), controller);
    Frame();
    const uint32_t before = Animator::GetJobArrayAllocationCount();
    Frame();
    EXPECT_EQ(Animator::GetJobArrayAllocationCount(), before);
    AddAnimator(MakeHierarchy(), controller);
    Frame();
    Frame();
    EXPECT_GT(Animator::GetJobArrayAllocationCount(), before);
    // An empty batch does nothing.
    const uint32_t after = Animator::GetJobArrayAllocationCount();
    Animator::UpdateAnimators(dynamic_array<DirectorPrepareEntry>(kMemLabelTempAlloc), true, true, false);
    EXPECT_EQ(Animator::GetJobArrayAllocationCount(), after);
}

// Animators below one root share its transform tree: their pose-writing jobs run at once
// on that tree, and the world positions read afterwards follow every write.
TEST_F(AnimatorTest, AnimatorsOfOneTreeWriteTheirPosesInParallelJobs)
{
    GameObject* troupe = CreateGameObjectWithTransform("Troupe");
    roots.push_back(troupe);
    troupe->GetTransform()->SetPosition(Vector3f(0.0f, 5.0f, 0.0f));
    FixtureAnimatorController* controller = MakeController(MakeClip());
    std::vector<GameObject*> members;
    for (int i = 0; i < 16; ++i) {
        GameObject& member = MakeHierarchy("Member");
        member.GetTransform()->SetParent(troupe->GetTransform(), false);
        // No root any more: the troupe's destruction takes it along.
        roots.pop_back();
        AddAnimator(member, controller);
        members.push_back(&member);
    }
    for (int frame = 0; frame < 4; ++frame) {
        Frame();
        for (GameObject* member : members) {
            const Vector3f local = Body(*member).GetLocalPosition();
            const Vector3f world = Body(*member).GetPosition();
            EXPECT_EQ(world.x, local.x);
            EXPECT_EQ(world.y, 5.0f);
        }
    }
    EXPECT_GT(Body(*members[0]).GetLocalPosition().x, 0.0f);
}

TEST_F(AnimatorTest, AnUnscaledTimeAnimatorUsesTheRealDelta)
{
    FixtureAnimatorController* controller = MakeController(MakeClip());
    Animator& scaled = AddAnimator(MakeHierarchy("Scaled"), controller);
    Animator& unscaled = AddAnimator(MakeHierarchy("Unscaled"), controller);
    unscaled.SetUpdateMode(kAnimatorUpdateUnscaledTime);
    Frame();
    GetTimeManager().SetTimeScale(0.0f);
    Frame();
    Frame();
    ASSERT_TRUE(scaled.IsBound());
    ASSERT_TRUE(unscaled.IsBound());
    EXPECT_EQ(scaled.GetAvatarBinding().avatarInput->m_DeltaTime, 0.0f);
    EXPECT_GT(unscaled.GetAvatarBinding().avatarInput->m_DeltaTime, 0.0f);
    EXPECT_FLOAT_EQ(unscaled.GetAvatarBinding().avatarInput->m_DeltaTime,
                    static_cast<float>(GetTimeManager().GetUnscaledDeltaTime()));
}

namespace {

void CountClears(void* userData, Object*, int eventType)
{
    if (eventType == 3)
        ++*static_cast<int*>(userData);
}

} // namespace

TEST_F(AnimatorTest, AnAnimatorWhoseBindingFailsIsRetriedEveryPassAndNeverEvaluated)
{
    GameObject& go = MakeHierarchy();
    // A controller without clips has no clip-set bindings: nothing to bind from.
    Animator& animator = AddAnimator(go, MakeController(nullptr));
    ASSERT_NE(animator.GetOwnControllerPlayable(), nullptr);
    int clears = 0;
    animator.AddEvent(&CountClears, &clears);
    Frame();
    const int afterOne = clears;
    Frame();
    EXPECT_FALSE(animator.IsBound());
    // Both passes of each frame try again.
    EXPECT_GE(afterOne, 2);
    EXPECT_GE(clears - afterOne, 2);
    // Never evaluated: the controller's memory never saw a first evaluation.
    const AnimatorControllerPlayable::Memory& records = animator.GetOwnControllerPlayable()->GetControllerRecords();
    EXPECT_TRUE(records.memory == nullptr || records.memory->m_FirstEval != 2);
    EXPECT_EQ(Body(go).GetLocalPosition().x, 0.0f);
    animator.RemoveEvent(&CountClears, &clears);
}

TEST_F(AnimatorTest, APlayedPlayableWithoutClipsBindsToNothingAndStaysBound)
{
    GameObject& go = MakeHierarchy();
    Animator& animator = AddAnimator(go, nullptr);
    auto* empty = VorlaNew<AnimationClipPlayable>(kMemLabelDirector);
    playables.push_back(empty);
    animator.Play(empty, nullptr);
    Frame();
    ASSERT_TRUE(animator.IsBound());
    int clears = 0;
    animator.AddEvent(&CountClears, &clears);
    for (int i = 0; i < 3; ++i)
        Frame();
    // Bound once: no pass clears and binds it again.
    EXPECT_TRUE(animator.IsBound());
    EXPECT_EQ(clears, 0);
    EXPECT_EQ(Body(go).GetLocalPosition().x, 0.0f);
    animator.RemoveEvent(&CountClears, &clears);
}

TEST_F(AnimatorTest, PlayingAnotherPlayableClearsTheController)
{
    GameObject& go = MakeHierarchy();
    AnimationClip* clip = MakeClip();
    Animator& animator = AddAnimator(go, MakeController(clip));
    Frame();
    ASSERT_NE(animator.GetOwnControllerPlayable(), nullptr);
    auto* played = VorlaNew<AnimationClipPlayable>(kMemLabelDirector);
    playables.push_back(played);
    played->SetClip(clip);
    played->SetTime(4.0);
    animator.Play(played, nullptr);
    EXPECT_EQ(animator.GetControllerID(), 0);
    EXPECT_EQ(animator.GetOwnControllerPlayable(), nullptr);
    EXPECT_EQ(animator.GetRootPlayable(), played);
    // The clip plays on its own now.
    Frame();
    Frame();
    ASSERT_TRUE(animator.IsBound());
    EXPECT_NEAR(Body(go).GetLocalPosition().x, static_cast<float>(played->GetTime()), 1e-3f);
}

TEST_F(AnimatorTest, AChangedControllerOrAvatarRebindsThroughTheirDependencyLists)
{
    GameObject& go = MakeHierarchy();
    FixtureAnimatorController* controller = MakeController(MakeClip());
    Animator& animator = AddAnimator(go, controller);
    Frame();
    ASSERT_TRUE(animator.IsBound());
    int clears = 0;
    animator.AddEvent(&CountClears, &clears);
    controller->NotifyChanged();
    EXPECT_GE(clears, 1);
    EXPECT_TRUE(animator.IsBound());
    EXPECT_EQ(animator.GetSceneBindings()->values.valuesConstant, animator.GetEvaluationConstant().valuesConstant);

    // The avatar's list: a new constant rebinds against it.
    auto* avatar =
        static_cast<Avatar*>(CreateObjectByClassID(TestAvatar::kClassID, 0, kMemLabelAnimation, kCreateAndRegister));
    assets.push_back(avatar);
    animator.SetAvatar(avatar->GetInstanceID());
    ASSERT_TRUE(animator.IsBound());
    EXPECT_TRUE(animator.GetAvatarBinding().ownsAvatarConstant);
    velmora::animation::testing::AvatarFixture generic = velmora::animation::testing::CreateAvatarFixture(false, alloc);
    avatar->SetConstant(generic.constant);
    EXPECT_EQ(animator.GetAvatarBinding().avatarConstant, generic.constant);
    EXPECT_FALSE(animator.GetAvatarBinding().ownsAvatarConstant);
    animator.SetAvatar(0);
    avatar->SetConstant(nullptr);
    velmora::animation::testing::DestroyAvatarFixture(generic, alloc);
    animator.RemoveEvent(&CountClears, &clears);
    Frame();
    EXPECT_TRUE(animator.IsBound());
}

TEST_F(AnimatorTest, CulledAnimatorsSkipThePassesTheirModeSays)
{
    FixtureAnimatorController* controller = MakeController(MakeClip());
    struct Case
    {
        int32_t mode;
        bool prepared, evaluated;
    } cases[] = {{0, true, true}, {1, true, false}, {2, false, false}};
    std::vector<Animator*> animators;
    std::vector<Renderer*> renderers;
    for (const Case& c : cases) {
        GameObject& go = MakeHierarchy();
        auto* renderer = static_cast<Renderer*>(AddComponent(Body(go).GetGameObject(), kMeshRendererClassID));
        ASSERT_NE(renderer, nullptr);
        renderer->RendererBecameVisible();
        Animator& animator = AddAnimator(go, controller);
        animator.SetCullingMode(c.mode);
        animators.push_back(&animator);
        renderers.push_back(renderer);
    }
    // Evaluated while seen, then out of sight (modes 1 and 2 count as invisible).
    Frame();
    Frame();
    for (Renderer* renderer : renderers)
        renderer->RendererBecameInvisible();
    EXPECT_TRUE(animators[0]->IsVisible());
    EXPECT_FALSE(animators[1]->IsVisible());
    EXPECT_FALSE(animators[2]->IsVisible());
    for (Animator* animator : animators)
        Body(animator->GetGameObject()).SetLocalPosition(Vector3f(-1.0f, 0.0f, 0.0f));
    std::vector<float> before;
    for (Animator* animator : animators)
        before.push_back(animator->GetAvatarBinding().avatarInput->m_DeltaTime = -1.0f);
    Frame();
    for (size_t i = 0; i < animators.size(); ++i) {
        SCOPED_TRACE(cases[i].mode);
        const Animator& animator = *animators[i];
        EXPECT_EQ(animator.GetAvatarBinding().avatarInput->m_DeltaTime != -1.0f, cases[i].prepared);
        EXPECT_EQ(Body(animator.GetGameObject()).GetLocalPosition().x != -1.0f, cases[i].evaluated);
    }
}

TEST_F(AnimatorTest, AHandlerOfOnAnimatorMoveStopsTheBuiltInMove)
{
    GameObject& go = MakeHierarchy();
    auto* handler = static_cast<MoveHandler*>(AddComponent(go, MoveHandler::kClassID));
    ASSERT_NE(handler, nullptr);
    Animator& animator = AddAnimator(go, MakeController(MakeClip()));
    animator.SetApplyRootMotion(true);
    Frame();
    Frame();
    EXPECT_GT(handler->calls, 0);
    EXPECT_EQ(animator.GetBuiltinMoveCount(), 0u);
    // The avatar memory holds what the handler left in the transform.
    ASSERT_TRUE(animator.IsBound());
    EXPECT_EQ(animator.GetAvatarBinding().avatarMemory->m_AvatarX.t.x, 5.0f);
}

namespace {

// All four root-motion results of the last evaluation at zero and identity.
void ExpectNoRootMotion(const Animator& animator)
{
    const Vector3f& p = animator.GetDeltaPosition();
    const Quaternionf& r = animator.GetDeltaRotation();
    const Vector3f& v = animator.GetVelocity();
    const Vector3f& w = animator.GetAngularVelocity();
    EXPECT_TRUE(p.x == 0.0f && p.y == 0.0f && p.z == 0.0f) << p.x << " " << p.y << " " << p.z;
    EXPECT_TRUE(r.x == 0.0f && r.y == 0.0f && r.z == 0.0f && r.w == 1.0f);
    EXPECT_TRUE(v.x == 0.0f && v.y == 0.0f && v.z == 0.0f) << v.x << " " << v.y << " " << v.z;
    EXPECT_TRUE(w.x == 0.0f && w.y == 0.0f && w.z == 0.0f);
}

} // namespace

TEST_F(AnimatorTest, RootMotionWithoutMotionMovesNothing)
{
    // Applied, no handler, a clip without root motion: zero velocities, no built-in move.
    GameObject& applied = MakeHierarchy("Applied");
    FixtureAnimatorController* controller = MakeController(MakeClip());
    Animator& moving = AddAnimator(applied, controller);
    moving.SetApplyRootMotion(true);
    moving.Rebind();
    for (int i = 0; i < 3; ++i)
        Frame();
    ASSERT_TRUE(moving.IsBound());
    EXPECT_TRUE(moving.GetEvaluationConstant().genericWithRootMotion);
    EXPECT_EQ(moving.GetBuiltinMoveCount(), 0u);
    ExpectNoRootMotion(moving);
    EXPECT_EQ(applied.GetTransform()->GetPosition().x, 0.0f);
}

// A generic avatar without root-motion node is neither human nor generic root motion: its
// evaluation resets what an earlier one left and computes nothing.
TEST_F(AnimatorTest, AGenericAvatarWithoutRootMotionNodeResetsTheDeltas)
{
    using namespace velmora::animation;
    using namespace velmora::animation::testing;
    GenericFixture skeleton = CreateGenericFixture(alloc);
    AvatarConstant* constant = CreateAvatarConstant(skeleton.skeleton, skeleton.pose, skeleton.pose, nullptr, nullptr,
                                                    -1, velmora::math::xformIdentity(), alloc);
    auto* avatar =
        static_cast<Avatar*>(CreateObjectByClassID(TestAvatar::kClassID, 0, kMemLabelAnimation, kCreateAndRegister));
    assets.push_back(avatar);
    avatar->SetConstant(constant);
    GameObject& go = MakeHierarchy();
    Animator& animator = AddAnimator(go, nullptr);
    animator.SetAvatar(avatar->GetInstanceID());
    animator.SetController(MakeController(MakeClip())->GetInstanceID());
    Frame();
    ASSERT_TRUE(animator.IsBound());
    ASSERT_EQ(animator.GetAvatarBinding().avatarConstant, constant);
    EXPECT_FALSE(animator.GetAvatarBinding().ownsAvatarConstant);
    EXPECT_FALSE(animator.GetEvaluationConstant().genericWithRootMotion);
    EXPECT_FALSE(animator.GetEvaluationConstant().human);
    for (int i = 0; i < 2; ++i) {
        Quaternionf turned;
        turned.z = 0.6f;
        turned.w = 0.8f;
        AnimatorTestAccess::SetRootMotionResults(animator, Vector3f(1.0f, 2.0f, 3.0f), turned,
                                                 Vector3f(4.0f, 5.0f, 6.0f), Vector3f(0.5f, 0.25f, 0.125f));
        Frame();
        ExpectNoRootMotion(animator);
    }
    // Still animated: the clip moves "Body" as a plain transform.
    EXPECT_GT(Body(go).GetLocalPosition().x, 0.0f);

    animator.SetAvatar(0);
    avatar->SetConstant(nullptr);
    DestroyAvatarConstant(constant, alloc);
    DestroyGenericFixture(skeleton, alloc);
}

TEST(AnimatorExposedTransform, DegenerateBasesFallBackToTheIdentity)
{
    // Columns: x, y, z axes, translation.
    const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1, 2, 3, 1};
    const float flat[16] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 4, 4, 4, 1};
    const float zeroX[16] = {0, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 2, 2, 3, 1};
    const float turned[16] = {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 1, 3, 3, 1};
    struct Case
    {
        const char* what;
        const float* root;
        const float* node;
        Vector3f position;
        Quaternionf rotation;
    } cases[] = {
        {"a zero-length x axis", identity, zeroX, {1, 0, 0}, Quaternionf()},
        // Treated as the identity: the position is the plain difference.
        {"a root of determinant 0", flat, identity, {-3, -2, -1}, Quaternionf()},
        {"a quarter turn about z", identity, turned, {0, 1, 0}, Quaternionf{0, 0, 0.70710677f, 0.70710677f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Vector3f position, scale;
        Quaternionf rotation;
        ExposedTransformLocal(c.root, c.node, position, rotation, scale);
        EXPECT_NEAR(position.x, c.position.x, 1e-6f);
        EXPECT_NEAR(position.y, c.position.y, 1e-6f);
        EXPECT_NEAR(position.z, c.position.z, 1e-6f);
        EXPECT_NEAR(rotation.x, c.rotation.x, 1e-6f);
        EXPECT_NEAR(rotation.y, c.rotation.y, 1e-6f);
        EXPECT_NEAR(rotation.z, c.rotation.z, 1e-6f);
        EXPECT_NEAR(rotation.w, c.rotation.w, 1e-6f);
    }
}

namespace {

// Cleared script caches drop the bound Animator's controller bindings; the next pass (of the
// frame run by `frame`) binds again.
void ExpectScriptCachesClearedRebindsNextFrame(Animator& animator, void (*frame)())
{
    ASSERT_TRUE(animator.IsBound());
    GetEngineCallbacks().onScriptCachesCleared.Invoke();
    EXPECT_EQ(animator.GetSceneBindings(), nullptr);
    frame();
    EXPECT_TRUE(animator.IsBound());
}

} // namespace

TEST_F(AnimatorTest, ScriptCachesClearedDropsTheControllerBindings)
{
    Animator& animator = AddAnimator(MakeHierarchy(), MakeController(MakeClip()));
    Frame();
    ExpectScriptCachesClearedRebindsNextFrame(animator, &AnimatorTest::Frame);
}

TEST_F(AnimatorTest, ReferencesThatDoNotResolveLeaveTheAnimatorIdle)
{
    GameObject& go = MakeHierarchy();
    Animator& animator = AddAnimator(go, nullptr);
    // Ids no object holds.
    animator.SetAvatar(0x7654320);
    animator.SetController(0x7654322);
    Frame();
    EXPECT_EQ(animator.GetOwnControllerPlayable(), nullptr);
    EXPECT_EQ(animator.GetGraph(), nullptr);
    EXPECT_FALSE(animator.IsBound());
    // The avatar part binds with a default constant of its own.
    EXPECT_TRUE(animator.GetAvatarBinding().ownsAvatarConstant);
}

TEST_F(AnimatorTest, TriggersReachTheFirstControllerPlayableOnceTheAnimatorPlaysOne)
{
    using namespace velmora::animation::testing;
    GameObject& go = MakeHierarchy();
    Animator& idle = AddAnimator(go, nullptr);
    const uint32_t jump = NameId("Jump");
    // No root playable: 64, whatever the id.
    EXPECT_EQ(64, idle.SetTriggerString(jump));
    EXPECT_EQ(64, idle.ResetTriggerString(0));
    EXPECT_EQ(idle.GetRuntimeAnimatorController(), nullptr);

    ControllerDesc desc;
    desc.parameters = {{"Speed", velmora::animation::kFloatType}, {"Jump", velmora::animation::kTriggerType}};
    StateMachineDesc machine;
    StateDesc state;
    state.name = "Fly";
    state.trees = {{Leaf(0, 10.0f)}};
    machine.states = {state};
    desc.machines = {machine};
    desc.layers = {LayerDesc{}};
    FixtureAnimatorController* controller = FixtureAnimatorController::Create(desc);
    controller->clips = {MakeClip()};
    assets.push_back(controller);
    GameObject& other = MakeHierarchy();
    Animator& animator = AddAnimator(other, controller);
    Frame();
    EXPECT_EQ(animator.GetRuntimeAnimatorController(), controller);
    ASSERT_NE(animator.GetRootPlayable(), nullptr);
    AnimatorControllerPlayable* playable = animator.GetOwnControllerPlayable();
    ASSERT_NE(playable, nullptr);
    EXPECT_EQ(1, animator.SetTriggerString(jump));
    bool value = false;
    EXPECT_EQ(1, playable->GetBool(jump, value));
    EXPECT_TRUE(value);
    EXPECT_EQ(1, animator.ResetTriggerString(jump));
    EXPECT_EQ(1, playable->GetBool(jump, value));
    EXPECT_FALSE(value);
    // Unknown and differently typed parameters answer the playable's code and change nothing.
    EXPECT_NE(1, animator.SetTriggerString(NameId("Missing")));
    EXPECT_NE(1, animator.SetTriggerString(NameId("Speed")));
}

TEST_F(AnimatorTest, InRecordingModeEveryEvaluatePassRecordsAFrameAtSpeedTimesDelta)
{
    GameObject& go = MakeHierarchy();
    Animator& animator = AddAnimator(go, MakeController(MakeClip()));
    Frame();
    AvatarPlayback& recorder = AnimatorTestAccess::Recorder(animator);
    // Mode 0, the engine's only mode: nothing is recorded.
    EXPECT_TRUE(AvatarPlaybackTestAccess::Frames(recorder).empty());
    AvatarPlaybackTestAccess::SetFrameCapacity(recorder, 3);
    AnimatorTestAccess::SetRecorderMode(animator, 2);
    animator.SetSpeed(2.0f);
    for (int i = 0; i < 4; ++i)
        Frame();
    ASSERT_EQ(AvatarPlaybackTestAccess::Frames(recorder).size(), 3u);
    // Four frames in a ring of 3: the oldest kept is the second, each later by a positive step.
    EXPECT_EQ(AvatarPlaybackTestAccess::StartIndex(recorder), 1);
    EXPECT_EQ(AvatarPlaybackTestAccess::EndIndex(recorder), 0);
    AvatarPlaybackFrame found;
    ASSERT_TRUE(recorder.FindFrame(-1.0f, found));
    EXPECT_GT(found.time, 0.0f);
    ASSERT_NE(found.controllerMemory, nullptr);
    EXPECT_NE(found.avatarMemory, nullptr);
    const float second = found.time;
    ASSERT_TRUE(recorder.FindFrame(1e9f, found));
    EXPECT_GT(found.time, second);
    // A negative speed is playback, not recording.
    animator.SetSpeed(-1.0f);
    Frame();
    EXPECT_EQ(AvatarPlaybackTestAccess::EndIndex(recorder), 0);
    AnimatorTestAccess::SetRecorderMode(animator, 0);
}

TEST_F(AnimatorTest, WithANegativeSpeedTheRecordingPlaysBackFromTheCurrentFrame)
{
    GameObject& go = MakeHierarchy();
    Animator& animator = AddAnimator(go, MakeController(MakeClip()));
    Frame();
    AvatarPlayback& recorder = AnimatorTestAccess::Recorder(animator);
    AvatarPlaybackTestAccess::SetFrameCapacity(recorder, 0);
    AnimatorTestAccess::SetRecorderMode(animator, 2);
    // Body's x is the state's time: each frame's pose with the frame.
    std::vector<float> poses;
    for (int i = 0; i < 4; ++i) {
        Frame();
        poses.push_back(Body(go).GetLocalPosition().x);
    }
    const dynamic_array<AvatarPlaybackFrame>& frames = AvatarPlaybackTestAccess::Frames(recorder);
    ASSERT_EQ(frames.size(), 4u);
    EXPECT_EQ(animator.GetAvatarBinding().ownedMemorySize, 0u);

    // Back to the first frame, then played forward by the frame delta from there.
    animator.SetSpeed(-1.0f);
    AvatarPlaybackFrame found;
    ASSERT_TRUE(recorder.FindFrame(-1.0f, found));
    Body(go).SetLocalPosition(Vector3f(-5.0f, 0.0f, 0.0f));
    Frame();
    ASSERT_TRUE(animator.IsBound());
    // The avatar memory is now one block of the blob's length.
    EXPECT_EQ(animator.GetAvatarBinding().ownedMemorySize, frames[0].avatarSize);
    const float requested = frames[0].time + GetTimeManager().GetDeltaTime();
    size_t chosen = 0;
    while (chosen + 1 < frames.size() && frames[chosen + 1].time <= requested)
        ++chosen;
    EXPECT_EQ(recorder.GetCurrentFrameTime(), frames[chosen].time);
    // The restored state moved by the time left over at the Animator's speed (-1), nothing
    // more: Body moves at the recorded rate.
    const float rate = (poses[3] - poses[0]) / (frames[3].time - frames[0].time);
    const float leftOver = requested - frames[chosen].time;
    EXPECT_NEAR(Body(go).GetLocalPosition().x, poses[chosen] - rate * leftOver, 1e-5f);
    EXPECT_EQ(AvatarPlaybackTestAccess::Frames(recorder).size(), 4u);

    // A rebind makes the avatar records again.
    animator.Rebind();
    EXPECT_EQ(animator.GetAvatarBinding().ownedMemorySize, 0u);
    AnimatorTestAccess::SetRecorderMode(animator, 0);
}

namespace {

// The clips of the flat-evaluation test: "Body" moves and turns, each clip its own way.
AnimationClip* MakeMovingClip(float sign, velmora::memory::Allocator& alloc, std::vector<AnimationClip*>& clips)
{
    using namespace velmora::animation::testing;
    auto* clip = static_cast<AnimationClip*>(
        CreateObjectByClassID(TestClip::kClassID, 0, kMemLabelAnimation, kCreateAndRegister));
    // The builder keeps the curves by reference until it builds.
    const float half0 = 0.1f * sign, half1 = 0.7f * sign;
    const AnimationCurve curves[7] = {
        MakeLine(0.0f, 0.0f, 1.0f, 4.0f * sign),
        MakeLine(0.0f, 1.0f, 1.0f, 1.0f + sign),
        MakeLine(0.0f, -2.0f * sign, 1.0f, 0.5f),
        MakeLine(0.0f, std::sin(half0) * 0.6f, 1.0f, std::sin(half1) * 0.6f),
        MakeLine(0.0f, std::sin(half0) * 0.8f, 1.0f, std::sin(half1) * 0.8f),
        MakeLine(0.0f, 0.0f, 1.0f, 0.0f),
        MakeLine(0.0f, std::cos(half0), 1.0f, std::cos(half1)),
    };
    ClipBuilder builder(30.0f);
    for (const AnimationCurve& curve : curves)
        builder.AddCurve(curve, ClipCurveKind::kStreamed);
    builder.SetTimeRange(0.0f, 1.0f);
    builder.SetLoop(true);
    CurveBinding bindings[2];
    for (CurveBinding& binding : bindings) {
        binding.path = CRC32Finish(CRC32Update(CRC32Begin(), "Body", 4));
        binding.classID = velmora::animation::kTransformClassID;
    }
    bindings[0].attribute = velmora::animation::kTargetPosition;
    bindings[1].attribute = velmora::animation::kTargetRotation;
    clip->SetBindings(bindings, 2);
    clip->SetLooping(true);
    EXPECT_TRUE(clip->SetRuntimeConstant(builder.Build(alloc), &alloc));
    clips.push_back(clip);
    return clip;
}

// One layer, or two (the second at half weight), of machines whose state "Move" blends
// clips 0 and 1 by "Speed" and goes over to "Hold" (clip 1 alone) when "Go" is set.
velmora::animation::testing::ControllerDesc BlendAndHold(int layers)
{
    using namespace velmora::animation::testing;
    ControllerDesc desc;
    desc.parameters = {{"Speed", velmora::animation::kFloatType, 0.5f}, {"Go", velmora::animation::kBoolType}};
    BlendNodeDesc root;
    root.type = velmora::animation::kBlend1D;
    root.parameterX = "Speed";
    root.children = {1, 2};
    root.thresholds = {0.0f, 1.0f};
    StateDesc move;
    move.name = "Move";
    move.trees = {{root, Leaf(0, 1.0f), Leaf(1, 1.0f)}};
    TransitionDesc go;
    go.destination = 1;
    go.conditions = {{velmora::animation::kConditionIsTrue, "Go"}};
    go.duration = 0.1f;
    go.durationInSeconds = true;
    move.transitions = {go};
    StateDesc hold;
    hold.name = "Hold";
    hold.trees = {{Leaf(1, 1.0f)}};
    StateMachineDesc machine;
    machine.states = {move, hold};
    desc.machines = {machine, machine};
    desc.layers = {LayerDesc{0, 0, 0, 1.0f}, LayerDesc{1, 0, 0, 0.5f}};
    desc.layers.resize(static_cast<size_t>(layers));
    return desc;
}

// The own controller playables of a pair of Animators in the same frames, the second held
// on the general path; false (a failure added) when either has none.
bool PairedControllers(Animator& fast, Animator& general, AnimatorControllerPlayable*& a,
                       AnimatorControllerPlayable*& b)
{
    a = fast.GetOwnControllerPlayable();
    b = general.GetOwnControllerPlayable();
    if (a == nullptr || b == nullptr) {
        ADD_FAILURE() << "no controller playable";
        return false;
    }
    b->SetFlatEvaluationAllowed(false);
    return true;
}

// The "Body" transforms of the two scenes: position and rotation bit for bit.
void ExpectSameBodyPose(const Transform& a, const Transform& b, int frame)
{
    const Vector3f p = a.GetLocalPosition(), q = b.GetLocalPosition();
    const Quaternionf r = a.GetLocalRotation(), s = b.GetLocalRotation();
    EXPECT_TRUE(p.x == q.x && p.y == q.y && p.z == q.z) << "frame " << frame;
    EXPECT_TRUE(r.x == s.x && r.y == s.y && r.z == s.z && r.w == s.w) << "frame " << frame;
}

void SetSpeedOfBoth(Animator* const (&both)[2], float speed)
{
    for (Animator* animator : both)
        animator->GetOwnControllerPlayable()->SetFloat(velmora::animation::testing::NameId("Speed"), speed);
}

} // namespace

// The same scene twice in the same frames, one Animator on the flat evaluation of the steady
// case and one kept on the general path: their transforms agree bit for bit in every frame,
// also across the moments the flat path must be left (a transition) and taken up again
// (weights changed by a parameter, a rebind, another controller).
class AnimatorFlatTest : public AnimatorTest, public ::testing::WithParamInterface<int>
{
protected:
    // Two controllers of the description, the second with the clips the other way round, and
    // two scenes on the first: the shortcut's (0) and the general path's (1).
    struct Scenes
    {
        FixtureAnimatorController* second;
        GameObject* roots[2];
        Animator* animators[2];
    };
    Scenes MakeScenes(const velmora::animation::testing::ControllerDesc& desc, const char* name)
    {
        AnimationClip* a = MakeMovingClip(1.0f, alloc, clips);
        AnimationClip* b = MakeMovingClip(-1.0f, alloc, clips);
        FixtureAnimatorController* first = FixtureAnimatorController::Create(desc);
        first->clips = {a, b};
        FixtureAnimatorController* second = FixtureAnimatorController::Create(desc);
        second->clips = {b, a};
        assets.push_back(first);
        assets.push_back(second);
        Scenes scenes{second, {&MakeHierarchy(name), &MakeHierarchy("General")}, {}};
        for (int i = 0; i < 2; ++i)
            scenes.animators[i] = &AddAnimator(*scenes.roots[i], first);
        return scenes;
    }
};

TEST_P(AnimatorFlatTest, TheFlatEvaluationWritesWhatTheGeneralPathWrites)
{
    using namespace velmora::animation::testing;
    const Scenes scenes = MakeScenes(BlendAndHold(GetParam()), "Flat");
    FixtureAnimatorController* second = scenes.second;
    GameObject& flatRoot = *scenes.roots[0];
    GameObject& generalRoot = *scenes.roots[1];
    Animator& flat = *scenes.animators[0];
    Animator& general = *scenes.animators[1];
    Animator* both[2] = {&flat, &general};

    // One frame; true when the flat path ran for the flat Animator (never for the other).
    int frames = 0;
    auto step = [&] {
        AnimatorControllerPlayable *fast, *reference;
        if (!PairedControllers(flat, general, fast, reference))
            return false;
        const uint64_t before = fast->GetFlatEvaluationCount();
        Frame();
        ++frames;
        const uint64_t ran = fast->GetFlatEvaluationCount() - before;
        EXPECT_LE(ran, 1u);
        EXPECT_EQ(reference->GetFlatEvaluationCount(), 0u);
        ExpectSameBodyPose(Body(flatRoot), Body(generalRoot), frames);
        return ran == 1;
    };
    auto setSpeed = [&](float speed) { SetSpeedOfBoth(both, speed); };

    // The steady blend, then other weights, then one clip alone at weight 1.
    for (float speed : {0.5f, 0.9f, 0.0f}) {
        setSpeed(speed);
        for (int i = 0; i < 3; ++i)
            step();
        EXPECT_TRUE(step()) << "speed " << speed;
    }
    const Vector3f moved = Body(flatRoot).GetLocalPosition();
    EXPECT_TRUE(moved.x != 0.0f || moved.z != 0.0f);

    // The transition is evaluated by the general path; "Hold" is steady again afterwards.
    setSpeed(0.2f);
    for (Animator* animator : both)
        animator->GetOwnControllerPlayable()->SetBool(NameId("Go"), true);
    // Through it the pose goes from the one state's to the other's: "Body" stays near y = 1
    // (the destination's clip plays from its first frame, not the default pose).
    int left = 0;
    for (int i = 0; i < 400 && (left == 0 || general.GetOwnControllerPlayable()->IsInTransition(0)); ++i) {
        left += step() ? 0 : 1;
        EXPECT_GT(Body(generalRoot).GetLocalPosition().y, 0.7f) << "frame " << frames;
    }
    EXPECT_GT(left, 0);
    EXPECT_FALSE(general.GetOwnControllerPlayable()->IsInTransition(0));
    step();
    EXPECT_TRUE(step());

    // A rebind, then another controller (the clips the other way round).
    for (Animator* animator : both)
        animator->Rebind();
    setSpeed(0.3f);
    for (int i = 0; i < 3; ++i)
        step();
    EXPECT_TRUE(step());
    for (Animator* animator : both)
        animator->SetController(second->GetInstanceID());
    setSpeed(0.7f);
    for (int i = 0; i < 3; ++i)
        step();
    EXPECT_TRUE(step());
}

INSTANTIATE_TEST_SUITE_P(Layers, AnimatorFlatTest, ::testing::Values(1, 2));

namespace {

// "Move" blends clips 0 and 1 by "Speed" and goes over to "Hold" (clip 1 alone) on the
// trigger "Go"; "Hold" goes back by its exit time, with no condition, at 0.9 of its cycle.
velmora::animation::testing::ControllerDesc TriggerAndExitTime(int layers)
{
    using namespace velmora::animation::testing;
    ControllerDesc desc = BlendAndHold(layers);
    desc.parameters[1].type = velmora::animation::kTriggerType;
    for (StateMachineDesc& machine : desc.machines) {
        TransitionDesc back;
        back.destination = 0;
        back.usesExitTime = true;
        back.exitTime = 0.9f;
        back.duration = 0.1f;
        back.durationInSeconds = true;
        machine.states[1].transitions = {back};
    }
    return desc;
}

// What a script reads of two graphs, node by node in parallel: times, play states, weights.
void ExpectSameTrees(Playable* a, Playable* b, int frame)
{
    ASSERT_EQ(a == nullptr, b == nullptr);
    if (a == nullptr)
        return;
    EXPECT_EQ(a->GetTime(), b->GetTime()) << "frame " << frame;
    EXPECT_EQ(a->GetPlayState(), b->GetPlayState()) << "frame " << frame;
    ASSERT_EQ(a->GetInputCount(), b->GetInputCount());
    for (int32_t i = 0; i < a->GetInputCount(); ++i) {
        EXPECT_EQ(a->GetInputWeight(i), b->GetInputWeight(i)) << "frame " << frame;
        ExpectSameTrees(a->GetInput(i), b->GetInput(i), frame);
    }
}

// The first clip node of the current state of layer 0, or null.
Playable* CurrentClipNode(AnimatorControllerPlayable& playable)
{
    Playable* node = playable.GetInput(0);
    for (int depth = 0; depth < 3 && node != nullptr; ++depth)
        node = node->GetInput(0);
    return node;
}

} // namespace

// The same scene twice in the same frames, one Animator whose machines take the steady step
// and one kept on the general path: transforms, state infos, parameters and every node's
// time and weights agree in every frame, across a parameter change, a trigger, an exit time
// that comes while the machine is steady, a clip node a script sets playing and pauses again,
// a rebind and another controller.
TEST_P(AnimatorFlatTest, TheSteadyStepLeavesWhatTheGeneralStepLeaves)
{
    using namespace velmora::animation::testing;
    const Scenes scenes = MakeScenes(TriggerAndExitTime(GetParam()), "Steady");
    FixtureAnimatorController* second = scenes.second;
    GameObject& steadyRoot = *scenes.roots[0];
    GameObject& generalRoot = *scenes.roots[1];
    Animator& steady = *scenes.animators[0];
    Animator& general = *scenes.animators[1];
    Animator* both[2] = {&steady, &general};
    const int layers = GetParam();

    // One frame; true when every machine of the steady Animator took the steady step.
    int frames = 0;
    auto step = [&] {
        AnimatorControllerPlayable *fast, *reference;
        if (!PairedControllers(steady, general, fast, reference))
            return false;
        const uint64_t before = fast->GetSteadyStepCount();
        Frame();
        ++frames;
        const uint64_t ran = fast->GetSteadyStepCount() - before;
        EXPECT_EQ(reference->GetSteadyStepCount(), 0u);
        ExpectSameBodyPose(Body(steadyRoot), Body(generalRoot), frames);
        for (int32_t layer = 0; layer < layers; ++layer) {
            EXPECT_EQ(fast->IsInTransition(layer), reference->IsInTransition(layer)) << "frame " << frames;
            for (int32_t slot = 0; slot < 3; ++slot) {
                AnimatorStateInfo x{}, y{};
                EXPECT_EQ(fast->GetStateInfoOfSlot(layer, slot, x), reference->GetStateInfoOfSlot(layer, slot, y));
                EXPECT_EQ(std::memcmp(&x, &y, sizeof(x)), 0)
                    << "frame " << frames << " layer " << layer << " slot " << slot << ": time " << x.m_NormalizedTime
                    << " against " << y.m_NormalizedTime;
            }
        }
        float speedA = 0.0f, speedB = 0.0f;
        bool goA = false, goB = false;
        fast->GetFloat(NameId("Speed"), speedA);
        reference->GetFloat(NameId("Speed"), speedB);
        fast->GetBool(NameId("Go"), goA);
        reference->GetBool(NameId("Go"), goB);
        EXPECT_EQ(speedA, speedB);
        EXPECT_EQ(goA, goB) << "frame " << frames;
        ExpectSameTrees(fast, reference, frames);
        return ran == static_cast<uint64_t>(layers);
    };
    auto setSpeed = [&](float speed) { SetSpeedOfBoth(both, speed); };
    auto inTransition = [&] { return general.GetOwnControllerPlayable()->IsInTransition(0); };

    // Steady frames, then other weights: the frame after a change is a general one.
    for (float speed : {0.5f, 0.9f}) {
        setSpeed(speed);
        EXPECT_FALSE(step()) << "speed " << speed;
        for (int i = 0; i < 3; ++i)
            step();
        EXPECT_TRUE(step()) << "speed " << speed;
    }

    // The trigger: over to "Hold", and back by the exit time, which comes in a steady frame.
    for (Animator* animator : both)
        animator->GetOwnControllerPlayable()->SetTrigger(NameId("Go"));
    EXPECT_FALSE(step());
    EXPECT_TRUE(inTransition());
    for (int i = 0; i < 400 && inTransition(); ++i)
        step();
    int steadyInHold = 0;
    for (int i = 0; i < 400 && !inTransition(); ++i)
        steadyInHold += step() ? 1 : 0;
    EXPECT_GT(steadyInHold, 10);
    EXPECT_TRUE(inTransition()) << "the exit time did not come";
    for (int i = 0; i < 400 && inTransition(); ++i)
        step();
    step();
    EXPECT_TRUE(step());

    // A script sets a clip node of the current state playing, and pauses it again.
    for (Animator* animator : both) {
        Playable* clip = CurrentClipNode(*animator->GetOwnControllerPlayable());
        ASSERT_NE(clip, nullptr);
        clip->SetPlayState(kPlayStatePlaying);
    }
    EXPECT_FALSE(step());
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(step());
    for (Animator* animator : both)
        CurrentClipNode(*animator->GetOwnControllerPlayable())->SetPlayState(kPlayStatePaused);
    step();
    step();
    EXPECT_TRUE(step());

    // A rebind, then another controller.
    for (Animator* animator : both)
        animator->Rebind();
    for (int i = 0; i < 3; ++i)
        step();
    EXPECT_TRUE(step());
    for (Animator* animator : both)
        animator->SetController(second->GetInstanceID());
    setSpeed(0.7f);
    for (int i = 0; i < 3; ++i)
        step();
    EXPECT_TRUE(step());
}

TEST_F(AnimatorTest, TheFirstRecordedFrameOfABindingIsAFirstEvaluation)
{
    GameObject& go = MakeHierarchy();
    Animator& animator = AddAnimator(go, MakeController(MakeClip()));
    AvatarPlayback& recorder = AnimatorTestAccess::Recorder(animator);
    AvatarPlaybackTestAccess::SetFrameCapacity(recorder, 0);
    AnimatorTestAccess::SetRecorderMode(animator, 2);
    for (int i = 0; i < 3; ++i)
        Frame();
    // Bound again while the graph runs: the next pass has a non-zero delta and clears the
    // mark, after recording its frame.
    animator.Rebind();
    for (int i = 0; i < 2; ++i)
        Frame();
    AnimatorTestAccess::SetRecorderMode(animator, 0);
    const dynamic_array<AvatarPlaybackFrame>& frames = AvatarPlaybackTestAccess::Frames(recorder);
    ASSERT_EQ(frames.size(), 5u);
    for (const AvatarPlaybackFrame& frame : frames)
        ASSERT_NE(frame.avatarMemory, nullptr);
    EXPECT_TRUE(frames[0].avatarMemory->m_FirstEval);
    EXPECT_FALSE(frames[2].avatarMemory->m_FirstEval);
    EXPECT_GT(frames[3].time, frames[2].time);
    EXPECT_TRUE(frames[3].avatarMemory->m_FirstEval);
    EXPECT_FALSE(frames[4].avatarMemory->m_FirstEval);
    // The live memory was cleared all the same.
    ASSERT_TRUE(animator.IsBound());
    EXPECT_FALSE(animator.GetAvatarBinding().avatarMemory->m_FirstEval);
}

namespace {

// A job of the Animator's own under its fence, as an update wave's would be: it runs 20 ms
// (once let go, when asked to wait for that), then looks whether the Animator's records are
// still those it started with.
struct FenceProbe
{
    Animator* animator = nullptr;
    const velmora::animation::SceneBindings* bindings = nullptr;
    const velmora::animation::AvatarInput* input = nullptr;
    bool waitForRelease = false;
    std::atomic<bool> released{false};
    std::atomic<bool> ended{false};
    bool sawBindings = false;
    float sawDelta = 0.0f;
    JobGroupHandle handle;

    void Start(Animator& a, bool wait)
    {
        animator = &a;
        bindings = a.GetSceneBindings();
        input = a.GetAvatarBinding().avatarInput;
        waitForRelease = wait;
        ScheduleJob(*a.GetFenceAddress(), &Run, this, kJobScheduleDeferred);
        handle = *a.GetFenceAddress();
    }
    // Whatever the Animator did with its fence, the job is over after this.
    void Finish() { WaitForJobGroup(handle); }

    static void Run(void* data)
    {
        FenceProbe& probe = *static_cast<FenceProbe*>(data);
        for (int i = 0; i < 2000 && probe.waitForRelease && !probe.released.load(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        const Animator& a = *probe.animator;
        probe.sawBindings = a.GetSceneBindings() == probe.bindings && a.GetAvatarBinding().bound &&
                            a.GetAvatarBinding().avatarInput == probe.input;
        if (probe.sawBindings)
            probe.sawDelta = probe.input->m_DeltaTime;
        probe.ended.store(true);
    }
};

// The first "bindings cleared" event (3) while the probe's job runs: what the listener sees,
// then the job is let go.
struct ClearedListener
{
    FenceProbe* probe = nullptr;
    int calls = 0;
    bool sawBindings = false;
    bool jobRunning = false;

    static void OnEvent(void* userData, Object*, int eventType)
    {
        auto& listener = *static_cast<ClearedListener*>(userData);
        if (eventType != 3 || listener.calls++ != 0)
            return;
        listener.sawBindings = listener.probe->animator->GetSceneBindings() != nullptr;
        listener.jobRunning = !listener.probe->ended.load();
        listener.probe->released.store(true);
    }
};

} // namespace

TEST_F(AnimatorTest, ARebindTellsItsListenersThenWaitsForTheAnimatorsJob)
{
    ASSERT_GT(GetJobQueueWorkerCount(), 0);
    Animator& animator = AddAnimator(MakeHierarchy(), MakeController(MakeClip()));
    Frame();
    ASSERT_TRUE(animator.IsBound());
    FenceProbe probe;
    ClearedListener listener{&probe};
    animator.AddEvent(&ClearedListener::OnEvent, &listener);
    probe.Start(animator, true);
    animator.Rebind();
    const bool endedOnReturn = probe.ended.load();
    probe.Finish();
    animator.RemoveEvent(&ClearedListener::OnEvent, &listener);
    // The listener first, with the bindings still there and the job still running.
    EXPECT_GE(listener.calls, 1);
    EXPECT_TRUE(listener.sawBindings);
    EXPECT_TRUE(listener.jobRunning);
    // Then the wait: the job saw the records intact, and had ended when the rebind returned.
    EXPECT_TRUE(probe.sawBindings);
    EXPECT_TRUE(endedOnReturn);
    EXPECT_TRUE(animator.GetFenceAddress()->IsEmpty());
    EXPECT_TRUE(animator.IsBound());
}

TEST_F(AnimatorTest, ThePreparePassWaitsForTheAnimatorsJobBeforeTouchingIt)
{
    ASSERT_GT(GetJobQueueWorkerCount(), 0);
    Animator& animator = AddAnimator(MakeHierarchy(), MakeController(MakeClip()));
    Frame();
    Frame();
    ASSERT_TRUE(animator.IsBound());
    animator.GetAvatarBinding().avatarInput->m_DeltaTime = -1.0f;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    FenceProbe probe;
    probe.Start(animator, false);
    PlayerLoop();
    const bool endedOnReturn = probe.ended.load();
    probe.Finish();
    EXPECT_TRUE(endedOnReturn);
    EXPECT_TRUE(probe.sawBindings);
    // Not yet this frame's delta when the job ended; the pass set it afterwards.
    EXPECT_EQ(probe.sawDelta, -1.0f);
    ASSERT_TRUE(animator.IsBound());
    EXPECT_GT(animator.GetAvatarBinding().avatarInput->m_DeltaTime, 0.0f);
    EXPECT_TRUE(animator.GetFenceAddress()->IsEmpty());
}

// Without a transform hierarchy the pose goes to the transforms directly below the
// Animator whose paths are skeleton nodes ("Body", node 1 of the generic skeleton, turned a
// quarter about z by the avatar's pose and moved along x by the clip): each takes its node's
// place relative to the skeleton root, with the degenerate cases at the identity.
TEST_F(AnimatorTest, WithoutAHierarchyExposedTransformsTakeThePoseAndDegenerateBasesTheIdentity)
{
    using namespace velmora::animation;
    using namespace velmora::animation::testing;
    constexpr float kHalf = 0.70710677f;
    const struct
    {
        const char* what;
        float nodeScaleX, rootScale;
        // The quarter turn (else the identity); Body's x the clip's (else about 0: the
        // plain difference of the global positions, scaled down with the root).
        bool turned, moved;
    } cases[] = {
        {"a turned node", 1.0f, 1.0f, true, true},
        {"a zero-length x axis", 0.0f, 1.0f, false, true},
        {"a root of determinant below 1e-30", 1.0f, 1e-11f, true, false},
    };
    GenericFixture fixture = CreateGenericFixture(alloc);
    FixtureAnimatorController* controller = MakeController(MakeClip());
    auto* avatar =
        static_cast<Avatar*>(CreateObjectByClassID(TestAvatar::kClassID, 0, kMemLabelAnimation, kCreateAndRegister));
    assets.push_back(avatar);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        velmora::skeleton::SkeletonPose* pose = velmora::skeleton::CreateSkeletonPose(*fixture.skeleton, alloc);
        for (uint32_t i = 0; i < pose->m_Count; ++i)
            pose->m_X[i] = fixture.pose->m_X[i];
        pose->m_X[1].q = velmora::math::float4{0.0f, 0.0f, kHalf, kHalf};
        pose->m_X[1].s = velmora::math::float4{c.nodeScaleX, 1.0f, 1.0f, 0.0f};
        AvatarConstant* constant = CreateAvatarConstant(fixture.skeleton, pose, pose, nullptr, nullptr, -1,
                                                        velmora::math::xformIdentity(), alloc);
        // The skeleton's paths: the transforms of those paths directly below are exposed.
        constant->m_SkeletonPathHashCount = fixture.skeleton->m_Count;
        constant->m_SkeletonPathHashArray.Set(fixture.skeleton->m_NodeIds.Get());
        avatar->SetConstant(constant);
        GameObject& go = MakeHierarchy();
        go.GetTransform()->SetLocalScale(Vector3f(c.rootScale, c.rootScale, c.rootScale));
        Animator& animator = AddAnimator(go, nullptr);
        animator.SetHasTransformHierarchy(false);
        animator.SetAvatar(avatar->GetInstanceID());
        animator.SetController(controller->GetInstanceID());
        const SkeletonTransformBindings* bindings = ExposedBodyAfterFrames(animator, go);
        ASSERT_NE(bindings, nullptr);
        EXPECT_TRUE(animator.GetAvatarBinding().avatarMemory->m_SkeletonPoseOutputReady);
        const Vector3f p = Body(go).GetLocalPosition();
        const Quaternionf r = Body(go).GetLocalRotation();
        if (c.moved)
            EXPECT_GT(p.x, 1e-3f);
        else
            EXPECT_NEAR(p.x, 0.0f, 1e-6f);
        EXPECT_NEAR(p.y, 0.0f, 1e-6f);
        EXPECT_NEAR(p.z, 0.0f, 1e-6f);
        EXPECT_NEAR(r.x, 0.0f, 1e-6f);
        EXPECT_NEAR(r.y, 0.0f, 1e-6f);
        EXPECT_NEAR(r.z, c.turned ? kHalf : 0.0f, 1e-5f);
        EXPECT_NEAR(r.w, c.turned ? kHalf : 1.0f, 1e-5f);
        animator.SetAvatar(0);
        avatar->SetConstant(nullptr);
        DestroyAvatarConstant(constant, alloc);
        velmora::skeleton::DestroySkeletonPose(pose, alloc);
    }
    DestroyGenericFixture(fixture, alloc);
}

namespace {

int CallbackEntriesOfAnimator()
{
    const auto& callbacks = GetEngineCallbacks().onScriptCachesCleared;
    int n = 0;
    for (int i = 0; i < callbacks.count; ++i)
        if (callbacks.entries[i].function == reinterpret_cast<void*>(&Animator::OnScriptCachesCleared))
            ++n;
    return n;
}

} // namespace

// The class's clean-up and a second set-up, as a restart of the engine's classes would run
// them; the program's later tests run on the classes set up again.
TEST_F(AnimatorTest, ClassCleanUpReleasesTheNameListsAndLeavesTheScriptCachesCallbacks)
{
    GameObject& go = MakeHierarchy();
    Animator& animator = AddAnimator(go, MakeController(MakeClip()));
    Frame();
    ASSERT_TRUE(animator.IsBound());
    ASSERT_EQ(CallbackEntriesOfAnimator(), 1);
    ASSERT_NE(GetHumanMuscleNames(), nullptr);

    Animator::CleanupClass();
    const bool listsReleased = GetHumanMuscleNames() == nullptr && GetHumanBoneNames() == nullptr;
    const int entriesLeft = CallbackEntriesOfAnimator();
    GetEngineCallbacks().onScriptCachesCleared.Invoke();
    const bool bindingsKept = animator.GetSceneBindings() != nullptr;
    Animator::InitializeClass();

    EXPECT_TRUE(listsReleased);
    EXPECT_EQ(entriesLeft, 0);
    EXPECT_TRUE(bindingsKept);
    // Set up again: once in the list, the lists built, each rename there once.
    EXPECT_EQ(CallbackEntriesOfAnimator(), 1);
    ASSERT_NE(GetHumanMuscleNames(), nullptr);
    ASSERT_NE(GetHumanBoneNames(), nullptr);
    EXPECT_EQ(GetHumanMuscleNames()->size(), static_cast<size_t>(kHumanMuscleNameCount));
    EXPECT_EQ(GetHumanBoneNames()->size(), static_cast<size_t>(kHumanBoneNameCount));
    const char* const renames[][3] = {
        {"ControllerConstant", "m_HumanLayerCount", "m_LayerCount"},
        {"ControllerConstant", "m_HumanLayerArray", "m_LayerArray"},
        {"AvatarConstant", "m_Skeleton", "m_AvatarSkeleton"},
        {"AvatarConstant", "m_SkeletonPose", "m_AvatarSkeletonPose"},
        {"StateConstant", "m_ID", "m_PathID"},
    };
    for (const auto& rename : renames) {
        SCOPED_TRACE(rename[2]);
        const RenamedFieldTable::NameSet* names = GetRenamedFieldTable()->Find(rename[0], rename[2]);
        ASSERT_NE(names, nullptr);
        EXPECT_EQ(names->size(), 1u);
        EXPECT_EQ(names->count(rename[1]), 1u);
    }
    // The handlers answer again: a modified avatar and cleared script caches drop the
    // bindings, and the next frame binds again.
    go.SendMessage(kOnDidModifyAvatar, nullptr);
    EXPECT_EQ(animator.GetSceneBindings(), nullptr);
    Frame();
    ExpectScriptCachesClearedRebindsNextFrame(animator, &AnimatorTest::Frame);
}
