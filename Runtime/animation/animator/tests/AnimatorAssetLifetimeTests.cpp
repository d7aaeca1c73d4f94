// The Animator and the lifetime of what it plays: a controller, avatar or played clip destroyed
// while the Animator is bound to it, and a played clip whose data changes, through the player
// loop. The Animator lets go of all it holds of such an asset and rebinds without it (or
// against its new data).
#include <algorithm>
#include <cstring>
#include <vector>

#include "Runtime/animation/animator/tests/AnimatorTestSupport.h"
#include "Runtime/animation/bindings/AnimationBindingCache.h"
#include "Runtime/animation/bindings/ClipSetBindings.h"
#include "Runtime/animation/playables/AnimationClipPlayable.h"
#include "Runtime/animation/playables/AnimatorControllerPlayable.h"
#include "Runtime/animation/runtime/ClipConstant.h"
#include "Runtime/animation/testing/ClipBuilder.h"
#include "Runtime/animation/testing/FixtureAnimatorController.h"
#include "Runtime/animation/testing/RecordFixtures.h"
#include "Runtime/foundation/hash/CRC32.h"
#include "Runtime/foundation/memory/MemoryManager.h"
#include "Runtime/objects/TypeRegistry.h"
#include "Runtime/objects/gameobject/ComponentAdding.h"
#include "Runtime/objects/gameobject/Destruction.h"
#include "Runtime/objects/gameobject/GameObject.h"
#include "Runtime/objects/transform/Transform.h"
#include "Runtime/testing/LogCapture.h"

using namespace velmora::animation;
using namespace velmora::animation::testing;

namespace {

uint32_t PathHash(const char* path)
{
    return CRC32Finish(CRC32Update(CRC32Begin(), path, std::strlen(path)));
}

void CountClearedBindings(void* userData, Object*, int eventType)
{
    if (eventType == 3)
        ++*static_cast<int*>(userData);
}

class AnimatorAssetLifetimeTest : public AnimatorTest
{
protected:
    // Destroys an asset made by the fixture before the test ends (the fixture forgets it).
    void DestroyAsset(Object* asset)
    {
        assets.erase(std::remove(assets.begin(), assets.end(), asset), assets.end());
        clips.erase(std::remove(clips.begin(), clips.end(), asset), clips.end());
        DestroyObjectImmediate(asset);
    }

    // A clip playable playing clip from 4 s on, played on the Animator.
    AnimationClipPlayable& PlayClip(Animator& animator, AnimationClip* clip)
    {
        auto* played = VorlaNew<AnimationClipPlayable>(kMemLabelDirector);
        playables.push_back(played);
        played->SetClip(clip);
        played->SetTime(4.0);
        animator.Play(played, nullptr);
        return *played;
    }

    float BodyX(GameObject& go) { return Body(go).GetLocalPosition().x; }
};

} // namespace

TEST_F(AnimatorAssetLifetimeTest, AControllerDestroyedWhileBoundStopsTheAnimatorUntilAnotherIsSet)
{
    GameObject& go = MakeHierarchy();
    AnimationClip* clip = MakeClip();
    FixtureAnimatorController* controller = MakeController(clip);
    Animator& animator = AddAnimator(go, controller);
    Frame();
    Frame();
    ASSERT_TRUE(animator.IsBound());
    const float last = BodyX(go);
    ASSERT_GT(last, 0.0f);
    int clears = 0;
    animator.AddEvent(&CountClearedBindings, &clears);

    DestroyAsset(controller);
    EXPECT_GE(clears, 1);
    EXPECT_EQ(animator.GetRuntimeAnimatorController(), nullptr);
    ASSERT_NE(animator.GetOwnControllerPlayable(), nullptr);
    EXPECT_FALSE(animator.GetOwnControllerPlayable()->IsValid());
    // Bound again, without the controller: to no clip and no value of its.
    EXPECT_EQ(animator.GetEvaluationConstant().clipCount, 0u);

    // The frames find nothing to play: the transforms keep their last values.
    Frame();
    Frame();
    EXPECT_EQ(animator.GetEvaluationConstant().clipCount, 0u);
    EXPECT_EQ(BodyX(go), last);

    // Another controller plays.
    animator.SetController(MakeController(clip)->GetInstanceID());
    Frame();
    ASSERT_TRUE(animator.IsBound());
    const float first = BodyX(go);
    Frame();
    EXPECT_GT(BodyX(go), first);
    animator.RemoveEvent(&CountClearedBindings, &clears);
}

