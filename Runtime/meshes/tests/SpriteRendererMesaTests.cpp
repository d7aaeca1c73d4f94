// Sprite and mesh renderers drawn on the OpenGL ES device under Mesa through a camera and
// the forward loop, singly and in batches: sprites with a stored shader whose pass
// multiplies "_MainTex" (black unless the renderer's sheet names the sprite's texture) by
// the vertex colour, meshes with a flat-colour pass (readable or not); the pixels are read back.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/GfxDevice/DynamicVBO.h"
#include "Runtime/camera/Camera.h"
#include "Runtime/camera/RenderManager.h"
#include "Runtime/camera/Renderer.h"
#include "Runtime/camera/renderloops/ForwardShaderRenderLoop.h"
#include "Runtime/camera/renderloops/RenderLoop.h"
#include "Runtime/meshes/MeshFilter.h"
#include "Runtime/meshes/MeshRenderer.h"
#include "Runtime/meshes/MeshVertexFormatManager.h"
#include "Runtime/meshes/SpriteRenderer.h"
#include "Runtime/objects/gameobject/ComponentAdding.h"
#include "Runtime/objects/gameobject/Destruction.h"
#include "Runtime/objects/gameobject/GameObject.h"
#include "Runtime/objects/transform/Transform.h"
#include "Runtime/settings/ActiveColorSpace.h"
#include "Runtime/settings/ScreenManager.h"
#include "Runtime/shaders/assets/tests/ShaderAssetTestSupport.h"
#include "Runtime/shaders/materials/Material.h"
#include "Runtime/testing/FlatColourProgram.h"
#include "Runtime/testing/GLESDeviceFixture.h"
#include "Runtime/textures/SharedTextureData.h"
#include "Runtime/textures/Texture2D.h"

namespace {

const char kSpriteProgram[] = R"(#version 300 es
#ifdef VERTEX
in highp vec3 in_POSITION0;
in lowp vec4 in_COLOR0;
in highp vec2 in_TEXCOORD0;
uniform highp mat4 glstate_matrix_mvp;
out lowp vec4 v_Colour;
out highp vec2 v_UV;
void main() { gl_Position = glstate_matrix_mvp * vec4(in_POSITION0, 1.0); v_Colour = in_COLOR0; v_UV = in_TEXCOORD0; }
#endif
#ifdef FRAGMENT
uniform lowp sampler2D _MainTex;
in lowp vec4 v_Colour;
in highp vec2 v_UV;
out lowp vec4 color;
void main() { color = texture(_MainTex, v_UV) * v_Colour; }
#endif
)";

const char kSpriteShader[] = "Shader \"Vorla/SpriteTint\" {\n"
                             "  Properties { _MainTex (\"Sprite\", 2D) = \"black\" {} }\n"
                             "  SubShader { Pass { Cull Off ZWrite Off ZTest Always\n"
                             "    Program \"vp\" { SubProgram \"gles3 \" { GpuProgramIndex 0 } }\n"
                             "    Program \"fp\" { SubProgram \"gles3 \" { GpuProgramIndex 1 } }\n"
                             "  } }\n"
                             "}\n";

const char kFlatShader[] = "Shader \"Vorla/Flat\" {\n"
                           "  Properties { _Color (\"Colour\", Color) = (0, 1, 0, 1) }\n"
                           "  SubShader { Pass { Cull Off ZWrite Off ZTest Always\n"
                           "    Program \"vp\" { SubProgram \"gles3 \" { GpuProgramIndex 0 } }\n"
                           "    Program \"fp\" { SubProgram \"gles3 \" { GpuProgramIndex 1 } }\n"
                           "  } }\n"
                           "}\n";

// The forward loop as the render runs it, with dynamic batching switched off.
void ForwardLoopWithoutDynamicBatching(RenderLoopContext& context, RenderObjectList& list, bool opaque, bool,
                                       bool clearFrameBuffer, int flags)
{
    DoForwardShaderRenderLoop(context, list, opaque, true, clearFrameBuffer, flags);
}

