// The renderer's animation bindings as the animation module finds them: material slots,
// per-renderer material values (read through the sheet, then the materials; written to
// the sheet only) and the receive-shadows flag.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "Runtime/GfxDevice/FastPropertyName.h"
#include "Runtime/GfxDevice/ShaderPropertySheet.h"
#include "Runtime/animation/AnimationInterface.h"
#include "Runtime/camera/RendererAnimationBinding.h"
#include "Runtime/camera/tests/TestRenderer.h"
#include "Runtime/objects/TypeRegistry.h"
#include "Runtime/objects/gameobject/Destruction.h"

namespace {

// Materials 100 and 101 by id: their values by property id.
std::map<std::pair<int32_t, int32_t>, Vector4f> gMaterialVectors;
std::map<std::pair<int32_t, int32_t>, float> gMaterialFloats;

template <class T>
bool Lookup(const std::map<std::pair<int32_t, int32_t>, T>& values, int32_t material, int32_t property, T& out)
{
    auto found = values.find({material, property});
    if (found == values.end())
        return false;
    out = found->second;
    return true;
}

bool MaterialVector(int32_t material, int32_t property, Vector4f& out)
{
    return Lookup(gMaterialVectors, material, property, out);
}

bool MaterialFloat(int32_t material, int32_t property, float& out)
{
    return Lookup(gMaterialFloats, material, property, out);
}

class RendererAnimationBindingTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_NE(GetAnimationInterface(), nullptr);
        slots = GetAnimationInterface()->FindBinding(Renderer::kClassID, kRendererMaterialSlotBindingKind);
        values = GetAnimationInterface()->FindBinding(Renderer::kClassID, kRendererMaterialValueBindingKind);
        properties = GetAnimationInterface()->FindBinding(Renderer::kClassID, kRendererPropertyBindingKind);
        ASSERT_TRUE(slots != nullptr && values != nullptr && properties != nullptr);
        Object* object = CreateObjectByClassID(TestRenderer::kClassID, 0, kMemLabelBaseObject, kCreateAndRegister);
        ASSERT_NE(object, nullptr);
        object->Reset();
        renderer = static_cast<TestRenderer*>(object);
        renderer->SetMaterialCount(2);
        renderer->SetMaterial(0, 100);
        renderer->SetMaterial(1, 101);
        GetMaterialPropertyReadHooks() = MaterialPropertyReadHooks{&MaterialVector, &MaterialFloat};
    }
    void TearDown() override
    {
        GetMaterialPropertyReadHooks() = MaterialPropertyReadHooks{};
        gMaterialVectors.clear();
        gMaterialFloats.clear();
        if (renderer != nullptr)
            DestroySingleObject(renderer);
    }
    // The bound curve of a material-value path, with its runtime attribute.
    BoundCurve BindValue(const char* path)
    {
        BoundCurve bound;
        bound.targetObject = renderer;
        uint32_t attribute = 0;
        EXPECT_TRUE(values->GenerateBinding(path, false, attribute)) << path;
        EXPECT_EQ(values->GetRuntimeAttribute(attribute, bound.attribute), kMaterialValueTypeCode);
        return bound;
    }

    IAnimationBinding* slots = nullptr;
    IAnimationBinding* values = nullptr;
    IAnimationBinding* properties = nullptr;
    TestRenderer* renderer = nullptr;
};

TEST_F(RendererAnimationBindingTest, MaterialSlotPathsBindOnlyForObjectCurvesAndSetOnlyExistingSlots)
{
    struct Case
    {
        const char* path;
        bool objectCurve;
        bool binds;
        uint32_t slot;
    };
    const Case cases[] = {
        {"m_Materials.Array.data[1]", true, true, 1},   {"m_Materials.Array.data[2]", true, true, 2},
        {"m_Materials.Array.data[1]", false, false, 0}, {"m_Materials.Array.data[-1]", true, false, 0},
        {"m_Materials.Array.data[1", true, false, 0},   {"m_Materials.Array.size", true, false, 0},
        {"m_Mesh.Array.data[1]", true, false, 0},
    };
    for (const Case& c : cases) {
        uint32_t attribute = 77;
        EXPECT_EQ(slots->GenerateBinding(c.path, c.objectCurve, attribute), c.binds) << c.path;
        if (c.binds) {
            EXPECT_EQ(attribute, c.slot) << c.path;
        }
    }

    uint32_t runtime = 0;
    EXPECT_EQ(slots->GetRuntimeAttribute(2, runtime), kMaterialClassTypeCode);
    EXPECT_EQ(runtime, 2u);
    BoundCurve bound;
    bound.targetObject = renderer;
    bound.attribute = 2;
    slots->SetPPtrValue(bound, 555);
    EXPECT_EQ(slots->GetPPtrValue(bound), 0);
    EXPECT_EQ(renderer->GetMaterialCount(), 2);
    EXPECT_EQ(renderer->GetMaterial(0), 100);
    EXPECT_EQ(renderer->GetMaterial(1), 101);
    bound.attribute = 1;
    slots->SetPPtrValue(bound, 555);
    EXPECT_EQ(renderer->GetMaterial(1), 555);
    EXPECT_EQ(slots->GetPPtrValue(bound), 555);
    EXPECT_EQ(slots->GetFloatValue(bound), 0.0f);
    EXPECT_EQ(slots->GetSerializedPropertyPath(1), "");
}

