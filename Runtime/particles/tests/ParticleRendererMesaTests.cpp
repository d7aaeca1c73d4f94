// Particles drawn on the OpenGL ES device under Mesa: a system advanced by player-loop
// frames, its renderer culled and scheduled by an orthographic camera two units high, drawn
// by the forward loop with a vertex-colour pass; the pixels are read back.
#include <gtest/gtest.h>

#include <vector>

#include "Runtime/camera/Camera.h"
#include "Runtime/camera/RenderManager.h"
#include "Runtime/camera/Renderer.h"
#include "Runtime/meshes/Mesh.h"
#include "Runtime/meshes/MeshVertexFormatManager.h"
#include "Runtime/objects/gameobject/ComponentAdding.h"
#include "Runtime/objects/gameobject/Destruction.h"
#include "Runtime/objects/gameobject/GameObject.h"
#include "Runtime/objects/transform/Transform.h"
#include "Runtime/particles/ParticleArrays.h"
#include "Runtime/particles/ParticleSystem.h"
#include "Runtime/particles/modules/ColorModule.h"
#include "Runtime/particles/rendering/ParticleSystemRenderer.h"
#include "Runtime/particles/tests/ParticleTestFrames.h"
#include "Runtime/settings/ActiveColorSpace.h"
#include "Runtime/settings/ScreenManager.h"
#include "Runtime/shaders/assets/tests/ShaderAssetTestSupport.h"
#include "Runtime/shaders/materials/Material.h"
#include "Runtime/testing/GLESDeviceFixture.h"

namespace {

const char kVertexColourProgram[] = R"(#version 300 es
#ifdef VERTEX
in highp vec3 in_POSITION0;
in lowp vec4 in_COLOR0;
uniform highp mat4 glstate_matrix_mvp;
out lowp vec4 v_Colour;
void main() { gl_Position = glstate_matrix_mvp * vec4(in_POSITION0, 1.0); v_Colour = in_COLOR0; }
#endif
#ifdef FRAGMENT
in lowp vec4 v_Colour;
out lowp vec4 color;
void main() { color = v_Colour; }
#endif
)";

const char kVertexColourShader[] = "Shader \"Vorla/ParticleColour\" {\n"
                                   "  SubShader { Pass { Cull Off ZWrite Off ZTest Always\n"
                                   "    Program \"vp\" { SubProgram \"gles3 \" { GpuProgramIndex 0 } }\n"
                                   "    Program \"fp\" { SubProgram \"gles3 \" { GpuProgramIndex 1 } }\n"
                                   "  } }\n"
                                   "}\n";

int32_t GammaSpace()
{
    return 0;
}

const std::vector<int> kRed = {255, 0, 0, 255};
const std::vector<int> kBlue = {0, 0, 255, 255};

class ParticleRendererOnMesa : public GLESDeviceOnMesa
{
protected:
    void SetUp() override
    {
        GLESDeviceOnMesa::SetUp();
        Start();
        GetMeshVertexFormatManager().ClearVertexDeclarations();
        SetDesiredColorSpaceFunction(&GammaSpace);
        if (GetScreenManagerPtr() == nullptr)
            InitScreenManager();
        GetScreenManager().SetResolutionImmediate(64, 64, true, 0);
        Renderer::ProcessPendingUpdates(true);
        m_Files.Open();
        Shader* shader = m_Files.Load(
            m_Files.Write(kVertexColourShader, {MakeProgramEntry(4, kVertexColourProgram), MakeProgramEntry(4, "")},
                          "sharedassets0.assets"));
        ASSERT_NE(nullptr, shader);
        ASSERT_TRUE(shader->IsSupported());
        m_Material = Material::CreateMaterial(shader, 0);

        GameObject* eye = CreateGameObjectWithTransform("Eye");
        m_Objects.push_back(eye);
        eye->GetTransform()->SetPosition(Vector3f(0, 0, -10));
        m_Camera = static_cast<Camera*>(AddComponent(*eye, Camera::kClassID));
        ASSERT_NE(nullptr, m_Camera);
        m_Camera->SetOrthographic(true);
        m_Camera->SetOrthographicSize(1.0f);
        m_Camera->SetClearFlags(Camera::kClearSolidColor);
        m_Camera->SetBackgroundColor(ColorRGBA(0, 0, 1, 1));
    }
    void TearDown() override
    {
        ParticleSystem::SyncJobs(true);
        for (GameObject* gameObject : m_Objects)
            DestroyObjectImmediate(gameObject);
        m_Objects.clear();
        if (m_Material != nullptr)
            DestroySingleObject(m_Material);
        Renderer::ProcessPendingUpdates(true);
        CleanupShaders();
        m_Files.Close();
        GetMeshVertexFormatManager().ClearVertexDeclarations();
        GLESDeviceOnMesa::TearDown();
    }

