// A camera drawing through the player loop and the forward loop on the OpenGL ES device
// (headless Mesa): two quads of a test renderer whose node draws its quad with DrawBuffers,
// an opaque one and a transparent one in front, over the camera's solid-colour clear; the
// back buffer is read back.
#include <cstdlib>
#include <string>
#include <vector>

#include "Runtime/camera/renderers/RenderNodeQueue.h"
#include "Runtime/camera/renderloops/ForwardShaderRenderLoop.h"
#include "Runtime/camera/renderloops/tests/RenderLoopTestSupport.h"
#include "Runtime/foundation/modules/ActiveColorSpace.h"
#include "Runtime/player/loop/PlayerLoop.h"
#include "Runtime/shaders/assets/tests/ShaderAssetTestSupport.h"
#include "Runtime/testing/FlatColourProgram.h"
#include "Runtime/testing/GLESDeviceFixture.h"

namespace {

std::string FlatColourShader(const char* name, const char* queue, const char* state)
{
    return std::string("Shader \"") + name +
           "\" {\n"
           "  Properties { _Color (\"Color\", Color) = (1, 1, 1, 1) }\n"
           "  SubShader { Tags { \"Queue\" = \"" +
           queue + "\" } Pass { " + state +
           "\n"
           "    Program \"vp\" { SubProgram \"gles3 \" { GpuProgramIndex 0 } }\n"
           "    Program \"fp\" { SubProgram \"gles3 \" { GpuProgramIndex 1 } }\n"
           "  } }\n"
           "}\n";
}

// The quad every node draws: -0.5 to 0.5 in x and y, at its node's world matrix.
struct QuadGeometry
{
    VertexBuffer* vertices = nullptr;
    IndexBuffer* indices = nullptr;
    VertexDeclaration* declaration = nullptr;
};
QuadGeometry gQuad;

void DrawQuadNode(const RenderNodeQueue&, uint32_t, const ShaderPassState&, int32_t)
{
    GfxDevice& device = GetGfxDevice();
    const VertexStreamSource stream{gQuad.vertices, 12};
    DrawBuffersRange range = {};
    range.topology = kPrimitiveTriangles;
    range.indexCount = 6;
    range.vertexCount = 4;
    device.DrawBuffers(gQuad.indices, &stream, 1, &range, 1, gQuad.declaration, device.GetAppliedChannels());
}

void DrawQuadBatch(const RenderNodeQueue& queue, const RenderNodeBatchDescriptor& batch, const ShaderPassState& state)
{
    for (int32_t i = 0; i < batch.count; ++i) {
        const RenderNode& node = queue.GetNodes()[batch.entries[i].nodeIndex];
        GetGfxDevice().SetWorldMatrix(node.worldMatrix);
        DrawQuadNode(queue, batch.entries[i].nodeIndex, state, batch.entries[i].subsetIndex);
    }
}

int32_t GammaSpace()
{
    return 0;
}

class ForwardLoopOnMesa : public GLESDeviceOnMesa
{
protected:
    void SetUp() override
    {
        GLESDeviceOnMesa::SetUp();
        Start();
        SetDesiredColorSpaceFunction(&GammaSpace);
        GetScreenManager().SetResolutionImmediate(64, 64, true, 0);
        GetRenderLoopSteps() = RenderLoopSteps{};
        GetRenderLoopSteps().forwardShaderRenderLoop = &DoForwardShaderRenderLoop;
        gQuadDrawHooks = QuadDrawHooks{&DrawQuadNode, &DrawQuadBatch};

        gQuad.vertices = m_Device->CreateVertexBuffer();
        const float positions[] = {-0.5f, -0.5f, 0, 0.5f, -0.5f, 0, 0.5f, 0.5f, 0, -0.5f, 0.5f, 0};
        m_Device->UpdateBuffer(gQuad.vertices, 0, 0, sizeof(positions), positions, 0);
        gQuad.indices = m_Device->CreateIndexBuffer();
        const uint16_t indices[] = {0, 2, 1, 0, 3, 2};
        m_Device->UpdateBuffer(gQuad.indices, 0, 0, sizeof(indices), indices, 0);
        VertexChannelsInfo layout;
        layout.channels[0] = ChannelInfo{0, 0, 0, 3};
        gQuad.declaration = m_Device->GetVertexDeclaration(layout);

        // The engine's persistent manager reads the stored shaders; the folder goes at the end.
        m_Files.Open();
    }
    void TearDown() override
    {
        for (GameObject* gameObject : m_Objects)
            DestroyObjectImmediate(gameObject);
        for (int32_t id : m_Made) {
            if (Object* object = Object::IDToPointer(id))
                DestroySingleObject(object);
        }
        Renderer::ProcessPendingUpdates(true);
        DeletePath(m_Files.Path().c_str());
        gQuadDrawHooks = QuadDrawHooks{};
        GetRenderLoopSteps() = RenderLoopSteps{};
        GetRenderLoopSteps().forwardShaderRenderLoop = &DoForwardShaderRenderLoop;
        if (m_Device != nullptr) {
            m_Device->DeleteBuffer(gQuad.vertices);
            m_Device->DeleteBuffer(gQuad.indices);
        }
        gQuad = QuadGeometry();
        GLESDeviceOnMesa::TearDown();
    }

