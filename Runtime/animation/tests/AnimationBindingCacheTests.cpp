// The animation binding cache as engine start-up makes it: native field tables of a
// component (a Camera's float, bool and nested colour fields), GameObject activity below the
// root, custom bindings registered at class initialisation, and the fixed tables' limits.
#include <gtest/gtest.h>

#include <cstring>

#include "Runtime/animation/AnimationClip.h"
#include "Runtime/animation/AnimationInterface.h"
#include "Runtime/animation/GenericPropertyBinding.h"
#include "Runtime/animation/bindings/AnimationBindingCache.h"
#include "Runtime/camera/Camera.h"
#include "Runtime/camera/RendererAnimationBinding.h"
#include "Runtime/foundation/callbacks/EngineCallbacks.h"
#include "Runtime/foundation/hash/CRC32.h"
#include "Runtime/foundation/modules/ModuleInterfaces.h"
#include "Runtime/meshes/SpriteRenderer.h"
#include "Runtime/objects/gameobject/ComponentAdding.h"
#include "Runtime/objects/gameobject/Destruction.h"
#include "Runtime/objects/gameobject/GameObject.h"
#include "Runtime/objects/transform/Transform.h"
#include "Runtime/testing/LogCapture.h"

using namespace velmora::animation;

namespace {

uint32_t Crc(const char* text)
{
    return CRC32Finish(CRC32Update(CRC32Begin(), text, std::strlen(text)));
}

CurveBinding Field(uint16_t classID, const char* attribute, uint32_t path = 0, bool pptr = false)
{
    CurveBinding binding;
    binding.path = path;
    binding.attribute = Crc(attribute);
    binding.classID = classID;
    binding.isPPtrCurve = pptr ? 1 : 0;
    return binding;
}

class AnimationBindingCacheTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        cache = GetAnimationBindingCache();
        ASSERT_NE(cache, nullptr);
        root = CreateGameObjectWithTransform("Root");
        child = CreateGameObjectWithTransform("Child");
        child->GetTransform()->SetParent(root->GetTransform());
        camera = static_cast<Camera*>(AddComponent(*child, Camera::kClassID));
        ASSERT_NE(camera, nullptr);
    }
    void TearDown() override { DestroyGameObjectHierarchy(*root); }

    int32_t Bind(const CurveBinding& binding, BoundCurve& out)
    {
        return BindCurve(*cache, binding, *child->GetTransform(), out);
    }

    AnimationBindingCache* cache = nullptr;
    GameObject* root = nullptr;
    GameObject* child = nullptr;
    Camera* camera = nullptr;
};

} // namespace

TEST_F(AnimationBindingCacheTest, NativeFieldsBindByTheirDottedPathAndTypeAndMissesStayUnbound)
{
    struct Case
    {
        const char* attribute;
        bool pptr;
        int32_t result;
        int32_t targetType;
    };
    const Case cases[] = {
        {"m_Depth", false, kBoundFloatResult, kTargetFloat},
        {"m_BackGroundColor.g", false, kBoundFloatResult, kTargetFloat},
        {"m_Enabled", false, kBoundBoolResult, kTargetBool},
        {"m_NoSuchField", false, -1, kUnboundTarget},
        {"m_BackGroundColor", false, -1, kUnboundTarget}, // a compound is not a value
        {"m_Depth", true, -1, kUnboundTarget},            // a float bound by an object-reference curve
    };
    for (const Case& c : cases) {
        BoundCurve bound;
        bound.targetType = 77;
        EXPECT_EQ(Bind(Field(Camera::kClassID, c.attribute, 5, c.pptr), bound), c.result) << c.attribute;
        EXPECT_EQ(bound.targetType, c.targetType) << c.attribute;
        if (c.result == -1)
            EXPECT_EQ(bound.targetPtr, nullptr) << c.attribute;
        else
            EXPECT_EQ(bound.targetObject, camera) << c.attribute;
    }

    BoundCurve depth, green;
    Bind(Field(Camera::kClassID, "m_Depth"), depth);
    Bind(Field(Camera::kClassID, "m_BackGroundColor.g"), green);
    EXPECT_TRUE(SetBoundFloat(depth, 3.5f));
    EXPECT_FALSE(SetBoundFloat(depth, 3.5f));
    EXPECT_EQ(camera->GetDepth(), 3.5f);
    EXPECT_EQ(GetBoundFloat(depth), 3.5f);
    SetBoundFloat(green, 0.25f);
    EXPECT_EQ(camera->GetBackgroundColor().g, 0.25f);
}

