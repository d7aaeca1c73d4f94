// Clip sets merged from built clips, bound to a GameObject hierarchy and written back: one
// rotation slot for quaternion and Euler curves, constant transforms moved last and trimmed
// when the scene holds them, root slots, destroyed targets, and the write-back rules.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Runtime/animation/AnimationClip.h"
#include "Runtime/animation/bindings/AnimationBindingCache.h"
#include "Runtime/animation/bindings/AnimationWriteBack.h"
#include "Runtime/animation/bindings/ClipSetBindings.h"
#include "Runtime/animation/bindings/SceneBindings.h"
#include "Runtime/animation/runtime/AvatarConstant.h"
#include "Runtime/animation/runtime/ClipConstant.h"
#include "Runtime/animation/runtime/ControllerConstant.h"
#include "Runtime/animation/runtime/Human.h"
#include "Runtime/animation/runtime/Skeleton.h"
#include "Runtime/animation/runtime/ValueArray.h"
#include "Runtime/animation/runtime/VelmoraAllocator.h"
#include "Runtime/animation/testing/AnimationFixtures.h"
#include "Runtime/animation/testing/ClipBuilder.h"
#include "Runtime/animation/tests/TestAnimationClip.h"
#include "Runtime/camera/Camera.h"
#include "Runtime/foundation/hash/CRC32.h"
#include "Runtime/foundation/math/Quaternion.h"
#include "Runtime/foundation/math/Vector3.h"
#include "Runtime/foundation/memory/MemoryLabels.h"
#include "Runtime/objects/gameobject/ComponentAdding.h"
#include "Runtime/objects/gameobject/Destruction.h"
#include "Runtime/objects/gameobject/GameObject.h"
#include "Runtime/objects/testing/StandInClass.h"
#include "Runtime/objects/transform/Transform.h"

using namespace velmora::animation;
using velmora::animation::testing::ClipBuilder;
using velmora::animation::testing::ClipCurveKind;
using velmora::animation::testing::MakeLine;

namespace {

uint32_t PathCrc(const char* text)
{
    return CRC32Finish(CRC32Update(CRC32Begin(), text, std::strlen(text)));
}

CurveBinding TransformCurve(const char* path, uint32_t attribute, uint8_t customType = 0)
{
    CurveBinding binding;
    binding.path = *path != 0 ? PathCrc(path) : 0;
    binding.attribute = attribute;
    binding.classID = kTransformClassID;
    binding.customType = customType;
    return binding;
}

CurveBinding Property(const char* path, uint16_t classID, const char* attribute, uint8_t customType = 0)
{
    CurveBinding binding;
    binding.path = *path != 0 ? PathCrc(path) : 0;
    binding.attribute = PathCrc(attribute);
    binding.classID = classID;
    binding.customType = customType;
    return binding;
}

// A clip whose bindings each take their curves in order: animated bindings get streamed
// lines, constant ones constant curves of the given values.
class ClipMaker
{
public:
    void Animated(const CurveBinding& binding)
    {
        m_Streamed.push_back(binding);
        for (uint32_t i = 0; i < BindingCurveCount(binding); ++i)
            m_Curves.push_back({MakeLine(0.0f, 0.0f, 1.0f, 1.0f + i), ClipCurveKind::kStreamed});
    }
    void Constant(const CurveBinding& binding, std::vector<float> values)
    {
        m_Constant.push_back(binding);
        for (float v : values)
            m_Curves.push_back({MakeLine(0.0f, v, 1.0f, v), ClipCurveKind::kConstant});
    }
    AnimationClip* Make(velmora::memory::Allocator& alloc)
    {
        auto* clip = static_cast<AnimationClip*>(TestAnimationClip::Produce(kMemLabelAnimation, kCreateUnregistered));
        ClipBuilder builder(30.0f);
        for (const Curve& curve : m_Curves)
            builder.AddCurve(curve.curve, curve.kind);
        std::vector<CurveBinding> bindings = m_Streamed;
        bindings.insert(bindings.end(), m_Constant.begin(), m_Constant.end());
        clip->SetBindings(bindings.data(), bindings.size());
        EXPECT_TRUE(clip->SetRuntimeConstant(builder.Build(alloc), &alloc));
        return clip;
    }

private:
    struct Curve
    {
        AnimationCurve curve;
        ClipCurveKind kind;
    };
    std::vector<Curve> m_Curves;
    std::vector<CurveBinding> m_Streamed, m_Constant;
};

class ClipSetTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        DestroyClipSetBindings(set, alloc);
        for (AnimationClip* clip : clips)
            DestroyObjectImmediate(clip);
    }
    ClipSetBindings* Merge()
    {
        set = CreateClipSetBindings(clips.data(), clips.size(), alloc);
        return set;
    }

    velmora::memory::VelmoraAllocator alloc{kMemLabelAnimation};
    std::vector<AnimationClip*> clips;
    ClipSetBindings* set = nullptr;
};

} // namespace

