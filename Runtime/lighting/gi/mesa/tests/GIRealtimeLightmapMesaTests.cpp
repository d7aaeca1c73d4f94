// The realtime GI runtime on the OpenGL ES device under Mesa, through the player loop: the
// sample box's GI data is loaded for the active scene, a directional light shines down on its
// floor, and after the solver's passes the realtime lightmap atlas is read back and drawn by
// two quads whose realtime lightmap UVs cover the floor and the ceiling.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Runtime/GfxDevice/FastPropertyName.h"
#include "Runtime/camera/RenderSettings.h"
#include "Runtime/foundation/math/AABB.h"
#include "Runtime/foundation/math/ColorSpaceConversion.h"
#include "Runtime/foundation/math/Quaternion.h"
#include "Runtime/lighting/Light.h"
#include "Runtime/lighting/LightmapSettings.h"
#include "Runtime/lighting/Skybox.h"
#include "Runtime/lighting/gi/EnlightenRuntimeManager.h"
#include "Runtime/lighting/gi/GIAlbedo.h"
#include "Runtime/lighting/gi/GIDebugViews.h"
#include "Runtime/lighting/gi/GIOutputTextures.h"
#include "Runtime/lighting/gi/HLRTManager.h"
#include "Runtime/lighting/gi/RadiosityData.h"
#include "Runtime/lighting/gi/tests/GITestSupport.h"
#include "Runtime/lighting/tests/LightingMesaSupport.h"
#include "Runtime/meshes/MeshFilter.h"
#include "Runtime/meshes/MeshRenderer.h"
#include "Runtime/objects/gameobject/Destruction.h"
#include "Runtime/objects/scenes/RuntimeSceneManager.h"
#include "Runtime/objects/scenes/SceneManagerHooks.h"
#include "Runtime/shaders/materials/Material.h"
#include "Runtime/textures/SharedTextureData.h"
#include "Runtime/textures/Texture2D.h"
#include "Runtime/textures/render/RenderTexturePool.h"
#include "Tools/data-builder/GISampleSystem.h"

namespace {

// The realtime lightmap at the quad's UVs (its corners -1..1 span the renderer's dynamic
// lightmap scale-offset), RGBM decoded and shown at a quarter.
const char kRealtimeLightmapProgram[] = R"(#version 300 es
#ifdef VERTEX
in highp vec3 in_POSITION0;
uniform highp mat4 glstate_matrix_mvp;
uniform highp vec4 vorla_DynamicLightmapST;
out highp vec2 v_UV;
void main()
{
    gl_Position = glstate_matrix_mvp * vec4(in_POSITION0, 1.0);
    v_UV = (in_POSITION0.xy * 0.5 + 0.5) * vorla_DynamicLightmapST.xy + vorla_DynamicLightmapST.zw;
}
#endif
#ifdef FRAGMENT
uniform lowp sampler2D vorla_DynamicLightmap;
in highp vec2 v_UV;
out lowp vec4 color;
void main()
{
    lowp vec4 rgbm = texture(vorla_DynamicLightmap, v_UV);
    color = vec4(rgbm.rgb * rgbm.a * 5.0 * 0.25, 1.0);
}
#endif
)";

const char kRealtimeLightmapShader[] = "Shader \"Vorla/RealtimeLightmapped\" {\n"
                                       "  SubShader { Tags { \"Queue\" = \"Geometry\" } Pass { Cull Off\n"
                                       "    Program \"vp\" { SubProgram \"gles3 \" { GpuProgramIndex 0 } }\n"
                                       "    Program \"fp\" { SubProgram \"gles3 \" { GpuProgramIndex 1 } }\n"
                                       "  } }\n"
                                       "}\n";

