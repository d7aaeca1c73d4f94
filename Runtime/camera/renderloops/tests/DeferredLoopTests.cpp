// The deferred shading and light pre-pass loops on the recording device: a camera on path 3
// (or 2 with the capability forced) rendered through the render manager, its G-buffer,
// stencil marks, forward list, lights and the command-buffer events around them.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/ShaderPassState.h"
#include "Runtime/camera/QualitySettings.h"
#include "Runtime/camera/renderloops/DeferredLightPass.h"
#include "Runtime/camera/renderloops/DeferredRenderLoop.h"
#include "Runtime/camera/renderloops/tests/RenderLoopTestSupport.h"
#include "Runtime/foundation/jobs/JobQueue.h"
#include "Runtime/foundation/jobs/JobSystem.h"
#include "Runtime/lighting/Light.h"
#include "Runtime/lighting/tests/LightTestSupport.h"
#include "Runtime/shaders/mapper/ScriptMapper.h"

namespace deferred_loop_tests {

namespace {

const char kPrograms[] = "Program \"vp\" { SubProgram { } } Program \"fp\" { SubProgram { } }";

std::vector<int> gCameraEvents;
void RecordEvent(Camera&, int event)
{
    gCameraEvents.push_back(event);
}

class DeferredLoopTest : public RenderLoopTest
{
protected:
    void SetUp() override
    {
        RenderLoopTest::SetUp();
        GraphicsCaps& caps = GetGraphicsCapabilities();
        m_SavedCaps = caps;
        caps.hasDeferredShading = true;
        caps.hasRenderTextures = true;
        for (int format : {0, 1, 2, 8})
            caps.renderTextureFormatSupported[format] = true;
        caps.npotRenderTextureSupport = 2;
        gCameraEvents.clear();
        GetRenderLoopSteps().cameraCommandBuffers = &RecordEvent;
        m_Camera->SetRenderingPath(3);
        // The shaders keep their deferred passes only on a device that has deferred shading.
        m_Lighting = MakeShader(std::string("Shader \"Hidden/TestDeferredShading\" { SubShader { Pass { ") + kPrograms +
                                " } Pass { " + kPrograms + " } } }");
        m_Settings = std::make_unique<BuiltinShaderOverride>(kBuiltinShaderDeferred, m_Lighting);
        m_Deferred = MakeMaterial(MakeShader(std::string("Shader \"Vorla/DeferredBox\" { SubShader { Pass { Tags { "
                                                         "\"LightMode\" = \"Deferred\" } ") +
                                             kPrograms + " } } }"));
        m_Forward = MakeMaterial(MakeShader(TaggedShader("Vorla/ForwardBox", "\"RenderType\" = \"Opaque\"")));
    }
    void TearDown() override
    {
        CleanupDeferredRenderLoopStatics();
        m_PrePassSettings.reset();
        m_Settings.reset();
        m_Lights.reset();
        GetGraphicsCapabilities() = m_SavedCaps;
        RenderLoopTest::TearDown();
    }
    Light& MakeLight(int32_t type, const Vector3f& position)
    {
        if (!m_Lights)
            m_Lights = std::make_unique<LightObjects>();
        return m_Lights->Make(type, position);
    }
    // The light pre-pass with its capability forced: a path-2 camera, the pre-pass lighting
    // shader, and a material with base and final passes.
    Material* UsePrePass()
    {
        GetGraphicsCapabilities().hasLegacyDeferredLighting = true;
        m_Camera->SetRenderingPath(2);
        Shader* legacy = MakeShader(std::string("Shader \"Hidden/TestPrePassLighting\" { SubShader { Pass { ") +
                                    kPrograms + " } Pass { " + kPrograms + " } } }");
        m_PrePassSettings = std::make_unique<BuiltinShaderOverride>(kBuiltinShaderLegacyDeferred, legacy);
        return MakeMaterial(MakeShader(
            std::string("Shader \"Vorla/PrePassBox\" { SubShader { Pass { Tags { \"LightMode\" = \"PrePassBase\" } ") +
            kPrograms + " } Pass { Tags { \"LightMode\" = \"PrePassFinal\" } " + kPrograms + " } } }"));
    }
    int Count(const char* prefix) const
    {
        int count = 0;
        for (const std::string& text : m_Device->GetEntryTexts())
            count += text.rfind(prefix, 0) == 0 ? 1 : 0;
        return count;
    }
    bool HasEvent(int event) const
    {
        return std::find(gCameraEvents.begin(), gCameraEvents.end(), event) != gCameraEvents.end();
    }
    static bool GlobalTexture(const char* name)
    {
        return GetGlobalShaderPassState().properties.FindTexture(Id(name)) >= 0;
    }