TEST_F(ClipSetTest, QuaternionAndEulerCurvesShareARotationAndConstantsSortLast)
{
    ClipMaker first;
    first.Animated(TransformCurve("Arm", kTargetRotation));
    first.Animated(Property("", 95, "Speed", kAnimatorCustomType));
    first.Constant(TransformCurve("Leg", kTargetPosition), {1.0f, 2.0f, 3.0f});
    first.Constant(Property("Arm", Camera::kClassID, "m_Depth"), {4.0f});
    ClipMaker second;
    second.Animated(TransformCurve("Arm", kTargetEulerRotation, 14));
    second.Constant(TransformCurve("Leg", kTargetPosition), {1.0f, 2.0f, 3.0f});
    clips = {first.Make(alloc), nullptr, second.Make(alloc)};
    ASSERT_NE(Merge(), nullptr);

    ASSERT_EQ(set->transformBindingCount, 2u);
    EXPECT_EQ(set->transformBindings[0].path, PathCrc("Arm"));
    EXPECT_EQ(set->transformBindings[0].attribute, static_cast<uint32_t>(kTargetRotation));
    EXPECT_EQ(set->transformBindings[1].path, PathCrc("Leg"));
    EXPECT_EQ(set->animatedTransformCount, 1u);
    ASSERT_EQ(set->defaultValueCount, 3u);
    EXPECT_EQ(std::vector<float>(set->defaultValues, set->defaultValues + 3), (std::vector<float>{1, 2, 3}));
    // The constant float stays animated; the Animator curve is in no list.
    ASSERT_EQ(set->floatBindingCount, 1u);
    EXPECT_EQ(set->floatBindings[0].classID, Camera::kClassID);
    EXPECT_EQ(set->pptrBindingCount, 0u);

    const AnimationSet& animationSet = *set->animationSet;
    ASSERT_EQ(animationSet.clipCount, 3u);
    const ClipBindingMaps& a = animationSet.clips[0];
    const ClipBindingMaps& b = animationSet.clips[2];
    EXPECT_EQ(a.quaternionMap[0], 0);
    EXPECT_EQ(a.eulerMap[0], -1);
    EXPECT_EQ(a.positionMap[0], 5);
    EXPECT_EQ(a.floatMap[0], 8);
    EXPECT_EQ(a.curveCount, 9u);
    EXPECT_EQ(b.quaternionMap[0], -1);
    EXPECT_EQ(b.eulerMap[0], 0);
    EXPECT_EQ(b.eulerOrder[0], 4);
    EXPECT_EQ(b.positionMap[0], 3);
    EXPECT_EQ(b.floatMap[0], -1);
    EXPECT_EQ(b.curveCount, 3u);
    EXPECT_EQ(animationSet.clips[1].floatMap, nullptr);

    const ValueArrayConstant& values = *animationSet.values;
    ASSERT_EQ(values.m_Count, 3u);
    const ValueConstant* v = values.m_ValueArray.Get();
    EXPECT_EQ(v[0].m_Type, kFloatType);
    EXPECT_EQ(v[0].m_Id, PathCrc("m_Depth"));
    EXPECT_EQ(v[1].m_Type, kQuaternionType);
    EXPECT_EQ(v[2].m_Type, kPositionType);
    EXPECT_EQ(v[2].m_Id, PathCrc("Leg"));
    EXPECT_EQ(animationSet.gravityWeightIndex, -1);
}

