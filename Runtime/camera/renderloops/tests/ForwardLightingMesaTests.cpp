// Lit objects through the player loop and the forward loop on the OpenGL ES device
// (headless Mesa), read back: a Lambert shader whose base pass takes the main light and the
// ambient SH and whose add pass (additive) takes one pixel light per draw.
#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "Platform/tarnic/TarnicRegistration.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/camera/GraphicsSettings.h"
#include "Runtime/camera/QualitySettings.h"
#include "Runtime/camera/culling/SharedRendererScene.h"
#include "Runtime/camera/renderloops/DepthPasses.h"
#include "Runtime/camera/renderloops/ForwardShaderRenderLoop.h"
#include "Runtime/camera/renderloops/tests/MesaLoopHooks.h"
#include "Runtime/camera/renderloops/tests/RenderLoopTestSupport.h"
#include "Runtime/foundation/math/Quaternion.h"
#include "Runtime/lighting/Light.h"
#include "Runtime/lighting/LightProbeCell.h"
#include "Runtime/lighting/LightProbes.h"
#include "Runtime/lighting/shadows/ScreenSpaceShadows.h"
#include "Runtime/lighting/shadows/ShadowMapRendering.h"
#include "Runtime/meshes/Mesh.h"
#include "Runtime/meshes/MeshFilter.h"
#include "Runtime/meshes/MeshRenderer.h"
#include "Runtime/meshes/MeshVertexFormatManager.h"
#include "Runtime/player/loop/PlayerLoop.h"
#include "Runtime/scripting/ManagedWrappers.h"
#include "Runtime/scripting/behaviour/ScriptBehaviour.h"
#include "Runtime/serialization/PersistentManager.h"
#include "Runtime/settings/ActiveColorSpace.h"
#include "Runtime/settings/BuiltinResourceTable.h"
#include "Runtime/shaders/assets/tests/ShaderAssetTestSupport.h"
#include "Runtime/testing/GLESDeviceFixture.h"
#include "Scripting/VorlaEngine/EngineObjects.h"
#include "Tools/data-builder/BuiltinAssets.h"

namespace {

// Diffuse lighting: the light's colour times the cosine to the light (directional lights
// give their direction in _WorldSpaceLightPos0 with w 0), plus the SH's constant and linear
// terms at the normal; the add passes get zero SH. The shadowed variant (SHADOWS_SCREEN) multiplies the light by the
// screen-space shadow texture.
const char kLambertBody[] = R"(#ifdef VERTEX
in highp vec3 in_POSITION0;
in highp vec3 in_NORMAL0;
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 vorla_ObjectToWorld;
out highp vec3 v_Normal;
out highp vec3 v_World;
void main()
{
    gl_Position = glstate_matrix_mvp * vec4(in_POSITION0, 1.0);
    v_Normal = mat3(vorla_ObjectToWorld) * in_NORMAL0;
    v_World = (vorla_ObjectToWorld * vec4(in_POSITION0, 1.0)).xyz;
}
#endif
#ifdef FRAGMENT
uniform lowp vec4 _Color;
uniform highp vec4 _WorldSpaceLightPos0;
uniform mediump vec4 _LightColor0;
uniform mediump vec4 vorla_SHAr;
uniform mediump vec4 vorla_SHAg;
uniform mediump vec4 vorla_SHAb;
#if VORLA_SHADOWED
uniform highp sampler2D _ShadowMapTexture;
#endif
in highp vec3 v_Normal;
in highp vec3 v_World;
out lowp vec4 color;
void main()
{
    highp vec3 toLight = _WorldSpaceLightPos0.xyz - v_World * _WorldSpaceLightPos0.w;
    highp float lambert = max(dot(normalize(v_Normal), normalize(toLight)), 0.0);
    highp vec4 n = vec4(normalize(v_Normal), 1.0);
    mediump vec3 ambient = vec3(dot(vorla_SHAr, n), dot(vorla_SHAg, n), dot(vorla_SHAb, n));
#if VORLA_SHADOWED
    lambert *= texture(_ShadowMapTexture, gl_FragCoord.xy / 64.0).r;
#endif
    color = vec4(_Color.rgb * (_LightColor0.rgb * lambert + ambient), 1.0);
}
#endif
)";

