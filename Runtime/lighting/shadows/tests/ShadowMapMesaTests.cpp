// Shadow maps on the OpenGL ES device under Mesa, read back: a spot light's map over a cube
// holds the cube's depth inside its square and the clear value around it, a point light's
// cube map holds the cube only in the face looking down at it, and the built-in
// screen-space shadows shader (as the data builder writes it) darkens the ground where a
// directional light's cube shadow falls and leaves it lit beside.
#include <cmath>
#include <string>
#include <vector>

#include "Runtime/GfxDevice/BuiltinShaderParamNames.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/ShaderPassState.h"
#include "Runtime/camera/Camera.h"
#include "Runtime/camera/GraphicsSettings.h"
#include "Runtime/camera/QualitySettings.h"
#include "Runtime/camera/RenderManager.h"
#include "Runtime/camera/culling/CullResults.h"
#include "Runtime/camera/renderloops/ImageFilters.h"
#include "Runtime/camera/renderloops/RenderLoop.h"
#include "Runtime/camera/renderloops/tests/RenderLoopTestSupport.h"
#include "Runtime/foundation/math/Quaternion.h"
#include "Runtime/lighting/Light.h"
#include "Runtime/lighting/LightCulling.h"
#include "Runtime/lighting/shadows/ScreenSpaceShadows.h"
#include "Runtime/lighting/shadows/ShadowMapRendering.h"
#include "Runtime/meshes/MeshFilter.h"
#include "Runtime/meshes/MeshRenderer.h"
#include "Runtime/meshes/MeshVertexFormatManager.h"
#include "Runtime/serialization/PersistentManager.h"
#include "Runtime/settings/ActiveColorSpace.h"
#include "Runtime/settings/BuiltinResourceTable.h"
#include "Runtime/shaders/assets/tests/ShaderAssetTestSupport.h"
#include "Runtime/testing/FlatColourProgram.h"
#include "Runtime/testing/GLESDeviceFixture.h"
#include "Runtime/textures/render/RenderTexture.h"
#include "Runtime/textures/render/RenderTexturePool.h"
#include "Tools/data-builder/BuiltinAssets.h"

namespace {

// Casters draw their depth with the flat colour program; the camera's depth pass uses the
// same pass.
const char kMesaCasterShader[] = "Shader \"Vorla/MesaCaster\" {\n"
                                 "  SubShader { Tags { \"RenderType\" = \"Opaque\" }\n"
                                 "    Pass { Cull Off\n"
                                 "      Program \"vp\" { SubProgram \"gles3 \" { GpuProgramIndex 0 } }\n"
                                 "      Program \"fp\" { SubProgram \"gles3 \" { GpuProgramIndex 1 } } }\n"
                                 "    Pass { Tags { \"LightMode\" = \"ShadowCaster\" } Cull Off\n"
                                 "      Program \"vp\" { SubProgram \"gles3 \" { GpuProgramIndex 0 } }\n"
                                 "      Program \"fp\" { SubProgram \"gles3 \" { GpuProgramIndex 1 } } }\n"
                                 "  }\n"
                                 "}\n";

// A depth texture's value as grey, for reading back.
const char kDepthToColourProgram[] = R"(#version 300 es
#ifdef VERTEX
in highp vec3 in_POSITION0;
in highp vec2 in_TEXCOORD0;
uniform highp mat4 glstate_matrix_mvp;
out highp vec2 v_UV;
void main() { gl_Position = glstate_matrix_mvp * vec4(in_POSITION0, 1.0); v_UV = in_TEXCOORD0; }
#endif
#ifdef FRAGMENT
uniform highp sampler2D _MainTex;
in highp vec2 v_UV;
out highp vec4 color;
void main() { color = vec4(texture(_MainTex, v_UV).r); }
#endif
)";
const char kDepthToColourShader[] = "Shader \"Vorla/DepthToColour\" {\n"
                                    "  Properties { _MainTex (\"Depth\", 2D) = \"white\" {} }\n"
                                    "  SubShader { Pass { ZTest Always ZWrite Off Cull Off\n"
                                    "      Program \"vp\" { SubProgram \"gles3 \" { GpuProgramIndex 0 } }\n"
                                    "      Program \"fp\" { SubProgram \"gles3 \" { GpuProgramIndex 1 } } }\n"
                                    "  }\n"
                                    "}\n";