TEST_F(ClipSetTest, AConstantThatDiffersInOneClipIsAnimated)
{
    ClipMaker first, second;
    first.Constant(TransformCurve("Leg", kTargetPosition), {1.0f, 2.0f, 3.0f});
    second.Constant(TransformCurve("Leg", kTargetPosition), {1.0f, 2.0f, 4.0f});
    clips = {first.Make(alloc), second.Make(alloc)};
    Merge();
    EXPECT_EQ(set->animatedTransformCount, 1u);
    EXPECT_EQ(set->defaultValueCount, 0u);
}

TEST_F(ClipSetTest, AnEmptyClipListGivesNothing)
{
    Merge();
    EXPECT_EQ(set->floatBindingCount + set->pptrBindingCount + set->transformBindingCount + set->defaultValueCount, 0u);
    EXPECT_EQ(set->animatedTransformCount, 0u);
    EXPECT_EQ(set->animationSet->values->m_Count, 0u);
}

namespace {

// Root / { Arm (Camera), Leg, Leg } with one clip set bound over it.
class SceneBindingTest : public ClipSetTest
{
protected:
    void SetUp() override
    {
        root = CreateGameObjectWithTransform("Root");
        arm = CreateGameObjectWithTransform("Arm");
        leg = CreateGameObjectWithTransform("Leg");
        otherLeg = CreateGameObjectWithTransform("Leg");
        for (GameObject* go : {arm, leg, otherLeg})
            go->GetTransform()->SetParent(root->GetTransform());
        camera = static_cast<Camera*>(AddComponent(*arm, Camera::kClassID));
        ASSERT_NE(camera, nullptr);
    }
    void TearDown() override
    {
        DestroySceneBindings(scene, alloc);
        if (root != nullptr)
            DestroyGameObjectHierarchy(*root);
        ClipSetTest::TearDown();
    }
    void Bind(ClipMaker& maker, bool trim)
    {
        clips = {maker.Make(alloc)};
        Merge();
        scene = BindClipSetToHierarchy(*set, *root->GetTransform(), nullptr, controller, trim, alloc);
        ASSERT_NE(scene, nullptr);
    }

    GameObject* root = nullptr;
    GameObject* arm = nullptr;
    GameObject* leg = nullptr;
    GameObject* otherLeg = nullptr;
    Camera* camera = nullptr;
    SceneBindings* scene = nullptr;
    const ControllerConstant* controller = nullptr;
};

} // namespace

TEST_F(SceneBindingTest, SiblingsOfOneNameResolveToTheFirstAndTheRootRecordsItsSlots)
{
    ClipMaker maker;
    maker.Animated(TransformCurve("Leg", kTargetPosition));
    maker.Animated(TransformCurve("", kTargetPosition));
    maker.Animated(TransformCurve("", kTargetScale));
    maker.Animated(TransformCurve("Missing", kTargetScale));
    Bind(maker, false);
    ASSERT_EQ(scene->transformBindingCount, 4u);
    // Positions by path order, then scales.
    std::vector<Object*> targets;
    for (uint64_t i = 0; i < scene->transformBindingCount; ++i)
        targets.push_back(scene->transformBindings[i].targetObject);
    const bool rootFirst = set->transformBindings[0].path == 0;
    EXPECT_EQ(targets[rootFirst ? 1 : 0], leg->GetTransform());
    EXPECT_EQ(scene->rootPositionSlot, rootFirst ? 0 : 1);
    EXPECT_EQ(scene->rootRotationSlot, -1);
    EXPECT_GE(scene->rootScaleSlot, 0);
    EXPECT_EQ(scene->transformChangeMask, 11u);
    EXPECT_TRUE(RootHasAnimatedTransform(*scene, false));
    EXPECT_TRUE(RootHasAnimatedTransform(*scene, true)); // the scale is still written
    EXPECT_EQ(scene->values.layerRootFlags, nullptr);
}

