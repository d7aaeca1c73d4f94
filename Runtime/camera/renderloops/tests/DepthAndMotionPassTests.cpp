// The depth, replacement and motion-vector passes on the recording device: which material
// slots they draw, with which subshader and pass, and how they split into chunks.
#include <algorithm>
#include <optional>

#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/ShaderPassState.h"
#include "Runtime/camera/GraphicsSettings.h"
#include "Runtime/camera/culling/SharedRendererScene.h"
#include "Runtime/camera/renderloops/DepthPasses.h"
#include "Runtime/camera/renderloops/MotionVectorRenderLoop.h"
#include "Runtime/camera/renderloops/tests/RenderLoopTestSupport.h"
#include "Runtime/foundation/jobs/JobQueue.h"
#include "Runtime/foundation/jobs/JobSystem.h"
#include "Runtime/shaders/ShaderTags.h"
#include "Runtime/textures/render/RenderTexture.h"
#include "Runtime/textures/render/RenderTexturePool.h"

namespace depth_and_motion_pass_tests {

namespace {

std::vector<uint32_t> gDraws;

void DrawNode(const RenderNodeQueue&, uint32_t node, const ShaderPassState&, int32_t)
{
    gDraws.push_back(node);
}
void DrawNodes(const RenderNodeQueue&, const RenderNodeBatchDescriptor& batch, const ShaderPassState&)
{
    for (int32_t i = 0; i < batch.count; ++i)
        gDraws.push_back(batch.entries[i].nodeIndex);
}

const char* kPrograms = "Program \"vp\" { SubProgram { } } Program \"fp\" { SubProgram { } }";

// A subshader with the tags and one pass per light mode ("" for none).
std::string SubShader(const char* tags, const std::vector<std::string>& lightModes)
{
    std::string text = std::string("SubShader { Tags { ") + tags + " } ";
    for (const std::string& mode : lightModes)
        text += "Pass { Tags { " + (mode.empty() ? std::string() : "\"LightMode\" = \"" + mode + "\" ") + "} " +
                kPrograms + " } ";
    return text + "} ";
}

std::string ShaderOf(const char* name, const std::string& subShaders)
{
    return std::string("Shader \"") + name + "\" { " + subShaders + "}";
}

class PassTest : public RenderLoopTest
{
protected:
    void SetUp() override
    {
        RenderLoopTest::SetUp();
        gQuadDrawHooks = QuadDrawHooks{&DrawNode, &DrawNodes};
        gDraws.clear();
    }
    void TearDown() override
    {
        gQuadDrawHooks = QuadDrawHooks{};
        GetGlobalShaderPassState().jobifiedRendering = false;
        RenderLoopTest::TearDown();
    }
    LoopBoxRenderer& Quad(const char* name, float x, std::vector<Material*> materials)
    {
        return MakeRenderer(name, Vector3f(x, 1, 0), std::move(materials), LoopQuadRenderer::kClassID);
    }
    // The camera's cull; its node queue lives as long as the results.
    const RenderNodeQueue& Cull()
    {
        m_Results = std::make_unique<CullResults>();
        m_Camera->Cull(*m_Results);
        return m_Results->GetSharedRendererScene()->m_RenderNodeQueue;
    }
    void Depth(const ReplacementShaderInfo& replacement = ReplacementShaderInfo())
    {
        RenderDepthPass(Cull(), m_Camera->GetWorldToCameraMatrix(), replacement, false, GetGlobalShaderPassState());
    }
    void Replace(Shader* shader, const char* tag)
    {
        RenderReplacementPass(Cull(), m_Camera->GetWorldToCameraMatrix(), shader, tag, GetGlobalShaderPassState());
    }

