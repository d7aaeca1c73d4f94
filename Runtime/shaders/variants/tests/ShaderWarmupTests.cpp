// Warm-up of shader variants on the recording device: the listed variants of a collection,
// once per run, and every variant of every loaded shader; each drawn variant is one draw of
// the dynamic vertex buffer's triangle.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/ShaderKeywords.h"
#include "Runtime/GfxDevice/recording/GfxDeviceRecording.h"
#include "Runtime/shaders/ShaderDescModule.h"
#include "Runtime/shaders/assets/tests/ShaderAssetTestSupport.h"
#include "Runtime/shaders/runtime/ShaderPass.h"
#include "Runtime/shaders/runtime/tests/RuntimeTestSupport.h"
#include "Runtime/shaders/variants/ShaderVariantCollection.h"

namespace {
class WarmupDevice : public GfxDeviceRecording
{
public:
    bool IsValidState() override { return valid; }
    bool valid = true;
};

// Null programs of the stage ("vp" or "fp"), one per keyword.
std::string Variants(const char* stage, std::initializer_list<const char*> keywords)
{
    std::string text = std::string(" Program \"") + stage + "\" {";
    for (const char* keyword : keywords)
        text += std::string(" SubProgram { Keywords { \"") + keyword + "\" } }";
    return text + " }";
}

std::string PassWith(const char* lightMode, const std::string& programs = Variants("vp", {"V"}) + Variants("fp", {"F"}))
{
    return std::string(" Pass { Tags { \"LightMode\" = \"") + lightMode + "\" }" + programs + " }";
}

class ShaderWarmupTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_Previous = IsGfxDevicePresent() ? &GetGfxDevice() : nullptr;
        m_Device.SetRendererCode(kGfxRendererOpenGLES3x);
        SetGfxDevice(&m_Device);
        InitGlobalMaximumShaderLODOnce();
    }
    void TearDown() override
    {
        for (int32_t id : m_Made) {
            if (Object* object = Object::IDToPointer(id))
                DestroySingleObject(object);
        }
        SetGfxDevice(m_Previous);
    }

    Shader* MakeShader(const std::string& text)
    {
        Shader* shader = NewShader();
        m_Made.push_back(shader->GetInstanceID());
        EXPECT_TRUE(shader->SetText(EngineString(text.c_str()))) << text;
        GiveTestGpuPrograms(*shader->GetRuntimeShader());
        return shader;
    }
    ShaderVariantCollection& MakeCollection()
    {
        Object* object =
            CreateObjectByClassID(ShaderVariantCollection::kClassID, 0, kMemLabelBaseObject, kCreateAndRegister);
        m_Made.push_back(object->GetInstanceID());
        return static_cast<ShaderVariantCollection&>(*object);
    }
    int Draws() const
    {
        const std::vector<std::string> texts = m_Device.GetEntryTexts();
        return static_cast<int>(std::count_if(
            texts.begin(), texts.end(), [](const std::string& text) { return text.rfind("DrawBuffers(", 0) == 0; }));
    }

    WarmupDevice m_Device;
    GfxDevice* m_Previous = nullptr;
    std::vector<int32_t> m_Made;
};
} // namespace

TEST_F(ShaderWarmupTest, ACollectionWarmsItsListedPassesOnce)
{
    // ShadowCaster (8) is only in the second subshader, twice.
    Shader* shader = MakeShader("Shader \"Vorla/Listed\" { SubShader {" + PassWith("ForwardBase") + " } SubShader {" +
                                PassWith("ShadowCaster") + PassWith("ShadowCaster") + " } }");
    ASSERT_EQ(2u, shader->GetRuntimeShader()->subShaders.size());
    const ShaderDesc::SubShader& second = *shader->GetRuntimeShader()->subShaders[1];
    ShaderVariantCollection& collection = MakeCollection();
    collection.AddVariant(*shader, ShaderDesc::kLightModeShadowCaster, ShaderKeywordSet());
    collection.AddVariant(*shader, 13, ShaderKeywordSet());
    collection.AddVariant(*shader, -1, ShaderKeywordSet());
    m_Device.ClearEntries();
    EXPECT_FALSE(collection.IsWarmedUp());
    collection.WarmUp();
    EXPECT_TRUE(collection.IsWarmedUp());
    EXPECT_EQ(1, Draws()) << "passTypes outside 0..12 are skipped";
    EXPECT_FALSE(m_Device.IsInsideFrame()) << "the frame begun for the warm-up is ended";
    const ShaderDesc::Program* firstCaster = second.passes[0]->setup.programs[ShaderDesc::kPassStageFragment];
    const ShaderDesc::Program* secondCaster = second.passes[1]->setup.programs[ShaderDesc::kPassStageFragment];
    EXPECT_GT(firstCaster->GetScoringCount(), 0u) << "the first ShadowCaster pass is the one drawn";
    EXPECT_EQ(0u, secondCaster->GetScoringCount());

    collection.WarmUp();
    EXPECT_EQ(1, Draws()) << "a collection warms once per run";
}