TEST_F(SceneBindingTest, EveryControllerLayerWithoutASkeletonMaskMovesTheRoot)
{
    ControllerConstant layers{};
    layers.m_LayerCount = 2;
    controller = &layers;
    ClipMaker maker;
    maker.Animated(TransformCurve("", kTargetPosition));
    Bind(maker, false);
    ASSERT_EQ(scene->values.layerCount, 2u);
    EXPECT_EQ(scene->values.layerRootFlags[0], 1);
    EXPECT_EQ(scene->values.layerRootFlags[1], 1);
    EXPECT_EQ(scene->values.controller, &layers);
}

TEST_F(SceneBindingTest, ConstantsTheSceneHoldsAreTrimmedAndOnesThatDifferAreKept)
{
    leg->GetTransform()->SetLocalPosition(Vector3f(0.0f, 0.0f, 0.0f));
    arm->GetTransform()->SetLocalScale(Vector3f(1.0f, 1.0f, 1.0f));
    struct Case
    {
        float legZ;
        uint64_t kept;
        uint8_t allMatch;
    };
    for (const Case& c : {Case{0.0f, 1u, 1}, Case{0.00002f, 2u, 0}}) {
        ClipMaker maker;
        maker.Animated(TransformCurve("Arm", kTargetRotation));
        maker.Constant(TransformCurve("Leg", kTargetPosition), {0.0f, 0.0f, c.legZ});
        maker.Constant(TransformCurve("Arm", kTargetScale), {1.0f, 1.0f, 1.0f});
        Bind(maker, true);
        EXPECT_EQ(scene->transformBindingCount, c.kept) << c.legZ;
        EXPECT_EQ(scene->allConstantsMatch, c.allMatch) << c.legZ;
        EXPECT_EQ(scene->values.valuesConstant->m_Count, c.kept) << c.legZ;
        DestroySceneBindings(scene, alloc);
        scene = nullptr;
        ClipSetTest::TearDown();
        set = nullptr;
        clips.clear();
    }
}

TEST_F(SceneBindingTest, FloatsAreWrittenBackAndChangedTargetsNotifiedOnce)
{
    camera->SetDepth(-1.0f);
    ClipMaker maker;
    maker.Animated(Property("Arm", Camera::kClassID, "m_Depth"));
    maker.Animated(Property("Arm", Camera::kClassID, "m_Enabled"));
    maker.Animated(Property("Nowhere", Camera::kClassID, "m_Depth"));
    Bind(maker, false);
    ASSERT_EQ(scene->floatBindingCount, 3u);
    ValueArray& values = *scene->values.defaultValues;
    // Defaults come from the scene.
    int depth = -1, enabled = -1;
    for (int i = 0; i < 3; ++i) {
        if (scene->floatBindings[i].targetType == kTargetFloat)
            depth = i;
        else if (scene->floatBindings[i].targetType == kTargetBool)
            enabled = i;
    }
    ASSERT_GE(depth, 0);
    ASSERT_GE(enabled, 0);
    EXPECT_EQ(values.m_FloatValues[depth], -1.0f);

    values.m_FloatValues[depth] = 2.0f;
    values.m_FloatValues[enabled] = 0.0005f;
    WriteFloatValues(*scene, values);
    EXPECT_EQ(camera->GetDepth(), 2.0f);
    EXPECT_FALSE(camera->GetEnabled());
    values.m_FloatValues[enabled] = -0.002f;
    WriteFloatValues(*scene, values);
    EXPECT_TRUE(camera->GetEnabled());
}