// Programs 0 and 1 without shadows, 2 and 3 with the screen-space shadows.
const char kLambertPrograms[] =
    "      Program \"vp\" { SubProgram \"gles3 \" { GpuProgramIndex 0 }\n"
    "        SubProgram \"gles3 \" { Keywords { \"SHADOWS_SCREEN\" } GpuProgramIndex 2 } }\n"
    "      Program \"fp\" { SubProgram \"gles3 \" { GpuProgramIndex 1 }\n"
    "        SubProgram \"gles3 \" { Keywords { \"SHADOWS_SCREEN\" } GpuProgramIndex 3 } }\n";
std::string LambertShader()
{
    return std::string("Shader \"Vorla/Lambert\" {\n"
                       "  Properties { _Color (\"Color\", Color) = (1, 1, 1, 1) }\n"
                       "  SubShader { Tags { \"Queue\" = \"Geometry\" \"RenderType\" = \"Opaque\" }\n"
                       "    Pass { Tags { \"LightMode\" = \"ForwardBase\" }\n") +
           kLambertPrograms +
           "    }\n"
           "    Pass { Tags { \"LightMode\" = \"ForwardAdd\" } Blend One One ZWrite Off\n" +
           kLambertPrograms +
           "    }\n"
           "    Pass { Tags { \"LightMode\" = \"ShadowCaster\" }\n" +
           kLambertPrograms +
           "    }\n"
           "  }\n"
           "}\n";
}

class ForwardLightingOnMesa : public GLESDeviceOnMesa
{
protected:
    void SetUp() override
    {
        GLESDeviceOnMesa::SetUp();
        Start();
        GetMeshVertexFormatManager().ClearVertexDeclarations();
        SetDesiredColorSpaceFunction(&GammaSpace);
        GetScreenManager().SetResolutionImmediate(64, 64, true, 0);
        GetRenderLoopSteps() = RenderLoopSteps{};
        GetRenderLoopSteps().forwardShaderRenderLoop = &DoForwardShaderRenderLoop;
        Renderer::ProcessPendingUpdates(true);

        m_Quality = static_cast<QualitySettings*>(
            CreateObjectByClassID(QualitySettings::kClassID, 0, kMemLabelBaseObject, kCreateAndRegister));
        m_Assets.push_back(m_Quality->GetInstanceID());
        m_Quality->Reset();
        m_SavedQuality = GetManagerFromContext(ManagerContext::kQualitySettings);
        SetManagerInContext(ManagerContext::kQualitySettings, m_Quality);
        Level().pixelLightCount = 4;
        Level().shadows = 0;

        m_Files.Open();
        const auto screenSpace = [](ShaderDesc::ParserSubProgram& record) {
            record.SetKeywords({EngineString("SHADOWS_SCREEN")});
        };
        const std::string plain = std::string("#version 300 es\n#define VORLA_SHADOWED 0\n") + kLambertBody;
        const std::string shadowed = std::string("#version 300 es\n#define VORLA_SHADOWED 1\n") + kLambertBody;
        Shader* shader = m_Files.Load(
            m_Files.Write(LambertShader(),
                          {MakeProgramEntry(4, plain.c_str()), MakeProgramEntry(4, ""),
                           MakeProgramEntry(4, shadowed.c_str(), screenSpace), MakeProgramEntry(4, "", screenSpace)},
                          "lambert.assets"));
        ASSERT_TRUE(shader != nullptr && shader->IsSupported());
        m_Material = Material::CreateMaterial(shader, 0);
        m_Assets.push_back(m_Material->GetInstanceID());
        m_Material->SetColor(FastPropertyName("_Color").GetIndex(), ColorRGBA(1, 1, 1, 1));

        GameObject* eye = CreateGameObjectWithTransform("Eye");
        m_Objects.push_back(eye);
        m_Camera = static_cast<Camera*>(AddComponent(*eye, Camera::kClassID));
        ASSERT_NE(nullptr, m_Camera);
        m_Camera->SetClearFlags(Camera::kClearSolidColor);
        m_Camera->SetBackgroundColor(ColorRGBA(0, 0, 0, 1));
        m_Camera->SetFar(60.0f);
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
        // The loop made the screen-space shadows' material from this test's shader.
        DestroyScreenSpaceShadowMaterial();
        Renderer::ProcessPendingUpdates(true);
        RenderTexture::SetActive(nullptr);
        if (GetRenderTexturePoolPtr() != nullptr)
            GetRenderTexturePool().ReleaseAll();
        SetManagerInContext(ManagerContext::kQualitySettings, m_SavedQuality);
        GetRenderLoopSteps() = RenderLoopSteps{};
        GetRenderLoopSteps().forwardShaderRenderLoop = &DoForwardShaderRenderLoop;
        m_Files.Close();
        GetMeshVertexFormatManager().ClearVertexDeclarations();
        GLESDeviceOnMesa::TearDown();
    }