int32_t GammaSpace()
{
    return 0;
}

class ShadowMapOnMesa : public GLESDeviceOnMesa
{
protected:
    void SetUp() override
    {
        GLESDeviceOnMesa::SetUp();
        Start();
        GetMeshVertexFormatManager().ClearVertexDeclarations();
        SetDesiredColorSpaceFunction(&GammaSpace);
        GetScreenManager().SetResolutionImmediate(64, 64, true, 0);
        Renderer::ProcessPendingUpdates(true);
        GraphicsCaps& caps = GetGraphicsCapabilities();
        // ES 3 compares depth in the sampler: native shadow maps, which the probe leaves off.
        caps.hasNativeShadowMap = caps.hasShadowSamplers = true;
        caps.renderTextureFormatSupported[kShadowFormatShadowmap] = true;
        caps.shaderCapsLevel = 30;
        caps.videoMemoryMB = 256.0f;

        m_Quality = static_cast<QualitySettings*>(
            CreateObjectByClassID(QualitySettings::kClassID, 0, kMemLabelBaseObject, kCreateAndRegister));
        m_Assets.push_back(m_Quality->GetInstanceID());
        m_Quality->Reset();
        m_SavedQuality = GetManagerFromContext(ManagerContext::kQualitySettings);
        SetManagerInContext(ManagerContext::kQualitySettings, m_Quality);
        QualitySetting& level = const_cast<QualitySetting&>(m_Quality->GetCurrent());
        level.shadows = 2;
        level.shadowDistance = 40.0f;
        level.shadowProjection = 0;
        level.shadowCascades = 1;
        level.shadowResolution = 3;

        m_Files.Open();
        std::vector<dynamic_array<uint8_t>> entries;
        entries.push_back(MakeProgramEntry(4, kFlatColourProgram));
        entries.push_back(MakeProgramEntry(4, ""));
        Shader* caster = m_Files.Load(m_Files.Write(kMesaCasterShader, entries, "caster.assets"));
        ASSERT_TRUE(caster != nullptr && caster->IsSupported());
        m_Caster = Material::CreateMaterial(caster, 0);
        m_Assets.push_back(m_Caster->GetInstanceID());

        GameObject* eye = CreateGameObjectWithTransform("Eye");
        m_Objects.push_back(eye);
        m_Camera = static_cast<Camera*>(AddComponent(*eye, Camera::kClassID));
        ASSERT_NE(nullptr, m_Camera);
        m_Camera->SetClearFlags(Camera::kClearSolidColor);
        m_Camera->SetFar(60.0f);
        GetRenderManager().SetCurrentCamera(m_Camera);
    }
    void TearDown() override
    {
        for (GameObject* gameObject : m_Objects)
            DestroyObjectImmediate(gameObject);
        m_Objects.clear();
        for (int32_t id : m_Assets)
            if (Object* object = Object::IDToPointer(id))
                DestroySingleObject(object);
        m_Assets.clear();
        DestroyScreenSpaceShadowMaterial();
        Renderer::ProcessPendingUpdates(true);
        RenderTexture::SetActive(nullptr);
        if (GetRenderTexturePoolPtr() != nullptr)
            GetRenderTexturePool().ReleaseAll();
        SetManagerInContext(ManagerContext::kQualitySettings, m_SavedQuality);
        CleanupShaders();
        m_Files.Close();
        GetMeshVertexFormatManager().ClearVertexDeclarations();
        GLESDeviceOnMesa::TearDown();
    }