class GIRealtimeLightmapOnMesa : public LightingOnMesa
{
protected:
    void SetUp() override
    {
        LightingOnMesa::SetUp();
        // The meta pass renders into a temporary from the pool the player makes at start-up.
        if (GetRenderTexturePoolPtr() == nullptr) {
            RenderTexturePool::InitializeClass();
            m_MadePool = true;
        }
        m_Folder = std::make_unique<TemporaryDataFolder>();
        std::string error;
        ASSERT_TRUE(WriteSampleGISystem((m_Folder->Data() / kSampleGIFolder).string().c_str(), &error)) << error;
        Renderer::ProcessPendingUpdates(true);
        m_Files.Open();
        // One scene serves every test (the program keeps it to the end).
        if (GetLightmapSettings() == nullptr) {
            RuntimeSceneManager& manager = *GetSceneManager();
            manager.SetActiveScene(manager.CreateEmptyScene());
        }
        ASSERT_NE(GetLightmapSettings(), nullptr);
        MakeBlackCamera(m_Objects, Vector3f(0, 0, -10));
        m_Runtime = GIModule::GetRuntimeManager();
        ASSERT_NE(m_Runtime, nullptr);
        m_Runtime->m_Blocking = true;
        RenderSettings& render = GetRenderSettings();
        render.SetAmbientMode(RenderSettings::kAmbientFlat);
        render.SetAmbientIntensity(0.0f);
    }
    void TearDown() override
    {
        GetLightmapSettings()->GetEnlightenSceneMapping() = EnlightenSceneMapping();
        m_Runtime->SyncWithSceneMapping("");
        m_Runtime->UnloadAll();
        m_Runtime->m_Blocking = false;
        for (GameObject* gameObject : m_Objects)
            DestroyObjectImmediate(gameObject);
        m_Objects.clear();
        for (int32_t id : m_Assets)
            if (Object* object = Object::IDToPointer(id))
                DestroySingleObject(object);
        m_Assets.clear();
        Renderer::ProcessPendingUpdates(true);
        // The sky's sphere buffers, made by the environment render, go with the device.
        ReleaseSkyboxVertexBuffers();
        CleanupShaders();
        m_Files.Close();
        m_Folder.reset();
        if (m_MadePool) {
            GetRenderTexturePool().ReleaseAll();
            RenderTexturePool::CleanupClass();
        }
        LightingOnMesa::TearDown();
    }

