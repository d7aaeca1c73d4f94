// Shadow maps drawn on the recording device after a camera's cull, as the render loops call
// them: the set-up refuses lights without a map, the engine callbacks see the caster lists,
// the light's command buffers run around the map's draws, casters draw with their culling and
// bias, and the screen-space pass gathers a directional light's cascades.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "Runtime/GfxDevice/BuiltinShaderParamNames.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/ShaderKeywords.h"
#include "Runtime/camera/commandbuffers/RenderingCommandBuffer.h"
#include "Runtime/camera/commandbuffers/tests/CommandStreamWriter.h"
#include "Runtime/camera/renderers/RendererTypes.h"
#include "Runtime/foundation/callbacks/EngineCallbacks.h"
#include "Runtime/lighting/shadows/DynamicPropertySheet.h"
#include "Runtime/lighting/shadows/ScreenSpaceShadows.h"
#include "Runtime/lighting/shadows/ShadowMapRendering.h"
#include "Runtime/lighting/shadows/tests/ShadowTestSupport.h"
#include "Runtime/settings/BuildSettings.h"

namespace {

const char kCasterShader[] = "Shader \"Vorla/ShadowCaster\" { SubShader { "
                             "Pass { Program \"vp\" { SubProgram { } } Program \"fp\" { SubProgram { } } } "
                             "Pass { Tags { \"LightMode\" = \"ShadowCaster\" } "
                             "Program \"vp\" { SubProgram { } } Program \"fp\" { SubProgram { } } } } }";

// Pass 0 hard, pass 1 the 5 x 5 filter.
const char kScreenSpaceShader[] = "Shader \"Vorla/ScreenSpaceShadows\" { SubShader { "
                                  "Pass { Program \"vp\" { SubProgram { } } Program \"fp\" { SubProgram { } } } "
                                  "Pass { Tags { \"ShadowmapFilter\" = \"PCF_5x5\" } "
                                  "Program \"vp\" { SubProgram { } } Program \"fp\" { SubProgram { } } } } }";

// The test renderers' draws set their matrix and nothing more.
const char kDraw[] = "SetWorldMatrixAndType";

struct CallbackLog
{
    int cullingFinished = 0;
    int32_t staticCount = -1;
    int32_t dynamicCount = -1;
    std::vector<std::string> renderersOfType;
};
CallbackLog gCallbacks;

void OnCullingFinished(const int32_t*, int32_t staticCount, const int32_t*, int32_t dynamicCount)
{
    ++gCallbacks.cullingFinished;
    gCallbacks.staticCount = staticCount;
    gCallbacks.dynamicCount = dynamicCount;
}

void OnMeshRenderers(BaseRenderer* const* renderers, int32_t count, Camera*, const Matrix4x4f&)
{
    for (int32_t i = 0; i < count; ++i)
        gCallbacks.renderersOfType.push_back(static_cast<Renderer*>(renderers[i])->GetName());
}

// The recording device, recording what the draw jobs do as well: the recorder keeps only the
// outermost call of nested ones.
class JobRecordingDevice : public GfxDeviceRecording
{
public:
    void ExecuteAsyncCommands(int count, GfxAsyncCommandFunction function, GfxDeviceAsyncCommand::ArgScratch** scratch,
                              const void* userData, JobGroupHandle fence) override
    {
        GfxDevice::ExecuteAsyncCommands(count, function, scratch, userData, fence);
    }
    // Per-draw sheets handed to the programs: their "vorla_LODFade", whether the sheet still
    // held pending values, and where in the entries it came.
    struct SheetApply
    {
        Vector4f lodFade;
        bool dynamic;
        size_t entry;
    };
    void SetRendererProperties(const ShaderPassState& pass, const ShaderPropertySheet& sheet) override
    {
        int32_t index = -1;
        FindBuiltinVectorParam("vorla_LODFade", &index);
        const int32_t offset = sheet.FindVector(GetBuiltinShaderVectorID(static_cast<BuiltinShaderVectorParam>(index)));
        Vector4f fade(-1, -1, -1, -1);
        if (offset >= 0) {
            const float* v = sheet.GetValuesAt(offset);
            fade = Vector4f(v[0], v[1], v[2], v[3]);
        }
        applies.push_back(SheetApply{fade, sheet.IsDynamic(), GetEntryTexts().size()});
        GfxDeviceRecording::SetRendererProperties(pass, sheet);
    }
    std::vector<SheetApply> applies;
};

class ShadowMapTest : public ShadowTest
{
protected:
    void SetUp() override
    {
        ShadowTest::SetUp();
        GfxDeviceRecording* device = VorlaNew<JobRecordingDevice>(kMemLabelGfxDevice);
        SetGfxDevice(device);
        VorlaDelete(m_Device, kMemLabelGfxDevice);
        m_Device = device;
        m_Caster = MakeMaterial(MakeShader(kCasterShader));
        m_Caps = std::make_unique<ShadowMapCapsScope>();
        GraphicsCaps& caps = GetGraphicsCapabilities();
        m_SavedNpot = caps.npotRenderTextureSupport;
        // The screen-space texture is screen-sized (100 x 50).
        caps.npotRenderTextureSupport = 2;
        gCallbacks = CallbackLog();
    }
    void TearDown() override
    {
        DestroyScreenSpaceShadowMaterial();
        for (ShadowMapJobHeader* header : m_Headers)
            header->Release();
        m_Headers.clear();
        for (RenderTexture* texture : m_Maps)
            GetRenderTexturePool().ReleaseTemporary(texture);
        m_Maps.clear();
        GetGraphicsCapabilities().npotRenderTextureSupport = m_SavedNpot;
        m_Caps.reset();
        ShadowTest::TearDown();
    }
    LoopBoxRenderer& Caster(const char* name, const Vector3f& position)
    {
        return MakeRenderer(name, position, {m_Caster});
    }
    // A spot light 8 above the ground pointing down, range 20.
    Light& DownwardSpot(float angle)
    {
        Light& spot = MakeLight(kLightSpot, Vector3f(0, 8, 0), Vector3f(0, -1, 0));
        spot.GetWritableLightData().m_Range = 20.0f;
        spot.GetWritableLightData().m_SpotAngle = angle;
        return spot;
    }
    // The camera culled and the light's map set up (null: none), released at the end.
    ShadowMapJobHeader* Prepare(const Light& light)
    {
        CullResults& results = CullCamera();
        for (const ActiveLight& active : results.GetActiveLights().lights) {
            if (active.light != light.GetSharedLightData())
                continue;
            ShadowMapJobHeader* header = PrepareShadowMap(results, active, m_Receivers);
            if (header != nullptr)
                m_Headers.push_back(header);
            return header;
        }
        return nullptr;
    }
    RenderTexture* Render(ShadowMapJobHeader& header)
    {
        m_Device->ClearEntries();
        RenderTexture* map = RenderShadowMap(header, m_State);
        if (map != nullptr)
            m_Maps.push_back(map);
        return map;
    }
    // The camera current, as while it renders (screen-sized temporaries follow it).
    void MakeCurrent() { GetRenderManager().SetCurrentCamera(m_Camera); }
    std::vector<std::string> Entries() const { return m_Device->GetEntryTexts(); }
    int Count(const char* prefix) const
    {
        int n = 0;
        for (const std::string& text : Entries())
            n += text.rfind(prefix, 0) == 0 ? 1 : 0;
        return n;
    }
    int FindFrom(const char* prefix, int from) const
    {
        const std::vector<std::string> texts = Entries();
        for (size_t i = static_cast<size_t>(std::max(from, 0)); i < texts.size(); ++i)
            if (texts[i].rfind(prefix, 0) == 0)
                return static_cast<int>(i);
        return -1;
    }
    int FindLast(const char* prefix) const
    {
        const std::vector<std::string> texts = Entries();
        for (size_t i = texts.size(); i-- > 0;)
            if (texts[i].rfind(prefix, 0) == 0)
                return static_cast<int>(i);
        return -1;
    }
    Vector4f ShadowBias() const
    {
        int32_t index = -1;
        FindBuiltinVectorParam("vorla_LightShadowBias", &index);
        return m_Device->GetBuiltinParamValues().GetVectorParam(static_cast<BuiltinShaderVectorParam>(index));
    }

