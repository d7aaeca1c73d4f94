// Deferred shading through the player loop on the OpenGL ES device (headless Mesa), read
// back: the built-in deferred shaders and light volumes as the data builder writes them, a
// G-buffer surface shader of this test, and the deferred capabilities set on the device.
#include <algorithm>
#include <string>
#include <vector>

#include "Runtime/GfxDevice/BuiltinShaderParamNames.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/camera/GraphicsSettings.h"
#include "Runtime/camera/QualitySettings.h"
#include "Runtime/camera/culling/SharedRendererScene.h"
#include "Runtime/camera/renderloops/DeferredLightPass.h"
#include "Runtime/camera/renderloops/DeferredReflections.h"
#include "Runtime/camera/renderloops/DeferredRenderLoop.h"
#include "Runtime/camera/renderloops/DepthPasses.h"
#include "Runtime/camera/renderloops/ForwardShaderRenderLoop.h"
#include "Runtime/camera/renderloops/tests/MesaLoopHooks.h"
#include "Runtime/camera/renderloops/tests/RenderLoopTestSupport.h"
#include "Runtime/foundation/math/Quaternion.h"
#include "Runtime/lighting/Light.h"
#include "Runtime/lighting/ReflectionProbes.h"
#include "Runtime/lighting/shadows/ScreenSpaceShadows.h"
#include "Runtime/lighting/shadows/ShadowMapRendering.h"
#include "Runtime/meshes/Mesh.h"
#include "Runtime/meshes/MeshFilter.h"
#include "Runtime/meshes/MeshRenderer.h"
#include "Runtime/meshes/MeshVertexFormatManager.h"
#include "Runtime/player/loop/PlayerLoop.h"
#include "Runtime/serialization/PersistentManager.h"
#include "Runtime/settings/ActiveColorSpace.h"
#include "Runtime/settings/BuiltinResourceTable.h"
#include "Runtime/shaders/assets/tests/ShaderAssetTestSupport.h"
#include "Runtime/shaders/mapper/ScriptMapper.h"
#include "Runtime/testing/GLESDeviceFixture.h"
#include "Runtime/textures/Cubemap.h"
#include "Runtime/textures/TextureFill.h"
#include "Tools/data-builder/BuiltinAssets.h"

namespace {

// The G-buffer of the built-in deferred shaders: albedo, the packed view depth over the far
// plane, the world normal, and no emitted light (exp2(0) for an LDR camera).
const char kSurfaceBody[] = R"(#ifdef VERTEX
in highp vec3 in_POSITION0;
in highp vec3 in_NORMAL0;
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 glstate_matrix_modelview0;
uniform highp mat4 vorla_ObjectToWorld;
out highp vec3 v_Normal;
out highp float v_Depth;
void main()
{
    gl_Position = glstate_matrix_mvp * vec4(in_POSITION0, 1.0);
    v_Normal = mat3(vorla_ObjectToWorld) * in_NORMAL0;
    v_Depth = -(glstate_matrix_modelview0 * vec4(in_POSITION0, 1.0)).z;
}
#endif
#ifdef FRAGMENT
uniform lowp vec4 _Color;
uniform mediump float _Reflectivity;
uniform highp vec4 _ProjectionParams;
in highp vec3 v_Normal;
in highp float v_Depth;
layout(location = 0) out mediump vec4 gbuffer0;
layout(location = 1) out highp vec4 gbuffer1;
layout(location = 2) out mediump vec4 gbuffer2;
layout(location = 3) out mediump vec4 gbuffer3;
void main()
{
    highp float depth = clamp(v_Depth / _ProjectionParams.z, 0.0, 0.999);
    highp vec3 encoded = fract(depth * vec3(1.0, 255.0, 65025.0));
    encoded -= encoded.yzz * vec3(1.0 / 255.0, 1.0 / 255.0, 0.0);
    gbuffer0 = vec4(_Color.rgb, _Reflectivity);
    gbuffer1 = vec4(encoded, 1.0);
    gbuffer2 = vec4(normalize(v_Normal) * 0.5 + 0.5, 1.0);
    gbuffer3 = vec4(1.0);
}
#endif
)";