TEST_F(AnimationBindingCacheTest, BoolTargetsReadAValueAsTrueOutsideOneThousandth)
{
    BoundCurve enabled;
    ASSERT_EQ(Bind(Field(Camera::kClassID, "m_Enabled"), enabled), kBoundBoolResult);
    const struct
    {
        float value;
        bool stored;
    } cases[] = {{0.0005f, false}, {-0.002f, true}, {0.0f, false}, {0.0011f, true}, {-0.0009f, false}};
    for (const auto& c : cases) {
        SetBoundFloat(enabled, c.value);
        EXPECT_EQ(*static_cast<uint8_t*>(enabled.targetPtr) != 0, c.stored) << c.value;
        EXPECT_EQ(GetBoundFloat(enabled), c.stored ? 1.0f : 0.0f) << c.value;
    }
}

TEST_F(AnimationBindingCacheTest, ActivityBindsBelowTheRootOnly)
{
    const CurveBinding atRoot = Field(1, "m_IsActive", 0);
    BoundCurve bound;
    EXPECT_EQ(BindCurve(*cache, atRoot, *root->GetTransform(), bound), -1);
    EXPECT_EQ(bound.targetType, kUnboundTarget);

    const CurveBinding below = Field(1, "m_IsActive", Crc("Child"));
    ASSERT_EQ(Bind(below, bound), kBoundBoolResult);
    EXPECT_EQ(bound.targetType, kTargetGameObjectActive);
    EXPECT_EQ(bound.targetObject, child);
    EXPECT_FALSE(SetBoundFloat(bound, 0.0f));
    EXPECT_FALSE(child->IsSelfActive());
    EXPECT_EQ(GetBoundFloat(bound), 0.0f);
    SetBoundFloat(bound, 1.0f);
    EXPECT_TRUE(child->IsSelfActive());

    EXPECT_EQ(Bind(Field(1, "m_Layer", Crc("Child")), bound), -1);
}

TEST_F(AnimationBindingCacheTest, ClassesAndCustomTypesOutsideTheTablesNeverBindAndAreNotRegistered)
{
    BoundCurve bound;
    EXPECT_EQ(Bind(Field(327, "m_Depth"), bound), -1);
    EXPECT_EQ(Bind(Field(65535, "m_Depth"), bound), -1);
    CurveBinding custom = Field(Camera::kClassID, "m_Depth");
    custom.customType = 200;
    EXPECT_EQ(Bind(custom, bound), -1);
    // Animator values are consumed by the controller: bound, nothing to write.
    EXPECT_EQ(Bind(Field(95, "Speed"), bound), kBoundFloatResult);
    EXPECT_EQ(bound.targetType, kUnboundTarget);
    // Script fields need a script table, never built here.
    EXPECT_EQ(Bind(Field(114, "m_Speed"), bound), -1);

    GenericPropertyBinding probe;
    const size_t registered = cache->registeredBindings.size();
    LogCapture log;
    EXPECT_FALSE(RegisterAnimationBinding(*cache, 327, 21, &probe));
    EXPECT_FALSE(RegisterAnimationBinding(*cache, 20, 29, &probe));
    EXPECT_TRUE(log.Contains("outside the binding tables"));
    EXPECT_EQ(cache->registeredBindings.size(), registered);
}

TEST_F(AnimationBindingCacheTest, NativeTablesSurviveAScriptClassChange)
{
    BoundCurve bound;
    ASSERT_EQ(Bind(Field(Camera::kClassID, "m_Depth"), bound), kBoundFloatResult);
    PropertyTable* table = cache->classTables[Camera::kClassID];
    ASSERT_NE(table, nullptr);
    for (uint64_t i = 1; i < table->count; ++i)
        EXPECT_LT(table->entries[i - 1].hash, table->entries[i].hash);
    GetEngineCallbacks().onScriptCachesCleared.Invoke();
    EXPECT_TRUE(cache->scriptTables.empty());
    EXPECT_EQ(cache->classTables[Camera::kClassID], table);
    EXPECT_EQ(Bind(Field(Camera::kClassID, "m_Depth"), bound), kBoundFloatResult);
}