int32_t GammaSpace()
{
    return 0;
}

class SpriteRendererOnMesa : public GLESDeviceOnMesa
{
protected:
    void SetUp() override
    {
        GLESDeviceOnMesa::SetUp();
        Start();
        // Declarations cached for an earlier test's device are not this one's.
        GetMeshVertexFormatManager().ClearVertexDeclarations();
        SetDesiredColorSpaceFunction(&GammaSpace);
        GetScreenManager().SetResolutionImmediate(64, 64, true, 0);
        Renderer::ProcessPendingUpdates(true);
        m_Files.Open();
        Shader* shader = m_Files.Load(m_Files.Write(
            kSpriteShader, {MakeProgramEntry(4, kSpriteProgram), MakeProgramEntry(4, "")}, "sharedassets0.assets"));
        ASSERT_NE(nullptr, shader);
        ASSERT_TRUE(shader->IsSupported());
        m_Material = Material::CreateMaterial(shader, 0);
        m_Assets.push_back(m_Material->GetInstanceID());
        Shader* flat = m_Files.Load(m_Files.Write(
            kFlatShader, {MakeProgramEntry(4, kFlatColourProgram), MakeProgramEntry(4, "")}, "sharedassets1.assets"));
        ASSERT_NE(nullptr, flat);
        m_FlatMaterial = Material::CreateMaterial(flat, 0);
        m_Assets.push_back(m_FlatMaterial->GetInstanceID());
        m_Texture = NewWhiteTexture(4);

        // An orthographic camera two units high looking down +z at the origin.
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
        for (GameObject* gameObject : m_Objects)
            DestroyObjectImmediate(gameObject);
        m_Objects.clear();
        for (int32_t id : m_Assets)
            if (Object* object = Object::IDToPointer(id))
                DestroySingleObject(object);
        m_Assets.clear();
        Renderer::ProcessPendingUpdates(true);
        GetRenderLoopSteps() = m_Steps;
        CleanupShaders();
        m_Files.Close();
        GetMeshVertexFormatManager().ClearVertexDeclarations();
        GLESDeviceOnMesa::TearDown();
    }

