// The cubemap routines on the recording device: which face of which level of which texture
// each quad is drawn into, with what per-draw values, and what the routines answer.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/GfxDevice/FastPropertyName.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/ShaderPassState.h"
#include "Runtime/GfxDevice/recording/GfxDeviceRecording.h"
#include "Runtime/objects/managers/ManagerContext.h"
#include "Runtime/shaders/ShaderDescModule.h"
#include "Runtime/shaders/assets/tests/ShaderAssetTestSupport.h"
#include "Runtime/shaders/cubemaps/CubemapGPUUtility.h"
#include "Runtime/shaders/mapper/ScriptMapper.h"
#include "Runtime/shaders/materials/Material.h"
#include "Runtime/shaders/runtime/tests/RuntimeTestSupport.h"
#include "Runtime/textures/Cubemap.h"
#include "Runtime/textures/render/RenderTexture.h"

namespace {
int32_t Id(const char* name)
{
    return FastPropertyName(name).GetIndex();
}

// One quad: the target surface, level and face, and the per-draw values sent with it.
struct Draw
{
    RenderSurfaceHandle target;
    int level;
    int face;
    float levelValue;
    bool blur; // the blur's "_Texel" was sent
    TextureID mainTex;
};

class CubeDrawDevice : public GfxDeviceRecording
{
public:
    void SetRenderTargets(const RenderTargetSetup& setup) override
    {
        m_Setup = setup;
        GfxDeviceRecording::SetRenderTargets(setup);
    }
    void SetShaders(const ShaderPassState& state) override
    {
        const ShaderPropertySheet& sheet = state.properties;
        const int32_t level = sheet.FindEntry(kShaderPropFloat, Id("_Level"));
        const int32_t texture = sheet.FindTexture(Id("_MainTex"));
        draws.push_back(Draw{m_Setup.color[0], m_Setup.mipLevel, m_Setup.cubemapFace,
                             level >= 0 ? sheet.GetFloatValue(level) : -100.0f,
                             sheet.FindEntry(kShaderPropFloat, Id("_Texel")) >= 0,
                             texture >= 0 ? sheet.GetTextureRecordAt(texture).textureId : TextureID(0)});
        GfxDeviceRecording::SetShaders(state);
    }
    void Clear(uint32_t flags, const ColorRGBA& color, float depth, uint32_t stencil) override
    {
        // A clear counts only when it is colour only, to (1, 0, 0, 0), before the face's quad.
        if (flags == kGfxClearColor && color.r == 1.0f && color.g == 0.0f && color.a == 0.0f && depth == 1.0f &&
            stencil == 0)
            clearsBeforeDraw.push_back(draws.size());
        GfxDeviceRecording::Clear(flags, color, depth, stencil);
    }
    std::vector<Draw> draws;
    std::vector<size_t> clearsBeforeDraw; // the number of quads drawn before each clear

private:
    RenderTargetSetup m_Setup{};
};

class CubemapUtilityTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_Previous = IsGfxDevicePresent() ? &GetGfxDevice() : nullptr;
        SetGfxDevice(&m_Device);
        m_Caps = GetGraphicsCapabilities();
        GraphicsCaps& caps = GetGraphicsCapabilities();
        caps.hasRenderTextures = true;
        caps.maxRenderTextureSize = 2048;
        caps.npotRenderTextureSupport = 2;
        caps.hasCubeRenderTextures = true;
        caps.hasMipMappedRenderTextures = true;
        for (int i = 0; i < kRenderTextureFormatCount; ++i)
            caps.renderTextureFormatSupported[i] = true;
        InitGlobalMaximumShaderLODOnce();
        CreateGlobalShaderPassState();
        m_Mapper = static_cast<ScriptMapper*>(Make(ScriptMapper::kClassID));
        SetManagerInContext(ManagerContext::kScriptMapper, m_Mapper);
        RenderTexture::SetActive(nullptr);
    }
    void TearDown() override
    {
        RenderTexture::SetActive(nullptr);
        SetManagerInContext(ManagerContext::kScriptMapper, nullptr);
        for (int32_t id : m_Made) {
            if (Object* object = Object::IDToPointer(id))
                DestroySingleObject(object);
        }
        DestroyGlobalShaderPassState();
        GetGraphicsCapabilities() = m_Caps;
        SetGfxDevice(m_Previous);
    }

    Object* Make(int32_t classID)
    {
        Object* object = CreateObjectByClassID(classID, 0, kMemLabelBaseObject, kCreateAndRegister);
        object->Reset();
        m_Made.push_back(object->GetInstanceID());
        return object;
    }
    // The hidden shaders live for the whole program: the routines keep their materials.
    void MapShader(const char* name, const char* properties = "")
    {
        static std::vector<Shader*> made;
        Shader* shader = nullptr;
        for (Shader* candidate : made)
            shader = std::string(candidate->GetName()) == name ? candidate : shader;
        if (shader == nullptr) {
            shader = NewShader();
            const std::string text = std::string("Shader \"") + name + "\" { " + properties +
                                     " SubShader { Pass { Program \"vp\" { SubProgram { } }"
                                     " Program \"fp\" { SubProgram { } } } } }";
            EXPECT_TRUE(shader->SetText(EngineString(text.c_str())));
            GiveTestGpuPrograms(*shader->GetRuntimeShader());
            shader->SetHideFlags(61);
            made.push_back(shader);
        }
        m_Mapper->AddShader(*shader);
    }
    RenderTexture* MakeCube(int size, bool generateMips)
    {
        RenderTexture* texture = static_cast<RenderTexture*>(Make(RenderTexture::kClassID));
        texture->AwakeAfterLoad(4);
        texture->SetDimension(kTexDimCube);
        texture->SetWidth(size);
        texture->SetHeight(size);
        texture->SetDepthFormat(0);
        texture->SetMipMap(true);
        texture->SetGenerateMips(generateMips);
        EXPECT_TRUE(texture->Create());
        return texture;
    }
    static Material* EngineMaterialNamed(const char* name)
    {
        dynamic_array<Object*> materials(kMemLabelTempAlloc);
        Object::FindObjectsOfType(Material::kClassID, materials, true);
        for (Object* object : materials) {
            if (std::string(static_cast<Material*>(object)->GetName()) == name)
                return static_cast<Material*>(object);
        }
        return nullptr;
    }

    CubeDrawDevice m_Device;
    GfxDevice* m_Previous = nullptr;
    GraphicsCaps m_Caps;
    ScriptMapper* m_Mapper = nullptr;
    std::vector<int32_t> m_Made;
};
} // namespace