    QualitySetting& Level() { return const_cast<QualitySetting&>(m_Quality->GetCurrent()); }

    // A 2 x 2 x 2 cube around the origin with one normal per face.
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
                // Both windings: the test's cubes draw with back-face culling on.
                const uint16_t front[] = {0, 1, 2, 0, 2, 3, 0, 2, 1, 0, 3, 2};
                for (uint16_t i : front)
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
    MeshRenderer& Place(const char* name, Mesh* mesh, const Vector3f& position)
    {
        GameObject* gameObject = CreateGameObjectWithTransform(name);
        m_Objects.push_back(gameObject);
        gameObject->GetTransform()->SetPosition(position);
        auto* filter = static_cast<MeshFilter*>(AddComponent(*gameObject, MeshFilter::kClassID));
        filter->SetSharedMesh(mesh->GetInstanceID());
        auto* renderer = static_cast<MeshRenderer*>(AddComponent(*gameObject, MeshRenderer::kClassID));
        renderer->SetMaterialCount(1);
        renderer->SetMaterial(0, m_Material->GetInstanceID());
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
    // One frame through the player loop; the back buffer's pixels.
    std::vector<uint8_t> Frame()
    {
        PlayerLoop();
        m_Device->SetRenderTargets(BackBuffer());
        EXPECT_EQ(static_cast<GLenum>(GL_NO_ERROR), m_Device->GetApi().gl.glGetError());
        return ReadAll();
    }
    // Red, green and blue summed at the pixel.
    static int Brightness(const std::vector<uint8_t>& pixels, int x, int y)
    {
        const uint8_t* p = &pixels[static_cast<size_t>((y * 64 + x) * 4)];
        return p[0] + p[1] + p[2];
    }

    // Shadow maps on this device, and the built-in screen-space shadows shader as the data
    // builder writes it (null on failure); the caller installs it with a
    // BuiltinShaderOverride.
    Shader* ScreenSpaceShadowsShader()
    {
        GraphicsCaps& caps = GetGraphicsCapabilities();
        caps.hasNativeShadowMap = caps.hasShadowSamplers = true;
        caps.renderTextureFormatSupported[kShadowFormatShadowmap] = true;
        caps.shaderCapsLevel = 30;
        caps.videoMemoryMB = 256.0f;
        const std::string path = m_Files.Path() + "/vorla default resources";
        std::string error;
        EXPECT_TRUE(WriteBuiltinResourcesFile(path, &error)) << error;
        const BuiltinShaderSource* source = FindBuiltinShaderSource("Hidden/Internal-ScreenSpaceShadows");
        EXPECT_NE(nullptr, source);
        if (source == nullptr)
            return nullptr;
        Shader* screenSpace = dynamic_cast<Shader*>(
            PPtrToObject(GetPersistentManager().PathAndLocalIDToInstanceID(path.c_str(), source->localID)));
        if (screenSpace != nullptr)
            m_Files.Track(screenSpace);
        return screenSpace;
    }
    // The cube stands on the ground; a shadowed directional light comes in at 45 degrees
    // towards +x, so the cube's shadow lies on the ground from x = 1 to 3. The ground casts
    // nothing (the test's casters draw without a bias). The camera looks down from above.
    // Shadows are drawn once Level().shadows is set; the cube's renderer is returned.
    MeshRenderer& ShadowedCubeOnGround()
    {
        GetGraphicsSettings().GetTierSettings(GetGraphicsCapabilities().activeTier).useCascadedShadowMaps = true;
        GetRenderLoopSteps().depthPass = &DepthPass;
        Level().shadowDistance = 40.0f;
        Level().shadowProjection = 0;
        Level().shadowCascades = 1;
        Level().shadowResolution = 3;
        MeshRenderer& cube = Place("Cube", Cube(), Vector3f(0, 1, 0));
        const std::vector<Vector3f> ground = {Vector3f(-20, 0, -20), Vector3f(20, 0, -20), Vector3f(20, 0, 20),
                                              Vector3f(-20, 0, 20)};
        const std::vector<Vector3f> up(4, Vector3f(0, 1, 0));
        Place("Ground", NewMesh(ground, up, {0, 2, 1, 0, 1, 2, 0, 3, 2, 0, 2, 3}), Vector3f(0, 0, 0)).SetCastShadows(0);
        MakeLight(kLightDirectional, Vector3f(0, 10, 0), Vector3f(1, -1, 0)).SetShadows(1);
        LookFrom(Vector3f(0, 12, 0.001f), Vector3f(0, 0, 0));
        return cube;
    }
    // The brightness of the pixel the camera shows the world point at.
    int GroundBrightness(const std::vector<uint8_t>& pixels, const Vector3f& world) const
    {
        const Vector3f viewport = m_Camera->WorldToViewportPoint(world);
        return Brightness(pixels, static_cast<int>(viewport.x * 64.0f), static_cast<int>(viewport.y * 64.0f));
    }

    StoredShaderFolder m_Files;
    QualitySettings* m_Quality = nullptr;
    Object* m_SavedQuality = nullptr;
    Material* m_Material = nullptr;
    Camera* m_Camera = nullptr;
    std::vector<GameObject*> m_Objects;
    std::vector<int32_t> m_Assets;
};

} // namespace