    Material* FlatColour(const char* name, const char* queue, const char* state, const ColorRGBA& colour)
    {
        const std::string path = m_Files.Write(FlatColourShader(name, queue, state),
                                               {MakeProgramEntry(4, kFlatColourProgram), MakeProgramEntry(4, "")},
                                               (std::string(name).substr(6) + ".assets").c_str());
        Shader* shader = m_Files.Load(path);
        EXPECT_NE(nullptr, shader);
        if (shader == nullptr)
            return nullptr;
        m_Made.push_back(shader->GetInstanceID());
        EXPECT_TRUE(shader->IsSupported());
        Material* material = Material::CreateMaterial(shader, 0);
        m_Made.push_back(material->GetInstanceID());
        material->SetColor(FastPropertyName("_Color").GetIndex(), colour);
        return material;
    }
    void Quad(const char* name, const Vector3f& position, Material* material)
    {
        GameObject* gameObject = CreateGameObjectWithTransform(name);
        m_Objects.push_back(gameObject);
        gameObject->GetTransform()->SetPosition(position);
        auto* renderer = static_cast<Renderer*>(AddComponent(*gameObject, LoopQuadRenderer::kClassID));
        renderer->SetMaterialCount(1);
        renderer->SetMaterial(0, material->GetInstanceID());
        Renderer::ProcessPendingUpdates(true);
    }
    static std::vector<int> Pixel(const std::vector<uint8_t>& pixels, int x, int y)
    {
        const uint8_t* p = &pixels[static_cast<size_t>((y * 64 + x) * 4)];
        return {p[0], p[1], p[2], p[3]};
    }
    static void ExpectNear(const std::vector<int>& expected, const std::vector<int>& actual)
    {
        ASSERT_EQ(expected.size(), actual.size());
        for (size_t i = 0; i < expected.size(); ++i)
            EXPECT_LE(std::abs(expected[i] - actual[i]), 1) << "channel " << i << " is " << actual[i];
    }

    StoredShaderFolder m_Files;
    std::vector<GameObject*> m_Objects;
    std::vector<int32_t> m_Made;
};

} // namespace

TEST_F(ForwardLoopOnMesa, AnOpaqueQuadAndATransparentOneInFrontOverTheClear)
{
    // An orthographic camera at the origin looking along +z over x and y from -1 to 1.
    GameObject* eye = CreateGameObjectWithTransform("Eye");
    m_Objects.push_back(eye);
    auto* camera = static_cast<Camera*>(AddComponent(*eye, Camera::kClassID));
    ASSERT_NE(camera, nullptr);
    camera->SetOrthographic(true);
    camera->SetOrthographicSize(1.0f);
    camera->SetClearFlags(Camera::kClearSolidColor);
    camera->SetBackgroundColor(ColorRGBA(1, 0, 0, 1));

    Material* green = FlatColour("Vorla/FlatGreen", "Geometry", "", ColorRGBA(0, 1, 0, 1));
    Material* blue = FlatColour("Vorla/FlatBlue", "Transparent", "Blend SrcAlpha OneMinusSrcAlpha ZWrite Off",
                                ColorRGBA(0, 0, 1, 0.5f));
    ASSERT_NE(nullptr, green);
    ASSERT_NE(nullptr, blue);
    // Green over x and y from -0.5 to 0.5; blue in front over x from 0 to 1.
    Quad("Green", Vector3f(0, 0, 5), green);
    Quad("Blue", Vector3f(0.5f, 0, 4), blue);

    PlayerLoop();
    m_Device->SetRenderTargets(BackBuffer());
    const std::vector<uint8_t> pixels = ReadAll();
    EXPECT_EQ(GetLastForwardLoopStats(true).passEntries, 1);
    EXPECT_EQ(GetLastForwardLoopStats(false).passEntries, 1);
    ExpectNear({255, 0, 0, 255}, Pixel(pixels, 8, 32));    // the clear
    ExpectNear({255, 0, 0, 255}, Pixel(pixels, 40, 56));   // above both quads
    ExpectNear({0, 255, 0, 255}, Pixel(pixels, 24, 32));   // green alone
    ExpectNear({0, 128, 128, 191}, Pixel(pixels, 40, 32)); // blue blended over green
    ExpectNear({128, 0, 128, 191}, Pixel(pixels, 56, 32)); // blue blended over the clear
    EXPECT_EQ(GL_NO_ERROR, m_Device->GetApi().gl.glGetError());
}
