// Lit objects through the player loop and the forward loop on the OpenGL ES device
// (headless Mesa), read back: a Lambert shader whose base pass takes the main light and the
// ambient SH and whose add pass (additive) takes one pixel light per draw.
#include <cstdlib>
#include <string>
#include <vector>

#include "Runtime/camera/QualitySettings.h"
#include "Runtime/camera/renderloops/ForwardShaderRenderLoop.h"
#include "Runtime/camera/renderloops/tests/RenderLoopTestSupport.h"
#include "Runtime/foundation/math/Quaternion.h"
#include "Runtime/foundation/modules/ActiveColorSpace.h"
#include "Runtime/lighting/Light.h"
#include "Runtime/meshes/Mesh.h"
#include "Runtime/meshes/MeshFilter.h"
#include "Runtime/meshes/MeshRenderer.h"
#include "Runtime/meshes/MeshVertexFormatManager.h"
#include "Runtime/player/loop/PlayerLoop.h"
#include "Runtime/shaders/assets/tests/ShaderAssetTestSupport.h"
#include "Runtime/testing/GLESDeviceFixture.h"

namespace {

// Diffuse lighting: the light's colour times the cosine to the light (directional lights
// give their direction in _WorldSpaceLightPos0 with w 0), plus the SH constant term; the
// add passes get zero SH.
const char kLambertProgram[] = R"(#version 300 es
#ifdef VERTEX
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
in highp vec3 v_Normal;
in highp vec3 v_World;
out lowp vec4 color;
void main()
{
    highp vec3 toLight = _WorldSpaceLightPos0.xyz - v_World * _WorldSpaceLightPos0.w;
    highp float lambert = max(dot(normalize(v_Normal), normalize(toLight)), 0.0);
    mediump vec3 ambient = vec3(vorla_SHAr.w, vorla_SHAg.w, vorla_SHAb.w);
    color = vec4(_Color.rgb * (_LightColor0.rgb * lambert + ambient), 1.0);
}
#endif
)";

const char kLambertShader[] = "Shader \"Vorla/Lambert\" {\n"
                              "  Properties { _Color (\"Color\", Color) = (1, 1, 1, 1) }\n"
                              "  SubShader { Tags { \"Queue\" = \"Geometry\" }\n"
                              "    Pass { Tags { \"LightMode\" = \"ForwardBase\" }\n"
                              "      Program \"vp\" { SubProgram \"gles3 \" { GpuProgramIndex 0 } }\n"
                              "      Program \"fp\" { SubProgram \"gles3 \" { GpuProgramIndex 1 } } }\n"
                              "    Pass { Tags { \"LightMode\" = \"ForwardAdd\" } Blend One One ZWrite Off\n"
                              "      Program \"vp\" { SubProgram \"gles3 \" { GpuProgramIndex 0 } }\n"
                              "      Program \"fp\" { SubProgram \"gles3 \" { GpuProgramIndex 1 } } }\n"
                              "  }\n"
                              "}\n";

int32_t GammaSpace()
{
    return 0;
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
        Shader* shader = m_Files.Load(m_Files.Write(
            kLambertShader, {MakeProgramEntry(4, kLambertProgram), MakeProgramEntry(4, "")}, "lambert.assets"));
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
                for (const auto& [a, b] : {std::pair{-1.0f, -1.0f}, std::pair{1.0f, -1.0f}, std::pair{1.0f, 1.0f},
                                           std::pair{-1.0f, 1.0f}}) {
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