TEST_F(ForwardLightingOnMesa, ACubeLitFromPlusXIsBrighterOnItsPlusXFace)
{
    Place("Cube", Cube(), Vector3f(0, 0, 0));
    // Shining along -x, from the +x side.
    MakeLight(kLightDirectional, Vector3f(10, 0, 0), Vector3f(-1, 0, 0));
    // The +x face seen from +x, slightly from above and in front; then the -x face likewise.
    LookFrom(Vector3f(6, 1, 1), Vector3f(0, 0, 0));
    const int plusX = Brightness(Frame(), 32, 32);
    LookFrom(Vector3f(-6, 1, 1), Vector3f(0, 0, 0));
    const int minusX = Brightness(Frame(), 32, 32);
    EXPECT_GT(plusX, 600) << "the lit face: the light's colour at a right angle";
    EXPECT_LT(minusX, 30) << "the face away from the light";
    EXPECT_EQ(GetLastForwardLoopStats(true).passEntries, 1) << "one base pass, no pixel lights";
}

TEST_F(ForwardLightingOnMesa, APointLightsAddPassRaisesTheCubeItReaches)
{
    Place("Cube", Cube(), Vector3f(0, 0, 0));
    // A dim sun from above: the front face (towards -z) gets nothing of it.
    MakeLight(kLightDirectional, Vector3f(0, 10, 0), Vector3f(0, -1, 0)).SetIntensity(0.3f);
    LookFrom(Vector3f(0, 0, -6), Vector3f(0, 0, 0));
    const int without = Brightness(Frame(), 32, 32);
    EXPECT_EQ(GetLastForwardLoopStats(true).passEntries, 1);

    Light& point = MakeLight(kLightPoint, Vector3f(0, 0, -3), Vector3f(0, 0, 1));
    point.SetRange(10.0f);
    const int with = Brightness(Frame(), 32, 32);
    EXPECT_EQ(GetLastForwardLoopStats(true).passEntries, 2) << "the base pass and one add pass";
    EXPECT_LT(without, 30);
    EXPECT_GT(with, without + 300);

    // Without pixel lights allowed the point light becomes a vertex light, which the
    // shader does not read: no add pass, the face as dark as before.
    Level().pixelLightCount = 0;
    const int vertexOnly = Brightness(Frame(), 32, 32);
    EXPECT_EQ(GetLastForwardLoopStats(true).passEntries, 1);
    EXPECT_LT(vertexOnly, 30);
}

