// Projectors on the OpenGL ES device under Mesa: a white plane drawn by a mesh renderer, a
// projector in the render manager's list with a red material whose shader keeps only what
// falls inside the projector's frustum (through "vorla_Projector"), rendered by the camera
// through the player loop; the pixels are read back.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/GfxDevice/FastPropertyName.h"
#include "Runtime/camera/Camera.h"
#include "Runtime/camera/RenderManager.h"
#include "Runtime/camera/renderloops/tests/RenderLoopTestSupport.h"
#include "Runtime/lighting/Projector.h"
#include "Runtime/lighting/tests/LightingMesaSupport.h"
#include "Runtime/meshes/MeshFilter.h"
#include "Runtime/meshes/MeshRenderer.h"
#include "Runtime/meshes/MeshVertexFormatManager.h"
#include "Runtime/player/loop/PlayerLoop.h"
#include "Runtime/settings/ActiveColorSpace.h"
#include "Runtime/settings/ScreenManager.h"
#include "Runtime/shaders/assets/tests/ShaderAssetTestSupport.h"
#include "Runtime/testing/FlatColourProgram.h"
#include "Runtime/testing/GLESDeviceFixture.h"

namespace {

// The material's colour where the projector's texture coordinates fall in [0, 1] and in
// front of its near plane; nothing elsewhere.
const char kProjectedColourProgram[] = R"(#version 300 es
#ifdef VERTEX
in highp vec3 in_POSITION0;
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 vorla_Projector;
uniform highp mat4 vorla_ProjectorClip;
out highp vec4 v_Projected;
out highp float v_Depth;
void main()
{
    gl_Position = glstate_matrix_mvp * vec4(in_POSITION0, 1.0);
    v_Projected = vorla_Projector * vec4(in_POSITION0, 1.0);
    v_Depth = (vorla_ProjectorClip * vec4(in_POSITION0, 1.0)).x;
}
#endif
#ifdef FRAGMENT
uniform lowp vec4 _Color;
in highp vec4 v_Projected;
in highp float v_Depth;
out lowp vec4 color;
void main()
{
    highp vec2 uv = v_Projected.xy / v_Projected.w;
    if (uv.x < 0.0 || uv.x > 1.0 || uv.y < 0.0 || uv.y > 1.0 || v_Depth < 0.0 || v_Depth > 1.0)
        discard;
    color = _Color;
}
#endif
)";

std::string ColourShader(const char* name, const char* tags, const char* state)
{
    return std::string("Shader \"") + name +
           "\" {\n"
           "  Properties { _Color (\"Color\", Color) = (1, 1, 1, 1) }\n"
           "  SubShader { Tags { " +
           tags + " } Pass { " + state +
           "\n"
           "    Program \"vp\" { SubProgram \"gles3 \" { GpuProgramIndex 0 } }\n"
           "    Program \"fp\" { SubProgram \"gles3 \" { GpuProgramIndex 1 } }\n"
           "  } }\n"
           "}\n";
}

class ProjectorOnMesa : public LightingOnMesa
{
protected:
    void SetUp() override
    {
        LightingOnMesa::SetUp();
        Renderer::ProcessPendingUpdates(true);
        m_Files.Open();

        m_Camera = MakeBlackCamera(m_Objects, Vector3f(0, 0, -10));
        ASSERT_NE(nullptr, m_Camera);

        // An orthographic projector 5 in front of the plane, 2 x 2 across, looking at it.
        GameObject* holder = CreateGameObjectWithTransform("Projector");
        m_Objects.push_back(holder);
        holder->GetTransform()->SetPosition(Vector3f(0, 0, -5));
        m_Projector.gameObject = holder;
        m_Projector.orthographic = true;
        m_Projector.orthographicSize = 1.0f;
        m_Projector.nearClipPlane = 0.1f;
        m_Projector.farClipPlane = 20.0f;
        Material* red =
            Colour("Vorla/Projected", "\"Queue\" = \"Geometry\"", "ZWrite Off ZTest LEqual Offset -1, -1 Cull Off",
                   kProjectedColourProgram, ColorRGBA(1, 0, 0, 1));
        ASSERT_NE(nullptr, red);
        m_Projector.material = PPtr<Material>(red->GetInstanceID());
        // Drawn once the plane (queue 2000) is.
        GetRenderManager().AddProjector(m_Projector, 2001);
    }
    void TearDown() override
    {
        if (GetRenderManagerPtr() != nullptr)
            GetRenderManager().RemoveProjector(m_Projector);
        for (GameObject* gameObject : m_Objects)
            DestroyObjectImmediate(gameObject);
        m_Objects.clear();
        for (int32_t id : m_Assets)
            if (Object* object = Object::IDToPointer(id))
                DestroySingleObject(object);
        m_Assets.clear();
        Renderer::ProcessPendingUpdates(true);
        CleanupShaders();
        m_Files.Close();
        LightingOnMesa::TearDown();
    }