// A forward-only shader: the main light's diffuse term.
const char kForwardBody[] = R"(#ifdef VERTEX
in highp vec3 in_POSITION0;
in highp vec3 in_NORMAL0;
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 vorla_ObjectToWorld;
out highp vec3 v_Normal;
void main()
{
    gl_Position = glstate_matrix_mvp * vec4(in_POSITION0, 1.0);
    v_Normal = mat3(vorla_ObjectToWorld) * in_NORMAL0;
}
#endif
#ifdef FRAGMENT
uniform highp vec4 _WorldSpaceLightPos0;
uniform mediump vec4 _LightColor0;
in highp vec3 v_Normal;
out lowp vec4 color;
void main()
{
    color = vec4(_LightColor0.rgb * max(dot(normalize(v_Normal), normalize(_WorldSpaceLightPos0.xyz)), 0.0), 1.0);
}
#endif
)";

const char kPrograms[] = "      Program \"vp\" { SubProgram \"gles3 \" { GpuProgramIndex 0 } }\n"
                         "      Program \"fp\" { SubProgram \"gles3 \" { GpuProgramIndex 1 } }\n";

class DeferredOnMesa : public GLESDeviceOnMesa
{
protected:
    void SetUp() override
    {
        GLESDeviceOnMesa::SetUp();
        Start();
        m_SavedCaps = GetGraphicsCapabilities();
        GetMeshVertexFormatManager().ClearVertexDeclarations();
        SetDesiredColorSpaceFunction(&GammaSpace);
        GetScreenManager().SetResolutionImmediate(64, 64, true, 0);
        m_SavedSteps = GetRenderLoopSteps();
        GetRenderLoopSteps() = RenderLoopSteps{};
        GetRenderLoopSteps().forwardShaderRenderLoop = &DoForwardShaderRenderLoop;
        GetRenderLoopSteps().deferredRenderLoop = &DoDeferredRenderLoop;
        Renderer::ProcessPendingUpdates(true);

        m_Quality = static_cast<QualitySettings*>(
            CreateObjectByClassID(QualitySettings::kClassID, 0, kMemLabelBaseObject, kCreateAndRegister));
        m_Assets.push_back(m_Quality->GetInstanceID());
        m_Quality->Reset();
        m_SavedQuality = GetManagerFromContext(ManagerContext::kQualitySettings);
        SetManagerInContext(ManagerContext::kQualitySettings, m_Quality);
        Level().pixelLightCount = 4;
        Level().shadows = 0;

        GameObject* eye = CreateGameObjectWithTransform("Eye");
        m_Objects.push_back(eye);
        m_Camera = static_cast<Camera*>(AddComponent(*eye, Camera::kClassID));
        ASSERT_NE(nullptr, m_Camera);
        m_Camera->SetClearFlags(Camera::kClearSolidColor);
        m_Camera->SetBackgroundColor(ColorRGBA(0, 0, 0, 1));
        m_Camera->SetFar(60.0f);
        m_Camera->SetRenderingPath(3);
        // The OpenGL ES probe reports no deferred shading: such a camera renders forward.
        EXPECT_EQ(1, m_Camera->GetRenderingPath());

        // The deferred capabilities before any shader loads (their deferred passes stay).
        GraphicsCaps& caps = GetGraphicsCapabilities();
        caps.deferredRequirementA = caps.hasReadableDepthBuffer = caps.hasDeferredShading = true;
        ASSERT_EQ(3, m_Camera->GetRenderingPath());

        m_Files.Open();
        const std::string path = m_Files.Path() + "/vorla default resources";
        std::string error;
        ASSERT_TRUE(WriteBuiltinResourcesFile(path, &error)) << error;
        m_Mapper = static_cast<ScriptMapper*>(
            CreateObjectByClassID(ScriptMapper::kClassID, 0, kMemLabelBaseObject, kCreateAndRegister));
        m_Assets.push_back(m_Mapper->GetInstanceID());
        m_Mapper->Reset();
        m_SavedMapper = GetManagerFromContext(ManagerContext::kScriptMapper);
        SetManagerInContext(ManagerContext::kScriptMapper, m_Mapper);
        // The camera's intermediate target reaches the screen through the copy shader.
        for (const char* name : {"Hidden/Internal-DeferredShading", "Hidden/Internal-StencilWrite",
                                 "Hidden/Internal-ScreenSpaceShadows", "Hidden/BlitCopy"}) {
            Shader* shader = LoadBuiltin<Shader>(path, FindBuiltinShaderSource(name)->localID);
            ASSERT_NE(nullptr, shader) << name;
            m_Mapper->AddShader(*shader);
        }
        m_Lighting = std::make_unique<BuiltinShaderOverride>(
            kBuiltinShaderDeferred,
            LoadBuiltin<Shader>(path, FindBuiltinShaderSource("Hidden/Internal-DeferredShading")->localID));
        for (const char* name : {"icosahedron.fbx", "icosphere.fbx", "pyramid.fbx", "Cube.fbx"}) {
            Mesh* mesh = LoadBuiltin<Mesh>(path, GetBuiltinResourceTable().Find(Mesh::kClassID, name)->localID);
            ASSERT_NE(nullptr, mesh) << name;
            GetBuiltinResourceTable().RegisterResource(Mesh::kClassID, name, mesh->GetInstanceID());
        }

        const std::string surface = std::string("#version 300 es\n") + kSurfaceBody;
        Shader* deferred = m_Files.Load(m_Files.Write(
            "Shader \"Vorla/DeferredSurface\" {\n  Properties { _Color (\"Color\", Color) = (1, 1, 1, 1) _Reflectivity "
            "(\"Reflectivity\", Float) = 0 }\n"
            "  SubShader { Tags { \"RenderType\" = \"Opaque\" }\n    Pass { Tags { \"LightMode\" = \"Deferred\" }\n" +
                std::string(kPrograms) + "    }\n    Pass { Tags { \"LightMode\" = \"ShadowCaster\" }\n" + kPrograms +
                "    }\n  }\n}\n",
            {MakeProgramEntry(4, surface.c_str()), MakeProgramEntry(4, "")}, "surface.assets"));
        ASSERT_TRUE(deferred != nullptr && deferred->IsSupported());
        m_Material = Material::CreateMaterial(deferred, 0);
        m_Assets.push_back(m_Material->GetInstanceID());
        m_Material->SetColor(FastPropertyName("_Color").GetIndex(), ColorRGBA(1, 1, 1, 1));
    }
    void TearDown() override
    {
        for (GameObject* gameObject : m_Objects)
            DestroyObjectImmediate(gameObject);
        m_Objects.clear();
        CleanupDeferredRenderLoopStatics();
        DestroyScreenSpaceShadowMaterial();
        m_ScreenSpace.reset();
        if (m_CascadesSet)
            GetGraphicsSettings().GetTierSettings(GetGraphicsCapabilities().activeTier).useCascadedShadowMaps = false;
        m_Lighting.reset();
        for (int32_t id : m_Assets)
            if (Object* object = Object::IDToPointer(id))
                DestroySingleObject(object);
        m_Assets.clear();
        GetBuiltinResourceTable().UnregisterAll();
        Renderer::ProcessPendingUpdates(true);
        RenderTexture::SetActive(nullptr);
        if (GetRenderTexturePoolPtr() != nullptr)
            GetRenderTexturePool().ReleaseAll();
        SetManagerInContext(ManagerContext::kQualitySettings, m_SavedQuality);
        SetManagerInContext(ManagerContext::kScriptMapper, m_SavedMapper);
        GetRenderLoopSteps() = m_SavedSteps;
        m_Files.Close();
        GetMeshVertexFormatManager().ClearVertexDeclarations();
        GetGraphicsCapabilities() = m_SavedCaps;
        GLESDeviceOnMesa::TearDown();
    }

