// The forward loop through the player's camera render on the recording device: pass
// choice, state kept between draws, batching and chunks.
#include <algorithm>
#include <atomic>

#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/camera/QualitySettings.h"
#include "Runtime/camera/renderloops/ForwardShaderRenderLoop.h"
#include "Runtime/camera/renderloops/tests/RenderLoopTestSupport.h"
#include "Runtime/objects/managers/ManagerContext.h"
#include "Runtime/shaders/runtime/ShaderPass.h"

namespace forward_loop_tests {

namespace {

std::vector<std::string> gQuadDraws;

void DrawQuad(const RenderNodeQueue&, uint32_t node, const ShaderPassState&, int32_t)
{
    gQuadDraws.push_back("draw " + std::to_string(node));
}
void DrawQuadBatch(const RenderNodeQueue&, const RenderNodeBatchDescriptor& batch, const ShaderPassState&)
{
    gQuadDraws.push_back("batch of " + std::to_string(batch.count));
}

const char* kPrograms = "Program \"vp\" { SubProgram { } } Program \"fp\" { SubProgram { } }";

// A shader of one subshader whose passes have the light modes given ("" for none) and the
// extra pass tags.
std::string PassShader(const char* name, const std::vector<std::string>& lightModes, const char* passTags = "",
                       const char* queue = "Geometry")
{
    std::string text = std::string("Shader \"") + name + "\" { SubShader { Tags { \"Queue\" = \"" + queue + "\" } ";
    for (const std::string& mode : lightModes) {
        text += "Pass { Tags { ";
        if (!mode.empty())
            text += "\"LightMode\" = \"" + mode + "\" ";
        text += passTags;
        text += std::string(" } ") + kPrograms + " } ";
    }
    return text + "} }";
}

class ForwardLoopTest : public RenderLoopTest
{
protected:
    void SetUp() override
    {
        RenderLoopTest::SetUp();
        GetRenderLoopSteps().forwardShaderRenderLoop = &DoForwardShaderRenderLoop;
        gQuadDrawHooks = QuadDrawHooks{&DrawQuad, &DrawQuadBatch};
        gQuadDraws.clear();
    }
    void TearDown() override
    {
        gQuadDrawHooks = QuadDrawHooks{};
        RenderLoopTest::TearDown();
    }
    LoopBoxRenderer& Quad(const char* name, const Vector3f& position, Material* material)
    {
        return MakeRenderer(name, position, {material}, LoopQuadRenderer::kClassID);
    }
};

} // namespace

TEST_F(ForwardLoopTest, AnEmptyListStillRunsOneChunk)
{
    RenderFrame();
    for (const bool opaque : {true, false}) {
        EXPECT_EQ(GetLastForwardLoopStats(opaque).passEntries, 0);
        EXPECT_EQ(GetLastForwardLoopStats(opaque).chunks, 1);
    }
    EXPECT_TRUE(gQuadDraws.empty());
}

TEST_F(ForwardLoopTest, AVertexLitCameraDrawsVertexPassesAndNothingOfAForwardOnlyShader)
{
    m_Camera->SetRenderingPath(0);
    Material* vertex = MakeMaterial(MakeShader(PassShader("Vorla/VertexLit", {"Vertex", "ShadowCaster"})));
    Material* forward = MakeMaterial(MakeShader(PassShader("Vorla/ForwardOnly", {"ForwardBase", "ForwardAdd"})));
    Quad("A", Vector3f(0, 1, 0), vertex);
    Quad("B", Vector3f(1, 1, 0), forward);
    RenderFrame();
    EXPECT_EQ(GetLastForwardLoopStats(true).passEntries, 1);
    EXPECT_EQ(GetLastForwardLoopStats(true).appliedPasses, 1);
    EXPECT_EQ(gQuadDraws.size(), 1u);

    // The forward path draws the forward base pass; no pixel lights, so no additive pass.
    m_Camera->SetRenderingPath(1);
    gQuadDraws.clear();
    RenderFrame();
    EXPECT_EQ(GetLastForwardLoopStats(true).passEntries, 2) << "vertex (no forward subshader) and forward base";
    EXPECT_EQ(gQuadDraws.size(), 2u);
}

TEST_F(ForwardLoopTest, ObjectsOfOneShaderInARowGetThePassesOfTheirOwnLightmapState)
{
    // A vertex-lit camera: a plain object draws the two vertex passes, a lightmapped one the
    // lightmapped vertex pass; objects of one shader alternating between the two (one after
    // another in the list) each get their own.
    m_Camera->SetRenderingPath(0);
    Material* material =
        MakeMaterial(MakeShader(PassShader("Vorla/VertexAndLightmapped", {"Vertex", "Vertex", "VertexLM"})));
    for (int i = 0; i < 4; ++i)
        Quad("Q", Vector3f(float(i), 1, 0), material).SetLightmapIndex(i % 2 == 0 ? 0xFFFF : 0);
    RenderFrame();
    EXPECT_EQ(GetLastForwardLoopStats(true).passEntries, 2 + 1 + 2 + 1);
}

TEST_F(ForwardLoopTest, PassChoiceTable)
{
    using namespace ShaderDesc;
    struct Case
    {
        bool softVegetation;
        int32_t passFlags, lightMode;
        bool lightmapped, rgbm, vertexLit, pixelLights, drawn;
    };
    const Case cases[] = {
        {false, kPassFlagSoftVegetation, kLightModeAlways, false, false, false, false, false},
        {true, kPassFlagSoftVegetation, kLightModeAlways, false, false, false, false, true},
        {true, 0, kLightModeVertex, false, false, true, false, true},
        {true, 0, kLightModeVertex, true, false, true, false, false},
        {true, 0, kLightModeVertexLM, true, false, true, false, true},
        {true, 0, kLightModeVertexLMRGBM, true, false, true, false, false},
        {true, 0, kLightModeVertexLM, true, true, true, false, false},
        {true, 0, kLightModeVertexLMRGBM, true, true, true, false, true},
        {true, 0, kLightModeForwardBase, false, false, true, false, false},
        {true, 0, kLightModeForwardBase, false, false, false, false, true},
        {true, 0, kLightModeForwardAdd, false, false, false, false, false},
        {true, 0, kLightModeForwardAdd, false, false, false, true, true},
        {true, 0, kLightModeShadowCaster, false, false, false, true, false},
        {true, 0, kLightModeVertex, false, false, false, true, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsForwardPassEligible(c.softVegetation, c.passFlags, c.lightMode, c.lightmapped, c.rgbm, c.vertexLit,
                                        c.pixelLights),
                  c.drawn)
            << "light mode " << c.lightMode << " lightmapped " << c.lightmapped << " rgbm " << c.rgbm;
    // Neither this device nor the ES one is a desktop-class OpenGL device.
    EXPECT_FALSE(DeviceUsesRGBMLightmaps());
}

TEST_F(ForwardLoopTest, EqualStateSharesOneAppliedPassAndOneBatch)
{
    Material* material = MakeMaterial(MakeShader(PassShader("Vorla/Sprite", {""})));
    Quad("A", Vector3f(0, 1, 0), material);
    Quad("B", Vector3f(1, 1, 0), material);
    RenderFrame();
    EXPECT_EQ(GetLastForwardLoopStats(true).passEntries, 2);
    EXPECT_EQ(GetLastForwardLoopStats(true).appliedPasses, 1);
    EXPECT_EQ(gQuadDraws, (std::vector<std::string>{"batch of 2"}));

    // Another material is another state: two applied passes, two single draws.
    Material* other = MakeMaterial(material->GetShader());
    Quad("C", Vector3f(2, 1, 0), other);
    gQuadDraws.clear();
    RenderFrame();
    EXPECT_EQ(GetLastForwardLoopStats(true).appliedPasses, 2);
    EXPECT_EQ(gQuadDraws.size(), 2u);
}

TEST_F(ForwardLoopTest, AShaderWithoutBatchingDrawsEachObjectOnItsOwn)
{
    // Two objects of one state under a shader that turns batching off, beside two under one
    // that batches: one applied pass each, single draws for the first pair, one batch for the
    // second, in both orders of the shaders.
    for (const bool unbatchedFirst : {true, false}) {
        const std::string unbatchedText = "Shader \"Vorla/Unbatched\" { SubShader { Tags { \"DisableBatching\" = "
                                          "\"True\" } Pass { " +
                                          std::string(kPrograms) + " } } }";
        Shader* unbatched = MakeShader(unbatchedText);
        Shader* batched = MakeShader(PassShader("Vorla/Batched", {""}));
        Material* first = MakeMaterial(unbatchedFirst ? unbatched : batched);
        Material* second = MakeMaterial(unbatchedFirst ? batched : unbatched);
        const size_t before = m_Objects.size();
        for (int i = 0; i < 4; ++i)
            Quad("Q", Vector3f(float(i), 1, 0), i < 2 ? first : second);
        gQuadDraws.clear();
        RenderFrame();
        EXPECT_EQ(GetLastForwardLoopStats(true).appliedPasses, 2);
        std::vector<std::string> draws = gQuadDraws;
        std::sort(draws.begin(), draws.end());
        ASSERT_EQ(draws.size(), 3u) << unbatchedFirst;
        EXPECT_EQ(draws[0], "batch of 2");
        EXPECT_EQ(draws[1].rfind("draw ", 0), 0u);
        EXPECT_EQ(draws[2].rfind("draw ", 0), 0u);
        for (size_t i = before; i < m_Objects.size(); ++i)
            DestroyObjectImmediate(m_Objects[i]);
        m_Objects.resize(before);
        Renderer::ProcessPendingUpdates(true);
    }
}

TEST_F(ForwardLoopTest, TransparentObjectsDrawBackToFrontAfterTheOpaqueOnes)
{
    Material* opaque = MakeMaterial(MakeShader(PassShader("Vorla/Opaque", {""})));
    Material* glass = MakeMaterial(MakeShader(PassShader("Vorla/Glass", {""}, "", "Transparent")));
    Quad("Near", Vector3f(0, 1, -5), glass);
    Quad("Far", Vector3f(0, 1, 5), glass);
    Quad("Solid", Vector3f(0, 1, 0), opaque);
    RenderFrame();
    EXPECT_EQ(GetLastForwardLoopStats(true).passEntries, 1);
    EXPECT_EQ(GetLastForwardLoopStats(false).passEntries, 2);
    ASSERT_EQ(gQuadDraws.size(), 2u) << "the opaque draw, then one batch of both transparent quads";
    EXPECT_EQ(gQuadDraws[1], "batch of 2");
}

TEST_F(ForwardLoopTest, OpaqueObjectsGoFrontToBackWhenTheCameraOrTheDeviceAsks)
{
    // Two materials of one shader: the far one has the lower material key (instance id) and
    // comes first unless distance decides.
    Shader* shader = MakeShader(PassShader("Vorla/Solid", {""}));
    Material* first = MakeMaterial(shader);
    Material* second = MakeMaterial(shader);
    if (second->GetInstanceID() < first->GetInstanceID())
        std::swap(first, second);
    Quad("Far", Vector3f(0, 1, 20), first);
    Quad("Near", Vector3f(0, 1, -7), second);
    GraphicsCaps& caps = GetGraphicsCapabilities();
    const bool savedOnRequest = caps.hasFrontToBackSortOnRequest;
    auto firstDraw = [&](int32_t mode, bool onRequest) {
        m_Camera->SetOpaqueSortMode(mode);
        caps.hasFrontToBackSortOnRequest = onRequest;
        gQuadDraws.clear();
        RenderFrame();
        EXPECT_EQ(gQuadDraws.size(), 2u);
        return gQuadDraws.empty() ? std::string() : gQuadDraws.front();
    };
    const std::string far = firstDraw(2, false);
    struct Case
    {
        int32_t mode;
        bool onRequest, nearFirst;
    };
    for (const Case& c : {Case{2, true, false}, Case{0, true, false}, Case{0, false, true}, Case{1, true, true}}) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " on request " << c.onRequest);
        EXPECT_EQ(firstDraw(c.mode, c.onRequest) != far, c.nearFirst);
    }
    caps.hasFrontToBackSortOnRequest = savedOnRequest;
}