    // The box's system alone in a square atlas of 24 texels (its outputs fill rows 0-3).
    void MapSampleBox()
    {
        EnlightenSceneMapping& mapping = GetLightmapSettings()->GetEnlightenSceneMapping();
        EnlightenSystemInformation system;
        system.inputSystemHash = SampleGISystemGuid();
        system.radiositySystemHash = SampleGISystemHash();
        mapping.m_Systems.push_back(system);
        EnlightenSystemAtlasInformation atlas;
        atlas.atlasSize = kSampleBoxAtlasWidth;
        atlas.atlasHash.bytes[0] = 0x5B;
        mapping.m_SystemAtlases.push_back(atlas);
    }
    // A directional light pointing straight down.
    void LightFromAbove()
    {
        GameObject* gameObject = CreateGameObjectWithTransform("Sun");
        m_Objects.push_back(gameObject);
        gameObject->GetTransform()->SetRotation(Quaternionf(0.70710678f, 0.0f, 0.0f, 0.70710678f));
        Light* light = static_cast<Light*>(AddComponent(*gameObject, Light::kClassID));
        ASSERT_NE(light, nullptr);
        light->SetType(kLightDirectional);
    }
    // The material of a shader whose two programs are the vertex and fragment stages of one
    // GLSL text; null (with a failure) when it does not load.
    Material* LoadMaterial(const char* shaderText, const char* program, const char* file)
    {
        std::vector<dynamic_array<uint8_t>> entries;
        entries.push_back(MakeProgramEntry(4, program));
        entries.push_back(MakeProgramEntry(4, ""));
        Shader* shader = m_Files.Load(m_Files.Write(shaderText, entries, file));
        EXPECT_TRUE(shader != nullptr && shader->IsSupported());
        if (shader == nullptr || !shader->IsSupported())
            return nullptr;
        Material* material = Material::CreateMaterial(shader, 0);
        m_Assets.push_back(material->GetInstanceID());
        return material;
    }
    // A quad of corners -1..1 (second UVs 0..1) scaled and placed, drawn with the material.
    MeshRenderer& QuadRenderer(Material& material, const Vector3f& position, float scale)
    {
        Mesh* mesh =
            static_cast<Mesh*>(CreateObjectByClassID(Mesh::kClassID, 0, kMemLabelBaseObject, kCreateAndRegister));
        m_Assets.push_back(mesh->GetInstanceID());
        const Vector3f vertices[] = {{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0}};
        mesh->SetVertices(vertices, 4);
        const float uvs[] = {0, 0, 1, 0, 1, 1, 0, 1};
        mesh->SetUVs(1, uvs, 2, 4);
        const uint16_t triangles[] = {0, 2, 1, 0, 3, 2};
        mesh->SetSubMeshCount(1, false);
        EXPECT_TRUE(mesh->SetTriangles(triangles, 6, 0, 0, Mesh::kIndices16Bit));
        mesh->RecalculateBounds();
        GameObject* gameObject = CreateGameObjectWithTransform("Quad");
        m_Objects.push_back(gameObject);
        gameObject->GetTransform()->SetPosition(position);
        gameObject->GetTransform()->SetLocalScale(Vector3f(scale, scale, 1.0f));
        auto* filter = static_cast<MeshFilter*>(AddComponent(*gameObject, MeshFilter::kClassID));
        filter->SetSharedMesh(mesh->GetInstanceID());
        auto* renderer = static_cast<MeshRenderer*>(AddComponent(*gameObject, MeshRenderer::kClassID));
        renderer->SetMaterialCount(1);
        renderer->SetMaterial(0, material.GetInstanceID());
        Renderer::ProcessPendingUpdates(true);
        return *renderer;
    }
    // A quad at x drawing the realtime lightmap over the face's texels.
    void Quad(Material& material, float x, int face)
    {
        MeshRenderer& renderer = QuadRenderer(material, Vector3f(x, 0, 0), 1.5f);
        renderer.SetLightmapIndexDynamic(0);
        const float side = float(kSampleBoxCells) / float(kSampleBoxAtlasWidth);
        renderer.SetLightmapTilingOffsetDynamic(Vector4f(side, side, face * side, 0.0f));
        Renderer::ProcessPendingUpdates(true);
    }
    // The mean decoded red of a face's texels in the atlas's pixels.
    static float FaceMean(const Texture2D& atlas, int face)
    {
        const uint8_t* pixels = atlas.GetTextureData()->GetData();
        float sum = 0.0f;
        for (int v = 0; v < kSampleBoxCells; ++v)
            for (int u = 0; u < kSampleBoxCells; ++u) {
                float colour[3];
                DecodeRGBM(pixels + (size_t(v) * kSampleBoxAtlasWidth + size_t(face * kSampleBoxCells + u)) * 4,
                           colour);
                sum += colour[0];
            }
        return sum / float(kSampleBoxCells * kSampleBoxCells);
    }

    std::unique_ptr<TemporaryDataFolder> m_Folder;
    bool m_MadePool = false;
    EnlightenRuntimeManager* m_Runtime = nullptr;
    StoredShaderFolder m_Files;
    std::vector<GameObject*> m_Objects;
    std::vector<int32_t> m_Assets;
};

} // namespace