    // One red particle of the size at the origin, played by its system.
    ParticleSystemRenderer& MakeRedParticle(float size)
    {
        GameObject* gameObject = CreateGameObject("Effect", "Transform", "ParticleSystem", nullptr);
        m_Objects.push_back(gameObject);
        auto* system = static_cast<ParticleSystem*>(gameObject->FindComponentExact(ParticleSystem::kClassID));
        system->Play(false);
        ScriptingParticle particle = ScriptingParticle();
        particle.size = Vector3f(size, size, size);
        particle.color = ColorRGBA32(255, 0, 0, 255);
        particle.startLifetime = particle.remainingLifetime = 100.0f;
        system->SetParticles(&particle, 1);
        auto* renderer =
            static_cast<ParticleSystemRenderer*>(gameObject->FindComponentExact(ParticleSystemRenderer::kClassID));
        EXPECT_NE(nullptr, renderer);
        renderer->SetMaterialCount(1);
        renderer->SetMaterial(0, m_Material->GetInstanceID());
        Renderer::ProcessPendingUpdates(true);
        return *renderer;
    }
    // A player-loop frame (which starts the dynamic buffer's frame), then the screen cameras
    // as the render step runs them.
    std::vector<uint8_t> RenderFrame()
    {
        RunParticleFrame(0.02f);
        GetRenderManager().RenderCameras(0);
        EXPECT_EQ(static_cast<GLenum>(GL_NO_ERROR), m_Device->GetApi().gl.glGetError());
        m_Device->SetRenderTargets(BackBuffer());
        return ReadAll();
    }
    static std::vector<int> Pixel(const std::vector<uint8_t>& pixels, int x, int y)
    {
        const uint8_t* p = &pixels[static_cast<size_t>((y * 64 + x) * 4)];
        return {p[0], p[1], p[2], p[3]};
    }

    StoredShaderFolder m_Files;
    Material* m_Material = nullptr;
    Camera* m_Camera = nullptr;
    std::vector<GameObject*> m_Objects;
};

TEST_F(ParticleRendererOnMesa, ARedParticleCoversTheCentreAndLeavesTheCorners)
{
    MakeRedParticle(1.0f);
    const std::vector<uint8_t> pixels = RenderFrame();
    // A quad one unit across fills the middle half of a view two units high.
    EXPECT_EQ(kRed, Pixel(pixels, 32, 32));
    EXPECT_EQ(kRed, Pixel(pixels, 20, 44));
    for (int x : {0, 63})
        for (int y : {0, 63})
            EXPECT_EQ(kBlue, Pixel(pixels, x, y)) << x << ", " << y;
}

// Under a still camera the renderer keeps its chunk within a frame only: every later frame
// of the player loop draws the particle again from geometry made for that frame.
TEST_F(ParticleRendererOnMesa, AParticleStaysDrawnOverFramesOfAStillCamera)
{
    MakeRedParticle(1.0f);
    for (int frame = 0; frame < 3; ++frame) {
        SCOPED_TRACE(frame);
        const std::vector<uint8_t> pixels = RenderFrame();
        EXPECT_EQ(kRed, Pixel(pixels, 32, 32));
        EXPECT_EQ(kBlue, Pixel(pixels, 0, 0));
    }
}

TEST_F(ParticleRendererOnMesa, TheMaximumScreenSizeLimitsALargeParticle)
{
    ParticleSystemRenderer& renderer = MakeRedParticle(100.0f);
    renderer.SetMaxParticleSize(0.1f);
    const std::vector<uint8_t> pixels = RenderFrame();
    int run = 0;
    for (int x = 0; x < 64; ++x)
        run += Pixel(pixels, x, 32) == kRed ? 1 : 0;
    // A tenth of the view's width: 6.4 pixels.
    EXPECT_GT(run, 0);
    EXPECT_LE(run, 7);
    EXPECT_EQ(kBlue, Pixel(pixels, 0, 32));
}

