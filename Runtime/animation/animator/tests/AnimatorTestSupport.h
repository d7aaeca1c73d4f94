// Stand-ins and a fixture for the Animator tests: the clip and avatar asset classes, a
// component answering "OnAnimatorMove", and hierarchies with an Animator playing a fixture
// controller whose clip moves the child "Body" along x (x = time).
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "Runtime/animation/AnimationClip.h"
#include "Runtime/animation/Animator.h"
#include "Runtime/animation/Avatar.h"
#include "Runtime/animation/runtime/VelmoraAllocator.h"
#include "Runtime/animation/testing/FixtureAnimatorController.h"
#include "Runtime/objects/gameobject/Component.h"
#include "Runtime/objects/testing/StandInClass.h"

class GameObject;
class Playable;
class Transform;

typedef StandIn<74, 130, AnimationClip> TestClip;
typedef StandIn<90, 130, Avatar> TestAvatar;

// Answers "OnAnimatorMove" by placing its transform at `place`.
class MoveHandler : public Component
{
public:
    // An id no engine class takes.
    static constexpr int32_t kClassID = 325;
    static ClassTypeInfo s_TypeInfo;
    MoveHandler(MemoryLabel label, CreationMode mode) : Component(label, mode) {}
    int32_t GetClassIDVirtual() const override { return kClassID; }
    static Object* Produce(MemoryLabel label, CreationMode mode);
    static void RegisterTypeOnce();
    static void InitializeClass();

    int calls = 0;
    Vector3f place{5.0f, 0.0f, 0.0f};
};

void RegisterAnimatorTestClasses();

class AnimatorTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // "Boss" with the child "Body".
    GameObject& MakeHierarchy(const char* name = "Boss");
    // x, y, z of "Body" from 0 at 0 s to 10 at 10 s (y and z stay 0).
    AnimationClip* MakeClip();
    // One layer, one state playing clip 0 at its own rate (the state is 10 s long).
    FixtureAnimatorController* MakeController(AnimationClip* clip);
    Animator& AddAnimator(GameObject& go, FixtureAnimatorController* controller);
    Transform& Body(GameObject& root);
    // Three frames, then the skeleton bindings of an Animator without transform hierarchy,
    // whose one exposed transform must be "Body"; null, with a failure, otherwise.
    const velmora::animation::SkeletonTransformBindings* ExposedBodyAfterFrames(Animator& animator, GameObject& root);
    static void Frame();

    velmora::memory::VelmoraAllocator alloc{kMemLabelAnimation};
    std::vector<GameObject*> roots;
    std::vector<AnimationClip*> clips;
    std::vector<Object*> assets;
    std::vector<Playable*> playables;
};