TEST_F(SceneBindingTest, DestroyedTargetsAreZeroedAndKeepTheirSlots)
{
    ClipMaker maker;
    maker.Animated(TransformCurve("Arm", kTargetPosition));
    maker.Animated(TransformCurve("Leg", kTargetPosition));
    maker.Animated(Property("Arm", Camera::kClassID, "m_Depth"));
    Bind(maker, false);
    ASSERT_EQ(scene->floatBindings[0].targetObject, camera);

    DestroyObjectImmediate(camera);
    camera = nullptr;
    EXPECT_EQ(scene->floatBindings[0].targetType, kUnboundTarget);
    EXPECT_EQ(scene->floatBindings[0].targetObject, nullptr);
    ValueArray& values = *scene->values.defaultValues;
    WriteFloatValues(*scene, values); // skips the zeroed record

    const bool armFirst = set->transformBindings[0].path == PathCrc("Arm");
    DestroyGameObjectHierarchy(*arm);
    arm = nullptr;
    EXPECT_EQ(scene->transformBindings[armFirst ? 0 : 1].targetObject, nullptr);
    values.m_PositionValues[armFirst ? 1 : 0] = velmora::math::float4{5.0f, 6.0f, 7.0f, 0.0f};
    WriteTransformValues(*scene, values, nullptr);
    FlushTransformChanges(*root->GetTransform());
    // The destroyed binding still takes its position slot.
    EXPECT_EQ(leg->GetTransform()->GetLocalPosition().y, 6.0f);
}

TEST_F(SceneBindingTest, WithRootMotionOnlyTheRootScaleIsWritten)
{
    ClipMaker maker;
    maker.Animated(TransformCurve("", kTargetPosition));
    maker.Animated(TransformCurve("", kTargetRotation));
    maker.Animated(TransformCurve("", kTargetScale));
    Bind(maker, false);
    ValueArray& values = *scene->values.defaultValues;
    values.m_PositionValues[scene->rootPositionSlot] = velmora::math::float4{1.0f, 2.0f, 3.0f, 0.0f};
    values.m_ScaleValues[scene->rootScaleSlot] = velmora::math::float4{2.0f, 2.0f, 2.0f, 0.0f};
    Transform& rootTransform = *root->GetTransform();
    WriteRootTransform(*scene, values, rootTransform, true);
    EXPECT_EQ(rootTransform.GetLocalPosition().x, 0.0f);
    EXPECT_EQ(rootTransform.GetLocalScale().x, 2.0f);
    WriteRootTransform(*scene, values, rootTransform, false);
    EXPECT_EQ(rootTransform.GetLocalPosition().z, 3.0f);
    // The transform pass leaves the root to root motion.
    values.m_PositionValues[scene->rootPositionSlot] = velmora::math::float4{9.0f, 9.0f, 9.0f, 0.0f};
    WriteTransformValues(*scene, values, &rootTransform);
    EXPECT_EQ(rootTransform.GetLocalPosition().x, 1.0f);
}

namespace {

// A camera that records its awake calls instead of acting on them.
class CountingCamera final : public Camera
{
public:
    using Camera::Camera;
    void AwakeAfterLoad(int mode) override { awakes.push_back(mode); }
    std::vector<int> awakes;
};

} // namespace