TEST_F(RendererAnimationBindingTest, MaterialValuePathsGiveKindComponentAndTheNamesKey)
{
    struct Case
    {
        const char* path;
        bool objectCurve;
        bool binds;
        const char* property;
        uint32_t kind;
        uint32_t component;
    };
    const Case cases[] = {
        {"material._Color.a", false, true, "_Color", kMaterialValueColor, 3},
        {"material._Color.g", false, true, "_Color", kMaterialValueColor, 1},
        {"material._Offset.z", false, true, "_Offset", kMaterialValueVector, 2},
        {"material._Glossiness", false, true, "_Glossiness", kMaterialValueFloat, 0},
        {"material._Color.rg", false, false, "", 0, 0},
        {"material._Color.q", false, false, "", 0, 0},
        {"material._Color.", false, false, "", 0, 0},
        {"material._Glossiness", true, false, "", 0, 0},
        {"materials._Glossiness", false, false, "", 0, 0},
    };
    for (const Case& c : cases) {
        uint32_t attribute = 0;
        ASSERT_EQ(values->GenerateBinding(c.path, c.objectCurve, attribute), c.binds) << c.path;
        if (!c.binds)
            continue;
        EXPECT_EQ(attribute & kMaterialValueKeyMask, ComputePropertyNameCRC(c.property)) << c.path;
        EXPECT_EQ(attribute >> 30, c.kind) << c.path;
        EXPECT_EQ((attribute >> 28) & 3u, c.component) << c.path;
        // Binding registered the name: the runtime attribute carries its id.
        uint32_t runtime = 0;
        EXPECT_EQ(values->GetRuntimeAttribute(attribute, runtime), kMaterialValueTypeCode);
        EXPECT_EQ(runtime & kMaterialValueKeyMask, static_cast<uint32_t>(FastPropertyName(c.property).GetIndex()));
        EXPECT_EQ(runtime & ~kMaterialValueKeyMask, attribute & ~kMaterialValueKeyMask) << c.path;
    }
    uint32_t runtime = 0;
    values->GetRuntimeAttribute(0x40000000u | (ComputePropertyNameCRC("_NeverRegisteredVorla") & 0x0FFFFFFFu), runtime);
    EXPECT_EQ(runtime, 0x4FFFFFFFu);
}

TEST_F(RendererAnimationBindingTest, ValuesReadFromTheSheetThenTheMaterialsAndWriteOnlyToTheSheet)
{
    const int32_t color = FastPropertyName("_Color").GetIndex();
    const int32_t gloss = FastPropertyName("_Glossiness").GetIndex();
    gMaterialVectors[{101, color}] = Vector4f(0.1f, 0.2f, 0.3f, 0.4f);
    gMaterialFloats[{100, gloss}] = 0.25f;
    gMaterialFloats[{101, gloss}] = 0.5f;
    const BoundCurve alpha = BindValue("material._Color.a");
    const BoundCurve red = BindValue("material._Color.r");
    const BoundCurve glossiness = BindValue("material._Glossiness");
    const BoundCurve missing = BindValue("material._VorlaMissing");
    EXPECT_EQ(renderer->GetCustomProperties(), nullptr);
    EXPECT_FLOAT_EQ(values->GetFloatValue(alpha), 0.4f) << "the first material that has it";
    EXPECT_FLOAT_EQ(values->GetFloatValue(glossiness), 0.25f) << "slot 0 comes first";
    EXPECT_EQ(values->GetFloatValue(missing), 0.0f);

    values->SetFloatValue(alpha, 0.9f);
    ASSERT_NE(renderer->GetCustomProperties(), nullptr);
    const uint32_t hash = renderer->GetCustomProperties()->GetHash();
    values->SetFloatValue(glossiness, 0.75f);
    EXPECT_NE(renderer->GetCustomProperties()->GetHash(), hash) << "the hash is refreshed";
    EXPECT_FLOAT_EQ(values->GetFloatValue(alpha), 0.9f);
    EXPECT_EQ(values->GetFloatValue(red), 0.0f) << "a new vector starts at zero";
    EXPECT_FLOAT_EQ(values->GetFloatValue(glossiness), 0.75f);
    EXPECT_EQ(values->GetFloatValue(missing), 0.0f);
    EXPECT_FLOAT_EQ(gMaterialVectors[(std::pair<int32_t, int32_t>{101, color})].w, 0.4f);
    EXPECT_FLOAT_EQ(gMaterialFloats[(std::pair<int32_t, int32_t>{100, gloss})], 0.25f);
    const ShaderPropertySheet& sheet = *renderer->GetCustomProperties();
    const int32_t entry = sheet.FindEntry(kShaderPropVector, color);
    ASSERT_GE(entry, 0);
    EXPECT_NE(sheet.GetDescriptorAt(entry) & kShaderPropColorBit, 0u) << "stored as a colour";
    EXPECT_EQ(values->GetPPtrValue(alpha), 0);
}

TEST_F(RendererAnimationBindingTest, ReceiveShadowsIsFlagBitEightWithAThreshold)
{
    uint32_t attribute = 9;
    ASSERT_TRUE(properties->GenerateBinding("m_ReceiveShadows", false, attribute));
    EXPECT_FALSE(properties->GenerateBinding("m_ReceiveShadows", true, attribute));
    EXPECT_FALSE(properties->GenerateBinding("m_CastShadows", false, attribute));
    uint32_t runtime = 0;
    EXPECT_EQ(properties->GetRuntimeAttribute(0, runtime), kGenericFloatTypeCode);
    BoundCurve bound;
    bound.targetObject = renderer;
    bound.attribute = runtime;
    struct Case
    {
        float value;
        bool set;
    };
    const Case cases[] = {{0.002f, true}, {0.0005f, false}, {-0.002f, true}, {-0.0005f, false}, {1.0f, true}};
    for (const Case& c : cases) {
        properties->SetFloatValue(bound, c.value);
        EXPECT_EQ((renderer->GetRendererFlags() & 0x100u) != 0, c.set) << c.value;
        EXPECT_EQ(properties->GetFloatValue(bound), c.set ? 1.0f : 0.0f) << c.value;
    }
}

} // namespace