    Material* Colour(const char* name, const char* tags, const char* state, const char* program,
                     const ColorRGBA& colour)
    {
        std::vector<dynamic_array<uint8_t>> entries;
        entries.push_back(MakeProgramEntry(4, program));
        entries.push_back(MakeProgramEntry(4, ""));
        const std::string file = "shader" + std::to_string(m_ShaderFiles++) + ".assets";
        Shader* shader = m_Files.Load(m_Files.Write(ColourShader(name, tags, state), entries, file.c_str()));
        EXPECT_TRUE(shader != nullptr && shader->IsSupported()) << name;
        if (shader == nullptr)
            return nullptr;
        Material* material = Material::CreateMaterial(shader, 0);
        m_Assets.push_back(material->GetInstanceID());
        material->SetColor(FastPropertyName("_Color").GetIndex(), colour);
        return material;
    }
    Material* White(const char* tags = "\"Queue\" = \"Geometry\"")
    {
        return Colour("Vorla/White", tags, "Cull Off", kFlatColourProgram, ColorRGBA(1, 1, 1, 1));
    }
    // A plane at z = 0 from -4 to 4 in x and y; with two halves, the left (x < 0) is
    // submesh 0 and the right submesh 1.
    MeshRenderer& Plane(std::vector<Material*> materials, int layer = 0)
    {
        Mesh* mesh =
            static_cast<Mesh*>(CreateObjectByClassID(Mesh::kClassID, 0, kMemLabelBaseObject, kCreateAndRegister));
        m_Assets.push_back(mesh->GetInstanceID());
        const Vector3f vertices[] = {{-4, -4, 0}, {0, -4, 0}, {0, 4, 0}, {-4, 4, 0}, {4, -4, 0}, {4, 4, 0}};
        mesh->SetVertices(vertices, 6);
        const uint16_t left[] = {0, 2, 1, 0, 3, 2}, right[] = {1, 5, 4, 1, 2, 5},
                       whole[] = {0, 2, 1, 0, 3, 2, 1, 5, 4, 1, 2, 5};
        if (materials.size() == 2) {
            mesh->SetSubMeshCount(2, false);
            EXPECT_TRUE(mesh->SetTriangles(left, 6, 0, 0, Mesh::kIndices16Bit));
            EXPECT_TRUE(mesh->SetTriangles(right, 6, 1, 0, Mesh::kIndices16Bit));
        } else {
            mesh->SetSubMeshCount(1, false);
            EXPECT_TRUE(mesh->SetTriangles(whole, 12, 0, 0, Mesh::kIndices16Bit));
        }
        mesh->RecalculateBounds();
        GameObject* gameObject = CreateGameObjectWithTransform("Plane");
        m_Objects.push_back(gameObject);
        gameObject->SetLayer(static_cast<uint32_t>(layer));
        auto* filter = static_cast<MeshFilter*>(AddComponent(*gameObject, MeshFilter::kClassID));
        filter->SetSharedMesh(mesh->GetInstanceID());
        auto* renderer = static_cast<MeshRenderer*>(AddComponent(*gameObject, MeshRenderer::kClassID));
        renderer->SetMaterialCount(static_cast<int32_t>(materials.size()));
        for (size_t i = 0; i < materials.size(); ++i)
            renderer->SetMaterial(static_cast<int32_t>(i), materials[i]->GetInstanceID());
        Renderer::ProcessPendingUpdates(true);
        return *renderer;
    }