TEST_F(CubemapUtilityTest, BlendingDrawsEveryFaceOfEveryLevelWithTheWeightClamped)
{
    Cubemap* a = static_cast<Cubemap*>(Make(Cubemap::kClassID));
    Cubemap* b = static_cast<Cubemap*>(Make(Cubemap::kClassID));
    RenderTexture* target = MakeCube(128, false);
    // Without the blend shader: false, nothing drawn or kept.
    EXPECT_FALSE(BlendCubemaps(a, b, target, 0.5f));
    EXPECT_TRUE(m_Device.draws.empty());
    EXPECT_EQ(nullptr, EngineMaterialNamed("Hidden/CubeBlend"));
    EXPECT_FALSE(BlendCubemaps(a, b, nullptr, 0.5f));

    MapShader("Hidden/CubeBlend", "Properties { _TexA (\"A\", Cube) = \"grey\" {} _TexB (\"B\", Cube) = \"grey\" {}"
                                  " _value (\"Value\", Float) = 0.5 }");
    ASSERT_TRUE(BlendCubemaps(a, b, target, 1.7f));
    ASSERT_EQ(48u, m_Device.draws.size());
    for (size_t i = 0; i < m_Device.draws.size(); ++i) {
        const Draw& draw = m_Device.draws[i];
        EXPECT_EQ(target->GetColorSurface(), draw.target);
        EXPECT_EQ(static_cast<int>(i / 6), draw.level);
        EXPECT_EQ(static_cast<int>(i % 6), draw.face);
        EXPECT_EQ(static_cast<float>(i / 6), draw.levelValue);
    }
    Material* blend = EngineMaterialNamed("Hidden/CubeBlend");
    ASSERT_NE(nullptr, blend);
    EXPECT_EQ(61, blend->GetHideFlags());
    EXPECT_EQ(1.0f, blend->GetFloat(Id("_value")));
    EXPECT_EQ(a, blend->GetTexture(Id("_TexA")));
    EXPECT_EQ(nullptr, RenderTexture::GetActive()) << "the back buffer is active again";

    m_Device.draws.clear();
    ASSERT_TRUE(BlendCubemaps(a, b, MakeCube(128, true), -0.2f));
    EXPECT_EQ(6u, m_Device.draws.size()) << "a target making its own mips gets level 0 only";
    for (const Draw& draw : m_Device.draws)
        EXPECT_EQ(0, draw.level);
    EXPECT_EQ(0.0f, blend->GetFloat(Id("_value")));
    EXPECT_TRUE(m_Device.clearsBeforeDraw.empty()) << "no clears unless the back-end asks for them";

    // A back-end that wants targets cleared before drawing gets one clear before each face.
    for (bool GraphicsCaps::*flag :
         {&GraphicsCaps::clearRenderTargetsOnBind, &GraphicsCaps::clearRenderTargetsBeforeDrawing}) {
        GetGraphicsCapabilities().*flag = true;
        m_Device.draws.clear();
        m_Device.clearsBeforeDraw.clear();
        ASSERT_TRUE(BlendCubemaps(a, b, MakeCube(16, false), 0.5f));
        ASSERT_EQ(30u, m_Device.draws.size());
        ASSERT_EQ(m_Device.draws.size(), m_Device.clearsBeforeDraw.size());
        for (size_t i = 0; i < m_Device.clearsBeforeDraw.size(); ++i)
            EXPECT_EQ(i, m_Device.clearsBeforeDraw[i]);
        GetGraphicsCapabilities().*flag = false;
    }
}

