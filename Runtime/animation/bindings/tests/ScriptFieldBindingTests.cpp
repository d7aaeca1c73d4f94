// Curves bound to the fields of real script components: the script asset picks the
// component, the script table comes from the component's type tree over its managed
// instance (floats, bools, nested floats and object references of engine classes), script
// and base-object references are refused, the tables are rebuilt after a script-class change,
// and a clip set bound over the hierarchy writes the fields back until the component goes.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Platform/tarnic/TarnicRegistration.h"
#include "Runtime/animation/AnimationClip.h"
#include "Runtime/animation/bindings/AnimationBindingCache.h"
#include "Runtime/animation/bindings/AnimationWriteBack.h"
#include "Runtime/animation/bindings/ClipSetBindings.h"
#include "Runtime/animation/bindings/SceneBindings.h"
#include "Runtime/animation/runtime/ValueArray.h"
#include "Runtime/animation/runtime/VelmoraAllocator.h"
#include "Runtime/animation/testing/ClipBuilder.h"
#include "Runtime/camera/Camera.h"
#include "Runtime/foundation/callbacks/EngineCallbacks.h"
#include "Runtime/foundation/hash/CRC32.h"
#include "Runtime/objects/gameobject/ComponentAdding.h"
#include "Runtime/objects/gameobject/Destruction.h"
#include "Runtime/objects/gameobject/GameObject.h"
#include "Runtime/objects/testing/StandInClass.h"
#include "Runtime/objects/transform/Transform.h"
#include "Runtime/scripting/ManagedWrappers.h"
#include "Runtime/scripting/ScriptAsset.h"
#include "Runtime/scripting/behaviour/ScriptBehaviour.h"
#include "Scripting/VorlaEngine/math/Vector3.h"
#include "Scripting/VorlaEngine/objects/ScriptBehaviour.h"
#include "Scripting/VorlaEngine/rendering/Camera.h"

namespace BindingScripts {

class Mover : public VorlaEngine::ScriptBehaviour
{
    TARNIC_CLASS(Mover, VorlaEngine::ScriptBehaviour)

public:
    float m_Speed;
    bool m_Armed;
    VorlaEngine::Vector3 m_Offset;
    int32_t m_Count;
    Ref<VorlaEngine::Camera> m_Eye;
    Ref<VorlaEngine::ScriptBehaviour> m_Buddy;
    Ref<Mover> m_Peer;
    Ref<VorlaEngine::Object> m_Anything;
};

class FastMover : public Mover
{
    TARNIC_CLASS(FastMover, Mover)

public:
    float m_Boost;
};

// Listed first on the GameObject, with a field of the same name as the mover's.
class Bystander : public VorlaEngine::ScriptBehaviour
{
    TARNIC_CLASS(Bystander, VorlaEngine::ScriptBehaviour)

public:
    float m_Speed;
};

} // namespace BindingScripts

TARNIC_DEFINE_CLASS(BindingScripts::Mover, "BindingScripts", "Mover", [](TarnicClassBuilder& b) {
    using BindingScripts::Mover;
    TARNIC_FIELD(b, Mover, m_Speed);
    TARNIC_FIELD(b, Mover, m_Armed);
    TARNIC_FIELD(b, Mover, m_Offset);
    TARNIC_FIELD(b, Mover, m_Count);
    TARNIC_FIELD(b, Mover, m_Eye);
    TARNIC_FIELD(b, Mover, m_Buddy);
    TARNIC_FIELD(b, Mover, m_Peer);
    TARNIC_FIELD(b, Mover, m_Anything);
})
TARNIC_DEFINE_CLASS(BindingScripts::FastMover, "BindingScripts", "FastMover",
                    [](TarnicClassBuilder& b) { TARNIC_FIELD(b, BindingScripts::FastMover, m_Boost); })
TARNIC_DEFINE_CLASS(BindingScripts::Bystander, "BindingScripts", "Bystander",
                    [](TarnicClassBuilder& b) { TARNIC_FIELD(b, BindingScripts::Bystander, m_Speed); })

using namespace velmora::animation;
using BindingScripts::Bystander;
using BindingScripts::FastMover;
using BindingScripts::Mover;

typedef StandIn<74, 130, AnimationClip> TestAnimationClip;
template <> const char* TestAnimationClip::s_Name = "AnimationClip";