    Material* m_Caster = nullptr;
    MinMaxAABB m_Receivers{Vector3f(-50, -1, -20), Vector3f(50, 0, 60)};
    ShaderPassState m_State;
    std::unique_ptr<ShadowMapCapsScope> m_Caps;
    int32_t m_SavedNpot = 0;
    std::vector<ShadowMapJobHeader*> m_Headers;
    std::vector<RenderTexture*> m_Maps;
};

} // namespace

TEST_F(ShadowMapTest, LightsWithoutAMapGetNoHeader)
{
    Light& spot = MakeLight(kLightSpot, Vector3f(0, 5, 0), Vector3f(0, -1, 0));
    spot.GetWritableLightData().m_Range = 20.0f;
    EXPECT_EQ(nullptr, Prepare(spot)) << "no casters";
    Caster("Box", Vector3f(0, 1, 0));
    // An empty receiver box.
    CullResults& results = CullCamera();
    const MinMaxAABB empty;
    for (const ActiveLight& active : results.GetActiveLights().lights) {
        if (active.light == spot.GetSharedLightData()) {
            EXPECT_EQ(nullptr, PrepareShadowMap(results, active, empty));
        }
    }
    EXPECT_NE(nullptr, Prepare(spot));
    // A point light without cube shadow maps.
    Light& point = MakeLight(kLightPoint, Vector3f(0, 4, 0), Vector3f(0, -1, 0));
    point.GetWritableLightData().m_Range = 20.0f;
    GetGraphicsCapabilities().hasCubeShadowMaps = false;
    EXPECT_EQ(nullptr, Prepare(point));
    GetGraphicsCapabilities().hasCubeShadowMaps = true;
    ShadowMapJobHeader* header = Prepare(point);
    ASSERT_NE(nullptr, header);
    EXPECT_TRUE(header->isCube);
    EXPECT_EQ(kShadowFormatRFloat, header->format);
    // No video memory left: the map is halved down to the smallest size.
    GetGraphicsCapabilities().videoMemoryMB = 0.0f;
    header = Prepare(spot);
    ASSERT_NE(nullptr, header);
    EXPECT_EQ(8, header->matrices.width);
}

