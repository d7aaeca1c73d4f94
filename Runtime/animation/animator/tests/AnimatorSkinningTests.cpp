// The animation module interface as the skinned renderer uses it: bones mapped onto an
// optimised Animator's skeleton, the Animator's fence, the skinning pose job, and a skinned
// renderer following an Animator's pose through the player loop, and an exposed child whose
// other renderers are never taken for a skinned one.
#include <cmath>

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/recording/GfxDeviceRecording.h"
#include "Runtime/animation/AnimationInterface.h"
#include "Runtime/animation/animator/tests/AnimatorTestSupport.h"
#include "Runtime/animation/bindings/SceneBindings.h"
#include "Runtime/animation/runtime/AvatarConstant.h"
#include "Runtime/animation/runtime/Skeleton.h"
#include "Runtime/animation/testing/AnimationFixtures.h"
#include "Runtime/foundation/memory/MemoryManager.h"
#include "Runtime/foundation/modules/ModuleInterfaces.h"
#include "Runtime/meshes/MeshRenderer.h"
#include "Runtime/meshes/skinning/tests/SkinningTestSupport.h"
#include "Runtime/objects/gameobject/ComponentAdding.h"
#include "Runtime/objects/gameobject/Destruction.h"
#include "Runtime/objects/gameobject/GameObject.h"
#include "Runtime/objects/transform/Transform.h"
#include "Runtime/testing/LogCapture.h"

using namespace velmora::animation;
using namespace velmora::animation::testing;

namespace {

const char kMismatch[] = "The input bones do not match the skeleton of the Avatar(%s).\nPlease check if the Avatar is "
                         "generated in optimized mode, or if the Avatar is valid for the attached SkinnedMeshRenderer.";

std::string Mismatch(const char* name)
{
    std::string text = kMismatch;
    text.replace(text.find("%s"), 2, name);
    return text;
}

void ExpectMatrixNear(const Matrix4x4f& expected, const Matrix4x4f& actual, float epsilon = 1e-4f)
{
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(expected[i], actual[i], epsilon) << "element " << i;
}

// Optimised Animators on "Boss" (with "Body") over the generic skeleton ("", "Body",
// "Body/Tip", one unit apart along y) without root motion.
class AnimatorSkinningTest : public AnimatorTest
{
protected:
    void SetUp() override
    {
        AnimatorTest::SetUp();
        generic = CreateGenericFixture(alloc);
        constant = CreateAvatarConstant(generic.skeleton, generic.pose, generic.pose, nullptr, nullptr, -1,
                                        velmora::math::xformIdentity(), alloc);
        // The node ids are the paths' hashes: the transforms below the root are exposed by them.
        constant->m_SkeletonPathHashCount = generic.skeleton->m_Count;
        constant->m_SkeletonPathHashArray.Set(generic.skeleton->m_NodeIds.Get());
        avatar = static_cast<Avatar*>(
            CreateObjectByClassID(TestAvatar::kClassID, 0, kMemLabelAnimation, kCreateAndRegister));
        avatar->SetName("Skeleton");
        avatar->SetConstant(constant);
        assets.push_back(avatar);
        if (!IsGfxDevicePresent()) {
            device = VorlaNew<GfxDeviceRecording>(kMemLabelGfxDevice);
            SetGfxDevice(device);
        }
    }
    void TearDown() override
    {
        objects.Clear();
        AnimatorTest::TearDown();
        if (device != nullptr) {
            SetGfxDevice(nullptr);
            VorlaDelete(device, kMemLabelGfxDevice);
        }
        DestroyAvatarConstant(constant, alloc);
        DestroyGenericFixture(generic, alloc);
    }

    Animator& Optimised(GameObject& go, bool hierarchy = false, bool withAvatar = true)
    {
        auto* animator = static_cast<Animator*>(AddComponent(go, Animator::kClassID));
        animator->SetHasTransformHierarchy(hierarchy);
        if (withAvatar)
            animator->SetAvatar(avatar->GetInstanceID());
        animator->SetController(MakeController(MakeClip())->GetInstanceID());
        return *animator;
    }