TEST(AnimationWriteBack, ChangedTargetsAreToldOncePerRunAndEqualValuesNotAtAll)
{
    void* memory = AllocateObjectMemory(sizeof(CountingCamera), alignof(CountingCamera), kMemLabelAnimation);
    auto* camera = new (memory) CountingCamera(kMemLabelAnimation, kCreateUnregistered);
    PropertyTable* table = BuildPropertyTable(Camera::kClassID, nullptr, nullptr, *camera);
    auto field = [&](const char* name) {
        const uint32_t hash = PathCrc(name);
        for (uint64_t i = 0; i < table->count; ++i)
            if (table->entries[i].hash == hash) {
                BoundCurve bound;
                bound.targetPtr = reinterpret_cast<uint8_t*>(camera) + table->entries[i].offset;
                bound.targetType = table->entries[i].valueType;
                bound.targetObject = camera;
                return bound;
            }
        ADD_FAILURE() << name;
        return BoundCurve();
    };
    BoundCurve curves[3] = {field("m_Depth"), field("m_BackGroundColor.r"), BoundCurve()};
    SceneBindings scene;
    scene.floatBindingCount = 3;
    scene.floatBindings = curves;
    float floats[3] = {4.0f, 0.5f, 9.0f};
    ValueArray values;
    values.m_FloatCount = 3;
    values.m_FloatValues.Set(floats);

    WriteFloatValues(scene, values);
    EXPECT_EQ(camera->awakes, std::vector<int>({16}));
    EXPECT_EQ(camera->GetDepth(), 4.0f);
    WriteFloatValues(scene, values);
    EXPECT_EQ(camera->awakes.size(), 1u);
    floats[1] = 0.75f;
    WriteFloatValues(scene, values);
    EXPECT_EQ(camera->awakes.size(), 2u);
    EXPECT_EQ(camera->GetBackgroundColor().r, 0.75f);

    FreePropertyTable(table);
    DestroyObjectImmediate(camera);
}

namespace {

// Root / Body / Tip over the generic fixture's skeleton (node ids are the paths), with a
// stray "Other" below the root.
class SkeletonBindingTest : public ClipSetTest
{
protected:
    void SetUp() override
    {
        fixture = velmora::animation::testing::CreateGenericFixture(alloc);
        avatar.m_AvatarSkeleton.Set(fixture.skeleton);
        avatar.m_RootMotionNodeIndex = -1;
        root = CreateGameObjectWithTransform("Root");
        body = CreateGameObjectWithTransform("Body");
        tip = CreateGameObjectWithTransform("Tip");
        GameObject* other = CreateGameObjectWithTransform("Other");
        body->GetTransform()->SetParent(root->GetTransform());
        other->GetTransform()->SetParent(root->GetTransform());
        tip->GetTransform()->SetParent(body->GetTransform());
        body->GetTransform()->SetLocalPosition(Vector3f(0.0f, 1.5f, 0.0f));
    }
    void TearDown() override
    {
        DestroySceneBindings(scene, alloc);
        DestroySkeletonTransformBindings(skeletonBindings, alloc);
        DestroyGameObjectHierarchy(*root);
        velmora::animation::testing::DestroyGenericFixture(fixture, alloc);
        ClipSetTest::TearDown();
    }

    velmora::animation::testing::GenericFixture fixture;
    AvatarConstant avatar{};
    GameObject* root = nullptr;
    GameObject* body = nullptr;
    GameObject* tip = nullptr;
    SceneBindings* scene = nullptr;
    SkeletonTransformBindings* skeletonBindings = nullptr;
};

} // namespace