    template <class T> T* LoadBuiltin(const std::string& path, int64_t localID)
    {
        T* object =
            dynamic_cast<T*>(PPtrToObject(GetPersistentManager().PathAndLocalIDToInstanceID(path.c_str(), localID)));
        if (object != nullptr)
            m_Files.Track(object);
        return object;
    }
    // Shadow maps on this device: native shadow maps, the screen-space shadow shader, one
    // cascade at the highest resolution within 40 of the camera.
    void EnableShadows()
    {
        GraphicsCaps& caps = GetGraphicsCapabilities();
        caps.hasNativeShadowMap = caps.hasShadowSamplers = true;
        caps.renderTextureFormatSupported[kShadowFormatShadowmap] = true;
        caps.shaderCapsLevel = 30;
        caps.videoMemoryMB = 256.0f;
        // The screen-space shadows read the camera's depth texture, which this device cannot copy
        // out of the G-buffer's depth: the camera renders it by its depth pass instead.
        caps.hasReadableDepthBuffer = false;
        Shader* screenSpace = FindShaderThroughScriptMapper("Hidden/Internal-ScreenSpaceShadows");
        ASSERT_NE(nullptr, screenSpace);
        m_ScreenSpace = std::make_unique<BuiltinShaderOverride>(kBuiltinShaderScreenSpaceShadows, screenSpace);
        GetGraphicsSettings().GetTierSettings(caps.activeTier).useCascadedShadowMaps = true;
        m_CascadesSet = true;
        GetRenderLoopSteps().depthPass = &DepthPass;
        Level().shadowDistance = 40.0f;
        Level().shadowProjection = 0;
        Level().shadowCascades = 1;
        Level().shadowResolution = 3;
    }
    QualitySetting& Level() { return const_cast<QualitySetting&>(m_Quality->GetCurrent()); }