    Mesh* NewMesh(const std::vector<Vector3f>& vertices, const std::vector<uint16_t>& indices)
    {
        Mesh* mesh =
            static_cast<Mesh*>(CreateObjectByClassID(Mesh::kClassID, 0, kMemLabelBaseObject, kCreateAndRegister));
        m_Assets.push_back(mesh->GetInstanceID());
        mesh->SetVertices(vertices.data(), vertices.size());
        mesh->SetSubMeshCount(1, false);
        EXPECT_TRUE(mesh->SetTriangles(indices.data(), indices.size(), 0, 0, Mesh::kIndices16Bit));
        mesh->RecalculateBounds();
        return mesh;
    }
    MeshRenderer& Place(const char* name, Mesh* mesh, const Vector3f& position, bool castShadows)
    {
        GameObject* gameObject = CreateGameObjectWithTransform(name);
        m_Objects.push_back(gameObject);
        gameObject->GetTransform()->SetPosition(position);
        auto* filter = static_cast<MeshFilter*>(AddComponent(*gameObject, MeshFilter::kClassID));
        filter->SetSharedMesh(mesh->GetInstanceID());
        auto* renderer = static_cast<MeshRenderer*>(AddComponent(*gameObject, MeshRenderer::kClassID));
        renderer->SetMaterialCount(1);
        renderer->SetMaterial(0, m_Caster->GetInstanceID());
        renderer->SetCastShadows(castShadows ? 1 : 0);
        Renderer::ProcessPendingUpdates(true);
        return *renderer;
    }
    // A 2 x 2 x 2 cube standing on the ground at x, z, and the ground (no caster) around.
    void MakeScene()
    {
        std::vector<Vector3f> corners;
        for (int i = 0; i < 8; ++i)
            corners.push_back(Vector3f((i & 1) ? 1.0f : -1.0f, (i & 2) ? 2.0f : 0.0f, (i & 4) ? 1.0f : -1.0f));
        const std::vector<uint16_t> faces = {0, 1, 3, 0, 3, 2, 4, 6, 7, 4, 7, 5, 0, 4, 5, 0, 5, 1,
                                             2, 3, 7, 2, 7, 6, 0, 2, 6, 0, 6, 4, 1, 5, 7, 1, 7, 3};
        Place("Cube", NewMesh(corners, faces), Vector3f(0, 0, 0), true);
        const std::vector<Vector3f> ground = {Vector3f(-20, 0, -20), Vector3f(20, 0, -20), Vector3f(20, 0, 20),
                                              Vector3f(-20, 0, 20)};
        Place("Ground", NewMesh(ground, {0, 2, 1, 0, 3, 2}), Vector3f(0, 0, 0), false);
    }
    Light& MakeLight(int32_t type, const Vector3f& position, const Vector3f& direction)
    {
        GameObject* gameObject = CreateGameObjectWithTransform("Light");
        m_Objects.push_back(gameObject);
        gameObject->GetTransform()->SetPosition(position);
        gameObject->GetTransform()->SetRotation(Quaternionf::FromToRotation(Vector3f(0, 0, 1), Normalize(direction)));
        Light* light = static_cast<Light*>(AddComponent(*gameObject, Light::kClassID));
        light->SetType(type);
        light->SetShadows(1);
        return *light;
    }
    // The camera culled and the light's map drawn; the header is left in m_Header.
    RenderTexture* RenderMap(CullResults& results, const Light& light)
    {
        m_Camera->Cull(results);
        for (const ActiveLight& active : results.GetActiveLights().lights) {
            if (active.light != light.GetSharedLightData())
                continue;
            m_Header = PrepareShadowMap(results, active, m_Receivers);
            if (m_Header == nullptr)
                return nullptr;
            return RenderShadowMap(*m_Header, m_State);
        }
        return nullptr;
    }
    std::vector<float> DepthTexels(TextureID texture, int width, int height)
    {
        GLESApi& api = m_Device->GetApi();
        GLESName framebuffer = api.GenFramebuffer();
        api.BindFramebuffer(1, framebuffer);
        api.gl.glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D,
                                      FindTextureGLES(texture)->name, 0);
        api.gl.glReadBuffer(GL_NONE);
        std::vector<uint32_t> values(static_cast<size_t>(width * height), 0);
        api.gl.glReadPixels(0, 0, width, height, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, values.data());
        EXPECT_EQ(static_cast<GLenum>(GL_NO_ERROR), api.gl.glGetError());
        api.DeleteFramebuffer(framebuffer, 0);
        std::vector<float> depths;
        for (uint32_t value : values)
            depths.push_back(static_cast<float>(static_cast<double>(value) / 4294967295.0));
        return depths;
    }
    static int Grey(const std::vector<uint8_t>& pixels, int width, int x, int y)
    {
        return pixels[static_cast<size_t>((y * width + x) * 4)];
    }

    StoredShaderFolder m_Files;
    QualitySettings* m_Quality = nullptr;
    Object* m_SavedQuality = nullptr;
    Material* m_Caster = nullptr;
    Camera* m_Camera = nullptr;
    ShadowMapJobHeader* m_Header = nullptr;
    ShaderPassState m_State;
    MinMaxAABB m_Receivers{Vector3f(-20, -0.1f, -20), Vector3f(20, 0.1f, 20)};
    std::vector<GameObject*> m_Objects;
    std::vector<int32_t> m_Assets;
};

} // namespace