    Texture2D* NewWhiteTexture(int size)
    {
        Texture2D* texture = static_cast<Texture2D*>(
            CreateObjectByClassID(Texture2D::kClassID, 0, kMemLabelBaseObject, kCreateAndRegister));
        texture->Reset();
        texture->InitTexture(size, size, kTexFormatRGBA32, 0, 1, -1, 0);
        ColorRGBA32* data = reinterpret_cast<ColorRGBA32*>(texture->GetTextureData()->GetData());
        for (int i = 0; i < size * size; ++i)
            data[i] = ColorRGBA32(255, 255, 255, 255);
        texture->UploadAsIs();
        m_Assets.push_back(texture->GetInstanceID());
        return texture;
    }
    // A sprite of the whole texture, pivot at its centre, `unitsAcross` units wide.
    Sprite* NewSprite(float unitsAcross)
    {
        Sprite* sprite =
            static_cast<Sprite*>(CreateObjectByClassID(Sprite::kClassID, 0, kMemLabelBaseObject, kCreateAndRegister));
        sprite->Reset();
        m_Assets.push_back(sprite->GetInstanceID());
        const float size = static_cast<float>(m_Texture->GetDataWidth());
        sprite->Create(m_Texture, Rectf(0, 0, size, size), Vector2f(0.5f, 0.5f), 0, kSpriteMeshTypeFullRect, Vector4f(),
                       false, size / unitsAcross, -1.0f);
        sprite->AwakeAfterLoad(4);
        return sprite;
    }
    SpriteRenderer& MakeSpriteRenderer(Sprite* sprite, const Vector3f& position, const ColorRGBA& color)
    {
        GameObject* gameObject = CreateGameObjectWithTransform("Sprite");
        m_Objects.push_back(gameObject);
        gameObject->GetTransform()->SetPosition(position);
        auto* renderer = static_cast<SpriteRenderer*>(AddComponent(*gameObject, SpriteRenderer::kClassID));
        EXPECT_NE(nullptr, renderer);
        renderer->SetMaterialCount(1);
        renderer->SetMaterial(0, m_Material->GetInstanceID());
        renderer->SetSprite(sprite->GetInstanceID());
        renderer->SetColor(color);
        Renderer::ProcessPendingUpdates(true);
        return *renderer;
    }
    // A mesh renderer of the quad mesh at the position, with the flat material.
    void MakeMeshRenderer(Mesh* mesh, const Vector3f& position)
    {
        GameObject* gameObject = CreateGameObjectWithTransform("Quad");
        m_Objects.push_back(gameObject);
        gameObject->GetTransform()->SetPosition(position);
        auto* filter = static_cast<MeshFilter*>(AddComponent(*gameObject, MeshFilter::kClassID));
        filter->SetSharedMesh(mesh->GetInstanceID());
        auto* renderer = static_cast<MeshRenderer*>(AddComponent(*gameObject, MeshRenderer::kClassID));
        ASSERT_NE(nullptr, renderer);
        renderer->SetMaterialCount(1);
        renderer->SetMaterial(0, m_FlatMaterial->GetInstanceID());
        Renderer::ProcessPendingUpdates(true);
    }
    // A square of the side centred on the origin.
    Mesh* NewQuadMesh(float side)
    {
        Mesh* mesh =
            static_cast<Mesh*>(CreateObjectByClassID(Mesh::kClassID, 0, kMemLabelBaseObject, kCreateAndRegister));
        m_Assets.push_back(mesh->GetInstanceID());
        const float h = side * 0.5f;
        const Vector3f positions[4] = {Vector3f(-h, -h, 0), Vector3f(h, -h, 0), Vector3f(h, h, 0), Vector3f(-h, h, 0)};
        mesh->SetVertices(positions, 4);
        mesh->SetSubMeshCount(1, false);
        const uint16_t indices[6] = {0, 1, 2, 0, 2, 3};
        EXPECT_TRUE(mesh->SetTriangles(indices, 6, 0, 0, Mesh::kIndices16Bit));
        mesh->RecalculateBounds();
        return mesh;
    }
    // One frame of the screen cameras, as the player loop's render step runs them; the
    // pixels and the number of indexed draws.
    std::vector<uint8_t> RenderFrame(int* draws = nullptr)
    {
        m_Device->BeginDynamicVBOFrame(DynamicVBO::AdvanceFrame());
        const int before = GL_CALLS(glDrawElements) + GL_CALLS(glDrawElementsBaseVertex);
        GetRenderManager().RenderCameras(0);
        if (draws != nullptr)
            *draws = GL_CALLS(glDrawElements) + GL_CALLS(glDrawElementsBaseVertex) - before;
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
    const RenderLoopSteps m_Steps = GetRenderLoopSteps();
    Material* m_Material = nullptr;
    Material* m_FlatMaterial = nullptr;
    Texture2D* m_Texture = nullptr;
    Camera* m_Camera = nullptr;
    std::vector<GameObject*> m_Objects;
    std::vector<int32_t> m_Assets;
};

const std::vector<int> kRed = {255, 0, 0, 255};
const std::vector<int> kBlue = {0, 0, 255, 255};
const std::vector<int> kGreen = {0, 255, 0, 255};

TEST_F(SpriteRendererOnMesa, ATintedSpriteDrawsOverTheClear)
{
    MakeSpriteRenderer(NewSprite(1.0f), Vector3f(0, 0, 0), ColorRGBA(1, 0, 0, 1));
    int draws = 0;
    const std::vector<uint8_t> pixels = RenderFrame(&draws);
    EXPECT_EQ(1, draws);
    // The sprite covers the middle half of the screen.
    EXPECT_EQ(kRed, Pixel(pixels, 32, 32));
    EXPECT_EQ(kRed, Pixel(pixels, 20, 44));
    for (int x : {0, 63})
        for (int y : {0, 63})
            EXPECT_EQ(kBlue, Pixel(pixels, x, y)) << x << ", " << y;
}

TEST_F(SpriteRendererOnMesa, TwoSpritesOfOneRunDrawInOneCall)
{
    Sprite* sprite = NewSprite(0.5f);
    MakeSpriteRenderer(sprite, Vector3f(-0.5f, 0, 0), ColorRGBA(1, 0, 0, 1));
    MakeSpriteRenderer(sprite, Vector3f(0.5f, 0, 0), ColorRGBA(0, 1, 0, 1));
    int draws = 0;
    const std::vector<uint8_t> pixels = RenderFrame(&draws);
    EXPECT_EQ(1, draws);
    // Left quarter red, right quarter green, the middle and the corners blue.
    EXPECT_EQ(kRed, Pixel(pixels, 16, 32));
    EXPECT_EQ(kGreen, Pixel(pixels, 48, 32));
    EXPECT_EQ(kBlue, Pixel(pixels, 32, 32));
    EXPECT_EQ(kBlue, Pixel(pixels, 0, 0));
    EXPECT_EQ(kBlue, Pixel(pixels, 63, 63));
}

TEST_F(SpriteRendererOnMesa, TwentyMeshesGiveThePixelsOfOneDrawOrOfTwenty)
{
    Mesh* quad = NewQuadMesh(0.2f);
    for (int i = 0; i < 20; ++i)
        MakeMeshRenderer(
            quad, Vector3f(-0.8f + 0.4f * static_cast<float>(i % 5), -0.6f + 0.4f * static_cast<float>(i / 5), 0));
    int batchedDraws = 0;
    const std::vector<uint8_t> batched = RenderFrame(&batchedDraws);
    EXPECT_EQ(1, batchedDraws);
    GetRenderLoopSteps().forwardShaderRenderLoop = &ForwardLoopWithoutDynamicBatching;
    int singleDraws = 0;
    const std::vector<uint8_t> single = RenderFrame(&singleDraws);
    EXPECT_EQ(20, singleDraws);
    EXPECT_TRUE(batched == single);
    // A quad's centre is green, the space between quads blue.
    EXPECT_EQ(kGreen, Pixel(batched, 32 - 26, 32 - 19));
    EXPECT_EQ(kGreen, Pixel(batched, 32, 32 - 6));
    EXPECT_EQ(kBlue, Pixel(batched, 32, 32));
    EXPECT_EQ(kBlue, Pixel(batched, 0, 0));
}

TEST_F(SpriteRendererOnMesa, AMeshNoLongerReadableDrawsFromItsUploadedBuffers)
{
    // The upload drops the CPU copy of a mesh marked no longer readable: its draws, alone or
    // in a run beside a readable mesh the batcher could merge, come from the vertex buffers.
    Mesh* kept = NewQuadMesh(0.5f);
    Mesh* uploaded = NewQuadMesh(0.5f);
    uploaded->UploadMeshData(true);
    ASSERT_EQ(0u, uploaded->GetVertexCount()) << "the CPU copy is gone";
    MakeMeshRenderer(uploaded, Vector3f(0.5f, 0, 0));
    std::vector<uint8_t> pixels = RenderFrame();
    EXPECT_EQ(kGreen, Pixel(pixels, 48, 32));
    EXPECT_EQ(kBlue, Pixel(pixels, 16, 32));
    MakeMeshRenderer(kept, Vector3f(-0.5f, 0, 0));
    pixels = RenderFrame();
    EXPECT_EQ(kGreen, Pixel(pixels, 48, 32));
    EXPECT_EQ(kGreen, Pixel(pixels, 16, 32));
    EXPECT_EQ(kBlue, Pixel(pixels, 32, 32));
}

} // namespace