// The budget is what the device's textures and render textures leave of the video memory.
TEST_F(ShadowMapTest, MemoryHeldByTexturesShrinksTheMap)
{
    Caster("Box", Vector3f(0, 1, 0));
    Light& spot = DownwardSpot(60.0f);
    ShadowMapJobHeader* header = Prepare(spot);
    ASSERT_NE(nullptr, header);
    const int32_t full = header->matrices.width;
    ASSERT_GT(full, 16);
    // All but a kilobyte of the 256 MB held, split between the two counters.
    const int64_t held = (256 * 1024 - 1) * int64_t(1024);
    m_Device->AddTextureMemory(held / 2);
    m_Device->AddRenderTextureMemory(held - held / 2);
    header = Prepare(spot);
    ASSERT_NE(nullptr, header);
    EXPECT_EQ(8, header->matrices.width);
    // Either counter alone leaves too little.
    m_Device->AddTextureMemory(-(held / 2));
    m_Device->AddRenderTextureMemory(held / 2);
    header = Prepare(spot);
    ASSERT_NE(nullptr, header);
    EXPECT_EQ(8, header->matrices.width);
    m_Device->AddRenderTextureMemory(-held);
    header = Prepare(spot);
    ASSERT_NE(nullptr, header);
    EXPECT_EQ(full, header->matrices.width);
}

TEST_F(ShadowMapTest, ADirectionalMapIsSizedFromTheViewportAndCascades)
{
    Caster("Box", Vector3f(0, 1, 10));
    Light& sun = MakeLight(kLightDirectional, Vector3f(0, 10, 0), Vector3f(0.2f, -1, 0.3f));
    sun.GetWritableLightData().m_Shadows.m_Resolution = 2;
    // 100 x 50 pixels: NextPowerOfTwo(380) >> 1.
    ShadowMapJobHeader* header = Prepare(sun);
    ASSERT_NE(nullptr, header);
    EXPECT_EQ(256, header->matrices.width);
    EXPECT_EQ(256, header->matrices.height);
    EXPECT_EQ(kShadowFormatShadowmap, header->format);
    RenderTexture* map = Render(*header);
    ASSERT_NE(nullptr, map);
    EXPECT_STREQ("Shadowmap", map->GetName());
    EXPECT_EQ(256, map->GetDataWidth());
}

