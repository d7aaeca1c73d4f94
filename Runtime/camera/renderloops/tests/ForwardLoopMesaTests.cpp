// A camera drawing through the player loop and the forward loop on the OpenGL ES device
// (headless Mesa): two quads of a test renderer whose node draws its quad with DrawBuffers,
// an opaque one and a transparent one in front, over the camera's solid-colour clear; the
// back buffer is read back.
#include <cstdlib>
#include <string>
#include <vector>

#include "Runtime/camera/RenderSettings.h"
#include "Runtime/camera/renderers/RenderNodeQueue.h"
#include "Runtime/camera/renderloops/ForwardShaderRenderLoop.h"
#include "Runtime/camera/renderloops/tests/MesaLoopHooks.h"
#include "Runtime/camera/renderloops/tests/RenderLoopTestSupport.h"
#include "Runtime/foundation/math/SphericalHarmonicsL2.h"
#include "Runtime/player/loop/PlayerLoop.h"
#include "Runtime/settings/ActiveColorSpace.h"
#include "Runtime/shaders/assets/tests/ShaderAssetTestSupport.h"
#include "Runtime/testing/FlatColourProgram.h"
#include "Runtime/testing/GLESDeviceFixture.h"

namespace {

// The flat colour plus the constant term of the ambient light the pass was given (the SH
// constants' fourth components, one per channel).
const char kColourAndAmbientProgram[] = R"(#version 300 es
#ifdef VERTEX
in highp vec3 in_POSITION0;
uniform highp mat4 glstate_matrix_mvp;
void main() { gl_Position = glstate_matrix_mvp * vec4(in_POSITION0, 1.0); }
#endif
#ifdef FRAGMENT
uniform lowp vec4 _Color;
uniform mediump vec4 vorla_SHAr;
uniform mediump vec4 vorla_SHAg;
uniform mediump vec4 vorla_SHAb;
out lowp vec4 color;
void main() { color = _Color + vec4(vorla_SHAr.w, vorla_SHAg.w, vorla_SHAb.w, 0.0); }
#endif
)";

