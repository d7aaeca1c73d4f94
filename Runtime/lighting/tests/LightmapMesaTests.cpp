// Baked lightmaps on the OpenGL ES device under Mesa: the active scene's lightmap settings hold
// one lightmap, half black and half white; a plane renderer with baked index 0 and a shader
// that shows "vorla_Lightmap" is drawn through the player loop with no light in the scene, and
// the pixels are read back.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/GfxDevice/FastPropertyName.h"
#include "Runtime/lighting/LightmapSettings.h"
#include "Runtime/lighting/tests/LightingMesaSupport.h"
#include "Runtime/meshes/MeshFilter.h"
#include "Runtime/meshes/MeshRenderer.h"
#include "Runtime/objects/gameobject/Destruction.h"
#include "Runtime/objects/scenes/RuntimeSceneManager.h"
#include "Runtime/objects/scenes/SceneManagerHooks.h"
#include "Runtime/player/loop/PlayerLoop.h"
#include "Runtime/shaders/materials/Material.h"
#include "Runtime/textures/SharedTextureData.h"
#include "Runtime/textures/Texture2D.h"

namespace {

// The lightmap's colour at the plane's place: u runs from 0 at x = -4 to 1 at x = 4.
const char kLightmapProgram[] = R"(#version 300 es
#ifdef VERTEX
in highp vec3 in_POSITION0;
uniform highp mat4 glstate_matrix_mvp;
out highp vec2 v_UV;
void main()
{
    gl_Position = glstate_matrix_mvp * vec4(in_POSITION0, 1.0);
    v_UV = in_POSITION0.xy * 0.125 + 0.5;
}
#endif
#ifdef FRAGMENT
uniform lowp sampler2D vorla_Lightmap;
in highp vec2 v_UV;
out lowp vec4 color;
void main()
{
    color = vec4(texture(vorla_Lightmap, v_UV).rgb, 1.0);
}
#endif
)";

const char kLightmapShader[] = "Shader \"Vorla/Lightmapped\" {\n"
                               "  SubShader { Tags { \"Queue\" = \"Geometry\" } Pass { Cull Off\n"
                               "    Program \"vp\" { SubProgram \"gles3 \" { GpuProgramIndex 0 } }\n"
                               "    Program \"fp\" { SubProgram \"gles3 \" { GpuProgramIndex 1 } }\n"
                               "  } }\n"
                               "}\n";

