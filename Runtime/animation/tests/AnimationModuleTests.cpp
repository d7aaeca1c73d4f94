// The animation module as engine start-up installs it: the interface with the renderers'
// bindings, the skinned-mesh pose hook, the module's own start and clean-up, the labelled
// allocator and object references.
#include <gtest/gtest.h>

#include <cstring>

#include "Runtime/animation/AnimationInterface.h"
#include "Runtime/animation/AnimationModule.h"
#include "Runtime/animation/runtime/VelmoraAllocator.h"
#include "Runtime/camera/RendererAnimationBinding.h"
#include "Runtime/foundation/callbacks/GlobalCallbacks.h"
#include "Runtime/foundation/math/Matrix4x4.h"
#include "Runtime/foundation/modules/ModuleInterfaces.h"
#include "Runtime/meshes/SpriteRenderer.h"
#include "Runtime/objects/gameobject/ComponentAdding.h"
#include "Runtime/objects/gameobject/Destruction.h"
#include "Runtime/objects/gameobject/GameObject.h"
#include "Runtime/testing/LogCapture.h"

TEST(AnimationModule, EngineStartUpInstallsTheInterfaceWithTheRendererBindingsAndThePoseHook)
{
    IAnimation* animation = GetAnimationInterface();
    ASSERT_EQ(animation, &GetVelmoraAnimation());
    EXPECT_NE(animation->FindBinding(Renderer::kClassID, kRendererMaterialSlotBindingKind), nullptr);
    EXPECT_NE(animation->FindBinding(Renderer::kClassID, kRendererPropertyBindingKind), nullptr);
    EXPECT_NE(animation->FindBinding(SpriteRenderer::kClassID, kSpriteRendererBindingKind), nullptr);
    ASSERT_NE(GetSkinnedMeshPoseJobHook(), nullptr);
    EXPECT_EQ(animation->GetSkeletonPoseJobFunction(), GetSkinnedMeshPoseJobHook());

    Matrix4x4f bones[2];
    for (Matrix4x4f& bone : bones)
        for (int i = 0; i < 16; ++i)
            bone[i] = 7.0f;
    // Without an Animator there is no pose: identity, reported.
    SkeletonPoseJobRecord record;
    record.count = 2;
    record.output = bones;
    LogCapture log;
    animation->GetSkeletonPoseJobFunction()(&record);
    EXPECT_TRUE(log.Contains("no animated pose. thread failure."));
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(bones[1][i], i % 5 == 0 ? 1.0f : 0.0f) << i;
}

TEST(AnimationModule, CleanUpEmptiesTheSlotAndTheHookAndStartUpRestoresTheSameRegistry)
{
    VelmoraAnimation& animation = GetVelmoraAnimation();
    CleanupAnimationModule();
    EXPECT_EQ(GetAnimationInterface(), nullptr);
    EXPECT_EQ(GetSkinnedMeshPoseJobHook(), nullptr);
    EXPECT_EQ(animation.GetSkeletonPoseJobFunction(), nullptr);
    // The object outlives the slot: class clean-up still unregisters through it.
    EXPECT_NE(animation.FindBinding(SpriteRenderer::kClassID, kSpriteRendererBindingKind), nullptr);

    InitializeAnimationModule();
    EXPECT_EQ(GetAnimationInterface(), &animation);
    EXPECT_NE(GetSkinnedMeshPoseJobHook(), nullptr);
    EXPECT_NE(animation.FindBinding(Renderer::kClassID, kRendererMaterialSlotBindingKind), nullptr);
    // A second start keeps what is installed.
    InitializeAnimationModule();
    EXPECT_EQ(GetAnimationInterface(), &animation);
}

TEST(AnimationModule, RegistrationFillsTheThreeModuleLists)
{
    GlobalCallbacks block{};
    RegisterAnimationModule(block);
    EXPECT_EQ(block.onModulesInitialize.count, 1);
    EXPECT_EQ(block.onModulesCleanup.count, 1);
    EXPECT_EQ(block.unused.count, 1);
    block.unused.Invoke();
    EXPECT_EQ(GetAnimationInterface(), &GetVelmoraAnimation());
}

TEST(AnimationModule, ResolvePPtrGivesLiveObjectsAndNullForNone)
{
    EXPECT_EQ(ResolvePPtr(0), nullptr);
    EXPECT_EQ(ResolvePPtr(-987654), nullptr);
    GameObject* go = CreateGameObjectWithTransform("Resolved");
    ASSERT_NE(go, nullptr);
    const int32_t id = go->GetInstanceID();
    EXPECT_EQ(ResolvePPtr(id), go);
    DestroyObjectImmediate(go);
    EXPECT_EQ(ResolvePPtr(id), nullptr);
}

TEST(VelmoraAllocator, AllocatesAlignedUnderItsLabel)
{
    velmora::memory::VelmoraAllocator allocator(kMemLabelAnimation);
    EXPECT_EQ(allocator.GetLabel(), static_cast<uint32_t>(kMemLabelAnimation));
    velmora::memory::Allocator& base = allocator;
    for (size_t align : {4u, 16u, 64u}) {
        void* block = base.Allocate(100, align);
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % align, 0u);
        std::memset(block, 0xAB, 100);
        base.Deallocate(block);
    }
}