namespace {

constexpr int32_t kScriptClassID = 114;

uint32_t Crc(const char* text)
{
    return CRC32Finish(CRC32Update(CRC32Begin(), text, std::strlen(text)));
}

template <class T> T* InstanceOf(ScriptBehaviour* behaviour)
{
    return dynamic_cast<T*>(static_cast<TarnicObject*>(behaviour->GetInstance()));
}

// Root / Child { Camera, Bystander, Mover }, each script bound through its script asset.
class ScriptFieldBindingTest : public ::testing::Test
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
        bystanderScript = CreateScriptAssetForClass(Bystander::StaticClass());
        moverScript = CreateScriptAssetForClass(Mover::StaticClass());
        fastScript = CreateScriptAssetForClass(FastMover::StaticClass());
        bystander = AddScript(*child, *bystanderScript);
        behaviour = AddScript(*child, *moverScript);
        ASSERT_NE(InstanceOf<Bystander>(bystander), nullptr);
        mover = InstanceOf<Mover>(behaviour);
        ASSERT_NE(mover, nullptr);
    }
    void TearDown() override
    {
        if (root != nullptr)
            DestroyGameObjectHierarchy(*root);
        for (ScriptAsset* script : {bystanderScript, moverScript, fastScript})
            DestroyObjectImmediate(script);
    }

    static ScriptBehaviour* AddScript(GameObject& gameObject, ScriptAsset& script)
    {
        auto* added =
            static_cast<ScriptBehaviour*>(AddComponentUnchecked(gameObject, kScriptClassID, nullptr, nullptr));
        if (added != nullptr)
            added->SetScript(script.GetInstanceID());
        return added;
    }
    CurveBinding Field(const char* attribute, bool pptr = false, int32_t script = -1) const
    {
        CurveBinding binding;
        binding.path = Crc("Child");
        binding.attribute = Crc(attribute);
        binding.script = script == -1 ? moverScript->GetInstanceID() : script;
        binding.classID = kScriptClassID;
        binding.isPPtrCurve = pptr ? 1 : 0;
        return binding;
    }
    int32_t Bind(const CurveBinding& binding, BoundCurve& out)
    {
        Transform& transform = *child->GetTransform();
        return binding.isPPtrCurve ? BindPPtrCurve(*cache, binding, transform, out)
                                   : BindCurve(*cache, binding, transform, out);
    }

    AnimationBindingCache* cache = nullptr;
    GameObject* root = nullptr;
    GameObject* child = nullptr;
    Camera* camera = nullptr;
    ScriptAsset* bystanderScript = nullptr;
    ScriptAsset* moverScript = nullptr;
    ScriptAsset* fastScript = nullptr;
    ScriptBehaviour* bystander = nullptr;
    ScriptBehaviour* behaviour = nullptr;
    Mover* mover = nullptr;
};

} // namespace

TEST_F(ScriptFieldBindingTest, TheScriptsFieldsBindByPathTypeAndClassAndOthersStayUnbound)
{
    struct Case
    {
        const char* attribute;
        bool pptr;
        int32_t result;
        int32_t targetType;
    };
    const Case cases[] = {
        {"m_Speed", false, kBoundFloatResult, kTargetFloat},
        {"m_Armed", false, kBoundBoolResult, kTargetBool},
        {"m_Offset.y", false, kBoundFloatResult, kTargetFloat},
        {"m_Eye", true, Camera::kClassID, kTargetPPtr},
        {"m_Count", false, -1, kUnboundTarget},   // an int is not animated
        {"m_Offset", false, -1, kUnboundTarget},  // a compound is not a value
        {"m_Eye", false, -1, kUnboundTarget},     // an object field by a float curve
        {"m_Speed", true, -1, kUnboundTarget},    // a float by an object-reference curve
        {"m_Buddy", true, -1, kUnboundTarget},    // script references are not animated
        {"m_Peer", true, -1, kUnboundTarget},     // nor references of a script's own class
        {"m_Anything", true, -1, kUnboundTarget}, // nor the base object class
        {"m_Enabled", false, -1, kUnboundTarget}, // the component's own field: custom type 24
        {"m_Missing", false, -1, kUnboundTarget},
    };
    for (const Case& c : cases) {
        BoundCurve bound;
        bound.targetType = 77;
        EXPECT_EQ(Bind(Field(c.attribute, c.pptr), bound), c.result) << c.attribute;
        EXPECT_EQ(bound.targetType, c.targetType) << c.attribute;
        if (c.result == -1) {
            EXPECT_EQ(bound.targetPtr, nullptr) << c.attribute;
        } else {
            EXPECT_EQ(bound.targetObject, behaviour) << c.attribute; // not the bystander listed first
        }
    }

    BoundCurve speed, armed, offsetY;
    Bind(Field("m_Speed"), speed);
    Bind(Field("m_Armed"), armed);
    Bind(Field("m_Offset.y"), offsetY);
    EXPECT_TRUE(SetBoundFloat(speed, 3.5f));
    EXPECT_FALSE(SetBoundFloat(speed, 3.5f));
    EXPECT_EQ(mover->m_Speed, 3.5f);
    EXPECT_EQ(InstanceOf<Bystander>(bystander)->m_Speed, 0.0f);
    EXPECT_EQ(GetBoundFloat(speed), 3.5f);
    SetBoundFloat(offsetY, -2.0f);
    EXPECT_EQ(mover->m_Offset.y, -2.0f);
    EXPECT_EQ(mover->m_Offset.x, 0.0f);
    for (const auto& c : {std::pair{0.0005f, false}, std::pair{-0.002f, true}, std::pair{0.0f, false}}) {
        SetBoundFloat(armed, c.first);
        EXPECT_EQ(mover->m_Armed, c.second) << c.first;
        EXPECT_EQ(GetBoundFloat(armed), c.second ? 1.0f : 0.0f) << c.first;
    }
}