TEST_F(ForwardLightingOnMesa, AShadowedGroundIsDarkerInTheCubesShadowThanBesideItOnlyWithShadowsOn)
{
    Shader* screenSpace = ScreenSpaceShadowsShader();
    ASSERT_NE(nullptr, screenSpace);
    BuiltinShaderOverride settings(kBuiltinShaderScreenSpaceShadows, screenSpace);
    GraphicsCaps& caps = GetGraphicsCapabilities();
    ShadowedCubeOnGround();
    const auto at = [&](const std::vector<uint8_t>& pixels, const Vector3f& world) {
        return GroundBrightness(pixels, world);
    };
    for (const int32_t shadows : {2, 0}) {
        SCOPED_TRACE(shadows);
        Level().shadows = shadows;
        const std::vector<uint8_t> pixels = Frame();
        const int shadowed = at(pixels, Vector3f(2.0f, 0, 0));
        const int beside = at(pixels, Vector3f(2.0f, 0, 2.5f));
        const int past = at(pixels, Vector3f(4.5f, 0, 0));
        EXPECT_GT(beside, 400) << "the ground lit at 45 degrees";
        EXPECT_NEAR(beside, past, 6);
        if (shadows != 0) {
            EXPECT_LT(shadowed, 60) << "in the cube's shadow";
            EXPECT_EQ(1, GetLastForwardLoopStats(true).shadowMapsRendered);
        } else {
            EXPECT_NEAR(beside, shadowed, 6);
            EXPECT_EQ(0, GetLastForwardLoopStats(true).shadowRecords);
        }
    }
    GetGraphicsSettings().GetTierSettings(caps.activeTier).useCascadedShadowMaps = false;
}

namespace {

// What the lit stage's script destroys (by instance id) and from which of its callbacks.
struct LitDestroyOrder
{
    std::string callback;
    int32_t target = 0;
    int calls = 0;
};
LitDestroyOrder gLitOrder;

void LitCallbackHeard(const char* callback)
{
    if (gLitOrder.callback != callback)
        return;
    ++gLitOrder.calls;
    const int32_t target = gLitOrder.target;
    gLitOrder.target = 0;
    if (target == 0 || Object::IDToPointer(target) == nullptr)
        return;
    auto* wrapper = static_cast<VorlaEngine::Object*>(GetManagedWrapperForInstanceID(target));
    VorlaEngine::Object::DestroyImmediate(Ref<VorlaEngine::Object>(wrapper));
}

} // namespace

namespace LitFrameScripts {

class RendererDestroyer : public VorlaEngine::ScriptBehaviour
{
    TARNIC_CLASS(RendererDestroyer, VorlaEngine::ScriptBehaviour)
    void OnWillRenderObject() { LitCallbackHeard("OnWillRenderObject"); }
    void OnPreRender() { LitCallbackHeard("OnPreRender"); }
};

} // namespace LitFrameScripts

TARNIC_DEFINE_CLASS(LitFrameScripts::RendererDestroyer, "LitFrameScripts", "RendererDestroyer",
                    [](TarnicClassBuilder& b) {
                        TARNIC_METHOD(b, LitFrameScripts::RendererDestroyer, OnWillRenderObject);
                        TARNIC_METHOD(b, LitFrameScripts::RendererDestroyer, OnPreRender);
                    })