    // A 4 x 4 wall in the z = 0 plane facing -z, one-sided: only its front face (towards -z)
    // is drawn with back faces culled.
    Mesh* Wall()
    {
        const std::vector<Vector3f> vertices = {Vector3f(-2, -2, 0), Vector3f(2, -2, 0), Vector3f(2, 2, 0),
                                                Vector3f(-2, 2, 0)};
        return NewMesh(vertices, std::vector<Vector3f>(4, Vector3f(0, 0, -1)), {0, 2, 1, 0, 3, 2});
    }
    // A 2 x 2 x 2 cube around the origin with one normal per face, both windings of each face.
    Mesh* Cube()
    {
        std::vector<Vector3f> vertices, normals;
        std::vector<uint16_t> indices;
        for (int axis = 0; axis < 3; ++axis)
            for (float sign : {1.0f, -1.0f}) {
                Vector3f n(0, 0, 0), u(0, 0, 0), v(0, 0, 0);
                n[axis] = sign;
                u[(axis + 1) % 3] = 1.0f;
                v[(axis + 2) % 3] = 1.0f;
                const uint16_t base = static_cast<uint16_t>(vertices.size());
                for (const auto& [a, b] :
                     {std::pair{-1.0f, -1.0f}, std::pair{1.0f, -1.0f}, std::pair{1.0f, 1.0f}, std::pair{-1.0f, 1.0f}}) {
                    vertices.push_back(n + u * a + v * b);
                    normals.push_back(n);
                }
                const uint16_t both[] = {0, 1, 2, 0, 2, 3, 0, 2, 1, 0, 3, 2};
                for (uint16_t i : both)
                    indices.push_back(static_cast<uint16_t>(base + i));
            }
        return NewMesh(vertices, normals, indices);
    }
    Mesh* NewMesh(const std::vector<Vector3f>& vertices, const std::vector<Vector3f>& normals,
                  const std::vector<uint16_t>& indices)
    {
        Mesh* mesh =
            static_cast<Mesh*>(CreateObjectByClassID(Mesh::kClassID, 0, kMemLabelBaseObject, kCreateAndRegister));
        m_Assets.push_back(mesh->GetInstanceID());
        mesh->SetVertices(vertices.data(), static_cast<uint32_t>(vertices.size()));
        mesh->SetNormals(normals.data(), static_cast<uint32_t>(normals.size()));
        mesh->SetSubMeshCount(1, false);
        EXPECT_TRUE(mesh->SetTriangles(indices.data(), indices.size(), 0, 0, Mesh::kIndices16Bit));
        mesh->RecalculateBounds();
        return mesh;
    }
    MeshRenderer& Place(const char* name, Mesh* mesh, const Vector3f& position, Material* material)
    {
        GameObject* gameObject = CreateGameObjectWithTransform(name);
        m_Objects.push_back(gameObject);
        gameObject->GetTransform()->SetPosition(position);
        auto* filter = static_cast<MeshFilter*>(AddComponent(*gameObject, MeshFilter::kClassID));
        filter->SetSharedMesh(mesh->GetInstanceID());
        auto* renderer = static_cast<MeshRenderer*>(AddComponent(*gameObject, MeshRenderer::kClassID));
        renderer->SetMaterialCount(1);
        renderer->SetMaterial(0, material->GetInstanceID());
        Renderer::ProcessPendingUpdates(true);
        return *renderer;
    }
    Light& MakeLight(int32_t type, const Vector3f& position, const Vector3f& direction)
    {
        GameObject* gameObject = CreateGameObjectWithTransform("Light");
        m_Objects.push_back(gameObject);
        gameObject->GetTransform()->SetPosition(position);
        gameObject->GetTransform()->SetRotation(Quaternionf::FromToRotation(Vector3f(0, 0, 1), Normalize(direction)));
        Light* light = static_cast<Light*>(AddComponent(*gameObject, Light::kClassID));
        light->SetType(type);
        return *light;
    }
    void LookFrom(const Vector3f& position, const Vector3f& target)
    {
        Transform& transform = *m_Camera->GetGameObject().GetTransform();
        transform.SetPosition(position);
        transform.SetRotation(Quaternionf::FromToRotation(Vector3f(0, 0, 1), Normalize(target - position)));
    }
    std::vector<uint8_t> Frame()
    {
        PlayerLoop();
        m_Device->SetRenderTargets(BackBuffer());
        EXPECT_EQ(static_cast<GLenum>(GL_NO_ERROR), m_Device->GetApi().gl.glGetError());
        return ReadAll();
    }
    static int Brightness(const std::vector<uint8_t>& pixels, int x, int y)
    {
        const uint8_t* p = &pixels[static_cast<size_t>((y * 64 + x) * 4)];
        return p[0] + p[1] + p[2];
    }
    int At(const std::vector<uint8_t>& pixels, const Vector3f& world)
    {
        const Vector3f viewport = m_Camera->WorldToViewportPoint(world);
        return Brightness(pixels, static_cast<int>(viewport.x * 64.0f), static_cast<int>(viewport.y * 64.0f));
    }