    std::unique_ptr<CullResults> m_Results;
};

} // namespace

TEST_F(PassTest, TheDepthPassDrawsOpaqueShadowCastersOnly)
{
    Material* opaque = MakeMaterial(MakeShader(ShaderOf("Vorla/Caster", SubShader("", {"", "ShadowCaster"}))));
    Material* transparent =
        MakeMaterial(MakeShader(ShaderOf("Vorla/Glass", SubShader("\"Queue\" = \"Transparent\"", {"ShadowCaster"}))));
    Material* forced = MakeMaterial(opaque->GetShader(), 3000);
    Material* noCasting = MakeMaterial(
        MakeShader(ShaderOf("Vorla/NoCasting", SubShader("\"FORCENOSHADOWCASTING\" = \"true\"", {"ShadowCaster"}))));
    Quad("Opaque", 0, {opaque});
    Quad("Transparent", 1, {transparent, forced});
    Quad("NoCasting", 2, {noCasting});
    Depth();
    EXPECT_EQ(GetLastDepthPassStats().records, 1);
    EXPECT_EQ(gDraws.size(), 1u);
}

TEST_F(PassTest, TheReplacementTagChoosesTheSubshader)
{
    // Subshader 0 draws once, subshader 1 twice: the draws tell which one was chosen.
    Shader* replacement =
        MakeShader(ShaderOf("Vorla/Replacement", SubShader("\"RenderType\" = \"Opaque\"", {""}) +
                                                     SubShader("\"RenderType\" = \"Cutout\"", {"", ""})));
    Material* opaque =
        MakeMaterial(MakeShader(ShaderOf("Vorla/Opaque", SubShader("\"RenderType\" = \"Opaque\"", {""}))));
    Material* ownTag = MakeMaterial(opaque->GetShader());
    ownTag->SetTag("RenderType", "Cutout");
    Material* untagged = MakeMaterial(MakeShader(ShaderOf("Vorla/Untagged", SubShader("", {""}))));
    Material* unmatched =
        MakeMaterial(MakeShader(ShaderOf("Vorla/Unmatched", SubShader("\"RenderType\" = \"Transparent\"", {""}))));
    Quad("Opaque", 0, {opaque});
    Quad("OwnTag", 1, {ownTag});
    Quad("Untagged", 2, {untagged});
    Quad("Unmatched", 3, {unmatched});

    Replace(replacement, "RenderType");
    EXPECT_EQ(GetLastDepthPassStats().records, 2);
    std::vector<uint32_t> perNode(4, 0);
    for (uint32_t node : gDraws)
        ++perNode[node];
    const RenderNode* nodes = m_Results->GetSharedRendererScene()->m_RenderNodeQueue.GetNodes();
    std::vector<std::string> drawn;
    for (uint32_t i = 0; i < 4; ++i)
        drawn.push_back(std::string(Object::IDToPointer(nodes[i].instanceID) != nullptr ? "" : "?") +
                        std::to_string(perNode[i]));
    // Every node's draws in queue order: the queue keeps the renderers' order of addition.
    EXPECT_EQ(drawn, (std::vector<std::string>{"1", "2", "0", "0"}));

    // An empty tag: every slot with the first subshader.
    gDraws.clear();
    Replace(replacement, "");
    EXPECT_EQ(GetLastDepthPassStats().records, 4);
    EXPECT_EQ(gDraws.size(), 4u);
}

TEST_F(PassTest, ThreeHundredRecordsMakeTwoChunksOnlyWhenThePassStateAllowsSeveralJobs)
{
    Material* opaque = MakeMaterial(MakeShader(ShaderOf("Vorla/Caster", SubShader("", {"ShadowCaster"}))));
    Quad("Many", 0, std::vector<Material*>(300, opaque));
    Depth();
    EXPECT_EQ(GetLastDepthPassStats().records, 300);
    EXPECT_EQ(GetLastDepthPassStats().chunks, 1);
    GetGlobalShaderPassState().jobifiedRendering = true;
    Depth();
    // One chunk per worker, at most one per 256 records: two, unless the machine gives the
    // job queue a single worker.
    const JobQueue* queue = GetJobQueue();
    const int32_t workers = queue != nullptr ? std::max<int32_t>(queue->GetWorkerCount(), 1) : 1;
    EXPECT_EQ(GetLastDepthPassStats().chunks, std::min(workers, 2));
}

TEST_F(PassTest, TheSortKeyPacksSlotMeshMaterialDistanceBatchAndSubshader)
{
    EXPECT_EQ(DepthPassSortKey(0x13, 0x12345, 0x7F, 0.0f, 0x1FF, 0x21),
              (uint64_t(3) << 16) | (uint64_t(0x2345) << 20) | (uint64_t(0x1F) << 36) | (uint64_t(0xFF) << 51) |
                  (uint64_t(1) << 59));
    // Sign, exponent and the highest mantissa bit of the distance.
    EXPECT_EQ(DepthPassSortKey(0, 0, 0, -2.0f, 0, 0), uint64_t(0x300) << 41);
}

namespace {

class MotionVectorTest : public PassTest
{
protected:
    void SetUp() override
    {
        PassTest::SetUp();
        GraphicsCaps& caps = GetGraphicsCapabilities();
        m_Saved = caps;
        caps.hasRenderTextures = true;
        caps.npotRenderTextureSupport = 2;
        caps.renderTextureFormatSupported[13] = true;
        caps.renderTextureFormatSupported[GetGfxDevice().GetDefaultRTFormat()] = true;
        m_Shader = MakeShader(ShaderOf("Vorla/MotionVectors", SubShader("", {"", "", "", "MotionVectors"})));
        m_Override.emplace(kBuiltinShaderMotionVectors, m_Shader);
        m_Camera->SetDepthTextureMode(Camera::kDepthTextureDepth | Camera::kDepthTextureMotionVectors);
    }
    void TearDown() override
    {
        PassTest::TearDown();
        m_Override.reset();
        GetRenderTexturePool().GarbageCollect(0);
        GetGraphicsCapabilities() = m_Saved;
    }