class LightmapOnMesa : public LightingOnMesa
{
protected:
    void SetUp() override
    {
        LightingOnMesa::SetUp();
        Renderer::ProcessPendingUpdates(true);
        m_Files.Open();
        RuntimeSceneManager& manager = *GetSceneManager();
        manager.SetActiveScene(manager.CreateEmptyScene());
        ASSERT_NE(GetLightmapSettings(), nullptr);
        MakeBlackCamera(m_Objects, Vector3f(0, 0, -10));
    }
    void TearDown() override
    {
        if (LightmapSettings* settings = GetLightmapSettings())
            settings->SetLightmaps(dynamic_array<StoredLightmapData>(kMemLabelTempAlloc));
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

    // A 4 x 1 texture: black on the left half, white on the right, point sampled.
    Texture2D& HalfBlackHalfWhite()
    {
        Texture2D* texture = static_cast<Texture2D*>(
            CreateObjectByClassID(Texture2D::kClassID, 0, kMemLabelBaseObject, kCreateAndRegister));
        m_Assets.push_back(texture->GetInstanceID());
        texture->Reset();
        texture->InitTexture(4, 1, kTexFormatRGBA32, 0, 1, -1, 0);
        texture->SetFilterMode(0);
        ColorRGBA32* texels = reinterpret_cast<ColorRGBA32*>(texture->GetTextureData()->GetData());
        for (int i = 0; i < 4; ++i)
            texels[i] = i < 2 ? ColorRGBA32(0, 0, 0, 255) : ColorRGBA32(255, 255, 255, 255);
        texture->UploadAsIs();
        return *texture;
    }

    // A plane at z = 0 from -4 to 4 in x and y, baked index 0.
    MeshRenderer& Plane(Material& material)
    {
        Mesh* mesh =
            static_cast<Mesh*>(CreateObjectByClassID(Mesh::kClassID, 0, kMemLabelBaseObject, kCreateAndRegister));
        m_Assets.push_back(mesh->GetInstanceID());
        const Vector3f vertices[] = {{-4, -4, 0}, {4, -4, 0}, {4, 4, 0}, {-4, 4, 0}};
        mesh->SetVertices(vertices, 4);
        const uint16_t triangles[] = {0, 2, 1, 0, 3, 2};
        mesh->SetSubMeshCount(1, false);
        EXPECT_TRUE(mesh->SetTriangles(triangles, 6, 0, 0, Mesh::kIndices16Bit));
        mesh->RecalculateBounds();
        GameObject* gameObject = CreateGameObjectWithTransform("Lightmapped plane");
        m_Objects.push_back(gameObject);
        auto* filter = static_cast<MeshFilter*>(AddComponent(*gameObject, MeshFilter::kClassID));
        filter->SetSharedMesh(mesh->GetInstanceID());
        auto* renderer = static_cast<MeshRenderer*>(AddComponent(*gameObject, MeshRenderer::kClassID));
        renderer->SetMaterialCount(1);
        renderer->SetMaterial(0, material.GetInstanceID());
        renderer->SetLightmapIndex(0);
        Renderer::ProcessPendingUpdates(true);
        return *renderer;
    }

    StoredShaderFolder m_Files;
    std::vector<GameObject*> m_Objects;
    std::vector<int32_t> m_Assets;
};

} // namespace

TEST_F(LightmapOnMesa, LightmappedPlaneIsDarkOnTheBlackHalfAndLitOnTheWhiteHalf)
{
    std::vector<dynamic_array<uint8_t>> entries;
    entries.push_back(MakeProgramEntry(4, kLightmapProgram));
    entries.push_back(MakeProgramEntry(4, ""));
    Shader* shader = m_Files.Load(m_Files.Write(kLightmapShader, entries, "lightmapped.assets"));
    ASSERT_TRUE(shader != nullptr && shader->IsSupported());
    Material* material = Material::CreateMaterial(shader, 0);
    m_Assets.push_back(material->GetInstanceID());

    Texture2D& lightmap = HalfBlackHalfWhite();
    dynamic_array<StoredLightmapData> lightmaps(kMemLabelTempAlloc);
    lightmaps.resize(1);
    lightmaps[0].m_Lightmap.SetInstanceID(lightmap.GetInstanceID());
    GetLightmapSettings()->SetLightmaps(lightmaps);
    Plane(*material);

    const std::vector<uint8_t> pixels = RenderPlayerLoopFrame();
    const std::vector<int> black = {0, 0, 0}, white = {255, 255, 255};
    // The plane spans about 22 pixels either side of the centre; the lightmap's halves
    // meet in the middle (the camera looks along +z: world -x is on the screen's left).
    const std::vector<int> left = Pixel(pixels, 16, 32), right = Pixel(pixels, 48, 32);
    EXPECT_EQ(left, black);
    EXPECT_EQ(right, white);
    // Without the lightmap the renderer binds the black texture everywhere.
    GetLightmapSettings()->SetLightmaps(dynamic_array<StoredLightmapData>(kMemLabelTempAlloc));
    lightmaps[0].m_Lightmap.SetInstanceID(0);
    GetLightmapSettings()->SetLightmaps(lightmaps);
    const std::vector<uint8_t> unlit = RenderPlayerLoopFrame();
    EXPECT_EQ(Pixel(unlit, 16, 32), black);
    EXPECT_EQ(Pixel(unlit, 48, 32), black);
}