TEST_F(AnimationBindingCacheTest, TheRendererBindingRegisteredAtClassInitialisationGetsItsValue)
{
    IAnimationBinding* shadows = GetAnimationInterface()->FindBinding(Renderer::kClassID, kRendererPropertyBindingKind);
    ASSERT_NE(shadows, nullptr);
    EXPECT_EQ(cache->customBindings[kRendererPropertyBindingKind], shadows);
    auto* sprite = static_cast<SpriteRenderer*>(AddComponent(*child, SpriteRenderer::kClassID));
    ASSERT_NE(sprite, nullptr);

    CurveBinding binding;
    binding.path = Crc("Child");
    binding.classID = Renderer::kClassID;
    binding.customType = kRendererPropertyBindingKind;
    ASSERT_TRUE(shadows->GenerateBinding("m_ReceiveShadows", false, binding.attribute));
    BoundCurve bound;
    ASSERT_EQ(Bind(binding, bound), kBoundBoolResult);
    EXPECT_EQ(bound.targetType, kRendererPropertyBindingKind);
    EXPECT_EQ(bound.customBinding, shadows);
    EXPECT_EQ(bound.targetObject, sprite); // a SpriteRenderer is a Renderer
    SetBoundFloat(bound, 0.0f);
    EXPECT_FALSE(sprite->GetReceiveShadows());
    SetBoundFloat(bound, 1.0f);
    EXPECT_TRUE(sprite->GetReceiveShadows());
    EXPECT_EQ(GetBoundFloat(bound), 1.0f);

    // No component of the class: unbound, the record untouched.
    binding.classID = 108;
    BoundCurve untouched;
    EXPECT_EQ(Bind(binding, untouched), -1);
    EXPECT_EQ(untouched.customBinding, nullptr);
}

TEST_F(AnimationBindingCacheTest, ScriptComponentsEnabledFlagIsRegisteredAsCustomBinding24)
{
    IAnimationBinding* enabled = GetAnimationInterface()->FindBinding(114, 24);
    ASSERT_NE(enabled, nullptr);
    uint32_t attribute = 0;
    ASSERT_TRUE(enabled->GenerateBinding("m_Enabled", false, attribute));
    EXPECT_FALSE(enabled->GenerateBinding("m_Enabled", true, attribute));
    uint32_t runtime = 0;
    EXPECT_EQ(enabled->GetRuntimeAttribute(attribute, runtime), kBoundBoolResult);
    // It serves any Behaviour.
    const BoundCurve bound(runtime, camera);
    enabled->SetFloatValue(bound, 0.0f);
    EXPECT_FALSE(camera->GetEnabled());
    enabled->SetFloatValue(bound, -0.5f);
    EXPECT_TRUE(camera->GetEnabled());
}

TEST(AnimationBindingRegistry, UnregisteringClearsTheSlotOnlyWhileItHoldsThatClassesBinding)
{
    AnimationBindingCache& cache = *GetAnimationBindingCache();
    GenericPropertyBinding first, second;
    const int32_t kind = 27;
    IAnimationBinding* before = cache.customBindings[kind];
    ASSERT_TRUE(RegisterAnimationBinding(cache, 200, kind, &first));
    ASSERT_TRUE(RegisterAnimationBinding(cache, 201, kind, &second));
    EXPECT_EQ(FindAnimationBinding(cache, 200, kind), &second); // one slot per number
    UnregisterAnimationBinding(cache, 200, kind);
    EXPECT_EQ(cache.customBindings[kind], &second);
    EXPECT_EQ(FindAnimationBinding(cache, 200, kind), nullptr);
    UnregisterAnimationBinding(cache, 201, kind);
    EXPECT_EQ(cache.customBindings[kind], nullptr);
    if (before != nullptr)
        cache.customBindings[kind] = before;
}