TEST_F(SkeletonBindingTest, HumanNodesAndTheirAncestorsBindAndThePoseIsWrittenFromTheFirstNode)
{
    // Without a human skeleton nothing is bound.
    skeletonBindings = BindSkeletonToHierarchy(*root->GetTransform(), avatar, alloc);
    ASSERT_EQ(skeletonBindings->nodeCount, 3u);
    EXPECT_EQ(skeletonBindings->transformChangeMask, 0u);
    EXPECT_EQ(skeletonBindings->rootInstanceID, root->GetInstanceID());
    DestroySkeletonTransformBindings(skeletonBindings, alloc);

    int32_t humanNodes[] = {2};
    avatar.m_HumanSkeletonIndexCount = 1;
    avatar.m_HumanSkeletonIndexArray.Set(humanNodes);
    skeletonBindings = BindSkeletonToHierarchy(*root->GetTransform(), avatar, alloc);
    EXPECT_EQ(skeletonBindings->transformChangeMask, 3u);
    EXPECT_EQ(skeletonBindings->nodeTransforms[0], root->GetTransform());
    EXPECT_EQ(skeletonBindings->nodeTransforms[1], body->GetTransform());
    EXPECT_EQ(skeletonBindings->nodeTransforms[2], tip->GetTransform());
    EXPECT_EQ(skeletonBindings->defaultPose->m_X[1].t.y, 1.5f);

    velmora::skeleton::SkeletonPose* pose = velmora::skeleton::CreateSkeletonPose(*fixture.skeleton, alloc);
    for (uint32_t n = 0; n < 3; ++n)
        pose->m_X[n].t = velmora::math::float4{7.0f, 0.0f, 0.0f, 0.0f};
    WriteSkeletonPose(*skeletonBindings, *pose, 1);
    EXPECT_EQ(root->GetTransform()->GetLocalPosition().x, 0.0f);
    EXPECT_EQ(body->GetTransform()->GetLocalPosition().x, 7.0f);
    velmora::skeleton::DestroySkeletonPose(pose, alloc);

    DestroyGameObjectHierarchy(*tip);
    tip = nullptr;
    EXPECT_EQ(skeletonBindings->nodeTransforms[2], nullptr);
    avatar.m_HumanSkeletonIndexArray.Set(nullptr);
}

TEST_F(SkeletonBindingTest, NodeSlotsFollowTheSkeletonAndHumanDrivenNodesGetNoTransform)
{
    ClipMaker maker;
    maker.Animated(TransformCurve("Body", kTargetPosition));
    maker.Animated(TransformCurve("Body/Tip", kTargetRotation));
    clips = {maker.Make(alloc)};
    Merge();
    scene = BindClipSetToHierarchy(*set, *root->GetTransform(), &avatar, nullptr, false, alloc);
    ASSERT_NE(scene->values.nodeSlots, nullptr);
    EXPECT_EQ(scene->values.nodeSlots[1].positionSlot, 0);
    EXPECT_EQ(scene->values.nodeSlots[2].rotationSlot, 0);
    EXPECT_EQ(scene->values.nodeSlots[0].positionSlot, -1);
    EXPECT_EQ(scene->transformBindings[0].targetObject, body->GetTransform());
    DestroySceneBindings(scene, alloc);

    // A humanoid avatar drives Tip through the human pose.
    int32_t reverse[] = {-1, -1, 0};
    velmora::human::HumanConstant human{};
    human.m_HumanSkeleton.Set(fixture.skeleton);
    avatar.m_Human.Set(&human);
    avatar.m_HumanSkeletonReverseIndexCount = 3;
    avatar.m_HumanSkeletonReverseIndexArray.Set(reverse);
    scene = BindClipSetToHierarchy(*set, *root->GetTransform(), &avatar, nullptr, false, alloc);
    EXPECT_EQ(scene->transformBindings[0].targetObject, body->GetTransform());
    EXPECT_EQ(scene->transformBindings[1].targetObject, nullptr);
    EXPECT_EQ(scene->transformBindings[1].targetType, kTargetRotation);
    avatar.m_Human.Set(nullptr);
    avatar.m_HumanSkeletonReverseIndexArray.Set(nullptr);
}

TEST_F(ClipSetTest, AClipWithRootMotionCurvesMarksTheSetAndItsHumanCurvesSetTheCurveCount)
{
    const AnimationCurve line = MakeLine(0.0f, 0.0f, 1.0f, 1.0f);
    ClipBuilder builder(30.0f);
    builder.AddCurve(line, ClipCurveKind::kStreamed);
    builder.AddCurve(line, ClipCurveKind::kStreamed, 0); // the first motion curve
    CurveBinding bindings[2] = {Property("", Camera::kClassID, "m_Depth"),
                                Property("", 95, "MotionT.x", kAnimatorCustomType)};
    auto* clip = static_cast<AnimationClip*>(TestAnimationClip::Produce(kMemLabelAnimation, kCreateUnregistered));
    clip->SetBindings(bindings, 2);
    ASSERT_TRUE(clip->SetRuntimeConstant(builder.Build(alloc), &alloc));
    clips = {clip};
    Merge();
    EXPECT_EQ(set->animationSet->hasRootMotionCurves, 1);
    EXPECT_EQ(set->floatBindingCount, 1u);
    EXPECT_EQ(set->animationSet->clips[0].curveCount, 2u);
}