// A script destroys a red cube's GameObject (Object.DestroyImmediate) after the frame culled
// it: the cube's own "OnWillRenderObject", or the camera's "OnPreRender", with the light's
// shadows on and off. The frame's render nodes and shadow casters pass its node over without
// reading the freed renderer (the address sanitizer saw it read), the frame ends without a
// device error, and from that frame on the ground shows neither the cube nor its shadow.
TEST_F(ForwardLightingOnMesa, ARendererDestroyedAfterCullingIsLeftOutOfItsFrameAndShadows)
{
    Shader* screenSpace = ScreenSpaceShadowsShader();
    ASSERT_NE(nullptr, screenSpace);
    BuiltinShaderOverride settings(kBuiltinShaderScreenSpaceShadows, screenSpace);
    Material* red = Material::CreateMaterial(m_Material->GetShader(), 0);
    m_Assets.push_back(red->GetInstanceID());
    red->SetColor(FastPropertyName("_Color").GetIndex(), ColorRGBA(1, 0, 0, 1));
    const auto green = [](const std::vector<uint8_t>& pixels, int x, int y) {
        return int(pixels[static_cast<size_t>((y * 64 + x) * 4) + 1]);
    };
    for (const char* callback : {"OnWillRenderObject", "OnPreRender"}) {
        for (const int32_t shadows : {2, 0}) {
            SCOPED_TRACE(std::string(callback) + (shadows != 0 ? ", shadows on" : ", shadows off"));
            const size_t kept = m_Objects.size();
            Level().shadows = shadows;
            MeshRenderer& cube = ShadowedCubeOnGround();
            cube.SetMaterial(0, red->GetInstanceID());
            GameObject& cubeObject = cube.GetGameObject();
            const bool onCube = std::string(callback) == "OnWillRenderObject";
            auto* script = static_cast<::ScriptBehaviour*>(
                AddComponent(onCube ? cubeObject : m_Camera->GetGameObject(), 114,
                             LitFrameScripts::RendererDestroyer::StaticClass(), nullptr));
            ASSERT_NE(script, nullptr);
            script->SetEnabled(true);
            const int32_t scriptID = script->GetInstanceID();
            gLitOrder = LitDestroyOrder();

            std::vector<uint8_t> pixels = Frame();
            const int lit = GroundBrightness(pixels, Vector3f(2.0f, 0, 2.5f));
            EXPECT_GT(lit, 400);
            EXPECT_LT(green(pixels, 32, 32), 20) << "the red cube's top";
            if (shadows != 0) {
                EXPECT_LT(GroundBrightness(pixels, Vector3f(2.0f, 0, 0)), 60) << "in the cube's shadow";
            }

            const int32_t cubeID = cubeObject.GetInstanceID();
            gLitOrder.callback = callback;
            gLitOrder.target = cubeID;
            for (int frame = 0; frame < 2; ++frame) {
                SCOPED_TRACE(frame == 0 ? "the frame destroying it" : "the next frame");
                pixels = Frame();
                EXPECT_EQ(gLitOrder.calls, onCube ? 1 : frame + 1) << "the camera's script is heard each frame";
                EXPECT_EQ(Object::IDToPointer(cubeID), nullptr);
                EXPECT_GT(green(pixels, 32, 32), 100) << "the ground where the cube stood";
                EXPECT_NEAR(GroundBrightness(pixels, Vector3f(2.0f, 0, 0)), lit, 6) << "no shadow";
            }
            m_Objects.erase(std::remove(m_Objects.begin(), m_Objects.end(), &cubeObject), m_Objects.end());

            for (size_t i = kept; i < m_Objects.size(); ++i)
                DestroyObjectImmediate(m_Objects[i]);
            m_Objects.resize(kept);
            if (Object* left = Object::IDToPointer(scriptID))
                DestroyObjectImmediate(left);
            Renderer::ProcessPendingUpdates(true);
        }
    }
    GetGraphicsSettings().GetTierSettings(GetGraphicsCapabilities().activeTier).useCascadedShadowMaps = false;
}

TEST_F(ForwardLightingOnMesa, ACubeAmongProbesRedTowardsPlusXIsRedderOnItsPlusXFace)
{
    // One cell around the cube; every probe's red has a constant and a +x term.
    auto* probes = static_cast<LightProbes*>(
        CreateObjectByClassID(LightProbes::kClassID, 0, kMemLabelBaseObject, kCreateAndRegister));
    m_Assets.push_back(probes->GetInstanceID());
    SphericalHarmonicsL2 sh;
    sh.GetCoefficient(0, 0) = 0.4f;
    sh.GetCoefficient(0, 3) = 0.4f;
    const Vector3f corners[4] = {Vector3f(-10, -5, -5), Vector3f(10, -5, -5), Vector3f(0, 10, -5), Vector3f(0, 0, 10)};
    MakeOneCellProbes(*probes, corners, sh);
    SetSceneLightProbes(probes->GetInstanceID());

    struct Case
    {
        uint32_t usage;
        bool redderOnPlusX;
    };
    for (const Case& c : {Case{1, true}, Case{0, false}}) {
        SCOPED_TRACE(c.usage);
        MeshRenderer& cube = Place("Cube", Cube(), Vector3f(0, 0, 0));
        cube.SetLightProbeUsage(c.usage);
        Renderer::ProcessPendingUpdates(true);
        LookFrom(Vector3f(6, 1, 1), Vector3f(0, 0, 0));
        std::vector<uint8_t> pixels = Frame();
        const int plusX = pixels[(32 * 64 + 32) * 4];
        LookFrom(Vector3f(-6, 1, 1), Vector3f(0, 0, 0));
        pixels = Frame();
        const int minusX = pixels[(32 * 64 + 32) * 4];
        if (c.redderOnPlusX) {
            EXPECT_GT(plusX, minusX + 60);
        } else {
            EXPECT_EQ(plusX, minusX) << "no probes: the ambient SH, here none";
        }
        // The renderer goes with its GameObject: take the object before destroying it.
        GameObject* gameObject = &cube.GetGameObject();
        DestroyObjectImmediate(gameObject);
        m_Objects.erase(std::find(m_Objects.begin(), m_Objects.end(), gameObject));
        Renderer::ProcessPendingUpdates(true);
    }
    SetSceneLightProbes(0);
}