// A controller playable made outside the Animator and played on it: the Animator links the
// playable's controller, so the controller's going reaches the playable through it.
TEST_F(AnimatorAssetLifetimeTest, AControllerDestroyedUnderAPlayedControllerPlayableIsLetGoOf)
{
    GameObject& go = MakeHierarchy();
    Animator& animator = AddAnimator(go, nullptr);
    FixtureAnimatorController* controller = MakeController(MakeClip());
    auto* played = VorlaNew<AnimatorControllerPlayable>(kMemLabelDirector);
    playables.push_back(played);
    played->SetController(controller);
    animator.Play(played, nullptr);
    Frame();
    Frame();
    ASSERT_TRUE(animator.IsBound());
    ASSERT_TRUE(played->IsValid());
    const float last = BodyX(go);
    ASSERT_GT(last, 0.0f);

    DestroyAsset(controller);
    EXPECT_FALSE(played->IsValid());
    EXPECT_EQ(played->GetAnimationSource(), nullptr);
    EXPECT_EQ(animator.GetEvaluationConstant().clipCount, 0u);
    // The frames step and evaluate a playable without controller: nothing moves.
    Frame();
    Frame();
    EXPECT_EQ(BodyX(go), last);

    // Another controller, played the same way, plays again.
    auto* again = VorlaNew<AnimatorControllerPlayable>(kMemLabelDirector);
    playables.push_back(again);
    again->SetController(MakeController(MakeClip()));
    animator.Play(again, nullptr);
    Frame();
    const float first = BodyX(go);
    Frame();
    EXPECT_TRUE(animator.IsBound());
    EXPECT_NE(BodyX(go), first);
}

TEST_F(AnimatorAssetLifetimeTest, AnAvatarDestroyedWhileBoundLeavesTheAnimatorOnItsOwnConstant)
{
    GameObject& go = MakeHierarchy();
    Animator& animator = AddAnimator(go, MakeController(MakeClip()));
    auto* avatar =
        static_cast<Avatar*>(CreateObjectByClassID(TestAvatar::kClassID, 0, kMemLabelAnimation, kCreateAndRegister));
    AvatarFixture generic = CreateAvatarFixture(false, alloc);
    avatar->SetConstant(generic.constant);
    animator.SetAvatar(avatar->GetInstanceID());
    Frame();
    ASSERT_TRUE(animator.IsBound());
    ASSERT_EQ(animator.GetAvatarBinding().avatarConstant, generic.constant);

    // The avatar goes with its constant.
    DestroyObjectImmediate(avatar);
    EXPECT_NE(animator.GetAvatarBinding().avatarConstant, generic.constant);
    DestroyAvatarFixture(generic, alloc);

    Frame();
    ASSERT_TRUE(animator.IsBound());
    EXPECT_TRUE(animator.GetAvatarBinding().ownsAvatarConstant);
    EXPECT_EQ(animator.GetAvatar(), nullptr);
    const float x = BodyX(go);
    Frame();
    EXPECT_GT(BodyX(go), x);
}

TEST_F(AnimatorAssetLifetimeTest, APlayedClipDestroyedWhileBoundIsDroppedByTheAnimatorAndItsPlayable)
{
    GameObject& go = MakeHierarchy();
    Animator& animator = AddAnimator(go, nullptr);
    AnimationClip* clip = MakeClip();
    AnimationClipPlayable& played = PlayClip(animator, clip);
    Frame();
    Frame();
    ASSERT_TRUE(animator.IsBound());
    const float last = BodyX(go);
    EXPECT_NEAR(last, static_cast<float>(played.GetTime()), 1e-3f);

    DestroyAsset(clip);
    EXPECT_EQ(played.GetClip(), nullptr);
    // Bound again to what is left: no clip.
    EXPECT_EQ(animator.GetEvaluationConstant().clipCount, 0u);
    Frame();
    Frame();
    EXPECT_EQ(animator.GetEvaluationConstant().clipCount, 0u);
    EXPECT_EQ(BodyX(go), last);

    // Another clip played binds again.
    AnimationClipPlayable& again = PlayClip(animator, MakeClip());
    Frame();
    ASSERT_TRUE(animator.IsBound());
    EXPECT_NEAR(BodyX(go), static_cast<float>(again.GetTime()), 1e-3f);
}