    GraphicsCaps m_SavedCaps;
    RenderLoopSteps m_SavedSteps;
    StoredShaderFolder m_Files;
    QualitySettings* m_Quality = nullptr;
    Object* m_SavedQuality = nullptr;
    ScriptMapper* m_Mapper = nullptr;
    Object* m_SavedMapper = nullptr;
    std::unique_ptr<BuiltinShaderOverride> m_Lighting;
    std::unique_ptr<BuiltinShaderOverride> m_ScreenSpace;
    bool m_CascadesSet = false;
    Material* m_Material = nullptr;
    Camera* m_Camera = nullptr;
    std::vector<GameObject*> m_Objects;
    std::vector<int32_t> m_Assets;
};

} // namespace

TEST_F(DeferredOnMesa, ACubeLitByAPointLightIsBrighterOnTheFaceTowardsTheLight)
{
    Place("Cube", Cube(), Vector3f(0, 0, 0), m_Material);
    // The light reaches both clip planes: it is drawn as a full-screen quad.
    Light& point = MakeLight(kLightPoint, Vector3f(4, 0, 0), Vector3f(-1, 0, 0));
    point.SetRange(100.0f);
    // Both faces are seen at the same angle from in front: +x lit, -x away from the light.
    LookFrom(Vector3f(0, 0, -6), Vector3f(0, 0, 0));
    const std::vector<uint8_t> pixels = Frame();
    EXPECT_TRUE(GetLastDeferredLoopStats().ran);
    EXPECT_EQ(1, GetLastDeferredLoopStats().gbufferDraws);
    EXPECT_EQ(1, GetDeferredLightStats().lights);
    EXPECT_EQ(1, GetDeferredLightStats().quads);
    LookFrom(Vector3f(6, 1, 1), Vector3f(0, 0, 0));
    const int towards = Brightness(Frame(), 32, 32);
    LookFrom(Vector3f(-6, 1, 1), Vector3f(0, 0, 0));
    const int away = Brightness(Frame(), 32, 32);
    EXPECT_GT(towards, away + 150) << "the lit face is brighter";
    EXPECT_LT(away, 30);
    EXPECT_EQ(0, Brightness(pixels, 1, 1)) << "the background keeps the camera's clear";
}