TEST_F(ShadowMapTest, CallbacksSeeTheCasterListsAndLightEventsRunAroundTheDraws)
{
    Caster("Box", Vector3f(0, 1, 0));
    Caster("Other", Vector3f(2, 1, 0));
    Light& spot = MakeLight(kLightSpot, Vector3f(0, 8, 0), Vector3f(0, -1, 0));
    spot.GetWritableLightData().m_Range = 20.0f;
    spot.GetWritableLightData().m_SpotAngle = 60.0f;
    RenderingCommandBuffer* before = new RenderingCommandBuffer("before");
    RenderingCommandBuffer* after = new RenderingCommandBuffer("after");
    StreamWriter(*before).Clear(kGfxClearColor, 0.25f, 0.0f, 0.0f, 0.0f);
    StreamWriter(*after).Clear(kGfxClearColor, 0.75f, 0.0f, 0.0f, 0.0f);
    SharedLightData& data = spot.GetWritableLightData();
    data.commandBuffers->AddBuffer(kLightEventBeforeShadowMap, *before);
    data.commandBuffers->AddBuffer(kLightEventAfterShadowMap, *after);
    before->Release();
    after->Release();

    EngineCallbacks& callbacks = GetEngineCallbacks();
    callbacks.onCullingFinished.Register(&OnCullingFinished);
    callbacks.visibleRenderers[kRendererTypeMesh].Register(&OnMeshRenderers);
    CullResults& results = CullCamera();
    // The camera's own cull reported first; the map's set-up reports its casters.
    const int culls = gCallbacks.cullingFinished;
    gCallbacks.renderersOfType.clear();
    ShadowMapJobHeader* header = nullptr;
    for (const ActiveLight& active : results.GetActiveLights().lights) {
        if (active.light == spot.GetSharedLightData())
            header = PrepareShadowMap(results, active, m_Receivers);
    }
    callbacks.onCullingFinished.Unregister(&OnCullingFinished);
    callbacks.visibleRenderers[kRendererTypeMesh].Unregister(&OnMeshRenderers);
    ASSERT_NE(nullptr, header);
    m_Headers.push_back(header);
    EXPECT_EQ(culls + 1, gCallbacks.cullingFinished);
    EXPECT_EQ(2, gCallbacks.staticCount + gCallbacks.dynamicCount);
    std::sort(gCallbacks.renderersOfType.begin(), gCallbacks.renderersOfType.end());
    EXPECT_EQ((std::vector<std::string>{"Box", "Other"}), gCallbacks.renderersOfType);

    ASSERT_NE(nullptr, Render(*header));
    const int event0 = FindFrom("Clear(1, (0.25", 0);
    const int event1 = FindFrom("Clear(1, (0.75", 0);
    const int firstDraw = FindFrom(kDraw, 0);
    const int lastDraw = FindLast(kDraw);
    ASSERT_GE(event0, 0);
    ASSERT_GE(firstDraw, 0);
    EXPECT_LT(event0, firstDraw);
    EXPECT_GT(event1, lastDraw);
    EXPECT_EQ(1, Count("Clear(1, (0.75")) << "the buffers after the map run once";
    // The map is cleared to white at depth 1 before event 0.
    EXPECT_LT(FindFrom("Clear(7, (1, 1, 1, 1), 1, 0)", 0), event0);
}