TEST_F(ShadowMapOnMesa, ASpotLightsMapHoldsTheCubeInsideItsSquareAndTheClearValueAround)
{
    MakeScene();
    m_Camera->GetGameObject().GetTransform()->SetPosition(Vector3f(0, 10, -10));
    m_Camera->GetGameObject().GetTransform()->SetRotation(
        Quaternionf::FromToRotation(Vector3f(0, 0, 1), Normalize(Vector3f(0, -1, 1))));
    Light& spot = MakeLight(kLightSpot, Vector3f(0, 6, 0), Vector3f(0, -1, 0));
    spot.SetRange(20.0f);
    spot.SetSpotAngle(90.0f);
    CullResults results;
    RenderTexture* map = RenderMap(results, spot);
    ASSERT_NE(nullptr, map);
    ASSERT_NE(nullptr, m_Header);
    EXPECT_EQ(kShadowFormatShadowmap, map->GetColorFormat());
    EXPECT_EQ(static_cast<GLenum>(GL_NO_ERROR), m_Device->GetApi().gl.glGetError());

    // The depths as the map holds them, read through the depth attachment of a framebuffer.
    const int size = map->GetDataWidth();
    ASSERT_EQ(size, map->GetDataHeight());
    const std::vector<float> depths = DepthTexels(map->GetTextureID(), size, size);
    const auto depth = [&](float u, float v) {
        return depths[static_cast<size_t>(int(v * size) * size + int(u * size))];
    };
    // The cube's top, 4 units below the light in a 90-degree cone, covers the middle quarter
    // (its square, whichever way the rows run); around it nothing was drawn.
    for (const auto& [u, v] : {std::pair{0.5f, 0.5f}, std::pair{0.4f, 0.4f}, std::pair{0.6f, 0.58f}})
        EXPECT_LT(depth(u, v), 0.999f) << u << ", " << v;
    for (const auto& [u, v] : {std::pair{0.02f, 0.02f}, std::pair{0.95f, 0.5f}, std::pair{0.5f, 0.95f},
                               std::pair{0.1f, 0.9f}, std::pair{0.3f, 0.5f}})
        EXPECT_GE(depth(u, v), 0.99999f) << u << ", " << v;
    GetRenderTexturePool().ReleaseTemporary(map);
    m_Header->Release();
}