TEST_F(SkeletonBindingTest, TheOptimisedVariantExposesChildrenOfTheRootAndBindsThroughSkeletonNodes)
{
    // An optimised hierarchy: Tip is gone, Body and Other sit below the root.
    DestroyGameObjectHierarchy(*tip);
    tip = nullptr;
    GameObject* lost = CreateGameObjectWithTransform("Lost");
    lost->GetTransform()->SetParent(root->GetTransform());
    AddComponent(*body, Camera::kClassID);
    AddComponent(*lost, Camera::kClassID);
    uint32_t paths[3] = {0, PathCrc("Body"), PathCrc("Body/Tip")};
    avatar.m_SkeletonPathHashCount = 3;
    avatar.m_SkeletonPathHashArray.Set(paths);
    velmora::skeleton::SkeletonPose* pose = velmora::skeleton::CreateSkeletonPose(*fixture.skeleton, alloc);
    for (uint32_t n = 0; n < 3; ++n)
        pose->m_X[n] = velmora::math::xformIdentity();
    pose->m_X[1].t = velmora::math::float4{0.0f, 1.0f, 0.0f, 0.0f};
    avatar.m_DefaultPose.Set(pose);

    skeletonBindings = BindExposedTransforms(*root->GetTransform(), avatar, alloc);
    ASSERT_EQ(skeletonBindings->exposedCount, 1u);
    EXPECT_EQ(skeletonBindings->exposed[0].transform, body->GetTransform());
    EXPECT_EQ(skeletonBindings->exposed[0].nameIndex, 1);
    EXPECT_EQ(skeletonBindings->exposed[0].skeletonIndex, 1);
    EXPECT_EQ(skeletonBindings->nodeCount, 0u);

    ClipMaker maker;
    maker.Animated(TransformCurve("Body", kTargetScale));
    maker.Animated(Property("Body", Camera::kClassID, "m_Depth"));
    maker.Animated(Property("Lost", Camera::kClassID, "m_Depth"));
    maker.Constant(TransformCurve("Body", kTargetPosition), {0.0f, 1.0f, 0.0f});
    maker.Constant(TransformCurve("Body/Tip", kTargetPosition), {0.0f, 0.0f, 0.0f});
    clips = {maker.Make(alloc)};
    Merge();
    scene = BindClipSetToSkeleton(*set, *root->GetTransform(), avatar, nullptr, *skeletonBindings, true, alloc);
    EXPECT_EQ(scene->transformBindingCount, 0u);
    EXPECT_EQ(scene->rootPositionSlot, -1);
    // Both constants match the default pose and are trimmed.
    EXPECT_EQ(scene->allConstantsMatch, 1);
    EXPECT_EQ(scene->values.valuesConstant->m_Count, 3u);
    ASSERT_NE(scene->scaleFlags, nullptr);
    EXPECT_EQ(scene->scaleFlags[0], 1);
    EXPECT_EQ(scene->values.nodeSlots[1].scaleSlot, 0);
    // The float on a path outside the skeleton stays unbound.
    int bound = 0;
    for (uint64_t i = 0; i < scene->floatBindingCount; ++i) {
        if (scene->floatBindings[i].targetType != kUnboundTarget) {
            ++bound;
            EXPECT_EQ(scene->floatBindings[i].targetObject, body->FindComponentOfType(Camera::kClassID));
        }
    }
    EXPECT_EQ(bound, 1);
    avatar.m_DefaultPose.Set(nullptr);
    avatar.m_SkeletonPathHashArray.Set(nullptr);
    velmora::skeleton::DestroySkeletonPose(pose, alloc);
}