    GraphicsCaps m_SavedCaps;
    Shader* m_Lighting = nullptr;
    std::unique_ptr<BuiltinShaderOverride> m_Settings;
    std::unique_ptr<BuiltinShaderOverride> m_PrePassSettings;
    std::unique_ptr<LightObjects> m_Lights;
    Material* m_Deferred = nullptr;
    Material* m_Forward = nullptr;
};

} // namespace

TEST_F(DeferredLoopTest, APathThreeCameraReportsThreeOnlyWithTheDeferredCapability)
{
    EXPECT_EQ(3, m_Camera->GetRenderingPath());
    GetGraphicsCapabilities().hasDeferredShading = false;
    EXPECT_EQ(1, m_Camera->GetRenderingPath()) << "the GLES probe reports no deferred shading";
    m_Camera->SetRenderingPath(2);
    EXPECT_EQ(1, m_Camera->GetRenderingPath()) << "the light pre-pass is never reported";
    GetGraphicsCapabilities().hasLegacyDeferredLighting = true;
    EXPECT_EQ(2, m_Camera->GetRenderingPath());
}

TEST_F(DeferredLoopTest, AnEmptyOpaqueListStillCreatesClearsAndPublishesTheGBufferAndRunsLighting)
{
    RenderFrame();
    const DeferredLoopStats& stats = GetLastDeferredLoopStats();
    EXPECT_TRUE(stats.ran);
    EXPECT_EQ(0, stats.records);
    EXPECT_EQ(0, stats.forwardRecords);
    EXPECT_EQ(1, stats.jobs) << "one G-buffer job even for no records";
    for (const char* name :
         {"_CameraGBufferTexture0", "_CameraGBufferTexture1", "_CameraGBufferTexture2", "_CameraGBufferTexture3"})
        EXPECT_TRUE(GlobalTexture(name)) << name;
    EXPECT_NE(-1, Find("Clear(7, (0, 0, 0, 0), 1, 0)")) << "colour, depth and stencil of the G-buffer";
    for (int event : {4, 5, 6, 7, 8, 9})
        EXPECT_TRUE(HasEvent(event)) << event;
    EXPECT_TRUE(stats.finalPass);
    EXPECT_TRUE(Records(true).empty()) << "nothing left to the forward loop";
}

TEST_F(DeferredLoopTest, AShaderWithoutADeferredSubshaderGoesForwardAndLeavesNoStencilMark)
{
    MakeRenderer("Deferred", Vector3f(0, 1, 0), {m_Deferred});
    MakeRenderer("Forward", Vector3f(1, 1, 0), {m_Forward});
    RenderFrame();
    const DeferredLoopStats& stats = GetLastDeferredLoopStats();
    EXPECT_EQ(2, stats.records);
    EXPECT_EQ(1, stats.gbufferDraws);
    ASSERT_EQ(1u, stats.stencilRefs.size());
    const std::vector<RenderObjectEntry> forward = Records(true);
    ASSERT_EQ(1u, forward.size());
    EXPECT_EQ(m_Forward->GetShader(), forward[0].shader);
    // Not lightmapped, not probe-lit, beyond the shadow distance of the default level (0).
    EXPECT_EQ(128 + 64 + 32, stats.stencilRefs[0]);
}

TEST_F(DeferredLoopTest, WithAMixedMainLightLightmappedObjectsGoForwardWithoutOneTheyEnterWithBitSixClear)
{
    MakeRenderer("Plain", Vector3f(0, 1, 0), {m_Deferred});
    MakeRenderer("Baked", Vector3f(1, 1, 0), {m_Deferred}).SetLightmapIndex(0);
    Renderer::ProcessPendingUpdates(true);
    Light& sun = MakeLight(kLightDirectional, Vector3f(0, 10, 0));
    struct Case
    {
        int32_t lightmapping;
        size_t forward;
        std::vector<int32_t> references;
    };
    for (const Case& c : {Case{1, 1, {224}}, Case{4, 0, {224, 160}}}) {
        SCOPED_TRACE(c.lightmapping);
        sun.SetLightmapping(c.lightmapping);
        gForwardCalls.clear();
        RenderFrame();
        const DeferredLoopStats& stats = GetLastDeferredLoopStats();
        EXPECT_EQ(c.forward, Records(true).size());
        std::vector<int32_t> references = stats.stencilRefs;
        std::sort(references.begin(), references.end(), std::greater<int32_t>());
        EXPECT_EQ(c.references, references);
    }
}

TEST_F(DeferredLoopTest, OpaqueSortModeTwoDropsTheDistanceBuckets)
{
    struct Case
    {
        int32_t mode;
        bool hiddenSurfaceRemoval;
        bool distance;
    };
    for (const Case& c : {Case{0, false, true}, Case{0, true, false}, Case{1, true, true}, Case{2, false, false}}) {
        SCOPED_TRACE(c.mode);
        m_Camera->SetOpaqueSortMode(c.mode);
        GetGraphicsCapabilities().hasHiddenSurfaceRemoval = c.hiddenSurfaceRemoval;
        RenderFrame();
        EXPECT_EQ(c.distance, GetLastDeferredLoopStats().distanceSort);
    }
}

TEST_F(DeferredLoopTest, ClearFlagsNothingKeepTheTargetsDepthAndStencil)
{
    m_Camera->SetClearFlags(Camera::kClearNothing);
    RenderFrame();
    EXPECT_NE(-1, Find("Clear(1, (0, 0, 0, 0), 1, 0)"));
    EXPECT_EQ(-1, Find("Clear(7, (0, 0, 0, 0), 1, 0)"));
}

TEST_F(DeferredLoopTest, AnHDRCameraLightsIntoItsOwnTargetAndRunsEventsEightAndNineWithoutAFinalPass)
{
    GraphicsCaps& caps = GetGraphicsCapabilities();
    caps.hasHDRDeferred = true;
    for (int format = 0; format < kRenderTextureFormatCount; ++format)
        caps.renderTextureFormatSupported[format] = true;
    m_Camera->SetHDR(true);
    RenderFrame();
    ASSERT_TRUE(m_Camera->GetUsingHDR() || GetLastDeferredLoopStats().ran);
    const DeferredLoopStats& stats = GetLastDeferredLoopStats();
    EXPECT_FALSE(stats.finalPass);
    const auto eight = std::find(gCameraEvents.begin(), gCameraEvents.end(), 8);
    ASSERT_NE(gCameraEvents.end(), eight);
    ASSERT_NE(gCameraEvents.end(), eight + 1);
    EXPECT_EQ(9, *(eight + 1)) << "nothing between the final-pass events";
}

TEST_F(DeferredLoopTest, TheDepthNormalsTextureIsClearedToHalfHalfOneOne)
{
    Object* savedMapper = GetManagerFromContext(ManagerContext::kScriptMapper);
    auto* mapper = static_cast<ScriptMapper*>(
        CreateObjectByClassID(ScriptMapper::kClassID, 0, kMemLabelBaseObject, kCreateAndRegister));
    m_Assets.push_back(mapper->GetInstanceID());
    mapper->Reset();
    SetManagerInContext(ManagerContext::kScriptMapper, mapper);
    Shader* combine = MakeShader(std::string("Shader \"Hidden/Internal-CombineDepthNormals\" { SubShader { Pass { ") +
                                 kPrograms + " } } }");
    mapper->AddShader(*combine);
    m_Camera->SetDepthTextureMode(Camera::kDepthTextureDepthNormals);
    RenderFrame();
    EXPECT_NE(-1, Find("Clear(1, (0.5, 0.5, 1, 1), 1, 0)"));
    EXPECT_TRUE(GlobalTexture("_CameraDepthNormalsTexture"));
    SetManagerInContext(ManagerContext::kScriptMapper, savedMapper);
}

TEST_F(DeferredLoopTest, TheLightLayerTableNumbersFourExcludedLayersAndCountsTheFifth)
{
    int32_t table[kLightLayerTableSize];
    const uint32_t excluded = (1u << 2) | (1u << 5) | (1u << 6) | (1u << 9) | (1u << 30);
    BuildLightLayerStencilTable(table, excluded);
    EXPECT_EQ(static_cast<int32_t>(excluded), table[0]);
    EXPECT_EQ(3, table[1 + 2]);
    EXPECT_EQ(2, table[1 + 5]);
    EXPECT_EQ(1, table[1 + 6]);
    EXPECT_EQ(0, table[1 + 9]);
    EXPECT_EQ(-1, table[1 + 30]) << "the fifth gets no bit";
    EXPECT_EQ(5, table[33]);
    struct Case
    {
        uint32_t cullingMask;
        uint32_t bits;
    };
    for (const Case& c :
         {Case{0xFFFFFFFFu, 0}, Case{~(1u << 2), 8}, Case{~((1u << 5) | (1u << 9)), 5}, Case{~(1u << 30), 0}}) {
        SCOPED_TRACE(c.cullingMask);
        EXPECT_EQ(c.bits, GetLightLayerStencilMask(c.cullingMask, table)) << "a fifth excluded layer is still lit";
    }
    int32_t none[kLightLayerTableSize];
    BuildLightLayerStencilTable(none, 0);
    EXPECT_EQ(0, none[33]);
}

TEST_F(DeferredLoopTest, LightShapesAndTheirStencilAndDepthTests)
{
    MakeRenderer("Box", Vector3f(0, 1, 0), {m_Deferred});
    m_Camera->SetFar(100.0f);
    struct Case
    {
        const char* name;
        int32_t type;
        Vector3f position;
        float range;
        int32_t bakedIndex;
        int32_t lightmapping;
        int quads;
        int frontCulled;
        int readMask;
        int reference;
        int passes;
    };
    // The camera stands at (0, 1, -10) looking along +z.
    const Case cases[] = {
        {"directional", kLightDirectional, Vector3f(0, 10, 0), 10, -1, 4, 1, 0, 128, 128, 1},
        {"point over both planes", kLightPoint, Vector3f(0, 1, 40), 200, -1, 4, 1, 0, 128, 128, 1},
        {"point over the near plane", kLightPoint, Vector3f(0, 1, -10), 5, -1, 4, 0, 1, 128, 128, 1},
        {"mixed point", kLightPoint, Vector3f(0, 1, -10), 5, 0, 1, 0, 1, 192, 192, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Light& light = MakeLight(c.type, c.position);
        light.SetRange(c.range);
        light.SetBakedIndex(c.bakedIndex);
        light.SetLightmapping(c.lightmapping);
        RenderFrame();
        const DeferredLightStats& stats = GetDeferredLightStats();
        EXPECT_EQ(1, stats.lights);
        EXPECT_EQ(c.quads, stats.quads);
        EXPECT_EQ(c.frontCulled, stats.frontCulled);
        EXPECT_EQ(c.readMask, stats.lastReadMask);
        EXPECT_EQ(c.reference, stats.lastReference);
        EXPECT_EQ(c.passes, stats.lastPasses);
        m_Lights.reset();
    }
}

TEST_F(DeferredLoopTest, ThePrePassWithoutVisibleLightsBindsTheFakeLightBuffer)
{
    MakeRenderer("Box", Vector3f(0, 1, 0), {UsePrePass()});
    MakeRenderer("Forward", Vector3f(1, 1, 0), {m_Forward});
    GraphicsCaps& caps = GetGraphicsCapabilities();
    caps.hasHDRDeferred = true;
    for (int format = 0; format < kRenderTextureFormatCount; ++format)
        caps.renderTextureFormatSupported[format] = true;
    for (bool hdr : {false, true}) {
        SCOPED_TRACE(hdr);
        m_Camera->SetHDR(hdr);
        gForwardCalls.clear();
        RenderFrame();
        const DeferredLoopStats& stats = GetLastDeferredLoopStats();
        EXPECT_TRUE(stats.fakeLightBuffer);
        EXPECT_EQ(1, stats.finalDraws) << "its final pass";
        EXPECT_EQ(1u, Records(true).size()) << "the forward-only object";
        const char* clear = m_Camera->GetUsingHDR() ? "Clear(1, (0, 0, 0, 0), 1, 0)" : "Clear(1, (1, 1, 1, 1), 1, 0)";
        EXPECT_NE(-1, Find(clear));
        EXPECT_TRUE(HasEvent(7));
    }
}

TEST_F(DeferredLoopTest, TheGBufferSplitsIntoOneRangePerWorkerOnlyWhenThePassStateDrawsOnSeveralJobs)
{
    MakeRenderer("Many", Vector3f(0, 1, 0), std::vector<Material*>(300, m_Deferred));
    RenderFrame();
    EXPECT_EQ(1, GetLastDeferredLoopStats().jobs);
    EXPECT_EQ(300, GetLastDeferredLoopStats().gbufferDraws);
    const std::vector<int32_t> single = GetLastDeferredLoopStats().stencilRefs;

    ShaderPassState& state = GetGlobalShaderPassState();
    state.jobifiedRendering = true;
    RenderFrame();
    state.jobifiedRendering = false;
    const JobQueue* queue = GetJobQueue();
    const size_t workers = queue != nullptr ? static_cast<size_t>(std::max<int32_t>(queue->GetWorkerCount(), 1)) : 1;
    // Ranges of at least 128 records; the last one ends at the record count.
    const size_t range = std::max<size_t>(128, 300 / workers + 1);
    EXPECT_EQ(static_cast<int32_t>((300 + range - 1) / range), GetLastDeferredLoopStats().jobs);
    EXPECT_EQ(300, GetLastDeferredLoopStats().gbufferDraws) << "every record drawn once over the ranges";
    EXPECT_EQ(single, GetLastDeferredLoopStats().stencilRefs);
}

TEST_F(DeferredLoopTest, ThePrePassOnOpenGLESTwoTakesTheBasePassDepthWithoutADepthCopy)
{
    MakeRenderer("Box", Vector3f(0, 1, 0), {UsePrePass()});
    struct Case
    {
        int renderer;
        const char* depthSource;
        bool copy;
    };
    // OpenGL ES 2 (8) draws its own depth; OpenGL ES 3 (11) copies the depth buffer out.
    for (const Case& c : {Case{8, "Deferred BasePassDepth", false}, Case{11, "Deferred Depth", true}}) {
        SCOPED_TRACE(c.renderer);
        m_Device->SetRendererCode(static_cast<GfxDeviceRenderer>(c.renderer));
        RenderFrame();
        const DeferredLoopStats& stats = GetLastDeferredLoopStats();
        // (This program's test shaders have no OpenGL ES 3 programs: there they draw nothing.)
        if (c.renderer == 8) {
            EXPECT_EQ(1, stats.gbufferDraws) << "the base pass of the pre-pass object";
        }
        EXPECT_EQ(c.depthSource, stats.depthSource);
        EXPECT_EQ(c.copy, stats.depthCopy);
    }
}

} // namespace deferred_loop_tests