// A cube one unit across, its 8 corners shared by 12 triangles.
Mesh* NewCube()
{
    Mesh* mesh = static_cast<Mesh*>(CreateObjectByClassID(Mesh::kClassID, 0, kMemLabelBaseObject, kCreateAndRegister));
    Vector3f corners[8];
    for (int i = 0; i < 8; ++i)
        corners[i] = Vector3f((i & 1) ? 0.5f : -0.5f, (i & 2) ? 0.5f : -0.5f, (i & 4) ? 0.5f : -0.5f);
    mesh->SetVertices(corners, 8);
    const uint16_t faces[36] = {0, 1, 3, 0, 3, 2, 4, 6, 7, 4, 7, 5, 0, 4, 5, 0, 5, 1,
                                2, 3, 7, 2, 7, 6, 0, 2, 6, 0, 6, 4, 1, 5, 7, 1, 7, 3};
    mesh->SetSubMeshCount(1, false);
    EXPECT_TRUE(mesh->SetTriangles(faces, 36, 0, 0, Mesh::kIndices16Bit));
    mesh->RecalculateBounds();
    return mesh;
}

TEST_F(ParticleRendererOnMesa, AGreenCubeParticleCoversTheCentreUntilItsMeshIsDestroyed)
{
    ParticleSystemRenderer& renderer = MakeRedParticle(1.0f);
    ParticleSystem& system =
        *static_cast<ParticleSystem*>(renderer.GetGameObjectPtr()->FindComponentExact(ParticleSystem::kClassID));
    ScriptingParticle particle = ScriptingParticle();
    particle.size = Vector3f(1.0f, 1.0f, 1.0f);
    particle.color = ColorRGBA32(0, 255, 0, 255);
    particle.startLifetime = particle.remainingLifetime = 100.0f;
    system.SetParticles(&particle, 1);
    Mesh* cube = NewCube();
    renderer.SetRenderMode(kParticleMeshInstances);
    renderer.SetMesh(0, cube->GetInstanceID());
    renderer.RebuildMeshCache();
    ASSERT_EQ(cube, renderer.GetCachedMesh(0));

    const std::vector<int> green = {0, 255, 0, 255};
    std::vector<uint8_t> pixels = RenderFrame();
    EXPECT_EQ(green, Pixel(pixels, 32, 32));
    EXPECT_EQ(green, Pixel(pixels, 20, 44));
    for (int x : {0, 63})
        for (int y : {0, 63})
            EXPECT_EQ(kBlue, Pixel(pixels, x, y)) << x << ", " << y;

    DestroySingleObject(cube);
    EXPECT_EQ(nullptr, renderer.GetCachedMesh(0));
    pixels = RenderFrame();
    EXPECT_EQ(kBlue, Pixel(pixels, 32, 32));
}

TEST_F(ParticleRendererOnMesa, ColourOverLifetimeTintsAWhiteParticleAtHalfItsLife)
{
    ParticleSystemRenderer& renderer = MakeRedParticle(1.0f);
    ParticleSystem& system =
        *static_cast<ParticleSystem*>(renderer.GetGameObjectPtr()->FindComponentExact(ParticleSystem::kClassID));
    ScriptingParticle particle = ScriptingParticle();
    particle.size = Vector3f(1.0f, 1.0f, 1.0f);
    particle.color = ColorRGBA32(255, 255, 255, 255);
    particle.startLifetime = 100.0f;
    particle.remainingLifetime = 50.0f;
    system.SetParticles(&particle, 1);
    ColorModule& colour = system.GetColorModule();
    colour.enabled = true;
    const GradientNEW::ColorKey keys[] = {{ColorRGBA(1, 0, 0, 1), 0.0f}, {ColorRGBA(0, 0, 1, 1), 1.0f}};
    colour.gradient.maxGradient.SetColorKeys(keys, 2);

    const std::vector<int> centre = Pixel(RenderFrame(), 32, 32);
    const int expected[4] = {127, 0, 127, 255};
    for (int k = 0; k < 4; ++k)
        EXPECT_NEAR(expected[k], centre[k], 2) << k;
    // The stored colour stays white: only the drawn copy is tinted.
    EXPECT_EQ(ColorRGBA32(255, 255, 255, 255).GetUInt32(), system.GetParticles().color[0].GetUInt32());
}

} // namespace
