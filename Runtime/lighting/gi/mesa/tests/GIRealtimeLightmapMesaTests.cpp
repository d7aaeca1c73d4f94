// The realtime GI runtime on the OpenGL ES device under Mesa, through the player loop: the
// sample box's GI data is loaded for the active scene, a directional light shines down on its
// floor, and after the solver's passes the realtime lightmap atlas is read back and drawn by
// two quads whose realtime lightmap UVs cover the floor and the ceiling.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Runtime/camera/RenderSettings.h"
#include "Runtime/foundation/math/Quaternion.h"
#include "Runtime/foundation/modules/SceneManagerHooks.h"
#include "Runtime/lighting/Light.h"
#include "Runtime/lighting/LightmapSettings.h"
#include "Runtime/lighting/gi/EnlightenRuntimeManager.h"
#include "Runtime/lighting/gi/GIOutputTextures.h"
#include "Runtime/lighting/gi/tests/GITestSupport.h"
#include "Runtime/lighting/tests/LightingMesaSupport.h"
#include "Runtime/meshes/MeshFilter.h"
#include "Runtime/meshes/MeshRenderer.h"
#include "Runtime/objects/gameobject/Destruction.h"
#include "Runtime/objects/scenes/RuntimeSceneManager.h"
#include "Runtime/shaders/materials/Material.h"
#include "Runtime/textures/SharedTextureData.h"
#include "Runtime/textures/Texture2D.h"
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
        m_Folder = std::make_unique<TemporaryDataFolder>();
        std::string error;
        ASSERT_TRUE(WriteSampleGISystem((m_Folder->Data() / kSampleGIFolder).string().c_str(), &error)) << error;
        Renderer::ProcessPendingUpdates(true);
        m_Files.Open();
        RuntimeSceneManager& manager = *GetSceneManager();
        manager.SetActiveScene(manager.CreateEmptyScene());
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
        CleanupShaders();
        m_Files.Close();
        m_Folder.reset();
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
    // A quad of half side 1.5 at x, drawing the realtime lightmap over the face's texels.
    void Quad(Material& material, float x, int face)
    {
        Mesh* mesh =
            static_cast<Mesh*>(CreateObjectByClassID(Mesh::kClassID, 0, kMemLabelBaseObject, kCreateAndRegister));
        m_Assets.push_back(mesh->GetInstanceID());
        const Vector3f vertices[] = {{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0}};
        mesh->SetVertices(vertices, 4);
        const uint16_t triangles[] = {0, 2, 1, 0, 3, 2};
        mesh->SetSubMeshCount(1, false);
        EXPECT_TRUE(mesh->SetTriangles(triangles, 6, 0, 0, Mesh::kIndices16Bit));
        mesh->RecalculateBounds();
        GameObject* gameObject = CreateGameObjectWithTransform("Face quad");
        m_Objects.push_back(gameObject);
        gameObject->GetTransform()->SetPosition(Vector3f(x, 0, 0));
        gameObject->GetTransform()->SetLocalScale(Vector3f(1.5f, 1.5f, 1.0f));
        auto* filter = static_cast<MeshFilter*>(AddComponent(*gameObject, MeshFilter::kClassID));
        filter->SetSharedMesh(mesh->GetInstanceID());
        auto* renderer = static_cast<MeshRenderer*>(AddComponent(*gameObject, MeshRenderer::kClassID));
        renderer->SetMaterialCount(1);
        renderer->SetMaterial(0, material.GetInstanceID());
        renderer->SetLightmapIndexDynamic(0);
        const float side = float(kSampleBoxCells) / float(kSampleBoxAtlasWidth);
        renderer->SetLightmapTilingOffsetDynamic(Vector4f(side, side, face * side, 0.0f));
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
    EnlightenRuntimeManager* m_Runtime = nullptr;
    StoredShaderFolder m_Files;
    std::vector<GameObject*> m_Objects;
    std::vector<int32_t> m_Assets;
};

} // namespace

TEST_F(GIRealtimeLightmapOnMesa, TheLitFaceIsBrightestInTheAtlasAndOnScreen)
{
    std::vector<dynamic_array<uint8_t>> entries;
    entries.push_back(MakeProgramEntry(4, kRealtimeLightmapProgram));
    entries.push_back(MakeProgramEntry(4, ""));
    Shader* shader = m_Files.Load(m_Files.Write(kRealtimeLightmapShader, entries, "realtime.assets"));
    ASSERT_TRUE(shader != nullptr && shader->IsSupported());
    Material* material = Material::CreateMaterial(shader, 0);
    m_Assets.push_back(material->GetInstanceID());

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