TEST_F(ShadowMapTest, TwoSidedCastersDrawWithoutCulling)
{
    LoopBoxRenderer& twoSided = Caster("TwoSided", Vector3f(0, 1, 0));
    twoSided.SetCastShadows(2);
    Caster("OneSided", Vector3f(1, 1, 0));
    Renderer::ProcessPendingUpdates(true);
    ShadowMapJobHeader* header = Prepare(DownwardSpot(60.0f));
    ASSERT_NE(nullptr, header);
    const int64_t drawn = GetShadowMapStats().drawnCasters;
    ASSERT_NE(nullptr, Render(*header));
    EXPECT_EQ(drawn + 2, GetShadowMapStats().drawnCasters);
    // One-sided casters sort first (culling forced off only for the two-sided one), and the
    // forced mode is -1 again afterwards.
    const int culled = FindFrom("SetForcedCullMode(-1)", 0);
    const int off = FindFrom("SetForcedCullMode(0)", 0);
    ASSERT_GE(culled, 0);
    ASSERT_GT(off, culled);
    const int drawBefore = FindFrom(kDraw, culled);
    const int drawAfter = FindFrom(kDraw, off);
    EXPECT_GT(drawBefore, culled);
    EXPECT_LT(drawBefore, off);
    EXPECT_GT(drawAfter, off);
    EXPECT_GT(FindFrom("SetForcedCullMode(-1)", drawAfter), drawAfter);
    EXPECT_GT(FindFrom("SetGlobalDepthBias(0, 0)", drawAfter), drawAfter);
    EXPECT_EQ(-1, m_Device->GetForcedCullMode());
}

TEST_F(ShadowMapTest, APerDrawSheetAppliesOnceWhatWaitsAndKeepsItsValues)
{
    auto& device = static_cast<JobRecordingDevice&>(*m_Device);
    device.applies.clear();
    DynamicPropertySheet sheet(device);
    EXPECT_FALSE(sheet.IsDynamic());
    EXPECT_FALSE(sheet.Apply(m_State)) << "nothing pending, nothing sent";
    const int32_t id = 7;
    sheet.SetDynamicVector(id, Vector4f(1, 2, 3, 4));
    sheet.SetDynamicVector(id, Vector4f(5, 6, 7, 8));
    sheet.SetDynamicFloat(8, 0.5f);
    EXPECT_TRUE(sheet.IsDynamic());
    EXPECT_EQ(2, sheet.GetPendingCount()) << "a value set twice waits once";
    EXPECT_TRUE(sheet.Apply(m_State));
    EXPECT_FALSE(sheet.IsDynamic());
    EXPECT_FALSE(sheet.Apply(m_State));
    ASSERT_EQ(1u, device.applies.size());
    EXPECT_TRUE(device.applies[0].dynamic);
    const int32_t offset = sheet.FindVector(id);
    ASSERT_GE(offset, 0);
    EXPECT_EQ(5.0f, sheet.GetValuesAt(offset)[0]) << "the latest value is kept";
    EXPECT_GE(sheet.FindFloat(8), 0);
}

TEST_F(ShadowMapTest, CasterLODFadesReachTheProgramsThroughThePerDrawSheet)
{
    Caster("Near", Vector3f(0, 1, 0));
    Caster("Mid", Vector3f(2, 1, 0));
    Caster("Far", Vector3f(-2, 1, 0));
    Renderer::ProcessPendingUpdates(true);
    ShadowMapJobHeader* header = Prepare(DownwardSpot(90.0f));
    ASSERT_NE(nullptr, header);
    WaitForJobGroup(header->matricesFence);
    dynamic_array<ShadowCasterEntry>& casters = header->matrices.casters;
    ASSERT_EQ(3u, casters.size());
    // A cross-fade, a dithered fade and none: (|f|, floor(16 |f|) / 16 up to 0.9375, 0, 0).
    casters[0].lodFade = 0.3f;
    casters[1].lodFade = -1.0f;
    casters[2].lodFade = 0.0f;
    auto& device = static_cast<JobRecordingDevice&>(*m_Device);
    device.applies.clear();
    ASSERT_NE(nullptr, Render(*header));
    std::vector<Vector4f> fades;
    for (const JobRecordingDevice::SheetApply& apply : device.applies) {
        EXPECT_TRUE(apply.dynamic) << "applied only while values wait";
        EXPECT_GE(FindFrom(kDraw, static_cast<int>(apply.entry)), static_cast<int>(apply.entry))
            << "a draw follows each sheet";
        fades.push_back(apply.lodFade);
    }
    const auto has = [&](const Vector4f& v) {
        return std::any_of(fades.begin(), fades.end(), [&](const Vector4f& f) {
            return std::fabs(f.x - v.x) < 1e-6f && std::fabs(f.y - v.y) < 1e-6f && f.z == 0.0f && f.w == 0.0f;
        });
    };
    EXPECT_TRUE(has(Vector4f(0.3f, 0.25f, 0, 0))) << fades.size();
    EXPECT_TRUE(has(Vector4f(1.0f, 0.9375f, 0, 0))) << fades.size();
    // Each change of fade is one apply; the caster without a fade sends one only when it
    // follows a faded one.
    EXPECT_GE(fades.size(), 2u);
    EXPECT_LE(fades.size(), 3u);
    EXPECT_EQ(3, Count(kDraw));
}