TEST_F(ShadowMapOnMesa, TheScreenSpaceTextureIsDarkUnderTheCubesShadowAndLitBeside)
{
    const std::string path = m_Files.Path() + "/vorla default resources";
    std::string error;
    ASSERT_TRUE(WriteBuiltinResourcesFile(path, &error)) << error;
    const BuiltinShaderSource* source = FindBuiltinShaderSource("Hidden/Internal-ScreenSpaceShadows");
    ASSERT_NE(nullptr, source);
    Object* loaded = PPtrToObject(GetPersistentManager().PathAndLocalIDToInstanceID(path.c_str(), source->localID));
    Shader* screenSpace = dynamic_cast<Shader*>(loaded);
    ASSERT_NE(nullptr, screenSpace);
    m_Files.Track(screenSpace);
    ASSERT_TRUE(screenSpace->IsSupported());
    BuiltinShaderOverride settings(kBuiltinShaderScreenSpaceShadows, screenSpace);

    MakeScene();
    // Straight down from above; the light comes in at 45 degrees towards +x, so the cube's
    // shadow lies on the ground from x = 1 to 3.
    m_Camera->GetGameObject().GetTransform()->SetPosition(Vector3f(0, 12, 0));
    m_Camera->GetGameObject().GetTransform()->SetRotation(
        Quaternionf::FromToRotation(Vector3f(0, 0, 1), Vector3f(0, -1, 0)));
    m_Camera->SetDepthTextureMode(Camera::kDepthTextureDepth);
    Light& sun = MakeLight(kLightDirectional, Vector3f(0, 10, 0), Vector3f(1, -1, 0));
    // One cascade, and four in the map's 2 x 2 tiles (the cube's shadow in a tile of the
    // second row, which turns over within its tile).
    for (const int32_t cascades : {1, 4}) {
        SCOPED_TRACE(cascades);
        const_cast<QualitySetting&>(m_Quality->GetCurrent()).shadowCascades = cascades;
        GetGraphicsSettings().GetTierSettings(GetGraphicsCapabilities().activeTier).useCascadedShadowMaps =
            cascades > 1;
        CullResults results;
        RenderTexture* map = RenderMap(results, sun);
        ASSERT_NE(nullptr, map);
        const ShadowMatricesData& m = m_Header->matrices;
        ASSERT_EQ(cascades, m.cascadeCount);

        // What the loop does before the pass: the camera's depth texture and matrices, then the
        // receivers' values.
        ShaderPassState& state = GetGlobalShaderPassState();
        m_Camera->RenderDepthTextures(results, state);
        ASSERT_NE(nullptr, m_Camera->GetDepthTexture());
        m_Camera->SetupRender(state, m_Camera->GetRenderParams(), 0);
        int32_t index = -1;
        ASSERT_TRUE(FindBuiltinMatrixParam("vorla_WorldToShadow0", &index));
        m_Device->GetBuiltinParamValues().SetMatrixParam(static_cast<BuiltinShaderMatrixParam>(index),
                                                         m.worldToShadow[0]);
        SetCascadeShadowParams(*m_Device, m.worldToShadow, m.splitDistances, m.splitSpheres, m.cascadeCount, state);
        // Hard shadows (pass 0), then soft ones (the 5 x 5 filter of pass 1); rendering as for
        // stereo keeps the map for the second pass.
        m_Camera->SetIsRenderingStereo(true);
        for (int32_t shadowType : {1, 2}) {
            SCOPED_TRACE(shadowType);
            SetShadowKeywords(state, kLightDirectional, shadowType, false, false, true);
            RenderTexture* screen =
                RenderScreenSpaceShadowMap(*m_Camera, sun.GetWritableLightData(), map, shadowType, false, state);
            ASSERT_NE(nullptr, screen);
            EXPECT_EQ(static_cast<GLenum>(GL_NO_ERROR), m_Device->GetApi().gl.glGetError());
            const std::vector<uint8_t> texels = Texels(screen->GetTextureID(), 64, 64);
            // Render textures keep their rows top first on this device.
            const bool topFirst = !GetGraphicsCapabilities().usesOpenGLTextureCoords;
            const auto at = [&](const Vector3f& world) {
                const Vector3f viewport = m_Camera->WorldToViewportPoint(world);
                const int row = static_cast<int>(viewport.y * 64.0f);
                return Grey(texels, 64, static_cast<int>(viewport.x * 64.0f), topFirst ? 63 - row : row);
            };
            EXPECT_LT(at(Vector3f(2.0f, 0, 0)), 40) << "in the shadow";
            EXPECT_LT(at(Vector3f(2.3f, 0, 0.4f)), 40) << "in the shadow";
            EXPECT_GT(at(Vector3f(-2.5f, 0, 0)), 215) << "on the other side";
            EXPECT_GT(at(Vector3f(2.0f, 0, 2.5f)), 215) << "beside the shadow";
            EXPECT_GT(at(Vector3f(4.5f, 0, 0)), 215) << "past the shadow";
            // The test's casters draw without a bias: the cube's top lies at the map's own depth,
            // which only the single tap reads as lit.
            if (shadowType == 1) {
                EXPECT_GT(at(Vector3f(0, 2.0f, 0)), 215) << "the cube's lit top";
            }
            GetRenderTexturePool().ReleaseTemporary(screen);
        }
        m_Camera->SetIsRenderingStereo(false);
        GetRenderTexturePool().ReleaseTemporary(map);
        m_Header->Release();
        m_Header = nullptr;
    }
    GetGraphicsSettings().GetTierSettings(GetGraphicsCapabilities().activeTier).useCascadedShadowMaps = false;
}