TEST_F(GIRealtimeLightmapOnMesa, TheLitFaceIsBrightestInTheAtlasAndOnScreen)
{
    Material* material = LoadMaterial(kRealtimeLightmapShader, kRealtimeLightmapProgram, "realtime.assets");
    ASSERT_NE(material, nullptr);

    MapSampleBox();
    LightFromAbove();
    m_Runtime->SyncWithSceneMapping(kSampleGIFolder);
    ASSERT_EQ(m_Runtime->GetLoadedSystems().size(), 1u);
    Quad(*material, -2.0f, kSampleBoxFloor);
    Quad(*material, 2.0f, kSampleBoxCeiling);
    std::vector<uint8_t> pixels;
    for (int frame = 0; frame < 3; ++frame)
        pixels = RenderPlayerLoopFrame();

    Texture2D* atlas = m_Runtime->GetAtlasTexture(SampleGISystemHash(), 0);
    ASSERT_NE(atlas, nullptr);
    EXPECT_GT(m_Runtime->GetOutputTextureUpdateCount(), 0u);
    const float floor = FaceMean(*atlas, kSampleBoxFloor);
    EXPECT_GT(floor, 1.0f); // the direct light and what comes back
    for (int face : {kSampleBoxRight, kSampleBoxLeft, kSampleBoxCeiling, kSampleBoxFront, kSampleBoxBack}) {
        EXPECT_GT(FaceMean(*atlas, face), 0.0f) << face;
        EXPECT_LT(FaceMean(*atlas, face), floor) << face;
    }
    // World -x is on the screen's left: the floor's quad there, the ceiling's on the right.
    const std::vector<int> lit = Pixel(pixels, 21, 32), bounced = Pixel(pixels, 43, 32);
    EXPECT_GT(lit[0], bounced[0] + 20) << lit[0] << " " << bounced[0];
    EXPECT_GT(bounced[0], 0);
}

namespace {

// A meta pass drawing "_Color" as albedo at the renderer's second UVs placed through
// "vorla_DynamicLightmapST"; its emission is black and uncovered.
const char kMetaProgram[] = R"(#version 300 es
#ifdef VERTEX
in highp vec3 in_POSITION0;
uniform highp mat4 glstate_matrix_mvp;
uniform highp vec4 vorla_DynamicLightmapST;
void main()
{
    gl_Position = glstate_matrix_mvp * vec4(in_POSITION0.xy * vorla_DynamicLightmapST.xy + vorla_DynamicLightmapST.zw, 0.0, 1.0);
}
#endif
#ifdef FRAGMENT
uniform lowp vec4 _Color;
uniform highp vec4 vorla_MetaFragmentControl;
out lowp vec4 color;
void main()
{
    color = vorla_MetaFragmentControl.x > 0.5 ? vec4(_Color.rgb, 1.0) : vec4(0.0);
}
#endif
)";

const char kMetaShader[] = "Shader \"Vorla/MetaColour\" {\n"
                           "  Properties { _Color (\"Color\", Color) = (1, 0, 0, 1) }\n"
                           "  SubShader { Pass { Tags { \"LightMode\" = \"Meta\" } Cull Off ZTest Always ZWrite Off\n"
                           "    Program \"vp\" { SubProgram \"gles3 \" { GpuProgramIndex 0 } }\n"
                           "    Program \"fp\" { SubProgram \"gles3 \" { GpuProgramIndex 1 } }\n"
                           "  } }\n"
                           "}\n";

} // namespace