TEST_F(ShaderWarmupTest, OnAnInvalidDeviceNothingIsWarmedAndTheCollectionCountsAsWarmed)
{
    Shader* shader = MakeShader("Shader \"Vorla/Lost\" { SubShader {" + PassWith("Always") + " } }");
    ShaderVariantCollection& collection = MakeCollection();
    collection.AddVariant(*shader, ShaderDesc::kLightModeAlways, ShaderKeywordSet());
    m_Device.valid = false;
    m_Device.ClearEntries();
    collection.WarmUp();
    EXPECT_EQ(0, Draws());
    EXPECT_TRUE(collection.IsWarmedUp());
    EXPECT_FALSE(m_Device.IsInsideFrame());
    m_Device.valid = true;
    collection.WarmUp();
    EXPECT_EQ(0, Draws());
}

TEST_F(ShaderWarmupTest, WarmingEveryShaderDrawsEachProgramsVariantsOnce)
{
    {
        ConsoleCapture console(ConsoleCapture::kAllOutput);
        WarmupAllShaders();
        EXPECT_EQ(0u, console.Text().rfind("Shader warmup: 0 shaders 0 combinations ", 0)) << console.Text();
    }
    const std::string programs =
        Variants("vp", {"V1", "V2", "V3", "V4"}) + Variants("fp", {"F1", "F2", "F3", "F4", "F5", "F6"});
    Shader* shader =
        MakeShader("Shader \"Vorla/All\" { SubShader {" + PassWith("Always", programs) + PassWith("Always") + " } }");
    // The second pass shares the first pass's fragment program.
    ShaderDesc::SubShader& subShader = *shader->GetRuntimeShader()->subShaders[0];
    ASSERT_EQ(2u, subShader.passes.size());
    subShader.passes[1]->setup.SetProgram(ShaderDesc::kPassStageFragment,
                                          subShader.passes[0]->setup.programs[ShaderDesc::kPassStageFragment]);
    m_Device.ClearEntries();
    ConsoleCapture console(ConsoleCapture::kAllOutput);
    WarmupAllShaders();
    EXPECT_EQ(6, Draws());
    EXPECT_EQ(0u, console.Text().rfind("Shader warmup: 1 shaders 6 combinations ", 0)) << console.Text();
}

TEST_F(ShaderWarmupTest, AStoredCollectionKeepsItsVariantsAndTheFirstEntryOfAShader)
{
    StoredShaderFolder files;
    files.Open();
    // Made first, the other shader has the larger instance id: its entry is stored second
    // and, stored as the same object, dropped.
    Shader* other = MakeShader("Shader \"Vorla/Other\" { SubShader {" + PassWith("Always") + " } }");
    Shader* shader = MakeShader("Shader \"Vorla/Stored\" { SubShader {" + PassWith("Always") + " } }");
    ShaderVariantCollection& collection = MakeCollection();
    ShaderKeywordSet keywords;
    ParseShaderKeywordString("VORLA_B VORLA_A", keywords);
    collection.AddVariant(*shader, ShaderDesc::kLightModeForwardBase, keywords);
    collection.AddVariant(*shader, ShaderDesc::kLightModeAlways, ShaderKeywordSet());
    collection.AddVariant(*other, ShaderDesc::kLightModeMeta, ShaderKeywordSet());
    for (bool typeTrees : {false, true}) {
        SCOPED_TRACE(typeTrees ? "type trees" : "no type trees");
        const std::string path = files.Path() + (typeTrees ? "/trees" : "/plain");
        SerializedFileWriter writer(typeTrees, false);
        writer.MapInstanceID(shader->GetInstanceID(), 0, 2);
        writer.MapInstanceID(other->GetInstanceID(), 0, 2);
        ASSERT_TRUE(writer.AddObject(1, collection));
        ASSERT_TRUE(writer.WriteToFile(path.c_str()));
        Object* object = LoadObjectFromFile(path, 1);
        ASSERT_NE(nullptr, object);
        files.Track(object);
        const ShaderVariantCollection& loaded = static_cast<ShaderVariantCollection&>(*object);
        ASSERT_EQ(1u, loaded.GetShaders().size());
        const auto& variants = loaded.GetShaders().begin()->second.variants;
        ASSERT_EQ(2u, variants.size());
        EXPECT_EQ(ShaderDesc::kLightModeForwardBase, variants[0].passType);
        EXPECT_TRUE(variants[0].keywords == keywords);
        EXPECT_TRUE(variants[1].keywords.IsEmpty());
        EXPECT_FALSE(loaded.IsWarmedUp());
    }
    files.Close();
}