// A point light's map is a cube of six faces drawn from the light: with the light above the
// cube, only the face looking down holds the cube (its top in the middle quarter); the other
// five keep the clear value everywhere.
TEST_F(ShadowMapOnMesa, APointLightsCubeMapHoldsTheCubeOnlyInTheFaceLookingDown)
{
    GraphicsCaps& caps = GetGraphicsCapabilities();
    caps.hasCubeShadowMaps = true;
    caps.encodesPointShadows = false;
    caps.renderTextureFormatSupported[kShadowFormatRFloat] = true;
    MakeScene();
    m_Camera->GetGameObject().GetTransform()->SetPosition(Vector3f(0, 10, -10));
    m_Camera->GetGameObject().GetTransform()->SetRotation(
        Quaternionf::FromToRotation(Vector3f(0, 0, 1), Normalize(Vector3f(0, -1, 1))));
    Light& point = MakeLight(kLightPoint, Vector3f(0, 6, 0), Vector3f(0, -1, 0));
    point.SetRange(20.0f);
    CullResults results;
    RenderTexture* map = RenderMap(results, point);
    ASSERT_NE(nullptr, map);
    ASSERT_NE(nullptr, m_Header);
    EXPECT_TRUE(m_Header->isCube);
    EXPECT_EQ(kShadowFormatRFloat, map->GetColorFormat());
    const int size = map->GetDataWidth();
    ASSERT_GT(size, 8);

    // Each face's red channel, read through a framebuffer.
    GLESApi& api = m_Device->GetApi();
    const auto face = [&](GLenum target) {
        GLESName framebuffer = api.GenFramebuffer();
        api.BindFramebuffer(1, framebuffer);
        api.gl.glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, target,
                                      FindTextureGLES(map->GetTextureID())->name, 0);
        api.gl.glReadBuffer(GL_COLOR_ATTACHMENT0);
        std::vector<float> rgba(static_cast<size_t>(size * size * 4), -1.0f);
        api.gl.glReadPixels(0, 0, size, size, GL_RGBA, GL_FLOAT, rgba.data());
        EXPECT_EQ(static_cast<GLenum>(GL_NO_ERROR), api.gl.glGetError());
        api.DeleteFramebuffer(framebuffer, 0);
        std::vector<float> red;
        for (size_t i = 0; i < rgba.size(); i += 4)
            red.push_back(rgba[i]);
        return red;
    };
    const auto at = [&](const std::vector<float>& texels, float u, float v) {
        return texels[static_cast<size_t>(int(v * size) * size + int(u * size))];
    };
    const std::vector<float> down = face(GL_TEXTURE_CUBE_MAP_NEGATIVE_Y);
    for (const auto& [u, v] : {std::pair{0.5f, 0.5f}, std::pair{0.4f, 0.42f}, std::pair{0.6f, 0.58f}})
        EXPECT_LT(at(down, u, v), 0.5f) << "the cube's top at " << u << ", " << v;
    for (const auto& [u, v] : {std::pair{0.05f, 0.05f}, std::pair{0.95f, 0.5f}, std::pair{0.5f, 0.9f}})
        EXPECT_EQ(1.0f, at(down, u, v)) << "the ground is no caster, at " << u << ", " << v;
    for (GLenum target :
         {GL_TEXTURE_CUBE_MAP_POSITIVE_X, GL_TEXTURE_CUBE_MAP_NEGATIVE_X, GL_TEXTURE_CUBE_MAP_POSITIVE_Y,
          GL_TEXTURE_CUBE_MAP_POSITIVE_Z, GL_TEXTURE_CUBE_MAP_NEGATIVE_Z}) {
        const std::vector<float> texels = face(target);
        int drawn = 0;
        for (float value : texels)
            drawn += value != 1.0f ? 1 : 0;
        EXPECT_EQ(0, drawn) << "face 0x" << std::hex << target;
    }
    GetRenderTexturePool().ReleaseTemporary(map);
    m_Header->Release();
}