TEST_F(GIRealtimeLightmapOnMesa, ARedWallTintsItsNeighboursRed)
{
    Material* material = LoadMaterial(kMetaShader, kMetaProgram, "meta.assets");
    ASSERT_NE(material, nullptr);
    ASSERT_GE(FindMetaPass(material), 0);
    // A quad whose second UVs (through its record's scale-offset) fill the right wall's texels.
    MeshRenderer* renderer = &QuadRenderer(*material, Vector3f(0, 0, 5), 1.0f);

    MapSampleBox();
    EnlightenSceneMapping& mapping = GetLightmapSettings()->GetEnlightenSceneMapping();
    EnlightenRendererInformation record;
    record.renderer.SetInstanceID(renderer->GetInstanceID());
    record.dynamicLightmapSTInSystem = Vector4f(float(kSampleBoxCells) / kSampleBoxAtlasWidth, 1.0f, 0.0f, 0.0f);
    record.systemId = 0;
    mapping.m_Renderers.push_back(record);
    mapping.m_Systems[0].rendererIndex = 0;
    mapping.m_Systems[0].rendererSize = 1;
    mapping.RebuildRendererLookup();
    LightFromAbove();
    m_Runtime->SyncWithSceneMapping(kSampleGIFolder);
    for (int frame = 0; frame < 3; ++frame)
        RenderPlayerLoopFrame();
    EXPECT_GT(m_Runtime->GetAlbedoUpdateCount(), 0u);

    // The wall's albedo texels are red; realtime GI being on, the emission was rendered
    // (black and uncovered here).
    RadiosityData* data = m_Runtime->GetRadiosityData().FindRadiosityData(SampleGISystemHash());
    ASSERT_NE(data, nullptr);
    const uint8_t* albedo = data->PeekAlbedoTextureData();
    ASSERT_NE(albedo, nullptr);
    const uint8_t* wall = albedo + (size_t(1) * kSampleBoxAtlasWidth + 1) * 4;
    EXPECT_EQ(wall[0], 255);
    EXPECT_EQ(wall[1], 0);
    EXPECT_EQ(wall[3], 255);
    const uint8_t* floorTexel = albedo + (size_t(1) * kSampleBoxAtlasWidth + kSampleBoxFloor * kSampleBoxCells + 1) * 4;
    EXPECT_EQ(floorTexel[3], 0);

    // Without realtime emission the emissive image is cleared rather than rendered.
    const size_t bytes = size_t(kSampleBoxAtlasWidth) * kSampleBoxAtlasHeight * 4;
    std::memset(data->PeekEmissiveTextureData(), 0xFF, bytes);
    EXPECT_TRUE(RenderSystemAlbedoAndEmission(SampleGISystemGuid(), false, false));
    EXPECT_EQ(std::count(data->PeekEmissiveTextureData(), data->PeekEmissiveTextureData() + bytes, 0), long(bytes));

    Texture2D* atlas = m_Runtime->GetAtlasTexture(SampleGISystemHash(), 0);
    ASSERT_NE(atlas, nullptr);
    const uint8_t* pixels = atlas->GetTextureData()->GetData();
    for (int face : {kSampleBoxFloor, kSampleBoxCeiling, kSampleBoxFront, kSampleBoxBack}) {
        float sum[3] = {0, 0, 0};
        for (int v = 0; v < kSampleBoxCells; ++v)
            for (int u = 0; u < kSampleBoxCells; ++u) {
                float colour[3];
                DecodeRGBM(pixels + (size_t(v) * kSampleBoxAtlasWidth + size_t(face * kSampleBoxCells + u)) * 4,
                           colour);
                for (int c = 0; c < 3; ++c)
                    sum[c] += colour[c];
            }
        EXPECT_GT(sum[0], sum[1] * 1.05f) << face;
    }
}