namespace {
// Counts the argument blocks handed back to the device.
class HeaderCountingDevice : public GfxDeviceRecording
{
public:
    void ReleaseAsyncCommandHeader(ThreadSharedObject* header) override
    {
        ++released;
        GfxDeviceRecording::ReleaseAsyncCommandHeader(header);
    }
    std::atomic<int> released{0};
};
} // namespace

TEST_F(ForwardLoopTest, TheSortJobAndTheLoopHandTheirBlocksToTheDevice)
{
    Material* material = MakeMaterial(MakeShader(PassShader("Vorla/Sorted", {""})));
    for (int i = 0; i < 40; ++i)
        Quad("Q", Vector3f(float(i % 7), 1, float(i)), material);
    HeaderCountingDevice device;
    SetGfxDevice(&device);
    RenderFrame();
    // Each of the two loops: its sort job's arguments and the loop itself.
    EXPECT_EQ(device.released.load(), 4);
    EXPECT_EQ(GetLastForwardLoopStats(true).passEntries, 40);
    EXPECT_EQ(gQuadDraws, (std::vector<std::string>{"batch of 40"}));
    if (device.IsInsideFrame())
        device.EndFrame();
    SetGfxDevice(m_Device);
}

TEST_F(ForwardLoopTest, ASoftVegetationPassDrawsOnlyWhileTheQualityLevelHasIt)
{
    const std::string text = std::string("Shader \"Vorla/Grass\" { SubShader { Pass { ") + kPrograms +
                             " } Pass { Tags { \"RequireOptions\" = \"SoftVegetation\" } " + kPrograms + " } } }";
    Quad("Grass", Vector3f(0, 1, 0), MakeMaterial(MakeShader(text)));
    auto* quality = static_cast<QualitySettings*>(
        CreateObjectByClassID(QualitySettings::kClassID, 0, kMemLabelBaseObject, kCreateAndRegister));
    m_Assets.push_back(quality->GetInstanceID());
    quality->Reset();
    Object* savedQuality = GetManagerFromContext(ManagerContext::kQualitySettings);
    SetManagerInContext(ManagerContext::kQualitySettings, quality);
    for (bool soft : {true, false}) {
        SCOPED_TRACE(soft);
        const_cast<QualitySetting&>(quality->GetCurrent()).softVegetation = soft;
        RenderFrame();
        EXPECT_EQ(GetLastForwardLoopStats(true).passEntries, soft ? 2 : 1);
    }
    SetManagerInContext(ManagerContext::kQualitySettings, savedQuality);
}

} // namespace forward_loop_tests