std::string FlatColourShader(const char* name, const char* queue, const char* state, const std::string& tags)
{
    return std::string("Shader \"") + name +
           "\" {\n"
           "  Properties { _Color (\"Color\", Color) = (1, 1, 1, 1) }\n"
           "  SubShader { Tags { \"Queue\" = \"" +
           queue + "\" } Pass { " + tags + state +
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
        if (m_Settings != 0) {
            SetManagerInContext(ManagerContext::kRenderSettings, m_PreviousSettings);
            if (Object* settings = Object::IDToPointer(m_Settings))
                DestroySingleObject(settings);
        }
        GLESDeviceOnMesa::TearDown();
    }

    Material* FlatColour(const char* name, const char* queue, const char* state, const ColorRGBA& colour,
                         const std::string& tags = "", const char* program = kFlatColourProgram)
    {
        const std::string path = m_Files.Write(FlatColourShader(name, queue, state, tags),
                                               {MakeProgramEntry(4, program), MakeProgramEntry(4, "")},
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

    // Scene render settings whose ambient light is the constant colour given (custom mode).
    void InstallAmbient(const ColorRGBA& ambient)
    {
        auto* settings = static_cast<RenderSettings*>(
            CreateObjectByClassID(RenderSettings::kClassID, 0, kMemLabelBaseObject, kCreateAndRegister));
        m_Settings = settings->GetInstanceID();
        settings->Reset();
        settings->SetAmbientMode(RenderSettings::kAmbientCustom);
        SphericalHarmonicsL2 probe;
        probe.GetCoefficient(0, 0) = ambient.r;
        probe.GetCoefficient(1, 0) = ambient.g;
        probe.GetCoefficient(2, 0) = ambient.b;
        settings->SetAmbientProbe(probe);
        m_PreviousSettings = GetManagerPtrFromContext(ManagerContext::kRenderSettings);
        SetManagerInContext(ManagerContext::kRenderSettings, settings);
        settings->AwakeAfterLoad(0);
    }
    Camera* OrthographicCamera()
    {
        // At the origin looking along +z over x and y from -1 to 1, clearing to red.
        GameObject* eye = CreateGameObjectWithTransform("Eye");
        m_Objects.push_back(eye);
        auto* camera = static_cast<Camera*>(AddComponent(*eye, Camera::kClassID));
        EXPECT_NE(camera, nullptr);
        if (camera == nullptr)
            return nullptr;
        camera->SetOrthographic(true);
        camera->SetOrthographicSize(1.0f);
        camera->SetClearFlags(Camera::kClearSolidColor);
        camera->SetBackgroundColor(ColorRGBA(1, 0, 0, 1));
        return camera;
    }

    StoredShaderFolder m_Files;
    int32_t m_Settings = 0;
    Object* m_PreviousSettings = nullptr;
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

// Lit passes get the material's values and the SH constants of the object together: the
// loop sends the SH values as the draw's pending values after the pass was applied, and
// those must not take the place of the pass's own ("_Color"). Passes without lights get
// zero SH constants.
TEST_F(ForwardLoopOnMesa, LitPassesDrawTheMaterialColourWithTheAmbientConstants)
{
    InstallAmbient(ColorRGBA(0.5f, 0, 0, 1));
    struct Case
    {
        const char* lightMode;
        std::vector<int> green, blueOverGreen, blueOverClear;
    };
    const Case cases[] = {
        {"ForwardBase", {128, 255, 0, 255}, {128, 128, 128, 191}, {191, 0, 128, 191}},
        {"Always", {0, 255, 0, 255}, {0, 128, 128, 191}, {128, 0, 128, 191}},
        {"", {0, 255, 0, 255}, {0, 128, 128, 191}, {128, 0, 128, 191}},
    };
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("light mode \"") + c.lightMode + "\"");
        const std::string tags =
            *c.lightMode != 0 ? std::string("Tags { \"LightMode\" = \"") + c.lightMode + "\" } " : std::string();
        const std::string suffix = std::to_string(index++);
        Material* green = FlatColour(("Vorla/LitGreen" + suffix).c_str(), "Geometry", "", ColorRGBA(0, 1, 0, 1), tags,
                                     kColourAndAmbientProgram);
        Material* blue =
            FlatColour(("Vorla/LitBlue" + suffix).c_str(), "Transparent", "Blend SrcAlpha OneMinusSrcAlpha ZWrite Off",
                       ColorRGBA(0, 0, 1, 0.5f), tags, kColourAndAmbientProgram);
        ASSERT_NE(nullptr, green);
        ASSERT_NE(nullptr, blue);
        ASSERT_NE(nullptr, OrthographicCamera());
        Quad("Green", Vector3f(0, 0, 5), green);
        Quad("Blue", Vector3f(0.5f, 0, 4), blue);

        PlayerLoop();
        m_Device->SetRenderTargets(BackBuffer());
        const std::vector<uint8_t> pixels = ReadAll();
        EXPECT_EQ(GetLastForwardLoopStats(true).passEntries, 1);
        EXPECT_EQ(GetLastForwardLoopStats(false).passEntries, 1);
        ExpectNear({255, 0, 0, 255}, Pixel(pixels, 8, 32));
        ExpectNear(c.green, Pixel(pixels, 24, 32));
        ExpectNear(c.blueOverGreen, Pixel(pixels, 40, 32));
        ExpectNear(c.blueOverClear, Pixel(pixels, 56, 32));
        EXPECT_EQ(GL_NO_ERROR, m_Device->GetApi().gl.glGetError());

        for (GameObject* gameObject : m_Objects)
            DestroyObjectImmediate(gameObject);
        m_Objects.clear();
        Renderer::ProcessPendingUpdates(true);
    }
}