TEST_F(GIRealtimeLightmapOnMesa, DebugViewsShowTheEmissionAndLeaveTheDeviceAsTheyFoundIt)
{
    MapSampleBox();
    m_Runtime->SyncWithSceneMapping(kSampleGIFolder);
    RenderPlayerLoopFrame();
    // The emission texture: point sampled, HDR lightmap format in gamma space, and shown
    // through the built-in texture shader decoding range 97.
    Texture2D* emission = m_Runtime->CreateDebugTexture(SampleGISystemGuid(), kGITextureEmission);
    ASSERT_NE(emission, nullptr);
    m_Assets.push_back(emission->GetInstanceID());
    EXPECT_EQ(emission->GetSettings().m_FilterMode, 0);
    EXPECT_EQ(emission->GetLightmapFormat(), 2);
    EXPECT_EQ(emission->GetStoredColorSpace(), 0);
    Shader* shader = LoadBuiltinShader(m_Files, "Hidden/GIDebug/TextureUV");
    ASSERT_NE(shader, nullptr);
    ASSERT_NE(LoadBuiltinShader(m_Files, "Hidden/GIDebug/UV1sAsPositions"), nullptr);
    Material* material = Material::CreateMaterial(shader, 0);
    m_Assets.push_back(material->GetInstanceID());
    SetupTextureUVDebugProperties(*material, emission, kGITextureEmission);
    const ColorRGBA decode = material->GetColor(FastPropertyName("_Decode_HDR").GetIndex());
    EXPECT_EQ(decode.r, 97.0f);
    EXPECT_EQ(decode.g, 1.0f);
    EXPECT_EQ(decode.b, 0.0f);
    EXPECT_EQ(decode.a, 0.0f);
    SetupTextureUVDebugProperties(*material, emission, kGITextureOutput);
    EXPECT_EQ(material->GetColor(FastPropertyName("_Decode_HDR").GetIndex()).r, 5.0f);

    // The wire box (whose "Unlit/Color" this Data folder lacks) leaves the world matrix alone.
    GfxDevice& device = GetGfxDevice();
    Matrix4x4f world;
    world.SetTranslate(Vector3f(3, 4, 5));
    device.SetWorldMatrix(world);
    DrawBoundsBox(AABB(Vector3f(0, 0, 0), Vector3f(1, 1, 1)));
    EXPECT_EQ(device.GetWorldMatrix().GetPosition().x, 3.0f);
    EXPECT_EQ(device.GetWorldMatrix().GetPosition().z, 5.0f);
    device.SetWorldMatrix(Matrix4x4f());
}

namespace {

const char kSkyProgram[] = R"(#version 300 es
#ifdef VERTEX
in highp vec3 in_POSITION0;
uniform highp mat4 glstate_matrix_mvp;
void main()
{
    gl_Position = glstate_matrix_mvp * vec4(in_POSITION0, 1.0);
}
#endif
#ifdef FRAGMENT
out lowp vec4 color;
void main()
{
    color = vec4(0.5, 0.25, 1.0, 1.0);
}
#endif
)";

const char kSkyShader[] = "Shader \"Vorla/FlatSky\" {\n"
                          "  SubShader { Tags { \"Queue\" = \"Background\" } Pass { Cull Off ZWrite Off\n"
                          "    Program \"vp\" { SubProgram \"gles3 \" { GpuProgramIndex 0 } }\n"
                          "    Program \"fp\" { SubProgram \"gles3 \" { GpuProgramIndex 1 } }\n"
                          "  } }\n"
                          "}\n";

} // namespace

TEST_F(GIRealtimeLightmapOnMesa, ASkyboxEnvironmentIsRenderedIntoEveryFace)
{
    Material* sky = LoadMaterial(kSkyShader, kSkyProgram, "sky.assets");
    ASSERT_NE(sky, nullptr);
    RenderSettings& render = GetRenderSettings();
    render.SetSkybox(sky);
    render.SetAmbientMode(RenderSettings::kAmbientSkybox);
    render.SetAmbientIntensity(1.0f);
    MapSampleBox();
    m_Runtime->SyncWithSceneMapping(kSampleGIFolder);
    RenderPlayerLoopFrame();
    render.SetSkybox(nullptr);
    render.SetAmbientMode(RenderSettings::kAmbientFlat);
    render.SetAmbientIntensity(0.0f);

    EXPECT_NE(m_Runtime->GetEnvironmentHash(), Hash128());
    m_Runtime->GetUpdateManager()->Flush();
    EXPECT_TRUE(m_Runtime->GetUpdateManager()->GetWorker()->HasEnvironment());
    const float* buffer = m_Runtime->GetEnvironmentBuffer();
    ASSERT_NE(buffer, nullptr);
    const float expected[3] = {GammaToLinearSpace(128 / 255.0f), GammaToLinearSpace(64 / 255.0f), 1.0f};
    for (int face = 0; face < 6; ++face)
        for (int texel : {0, 27, 63})
            for (int c = 0; c < 3; ++c)
                EXPECT_NEAR(buffer[(face * 64 + texel) * 4 + c], expected[c], 0.01f) << face << " " << texel;
}