TEST_F(DeferredOnMesa, PointLightVolumesLightAOneSidedWallInTheCamerasIntermediateTarget)
{
    Place("Wall", Wall(), Vector3f(0, 0, 0), m_Material);
    // The camera (near 0.3, far 60) stands 6 in front of the wall, which covers the middle of
    // the view; the corner pixel is background.
    LookFrom(Vector3f(0, 0, -6), Vector3f(0, 0, 0));
    const int unlit = Brightness(Frame(), 32, 32);
    EXPECT_LT(unlit, 30);
    struct Case
    {
        const char* name;
        int32_t type;
        Vector3f position;
        float range;
        int quads;
        int frontCulled;
        int volumeMarks;
    };
    const Case cases[] = {
        // The one-sided wall shows in the intermediate target, drawn with back faces culled.
        {"directional", kLightDirectional, Vector3f(0, 0, -10), 10.0f, 1, 0, 0},
        // The volume reaches the near plane only: its back faces behind the wall, compare greater.
        {"crossing only the near plane", kLightPoint, Vector3f(0, 0, -3), 10.0f, 0, 1, 0},
        // Inside the frustum: the volume marked in stencil bit 4, then drawn with back faces culled.
        {"inside the frustum", kLightPoint, Vector3f(0, 0, -0.5f), 1.5f, 0, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Light& light = MakeLight(c.type, c.position, Vector3f(0, 0, 1));
        light.SetRange(c.range);
        const std::vector<uint8_t> pixels = Frame();
        const DeferredLightStats& stats = GetDeferredLightStats();
        EXPECT_EQ(1, stats.lights);
        EXPECT_EQ(c.quads, stats.quads);
        // A volume is drawn once to light, and once before that where it marks the stencil.
        EXPECT_EQ(c.quads == 0 ? 1 + c.volumeMarks : 0, stats.icospheres + stats.icosahedra) << "drawn as a volume";
        EXPECT_EQ(c.frontCulled, stats.frontCulled);
        EXPECT_EQ(c.volumeMarks, stats.volumeMarks);
        EXPECT_GT(Brightness(pixels, 32, 32), unlit + 150) << "the wall's middle is lit";
        EXPECT_EQ(0, Brightness(pixels, 1, 1)) << "the background keeps the camera's clear";
        if (c.type == kLightPoint && c.range < 2.0f) {
            EXPECT_LT(At(pixels, Vector3f(1.8f, 1.8f, 0)), 30) << "a corner of the wall beyond the range";
        }
        DestroyObjectImmediate(&light.GetGameObject());
        m_Objects.pop_back();
    }
}

TEST_F(DeferredOnMesa, AReflectiveObjectReadsTheDefaultReflectionsColour)
{
    const std::string path = m_Files.Path() + "/vorla default resources";
    Shader* reflections =
        LoadBuiltin<Shader>(path, FindBuiltinShaderSource("Hidden/Internal-DeferredReflections")->localID);
    ASSERT_NE(nullptr, reflections);
    BuiltinShaderOverride settings(kBuiltinShaderDeferredReflections, reflections);
    // A green default reflection.
    auto* cube =
        static_cast<Cubemap*>(CreateObjectByClassID(Cubemap::kClassID, 0, kMemLabelBaseObject, kCreateAndRegister));
    m_Assets.push_back(cube->GetInstanceID());
    ASSERT_TRUE(cube->InitTexture(4, 4, kTexFormatRGBA32, 0, 6, -1, 0));
    FillCubemap(*cube, [](uint8_t* pixel, const Vector3f&) {
        const uint8_t green[4] = {0, 200, 0, 255};
        std::copy(green, green + 4, pixel);
    });
    cube->UploadTexture(false);
    GetReflectionProbes().SetDefaultReflection(cube->GetInstanceID(), 1.0f);

    Material* shiny = Material::CreateMaterial(m_Material->GetShader(), 0);
    m_Assets.push_back(shiny->GetInstanceID());
    shiny->SetColor(FastPropertyName("_Color").GetIndex(), ColorRGBA(1, 0, 0, 1));
    shiny->SetFloat(FastPropertyName("_Reflectivity").GetIndex(), 1.0f);
    Place("Shiny", Wall(), Vector3f(-2, 0, 0), shiny);
    Place("Plain", Wall(), Vector3f(2, 0, 0), m_Material);
    LookFrom(Vector3f(0, 0, -8), Vector3f(0, 0, 0));
    const std::vector<uint8_t> pixels = Frame();
    GetReflectionProbes().SetDefaultReflection(0, 1.0f);
    EXPECT_TRUE(GetLastDeferredLoopStats().reflections);
    EXPECT_EQ(0, GetLastDeferredReflectionProbeCount()) << "the default reflection alone";
    // No light: the reflective wall shows the probe's colour, the plain one stays dark.
    const Vector3f shinyPoint(-2, 0, 0), plainPoint(2, 0, 0);
    const Vector3f viewport = m_Camera->WorldToViewportPoint(shinyPoint);
    const uint8_t* p =
        &pixels[static_cast<size_t>((static_cast<int>(viewport.y * 64) * 64 + static_cast<int>(viewport.x * 64)) * 4)];
    EXPECT_NEAR(200, p[1], 12) << "green from the probe";
    EXPECT_LT(p[0] + p[2], 24);
    EXPECT_LT(At(pixels, plainPoint), 30);
}

TEST_F(DeferredOnMesa, AShadowedDirectionalLightDarkensTheGroundUnderTheCube)
{
    EnableShadows();
    Place("Cube", Cube(), Vector3f(0, 1, 0), m_Material);
    const std::vector<Vector3f> ground = {Vector3f(-20, 0, -20), Vector3f(20, 0, -20), Vector3f(20, 0, 20),
                                          Vector3f(-20, 0, 20)};
    const std::vector<Vector3f> up(4, Vector3f(0, 1, 0));
    Place("Ground", NewMesh(ground, up, {0, 2, 1, 0, 1, 2, 0, 3, 2, 0, 2, 3}), Vector3f(0, 0, 0), m_Material)
        .SetCastShadows(0);
    Light& sun = MakeLight(kLightDirectional, Vector3f(0, 10, 0), Vector3f(1, -1, 0));
    LookFrom(Vector3f(0, 12, 0.001f), Vector3f(0, 0, 0));
    struct Case
    {
        int32_t shadows;
        int32_t lightShadows;
        int32_t drawnType;
    };
    // Quality 1 draws a soft light hard; 2 keeps the light's type; 0 draws no shadows.
    for (const Case& c : {Case{2, 1, 1}, Case{1, 2, 1}, Case{2, 2, 2}, Case{0, 2, -1}}) {
        SCOPED_TRACE(c.shadows * 10 + c.lightShadows);
        const int32_t shadows = c.shadows;
        Level().shadows = shadows;
        sun.SetShadows(c.lightShadows);
        const std::vector<uint8_t> pixels = Frame();
        const int shadowed = At(pixels, Vector3f(2.0f, 0, 0));
        const int beside = At(pixels, Vector3f(2.0f, 0, 2.5f));
        EXPECT_GT(beside, 300) << "the ground lit at 45 degrees";
        if (shadows != 0) {
            EXPECT_LT(shadowed, beside / 3) << "in the cube's shadow";
            EXPECT_EQ(1, GetDeferredLightStats().shadowMapsRendered);
        } else {
            EXPECT_NEAR(beside, shadowed, 8);
            EXPECT_EQ(0, GetDeferredLightStats().shadowed);
        }
        EXPECT_EQ(c.drawnType, GetDeferredLightStats().lastShadowType);
    }
}

TEST_F(DeferredOnMesa, TheShadowOffsetsOfA1024MapAreHalfATexelEachWay)
{
    EnableShadows();
    Level().shadows = 1;
    Place("Cube", Cube(), Vector3f(0, 1, 0), m_Material);
    // A spot light keeps its own shadow map (a directional one gives way to the screen-space map).
    Light& spot = MakeLight(kLightSpot, Vector3f(0, 8, 0), Vector3f(0, -1, 0));
    spot.SetRange(20.0f);
    spot.SetSpotAngle(60.0f);
    spot.SetShadows(1);
    spot.GetWritableLightData().m_Shadows.m_CustomResolution = 1024;
    LookFrom(Vector3f(0, 12, 0.001f), Vector3f(0, 0, 0));
    Frame();
    ASSERT_EQ(1, GetDeferredLightStats().shadowMapsRendered);
    EXPECT_EQ(1, GetDeferredLightStats().shadowed);
    int32_t first = -1;
    ASSERT_TRUE(FindBuiltinVectorParam("_ShadowOffsets0", &first));
    const float h = 0.00048828125f;
    const Vector4f expected[4] = {Vector4f(-h, -h, 0, 0), Vector4f(h, -h, 0, 0), Vector4f(-h, h, 0, 0),
                                  Vector4f(h, h, 0, 0)};
    for (int i = 0; i < 4; ++i) {
        const Vector4f& value =
            m_Device->GetBuiltinParamValues().GetVectorParam(static_cast<BuiltinShaderVectorParam>(first + i));
        EXPECT_EQ(expected[i], value) << "_ShadowOffsets" << i;
    }
}

TEST_F(DeferredOnMesa, AnObjectWithoutADeferredSubshaderStillDrawsThroughTheForwardList)
{
    const std::string forward = std::string("#version 300 es\n") + kForwardBody;
    Shader* shader = m_Files.Load(
        m_Files.Write("Shader \"Vorla/ForwardOnly\" {\n  SubShader { Tags { \"RenderType\" = \"Opaque\" }\n"
                      "    Pass { Tags { \"LightMode\" = \"ForwardBase\" }\n" +
                          std::string(kPrograms) + "    }\n  }\n}\n",
                      {MakeProgramEntry(4, forward.c_str()), MakeProgramEntry(4, "")}, "forward.assets"));
    ASSERT_NE(nullptr, shader);
    Material* material = Material::CreateMaterial(shader, 0);
    m_Assets.push_back(material->GetInstanceID());
    Place("Cube", Cube(), Vector3f(0, 0, 0), material);
    MakeLight(kLightDirectional, Vector3f(10, 0, 0), Vector3f(-1, 0, 0));
    LookFrom(Vector3f(6, 1, 1), Vector3f(0, 0, 0));
    const int lit = Brightness(Frame(), 32, 32);
    EXPECT_EQ(1, GetLastDeferredLoopStats().forwardRecords);
    EXPECT_EQ(0, GetLastDeferredLoopStats().gbufferDraws);
    EXPECT_GT(lit, 500) << "the forward loop drew it lit by the sun";
}