TEST_F(ShadowMapTest, SoftDirectionalShadowsUseTwoAndAHalfTimesTheNormalBias)
{
    Caster("Box", Vector3f(0, 1, 10));
    Light& sun = MakeLight(kLightDirectional, Vector3f(0, 10, 0), Vector3f(0.2f, -1, 0.3f));
    BuiltinShaderOverride settings(kBuiltinShaderDeferred, m_Caster->GetShader());
    GetGraphicsSettings().GetTierSettings(GetGraphicsCapabilities().activeTier).useCascadedShadowMaps = true;
    float normalBias[2] = {};
    for (int soft = 0; soft < 2; ++soft) {
        sun.GetWritableLightData().m_Shadows.m_Type = soft != 0 ? 2 : 1;
        ShadowMapJobHeader* header = Prepare(sun);
        ASSERT_NE(nullptr, header);
        ASSERT_TRUE(header->matrices.cascadedShadowsForTier);
        ASSERT_NE(nullptr, Render(*header));
        normalBias[soft] = ShadowBias().z;
    }
    GetGraphicsSettings().GetTierSettings(GetGraphicsCapabilities().activeTier).useCascadedShadowMaps = false;
    ASSERT_GT(normalBias[0], 0.0f);
    EXPECT_NEAR(2.5f, normalBias[1] / normalBias[0], 1e-4f);
    // Without soft shadows in the quality level the factor is 1.
    Level().shadows = 1;
    ShadowMapJobHeader* header = Prepare(sun);
    ASSERT_NE(nullptr, header);
    ASSERT_NE(nullptr, Render(*header));
    EXPECT_NEAR(normalBias[0], ShadowBias().z, 1e-6f);
}

TEST_F(ShadowMapTest, OneCascadeIsScissoredOnePixelInsideTwoAreNot)
{
    Caster("Box", Vector3f(0, 1, 10));
    Light& sun = MakeLight(kLightDirectional, Vector3f(0, 10, 0), Vector3f(0.2f, -1, 0.3f));
    BuiltinShaderOverride settings(kBuiltinShaderDeferred, m_Caster->GetShader());
    GetGraphicsSettings().GetTierSettings(GetGraphicsCapabilities().activeTier).useCascadedShadowMaps = true;
    Level().shadowCascades = 1;
    ShadowMapJobHeader* header = Prepare(sun);
    ASSERT_NE(nullptr, header);
    ASSERT_NE(nullptr, Render(*header));
    const int tile = header->matrices.tileWidth;
    const std::string inset =
        "SetScissorRect(1, 1, " + std::to_string(tile - 2) + ", " + std::to_string(tile - 2) + ")";
    EXPECT_EQ(1, Count(inset.c_str())) << testing::PrintToString(Entries());
    EXPECT_GT(FindFrom("DisableScissor()", FindFrom("SetScissorRect", 0)), 0);
    Level().shadowCascades = 2;
    header = Prepare(sun);
    ASSERT_NE(nullptr, header);
    EXPECT_EQ(2, header->matrices.cascadeCount);
    EXPECT_EQ(header->matrices.width / 2, header->matrices.height);
    ASSERT_NE(nullptr, Render(*header));
    EXPECT_EQ(0, Count("SetScissorRect"));
    GetGraphicsSettings().GetTierSettings(GetGraphicsCapabilities().activeTier).useCascadedShadowMaps = false;
}