TEST_F(ScriptFieldBindingTest, TheScriptAssetDecidesTheComponentAndDerivedClassesMatch)
{
    BoundCurve bound;
    // Ids that name no script asset, or a script no component runs.
    for (int32_t script : {0, camera->GetInstanceID(), 987654321, fastScript->GetInstanceID()}) {
        bound.targetType = 77;
        EXPECT_EQ(Bind(Field("m_Speed", false, script), bound), -1) << script;
        EXPECT_EQ(bound.targetType, kUnboundTarget) << script;
    }
    // A component running a class derived from the script's class is found by its base.
    GameObject* other = CreateGameObjectWithTransform("Child");
    other->GetTransform()->SetParent(root->GetTransform());
    ScriptBehaviour* fast = AddScript(*other, *fastScript);
    ASSERT_NE(InstanceOf<FastMover>(fast), nullptr);
    ASSERT_EQ(BindCurve(*cache, Field("m_Speed"), *other->GetTransform(), bound), kBoundFloatResult);
    EXPECT_EQ(bound.targetObject, fast);
    ASSERT_EQ(BindCurve(*cache, Field("m_Boost", false, fastScript->GetInstanceID()), *other->GetTransform(), bound),
              kBoundFloatResult);
    SetBoundFloat(bound, 4.0f);
    EXPECT_EQ(InstanceOf<FastMover>(fast)->m_Boost, 4.0f);
    // The base script's field is not among the mover's (its table is of its own class).
    EXPECT_EQ(Bind(Field("m_Boost"), bound), -1);

    // The enabled flag (custom type 24) goes to the script's component, not the first one.
    CurveBinding enabled = Field("m_Enabled");
    enabled.customType = 24;
    IAnimationBinding* flag = cache->customBindings[24];
    ASSERT_NE(flag, nullptr);
    ASSERT_TRUE(flag->GenerateBinding("m_Enabled", false, enabled.attribute));
    ASSERT_EQ(Bind(enabled, bound), kBoundBoolResult);
    EXPECT_EQ(bound.targetObject, behaviour);
    SetBoundFloat(bound, 0.0f);
    EXPECT_FALSE(behaviour->GetEnabled());
    EXPECT_TRUE(bystander->GetEnabled());
    enabled.script = 0;
    EXPECT_EQ(Bind(enabled, bound), -1);
}

TEST_F(ScriptFieldBindingTest, ObjectReferencesTakeObjectsOfTheFieldsClassOnly)
{
    BoundCurve eye;
    ASSERT_EQ(Bind(Field("m_Eye", true), eye), Camera::kClassID);
    EXPECT_EQ(GetBoundPPtr(eye), 0);
    EXPECT_TRUE(SetBoundPPtr(eye, camera->GetInstanceID()));
    EXPECT_EQ(mover->m_Eye.Get(), GetManagedWrapper(camera));
    EXPECT_EQ(GetBoundPPtr(eye), camera->GetInstanceID());
    EXPECT_FALSE(SetBoundPPtr(eye, camera->GetInstanceID()));
    // Another class, an unknown id and none all store none.
    for (int32_t id : {child->GetTransform()->GetInstanceID(), 987654321, 0}) {
        SetBoundPPtr(eye, camera->GetInstanceID());
        EXPECT_TRUE(SetBoundPPtr(eye, id)) << id;
        EXPECT_EQ(mover->m_Eye.Get(), nullptr) << id;
        EXPECT_EQ(GetBoundPPtr(eye), 0) << id;
    }
}