TEST_F(CubemapUtilityTest, BlurringPingPongsBetweenTheTextureAndTheScratch)
{
    RenderTexture* source = MakeCube(64, false);
    RenderTexture* scratch = MakeCube(64, false);
    EXPECT_EQ(-1, CopyAndBlurCubemap(source, scratch, 1, 63, 1, 1, false)) << "no shaders";
    MapShader("Hidden/CubeCopy");
    EXPECT_EQ(-1, CopyAndBlurCubemap(source, scratch, 1, 63, 1, 1, false)) << "no blur shader";
    EXPECT_EQ(nullptr, EngineMaterialNamed("Hidden/CubeCopy"));
    MapShader("Hidden/CubeBlur");
    EXPECT_EQ(-1, CopyAndBlurCubemap(nullptr, scratch, 1, 63, 1, 1, false));
    EXPECT_TRUE(m_Device.draws.empty());
    const RenderSurfaceHandle toSource = source->GetColorSurface();
    const RenderSurfaceHandle toScratch = scratch->GetColorSurface();

    // Level 1 blurred into the scratch from the source, then copied back.
    EXPECT_EQ(0, CopyAndBlurCubemap(source, scratch, 1, 63, 1, 1, false));
    ASSERT_EQ(12u, m_Device.draws.size());
    for (int face = 0; face < 6; ++face) {
        const Draw& blur = m_Device.draws[static_cast<size_t>(face)];
        EXPECT_TRUE(blur.blur);
        EXPECT_EQ(toScratch, blur.target);
        EXPECT_EQ(1, blur.level);
        EXPECT_EQ(face, blur.face);
        EXPECT_EQ(0.0f, blur.levelValue);
        EXPECT_EQ(source->GetTextureID(), blur.mainTex);
        const Draw& copy = m_Device.draws[static_cast<size_t>(face) + 6];
        EXPECT_FALSE(copy.blur);
        EXPECT_EQ(toSource, copy.target);
        EXPECT_EQ(1, copy.level);
        EXPECT_EQ(1.0f, copy.levelValue);
        EXPECT_EQ(scratch->GetTextureID(), copy.mainTex);
    }

    // The whole chain with the rebuild: level 6 is reached; face 5 decides the result.
    m_Device.draws.clear();
    EXPECT_EQ(1, CopyAndBlurCubemap(source, scratch, 0, 63, 1, 0xFFFFFFFFu, true));
    bool reachedSix = false, rebuilt = false;
    for (const Draw& draw : m_Device.draws) {
        reachedSix = reachedSix || (draw.blur && draw.level == 6 && draw.target == toSource);
        rebuilt = rebuilt || (!draw.blur && draw.target == toSource && draw.mainTex == scratch->GetTextureID());
    }
    EXPECT_TRUE(reachedSix);
    EXPECT_TRUE(rebuilt);
    EXPECT_EQ(7.0f, m_Device.draws.back().levelValue) << "the 1x1 level reads the scratch at lod 7";
    EXPECT_EQ(0, CopyAndBlurCubemap(source, scratch, 0, 31, 1, 0xFFFFFFFFu, true));

    // Starting at level 2: level 1 of the source is copied into the scratch first.
    m_Device.draws.clear();
    EXPECT_EQ(0, CopyAndBlurCubemap(source, scratch, 0, 1, 2, 2, false));
    ASSERT_EQ(2u, m_Device.draws.size());
    EXPECT_FALSE(m_Device.draws[0].blur);
    EXPECT_EQ(toScratch, m_Device.draws[0].target);
    EXPECT_EQ(1, m_Device.draws[0].level);
    EXPECT_EQ(source->GetTextureID(), m_Device.draws[0].mainTex);
    EXPECT_TRUE(m_Device.draws[1].blur);
    EXPECT_EQ(toSource, m_Device.draws[1].target);
    EXPECT_EQ(2, m_Device.draws[1].level);
    EXPECT_EQ(scratch->GetTextureID(), m_Device.draws[1].mainTex);

    // One texture as both: the blur levels alone.
    m_Device.draws.clear();
    EXPECT_EQ(0, CopyAndBlurCubemap(source, source, 0, 63, 1, 0xFFFFFFFFu, false));
    EXPECT_EQ(36u, m_Device.draws.size());
    for (const Draw& draw : m_Device.draws)
        EXPECT_TRUE(draw.blur);
}