    GraphicsCaps m_Saved;
    Shader* m_Shader = nullptr;
    std::optional<BuiltinShaderOverride> m_Override;
};

} // namespace

TEST_F(MotionVectorTest, StillObjectsWithoutAPassOfTheirOwnWriteNothingAndTransparentOnesNeverDraw)
{
    Material* plain = MakeMaterial(MakeShader(ShaderOf("Vorla/Plain", SubShader("", {""}))));
    Material* own = MakeMaterial(MakeShader(ShaderOf("Vorla/OwnMotion", SubShader("", {"", "MotionVectors"}))));
    Material* glass = MakeMaterial(
        MakeShader(ShaderOf("Vorla/GlassMotion", SubShader("\"Queue\" = \"Transparent\"", {"MotionVectors"}))));
    Quad("Still", 0, {plain});
    Quad("OwnPass", 1, {own});
    Quad("Glass", 2, {glass});
    RenderFrame();
    // The still object without a pass is left out; the one with its pass draws unmoved.
    EXPECT_EQ(GetLastMotionVectorStats().records, 1);
    EXPECT_EQ(GetLastMotionVectorStats().chunks, 1);
    // The camera's target is the back buffer: the texture has its own depth buffer, pass 2.
    EXPECT_EQ(GetLastMotionVectorStats().cameraPass, 2);
    RenderTexture* texture = m_Camera->GetCameraTexture(15);
    EXPECT_EQ(texture, nullptr); // released at the end of the render
    const int32_t id = FastPropertyName("_CameraMotionVectorsTexture").GetIndex();
    EXPECT_GE(GetGlobalShaderPassState().properties.FindTexture(id), 0);
}

TEST_F(MotionVectorTest, NothingIsDrawnUnlessTheCameraAsksForDepthAndMotion)
{
    m_Camera->SetDepthTextureMode(Camera::kDepthTextureDepth);
    RenderFrame();
    EXPECT_EQ(GetLastMotionVectorStats().cameraPass, -1);
}

TEST_F(MotionVectorTest, OnlyATargetTextureWithoutMultisamplingLendsItsDepthBuffer)
{
    // Samples of the camera's target, and the camera pass: 1 on the target's depth buffer, 2
    // on the texture's own.
    for (const auto& [samples, pass] : {std::pair{1, 1}, std::pair{2, 2}}) {
        SCOPED_TRACE(samples);
        RenderTexture* target = static_cast<RenderTexture*>(
            CreateObjectByClassID(RenderTexture::kClassID, 0, kMemLabelBaseObject, kCreateAndRegister));
        m_Assets.push_back(target->GetInstanceID());
        target->Reset();
        target->AwakeAfterLoad(4);
        target->SetWidth(64);
        target->SetHeight(32);
        target->SetAntiAliasing(samples);
        ASSERT_TRUE(target->Create());
        m_Camera->SetTargetTexture(target);
        m_Camera->SetEnabled(true);
        CullResults results;
        m_Camera->Cull(results);
        m_Camera->Render(results, GetGlobalShaderPassState(), nullptr, Camera::kRenderFlagSetRenderTarget);
        EXPECT_EQ(GetLastMotionVectorStats().cameraPass, pass);
        m_Camera->SetTargetTexture(nullptr);
    }
}

namespace {

// What the opaque part of a render saw of the camera's depth textures.
struct DepthTextureSeen
{
    std::string depthName, depthNormalsName;
    TextureID depthTexture = 0, globalDepthTexture = 0;
};
DepthTextureSeen gSeen;

void WatchDepthTextures(RenderLoopContext& context, RenderObjectList& list, bool opaque, bool a, bool b, int flags)
{
    RecordForwardLoop(context, list, opaque, a, b, flags);
    if (!opaque)
        return;
    Camera& camera = *context.camera;
    if (RenderTexture* depth = camera.GetDepthTexture()) {
        gSeen.depthName = depth->GetName();
        gSeen.depthTexture = depth->GetTextureID();
    }
    const ShaderPropertySheet& globals = GetGlobalShaderPassState().properties;
    const int32_t at = globals.FindTexture(FastPropertyName("_CameraDepthTexture").GetIndex());
    if (at >= 0)
        gSeen.globalDepthTexture = globals.GetTextureRecordAt(at).textureId;
    const int32_t normals = globals.FindTexture(FastPropertyName("_CameraDepthNormalsTexture").GetIndex());
    if (normals >= 0) {
        if (Texture* texture = Texture::FindTextureByID(globals.GetTextureRecordAt(normals).textureId))
            gSeen.depthNormalsName = texture->GetName();
    }
}

class DepthTextureTest : public MotionVectorTest
{
protected:
    void SetUp() override
    {
        MotionVectorTest::SetUp();
        GraphicsCaps& caps = GetGraphicsCapabilities();
        caps.hasDepthRenderTextures = true;
        caps.renderTextureFormatSupported[1] = true;
        GetRenderLoopSteps().forwardShaderRenderLoop = &WatchDepthTextures;
        gSeen = DepthTextureSeen();
        m_DepthNormals.emplace(
            kBuiltinShaderDepthNormals,
            MakeShader(ShaderOf("Vorla/DepthNormals", SubShader("\"RenderType\" = \"Opaque\"", {""}))));
    }
    void TearDown() override
    {
        // Before the motion-vector entry, which may have made the settings.
        m_DepthNormals.reset();
        MotionVectorTest::TearDown();
    }
    std::optional<BuiltinShaderOverride> m_DepthNormals;
};

} // namespace

TEST_F(DepthTextureTest, DepthModeOneSetsTheCameraDepthTextureAndModeTwoMakesTheDepthNormalsTexture)
{
    Material* opaque = MakeMaterial(
        MakeShader(ShaderOf("Vorla/TaggedCaster", SubShader("\"RenderType\" = \"Opaque\"", {"", "ShadowCaster"}))));
    Quad("Opaque", 0, {opaque});
    m_Camera->SetDepthTextureMode(Camera::kDepthTextureDepth);
    RenderFrame();
    EXPECT_EQ(gSeen.depthName, "Camera DepthTexture");
    EXPECT_NE(gSeen.depthTexture, 0);
    EXPECT_EQ(gSeen.globalDepthTexture, gSeen.depthTexture);
    EXPECT_EQ(GetLastDepthPassStats().records, 1);

    m_Camera->SetDepthTextureMode(Camera::kDepthTextureDepthNormals);
    RenderFrame();
    EXPECT_EQ(gSeen.depthNormalsName, "Camera DepthNormalsTexture");
    EXPECT_EQ(GetLastDepthPassStats().records, 1);
}

} // namespace depth_and_motion_pass_tests