    GenericFixture generic;
    AvatarConstant* constant = nullptr;
    Avatar* avatar = nullptr;
    GfxDeviceRecording* device = nullptr;
    SkinningObjects objects;
};

} // namespace

TEST_F(AnimatorSkinningTest, BonesMapOntoAnOptimisedAnimatorsSkeletonOnly)
{
    IAnimation& animation = *GetAnimationInterface();
    GameObject& go = MakeHierarchy();
    Animator& optimised = Optimised(go);
    GameObject& other = MakeHierarchy("Hierarchy");
    Animator& hierarchy = Optimised(other, true);
    GameObject& bare = MakeHierarchy("Bare");
    Animator& withoutAvatar = Optimised(bare, false, false);
    const uint32_t body = FixtureNodeId("Body"), tip = FixtureNodeId("Body/Tip");
    struct Case
    {
        const char* what;
        Animator* animator;
        std::vector<uint32_t> bones;
        bool result;
        std::vector<uint16_t> indices;
        const char* logged;
    } cases[] = {
        {"all known", &optimised, {tip, body, 0}, true, {2, 1, 0}, nullptr},
        {"no bones", &optimised, {}, true, {}, nullptr},
        {"unknown first bone", &optimised, {12345, body}, false, {0xFFFF, 7}, "Skeleton"},
        {"unknown second bone", &optimised, {body, 12345, tip}, false, {1, 0xFFFF, 7}, "Skeleton"},
        {"transform hierarchy", &hierarchy, {body}, false, {7}, nullptr},
        {"no avatar: a skeleton-less default", &withoutAvatar, {body}, false, {7}, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint16_t> out(c.indices.size(), 7);
        LogCapture log;
        EXPECT_EQ(
            animation.MapBonesToSkeleton(c.animator, c.bones.data(), static_cast<int>(c.bones.size()), out.data()),
            c.result);
        EXPECT_EQ(out, c.indices);
        if (c.logged == nullptr) {
            EXPECT_TRUE(log.messages.empty());
            continue;
        }
        ASSERT_EQ(log.messages.size(), 1u);
        EXPECT_TRUE(log.Contains(Mismatch(c.logged).c_str()));
    }
    // Not an Animator at all.
    uint16_t index = 7;
    const uint32_t one = body;
    EXPECT_FALSE(animation.MapBonesToSkeleton(go.GetTransform(), &one, 1, &index));
    EXPECT_TRUE(animation.GetAnimatorJobFence(&optimised).IsEmpty());
}

TEST_F(AnimatorSkinningTest, ThePoseJobGivesTheDefaultPoseAtTheBodyBeforeAnEvaluationAndIdentityWithoutAPose)
{
    GameObject& go = MakeHierarchy();
    Quaternionf quarter;
    quarter.x = 0.0f;
    quarter.y = 0.0f;
    quarter.z = std::sqrt(0.5f);
    quarter.w = std::sqrt(0.5f);
    go.GetTransform()->SetPosition(Vector3f(3.0f, 0.0f, 0.0f));
    go.GetTransform()->SetRotation(quarter);
    Animator& animator = Optimised(go);
    ASSERT_TRUE(animator.IsBound());
    ASSERT_FALSE(animator.GetAvatarBinding().avatarMemory->m_SkeletonPoseOutputReady);
    SkeletonPoseJobFunction job = GetAnimationInterface()->GetSkeletonPoseJobFunction();
    ASSERT_EQ(job, &ComputeSkinPoseJob);

    // World matrices: a quarter turn about z sends the default pose's +y to -x.
    const uint16_t nodes[2] = {1, 2};
    Matrix4x4f out[2];
    SkeletonPoseJobRecord record;
    record.animator = &animator;
    record.skeletonIndices = nodes;
    record.rootIndex = 1;
    record.count = 2;
    record.flag = true;
    record.output = out;
    job(&record);
    Matrix4x4f expected;
    expected.SetTranslationRotation(Vector3f(2.0f, 0.0f, 0.0f), quarter);
    ExpectMatrixNear(expected, out[0]);
    expected.SetTranslationRotation(Vector3f(1.0f, 0.0f, 0.0f), quarter);
    ExpectMatrixNear(expected, out[1]);

    // Relative to the root bone, then times the bind poses.
    record.flag = false;
    job(&record);
    ExpectMatrixNear(Matrix4x4f(), out[0]);
    ExpectMatrixNear(TranslationMatrix(0.0f, 1.0f, 0.0f), out[1]);
    const Matrix4x4f poses[2] = {TranslationMatrix(0.0f, 0.0f, 5.0f), TranslationMatrix(0.0f, -1.0f, 0.0f)};
    Mesh& mesh = objects.NewMesh(3, kPositionBit);
    mesh.SetBindPoses(poses, 2);
    record.meshData = &mesh.GetSharedData();
    job(&record);
    ExpectMatrixNear(TranslationMatrix(0.0f, 0.0f, 5.0f), out[0]);
    ExpectMatrixNear(Matrix4x4f(), out[1]);

    // A bound Animator that writes its transforms keeps no global pose.
    GameObject& other = MakeHierarchy("Hierarchy");
    Animator& hierarchy = Optimised(other, true);
    ASSERT_TRUE(hierarchy.IsBound());
    for (Matrix4x4f& m : out)
        m.SetZero();
    record.animator = &hierarchy;
    LogCapture log;
    job(&record);
    EXPECT_EQ(log.messages.size(), 1u);
    EXPECT_TRUE(log.Contains("no animated pose. thread failure."));
    ExpectMatrixNear(Matrix4x4f(), out[0], 0.0f);
    ExpectMatrixNear(Matrix4x4f(), out[1], 0.0f);
}

TEST_F(AnimatorSkinningTest, ASkinnedRendererFollowsTheAnimatorsPoseAndMapsAgainAfterItRebinds)
{
    GameObject& go = MakeHierarchy();
    go.GetTransform()->SetPosition(Vector3f(3.0f, 0.0f, 0.0f));
    // The renderer on "Body": its root bone is found by its path below the Animator.
    GameObject& bodyObject = Body(go).GetGameObject();
    Mesh& mesh = objects.NewMesh(3, kPositionBit);
    SkinningObjects::Write(mesh, kShaderChannelVertex, {0, 0, 0, 1, 0, 0, 0, 1, 0}, 3);
    const Matrix4x4f poses[2] = {Matrix4x4f(), TranslationMatrix(0.0f, -1.0f, 0.0f)};
    mesh.SetBindPoses(poses, 2);
    const uint32_t hashes[2] = {FixtureNodeId("Body"), FixtureNodeId("Body/Tip")};
    mesh.SetBoneNameHashes(hashes, 2);
    std::vector<BoneInfluence> skin(3);
    for (size_t v = 0; v < skin.size(); ++v) {
        skin[v].weight[0] = 1.0f;
        skin[v].boneIndex[0] = static_cast<int32_t>(v % 2);
    }
    mesh.SetBoneWeights(skin.data(), 3);
    auto* renderer = static_cast<SkinnedMeshRenderer*>(AddComponent(bodyObject, TestSkinnedMeshRenderer::kClassID));
    ASSERT_NE(renderer, nullptr);
    renderer->SetMesh(mesh.GetInstanceID());
    renderer->SetInSkinnedList(true);
    Animator& animator = Optimised(go);

    // The bones as the Animator posed them: "Body" is an exposed transform it wrote, the
    // tip one unit above it.
    auto expectPose = [&](const char* when) {
        SCOPED_TRACE(when);
        ASSERT_TRUE(renderer->HasAnimatorBinding());
        EXPECT_EQ(renderer->GetSkeletonIndices().size(), 2u);
        EXPECT_EQ(renderer->GetRootSkeletonIndex(), 1);
        ASSERT_TRUE(animator.GetAvatarBinding().avatarMemory->m_SkeletonPoseOutputReady);
        Matrix4x4f bones[2];
        ASSERT_TRUE(renderer->GetBoneWorldMatrices(bones, 2));
        const Transform& body = Body(go);
        ExpectMatrixNear(body.GetLocalToWorldMatrix(), bones[0]);
        ExpectMatrixNear(body.GetLocalToWorldMatrix() * TranslationMatrix(0.0f, 1.0f, 0.0f), bones[1]);
    };
    Frame();
    Frame();
    expectPose("after the player loop");
    EXPECT_GT(Body(go).GetLocalPosition().x, 0.0f);

    // Rebinding starts the state again; the renderer maps again and follows.
    animator.ClearBindings();
    EXPECT_FALSE(renderer->HasAnimatorBinding());
    Frame();
    expectPose("mapped again after the Animator rebound");
    const float rebound = Body(go).GetLocalPosition().x;
    Frame();
    expectPose("a frame later");
    EXPECT_GT(Body(go).GetLocalPosition().x, rebound);

    // A destroyed mesh is forgotten, and the mapping made from it goes at the next frame.
    DestroySingleObject(&mesh);
    EXPECT_EQ(renderer->GetMesh(), nullptr);
    Frame();
    EXPECT_FALSE(renderer->HasAnimatorBinding());
    Matrix4x4f bones[2];
    EXPECT_FALSE(renderer->GetBoneWorldMatrices(bones, 2));

    // An Animator that goes takes the mapping with it.
    DestroyObjectImmediate(&animator);
    EXPECT_FALSE(renderer->HasAnimatorBinding());
    Frame();
    EXPECT_FALSE(renderer->HasAnimatorBinding());
    renderer->SetInSkinnedList(false);
}

// A mesh renderer shares the renderer's class id with the skinned one: binding the exposed
// transforms through the player loop reads only a real skinned renderer's mesh.
TEST_F(AnimatorSkinningTest, AMeshRendererOnAnExposedChildIsNotTakenForASkinnedOne)
{
    const struct
    {
        const char* what;
        bool meshRenderer, skinned;
    } cases[] = {
        {"a mesh renderer alone", true, false},
        {"a mesh renderer before a skinned one", true, true},
        {"a skinned renderer alone", false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        GameObject& go = MakeHierarchy();
        GameObject& child = Body(go).GetGameObject();
        Mesh& mesh = objects.NewMesh(3, kPositionBit);
        if (c.meshRenderer) {
            auto* plain = static_cast<MeshRenderer*>(AddComponent(child, MeshRenderer::kClassID));
            ASSERT_NE(plain, nullptr);
            plain->SetSharedMesh(mesh.GetInstanceID());
        }
        if (c.skinned) {
            auto* skinned = static_cast<SkinnedMeshRenderer*>(AddComponent(child, TestSkinnedMeshRenderer::kClassID));
            ASSERT_NE(skinned, nullptr);
            skinned->SetMesh(mesh.GetInstanceID());
        }
        Animator& animator = Optimised(go);
        const SkeletonTransformBindings* bindings = ExposedBodyAfterFrames(animator, go);
        ASSERT_NE(bindings, nullptr);
        // "Body" is node 1; the mesh has no root bone, so the path's node stays.
        EXPECT_EQ(bindings->exposed[0].nameIndex, 1);
        EXPECT_EQ(bindings->exposed[0].skeletonIndex, 1);
        EXPECT_GT(Body(go).GetLocalPosition().x, 0.0f) << "the Animator plays the exposed transform";
        DestroyObjectImmediate(&animator);
    }
}