TEST_F(AnimatorAssetLifetimeTest, APlayedClipWhoseCurvesOrBindingsChangeRebindsTheAnimator)
{
    GameObject& go = MakeHierarchy();
    GameObject* wing = CreateGameObjectWithTransform("Wing");
    wing->GetTransform()->SetParent(go.GetTransform(), false);
    Animator& animator = AddAnimator(go, nullptr);
    AnimationClip* clip = MakeClip();
    AnimationClipPlayable& played = PlayClip(animator, clip);
    Frame();
    ASSERT_TRUE(animator.IsBound());
    const Transform& wingTransform = *wing->GetTransform();

    // The curves animate "Wing" now: "Body" keeps its last value.
    CurveBinding binding;
    binding.path = PathHash("Wing");
    binding.attribute = kTargetPosition;
    binding.classID = velmora::animation::kTransformClassID;
    int clears = 0;
    animator.AddEvent(&CountClearedBindings, &clears);
    clip->SetBindings(&binding, 1);
    EXPECT_GE(clears, 1);
    EXPECT_TRUE(animator.IsBound());
    const float body = BodyX(go);
    Frame();
    Frame();
    EXPECT_EQ(BodyX(go), body);
    EXPECT_NEAR(wingTransform.GetLocalPosition().x, static_cast<float>(played.GetTime()), 1e-3f);

    // New curves: x = 2 t.
    const AnimationCurve curves[3] = {MakeLine(0.0f, 0.0f, 10.0f, 20.0f), MakeLine(0.0f, 0.0f, 10.0f, 0.0f),
                                      MakeLine(0.0f, 0.0f, 10.0f, 0.0f)};
    ClipBuilder builder(30.0f);
    for (const AnimationCurve& curve : curves)
        builder.AddCurve(curve, ClipCurveKind::kStreamed);
    builder.SetTimeRange(0.0f, 10.0f);
    clears = 0;
    ASSERT_TRUE(clip->SetRuntimeConstant(builder.Build(alloc), &alloc));
    EXPECT_GE(clears, 1);
    EXPECT_TRUE(animator.IsBound());
    Frame();
    Frame();
    EXPECT_NEAR(wingTransform.GetLocalPosition().x, 2.0f * static_cast<float>(played.GetTime()), 2e-3f);
    animator.RemoveEvent(&CountClearedBindings, &clears);
}

TEST_F(AnimatorAssetLifetimeTest, AClipWhoseCurvesFallShortOfItsBindingsAnimatesNothing)
{
    CurveBinding body;
    body.path = PathHash("Body");
    body.attribute = kTargetPosition;
    body.classID = kTransformClassID;

    // One curve under a position binding (three curves): refused when it is given.
    auto* shortClip = static_cast<AnimationClip*>(
        CreateObjectByClassID(TestClip::kClassID, 0, kMemLabelAnimation, kCreateAndRegister));
    shortClip->SetName("Short");
    clips.push_back(shortClip);
    const AnimationCurve line = MakeLine(0.0f, 0.0f, 10.0f, 10.0f);
    ClipBuilder one(30.0f);
    one.AddCurve(line, ClipCurveKind::kStreamed);
    one.SetTimeRange(0.0f, 10.0f);
    shortClip->SetBindings(&body, 1);
    {
        LogCapture log;
        ClipRuntimeConstant* constant = one.Build(alloc);
        EXPECT_FALSE(shortClip->SetRuntimeConstant(constant, &alloc));
        alloc.Deallocate(constant);
        ASSERT_EQ(log.messages.size(), 1u);
        EXPECT_TRUE(log.Contains("'Short'")) << log.messages[0];
    }
    GameObject& refused = MakeHierarchy("Refused");
    Animator& refusedAnimator = AddAnimator(refused, MakeController(shortClip));

    // A played clip whose bindings grow past its curves: the Animator lets go of its values.
    GameObject& grown = MakeHierarchy("Grown");
    GameObject* wing = CreateGameObjectWithTransform("Wing");
    wing->GetTransform()->SetParent(grown.GetTransform(), false);
    AnimationClip* clip = MakeClip();
    Animator& grownAnimator = AddAnimator(grown, MakeController(clip));
    for (int i = 0; i < 3; ++i)
        Frame();
    ASSERT_TRUE(grownAnimator.IsBound());
    const float before = BodyX(grown);
    EXPECT_GT(before, 0.0f);
    {
        LogCapture log;
        CurveBinding wingPosition = body;
        wingPosition.path = PathHash("Wing");
        const CurveBinding two[] = {body, wingPosition};
        clip->SetBindings(two, 2);
        EXPECT_EQ(clip->GetRuntimeConstant(), nullptr);
        for (int i = 0; i < 3; ++i)
            Frame();
        ASSERT_EQ(log.messages.size(), 1u);
        EXPECT_TRUE(log.Contains("cannot be evaluated")) << log.messages[0];
    }
    EXPECT_EQ(BodyX(refused), 0.0f);
    EXPECT_EQ(BodyX(grown), before);
    EXPECT_EQ(wing->GetTransform()->GetLocalPosition().x, 0.0f);
    EXPECT_TRUE(refusedAnimator.IsBound());
}