    StoredShaderFolder m_Files;
    int m_ShaderFiles = 0;
    Camera* m_Camera = nullptr;
    Projector m_Projector;
    std::vector<GameObject*> m_Objects;
    std::vector<int32_t> m_Assets;
};

const std::vector<int> kRed = {255, 0, 0}, kWhite = {255, 255, 255}, kBlack = {0, 0, 0};

} // namespace

// The projected square is 1 each way at 10 in front of a 60 degree camera: about 5.5
// pixels around the centre; the plane reaches 22 pixels out.
TEST_F(ProjectorOnMesa, TheProjectorTurnsThePlaneRedInsideItsFrustumAndLeavesItWhiteOutside)
{
    Material* white = White();
    Plane({white});
    const std::vector<uint8_t> pixels = RenderPlayerLoopFrame();
    for (const auto& [x, y] : std::vector<std::pair<int, int>>{{32, 32}, {29, 29}, {35, 35}, {29, 35}})
        EXPECT_EQ(Pixel(pixels, x, y), kRed) << x << ", " << y;
    for (const auto& [x, y] : std::vector<std::pair<int, int>>{{20, 32}, {44, 32}, {32, 20}, {32, 44}, {14, 50}})
        EXPECT_EQ(Pixel(pixels, x, y), kWhite) << x << ", " << y;
    EXPECT_EQ(Pixel(pixels, 2, 2), kBlack);

    // A camera drawing with a replacement shader gets no projector nodes.
    m_Camera->StandaloneRender(Camera::kRenderFlagSetRenderTarget, white->GetShader(), "");
    m_Device->SetRenderTargets(BackBuffer());
    EXPECT_EQ(Pixel(ReadAll(), 32, 32), kWhite);
    EXPECT_EQ(Pixel(RenderPlayerLoopFrame(), 32, 32), kRed);

    // Turned away from the plane the projector touches nothing.
    m_Projector.gameObject->GetTransform()->SetRotation(
        Quaternionf::FromToRotation(Vector3f(0, 0, 1), Vector3f(0, 0, -1)));
    EXPECT_EQ(Pixel(RenderPlayerLoopFrame(), 32, 32), kWhite);
}

TEST_F(ProjectorOnMesa, ProjectorsTheCameraDoesNotSeeOrRenderersTheyIgnoreAreNotDrawnOver)
{
    const struct
    {
        const char* what;
        int planeLayer;
        int projectorLayer;
        uint32_t cullingMask;
        uint32_t ignoreLayers;
        std::vector<int> centre;
    } cases[] = {
        {"seen", 3, 0, ~0u, 0, kRed},
        {"projector's layer not rendered", 3, 5, ~(1u << 5), 0, kWhite},
        {"plane's layer ignored", 3, 0, ~0u, 1u << 3, kWhite},
        {"another layer ignored", 3, 0, ~0u, 1u << 4, kRed},
    };
    Plane({White()}, 3);
    for (const auto& c : cases) {
        m_Projector.gameObject->SetLayer(static_cast<uint32_t>(c.projectorLayer));
        m_Camera->SetCullingMask(c.cullingMask);
        m_Projector.ignoreLayers = c.ignoreLayers;
        EXPECT_EQ(Pixel(RenderPlayerLoopFrame(), 32, 32), c.centre) << c.what;
    }
}

TEST_F(ProjectorOnMesa, ASubmeshWhoseShaderIgnoresProjectorsStaysWhileTheOthersAreProjectedOn)
{
    Plane({White(), White("\"Queue\" = \"Geometry\" \"IgnoreProjector\" = \"True\"")});
    const std::vector<uint8_t> pixels = RenderPlayerLoopFrame();
    // The left half (submesh 0) takes the projection, the right half does not.
    EXPECT_EQ(Pixel(pixels, 29, 32), kRed);
    EXPECT_EQ(Pixel(pixels, 35, 32), kWhite);
    EXPECT_EQ(Pixel(pixels, 44, 32), kWhite);
}