TEST_F(ShadowMapTest, PointLightsDrawEachFaceAndSpotLightsShareTheirCasters)
{
    Caster("Box", Vector3f(0, 1, 0));
    Caster("Side", Vector3f(3, 4, 0));
    Light& point = MakeLight(kLightPoint, Vector3f(0, 4, 0), Vector3f(0, -1, 0));
    point.GetWritableLightData().m_Range = 20.0f;
    ShadowMapJobHeader* header = Prepare(point);
    ASSERT_NE(nullptr, header);
    ASSERT_NE(nullptr, Render(*header));
    EXPECT_EQ(1, GetShadowMapStats().jobs);
    EXPECT_EQ(0, GetShadowMapStats().jobFirstFace[0]);
    EXPECT_EQ(5, GetShadowMapStats().jobLastFace[0]);
    EXPECT_EQ(6, Count("Clear(7, (1, 1, 1, 1), 1, 0)")) << "each face cleared" << testing::PrintToString(Entries());
    EXPECT_EQ(6, Count("SetProjectionMatrix"));
    EXPECT_EQ(1, Count("SetFrontFaceFlip(1)"));
    EXPECT_FALSE(m_Device->GetUserFrontFaceFlip());
}

TEST_F(ShadowMapTest, TheScreenSpacePassPicksItsPassAndKeepsTheMapForStereo)
{
    Shader* shader = MakeShader(kScreenSpaceShader);
    Caster("Box", Vector3f(0, 1, 10));
    Light& sun = MakeLight(kLightDirectional, Vector3f(0, 10, 0), Vector3f(0.2f, -1, 0.3f));
    SharedLightData& light = sun.GetWritableLightData();

    // No material: one warning, no texture, the map returned.
    const int taken = GetRenderTexturePool().GetTakenCount();
    RenderTexture* map = GetRenderTexturePool().GetTemporary(64, 64, 1, 3, 0, 1, 0, 1);
    EXPECT_EQ(nullptr, RenderScreenSpaceShadowMap(*m_Camera, light, map, 1, false, m_State));
    map = GetRenderTexturePool().GetTemporary(64, 64, 1, 3, 0, 1, 0, 1);
    EXPECT_EQ(nullptr, RenderScreenSpaceShadowMap(*m_Camera, light, map, 1, false, m_State));
    const std::string warning = "Screenspace cascaded shadow map support is disabled in graphics settings";
    EXPECT_EQ(1, std::count_if(m_Log.messages.begin(), m_Log.messages.end(),
                               [&](const std::string& m) { return m.find(warning) != std::string::npos; }));
    EXPECT_EQ(taken, GetRenderTexturePool().GetTakenCount());

    BuiltinShaderOverride settings(kBuiltinShaderScreenSpaceShadows, shader);
    MakeCurrent();
    Material* material = GetScreenSpaceShadowMaterial();
    ASSERT_NE(nullptr, material);
    EXPECT_EQ(material, GetScreenSpaceShadowMaterial()) << "made once";
    EXPECT_EQ(61, material->GetHideFlags());
    EXPECT_EQ(1, ChooseScreenSpaceShadowPass(*material, 2));
    EXPECT_EQ(0, ChooseScreenSpaceShadowPass(*material, 1));
    GetGraphicsCapabilities().shaderCapsLevel = 29;
    EXPECT_EQ(0, ChooseScreenSpaceShadowPass(*material, 2));
    GetGraphicsCapabilities().shaderCapsLevel = 30;

    struct Case
    {
        bool stereo, stable;
        int32_t shadowType;
        bool splitSpheres, soft;
    };
    const Case cases[] = {
        {false, false, 1, false, false},
        {false, true, 2, true, true},
        {true, true, 1, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.stereo << c.stable << c.shadowType);
        m_Camera->SetIsRenderingStereo(c.stereo);
        m_Device->ClearEntries();
        map = GetRenderTexturePool().GetTemporary(64, 64, 1, 3, 0, 1, 0, 1);
        ShaderPassState state;
        state.keywords.Enable(kShaderKeywordShadowsDepth);
        RenderTexture* screen = RenderScreenSpaceShadowMap(*m_Camera, light, map, c.shadowType, c.stable, state);
        ASSERT_NE(nullptr, screen);
        EXPECT_STREQ("Screenspace ShadowMap", screen->GetName());
        EXPECT_EQ(100, screen->GetDataWidth());
        EXPECT_GE(FindFrom("Clear(1, (1, 0, 1, 0), 1, 0)", 0), 0);
        EXPECT_TRUE(state.keywords.IsEnabled(kShaderKeywordShadowsScreen));
        EXPECT_FALSE(state.keywords.IsEnabled(kShaderKeywordShadowsDepth));
        EXPECT_EQ(c.splitSpheres, state.keywords.IsEnabled(kShaderKeywordShadowsSplitSpheres));
        EXPECT_EQ(c.soft, state.keywords.IsEnabled(kShaderKeywordShadowsSoft));
        GetRenderTexturePool().ReleaseTemporary(screen);
        // Stereo keeps the map for the other eye.
        EXPECT_EQ(taken + (c.stereo ? 1 : 0), GetRenderTexturePool().GetTakenCount());
        if (c.stereo)
            GetRenderTexturePool().ReleaseTemporary(map);
    }
    m_Camera->SetIsRenderingStereo(false);

    // A screen-space texture that can not be made: no pass over the current target.
    GetGraphicsCapabilities().renderTextureFormatSupported[kShadowFormatARGB32] = false;
    RenderTexture::SetActive(nullptr);
    GetRenderTexturePool().ReleaseAll();
    m_Device->ClearEntries();
    map = GetRenderTexturePool().GetTemporary(64, 64, 1, 3, 0, 1, 0, 1);
    EXPECT_EQ(nullptr, RenderScreenSpaceShadowMap(*m_Camera, light, map, 1, false, m_State));
    EXPECT_EQ(-1, FindFrom("Clear(1, (1, 0, 1, 0), 1, 0)", 0));
    EXPECT_EQ(-1, FindFrom("ImmediateBegin", 0));
    EXPECT_EQ(0, GetRenderTexturePool().GetTakenCount());
    GetGraphicsCapabilities().renderTextureFormatSupported[kShadowFormatARGB32] = true;

    // The light's buffers of events 2 and 3 run before and after the screen-space quad.
    RenderingCommandBuffer* before = new RenderingCommandBuffer("before mask");
    RenderingCommandBuffer* after = new RenderingCommandBuffer("after mask");
    StreamWriter(*before).Clear(kGfxClearColor, 0.25f, 0.0f, 0.0f, 0.0f);
    StreamWriter(*after).Clear(kGfxClearColor, 0.75f, 0.0f, 0.0f, 0.0f);
    light.commandBuffers->AddBuffer(kLightEventBeforeScreenspaceMask, *before);
    light.commandBuffers->AddBuffer(kLightEventAfterScreenspaceMask, *after);
    before->Release();
    after->Release();
    m_Device->ClearEntries();
    map = GetRenderTexturePool().GetTemporary(64, 64, 1, 3, 0, 1, 0, 1);
    RenderTexture* screen = RenderScreenSpaceShadowMap(*m_Camera, light, map, 1, false, m_State);
    ASSERT_NE(nullptr, screen);
    const int event2 = FindFrom("Clear(1, (0.25", 0);
    const int event3 = FindFrom("Clear(1, (0.75", 0);
    const int quad = FindFrom("ImmediateBegin(2", 0);
    const int lastCorner = FindFrom("ImmediateVertex(0, 1, 0.1)", quad);
    ASSERT_GE(quad, 0);
    ASSERT_GT(lastCorner, quad);
    EXPECT_GT(event2, FindFrom("Clear(1, (1, 0, 1, 0), 1, 0)", 0));
    EXPECT_LT(event2, quad);
    EXPECT_GT(event3, lastCorner);
    GetRenderTexturePool().ReleaseTemporary(screen);
}