TEST_F(ScriptFieldBindingTest, ScriptTablesAreRebuiltAfterAScriptClassChangeAndNativeTablesKept)
{
    BoundCurve bound;
    ASSERT_EQ(BindCurve(*cache, CurveBinding{Crc("Child"), Crc("m_Depth"), 0, Camera::kClassID, 0, 0},
                        *child->GetTransform(), bound),
              kBoundFloatResult);
    PropertyTable* native = cache->classTables[Camera::kClassID];
    ASSERT_NE(native, nullptr);

    GetEngineCallbacks().onScriptCachesCleared.Invoke();
    ASSERT_TRUE(cache->scriptTables.empty());
    ASSERT_EQ(Bind(Field("m_Speed"), bound), kBoundFloatResult);
    ASSERT_EQ(Bind(Field("m_Armed"), bound), kBoundBoolResult);
    ASSERT_EQ(cache->scriptTables.size(), 1u); // one table per script class
    const PropertyTable* table = cache->scriptTables[0];
    EXPECT_EQ(table->scriptClass, Mover::StaticClass());
    EXPECT_EQ(table->classID, kScriptClassID);
    for (uint64_t i = 1; i < table->count; ++i)
        EXPECT_LT(table->entries[i - 1].hash, table->entries[i].hash);

    GetEngineCallbacks().onScriptCachesCleared.Invoke();
    EXPECT_TRUE(cache->scriptTables.empty());
    EXPECT_EQ(cache->classTables[Camera::kClassID], native);
    ASSERT_EQ(Bind(Field("m_Speed"), bound), kBoundFloatResult);
    EXPECT_EQ(cache->scriptTables.size(), 1u);
    SetBoundFloat(bound, 9.0f);
    EXPECT_EQ(mover->m_Speed, 9.0f);
}

TEST_F(ScriptFieldBindingTest, AClipSetWritesTheFieldsBackUntilTheComponentIsDestroyed)
{
    velmora::memory::VelmoraAllocator alloc{kMemLabelAnimation};
    auto* clip = static_cast<AnimationClip*>(TestAnimationClip::Produce(kMemLabelAnimation, kCreateUnregistered));
    const AnimationCurve line = velmora::animation::testing::MakeLine(0.0f, 0.0f, 1.0f, 1.0f);
    velmora::animation::testing::ClipBuilder builder;
    const CurveBinding fields[] = {Field("m_Speed"), Field("m_Eye", true), Field("m_Armed")};
    for (const CurveBinding& binding : fields)
        builder.AddCurve(line, velmora::animation::testing::ClipCurveKind::kStreamed, -1, binding);
    ASSERT_TRUE(builder.BuildInto(*clip, alloc));
    const AnimationClip* clips[] = {clip};
    ClipSetBindings* set = CreateClipSetBindings(clips, 1, alloc);
    ASSERT_NE(set, nullptr);
    ASSERT_EQ(set->floatBindingCount, 2u);
    ASSERT_EQ(set->pptrBindingCount, 1u);

    mover->m_Speed = 1.5f;
    mover->m_Eye = static_cast<VorlaEngine::Camera*>(GetManagedWrapper(camera));
    SceneBindings* scene = BindClipSetToHierarchy(*set, *root->GetTransform(), nullptr, nullptr, false, alloc);
    ASSERT_NE(scene, nullptr);
    ValueArray& values = *scene->values.defaultValues;
    const int speed = set->floatBindings[0].attribute == Crc("m_Speed") ? 0 : 1;
    // Defaults come from the fields.
    EXPECT_EQ(values.m_FloatValues[speed], 1.5f);
    EXPECT_EQ(values.m_IntValues[0], camera->GetInstanceID());
    // A second binding of the same targets, gone before them: its destroy callbacks go with it.
    DestroySceneBindings(BindClipSetToHierarchy(*set, *root->GetTransform(), nullptr, nullptr, false, alloc), alloc);

    values.m_FloatValues[speed] = 6.0f;
    values.m_FloatValues[1 - speed] = 1.0f;
    values.m_IntValues[0] = 0;
    WriteFloatValues(*scene, values);
    WritePPtrValues(*scene, values);
    EXPECT_EQ(mover->m_Speed, 6.0f);
    EXPECT_TRUE(mover->m_Armed);
    EXPECT_EQ(mover->m_Eye.Get(), nullptr);

    // The component goes: every binding to it is zeroed and skipped from then on.
    DestroyObjectImmediate(behaviour);
    behaviour = nullptr;
    for (uint64_t i = 0; i < scene->floatBindingCount; ++i)
        EXPECT_EQ(scene->floatBindings[i].targetType, kUnboundTarget);
    EXPECT_EQ(scene->pptrBindings[0].targetType, kUnboundTarget);
    EXPECT_EQ(scene->pptrBindings[0].targetObject, nullptr);
    values.m_IntValues[0] = camera->GetInstanceID();
    WriteFloatValues(*scene, values);
    WritePPtrValues(*scene, values);

    DestroySceneBindings(scene, alloc);
    DestroyClipSetBindings(set, alloc);
    DestroyObjectImmediate(clip);
}
