// Realtime reflection probes on the OpenGL ES device under Mesa: probes rendered by the
// manager's per-frame update through the player loop, in a scene under a red sky, their
// textures drawn on a quad and read back; the frames a time-sliced refresh takes.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/camera/CameraRenderHooks.h"
#include "Runtime/camera/QualitySettings.h"
#include "Runtime/foundation/callbacks/EngineCallbacks.h"
#include "Runtime/lighting/ReflectionProbes.h"
#include "Runtime/lighting/tests/SkyMesaSupport.h"
#include "Runtime/shaders/mapper/ScriptMapper.h"
#include "Runtime/testing/LogCapture.h"
#include "Runtime/textures/Cubemap.h"
#include "Runtime/textures/builtin/BuiltinTextures.h"
#include "Runtime/textures/render/RenderTexture.h"
#include "Runtime/textures/render/RenderTexturePool.h"

namespace {

// Draws the colour the material's cubemap holds straight ahead (+z).
const char kCubeLookupStage[] = "uniform lowp samplerCube _Cube;\nout lowp vec4 color;\n"
                                "void main() { color = vec4(texture(_Cube, vec3(0.0, 0.0, 1.0)).rgb, 1.0); }\n";

// Draws the renderer's own reflection probe ("vorla_SpecCube0") in the direction of
// (x, y, 1) for the quad's local point (x, y): a quad of half size 1 seen from close up
// shows the middle of the cube's +z face.
const char kMirrorStage[] =
    "uniform lowp samplerCube vorla_SpecCube0;\nout lowp vec4 color;\n"
    "void main() { color = vec4(texture(vorla_SpecCube0, normalize(vec3(v_Local.xy, 1.0))).rgb, 1.0); }\n";

// Red of the first probe, green of the second and the blend (in the first box minimum's w).
const char kTwoProbeStage[] =
    "uniform lowp samplerCube vorla_SpecCube0;\nuniform lowp samplerCube vorla_SpecCube1;\n"
    "uniform highp vec4 vorla_SpecCube0_BoxMin;\nout lowp vec4 color;\n"
    "void main() { highp vec3 d = vec3(0.0, 0.0, 1.0);\n"
    "  color = vec4(texture(vorla_SpecCube0, d).r, texture(vorla_SpecCube1, d).g, vorla_SpecCube0_BoxMin.w, 1.0); }\n";

// Draws the material's 2D "_MainTex" over a quad of half size 1 (its corners at 0 and 1).
const char kCardLookupStage[] = "uniform lowp sampler2D _MainTex;\nout lowp vec4 color;\n"
                                "void main() { color = vec4(texture(_MainTex, v_Local.xy * 0.5 + 0.5).rgb, 1.0); }\n";

// The second probe's cube record, seen while a probe renders its sky.
int32_t gSeenRecord = -1;
int32_t gWatchedIndex = -1;
Material* gSky = nullptr;

Material* WatchingSkybox()
{
    if (probeRenderDepth > 0 && gWatchedIndex >= 0 &&
        static_cast<size_t>(gWatchedIndex) < GetReflectionProbes().GetCubeRecords().size())
        gSeenRecord = GetReflectionProbes().GetCubeRecords()[static_cast<size_t>(gWatchedIndex)].textureID;
    return gSky;
}

// A probe that asks for a refresh from inside a probe render.
ReflectionProbe* gRecursive = nullptr;
size_t gQueuedDuringRender = 0;

Material* RecursingSkybox()
{
    if (probeRenderDepth > 0 && gRecursive != nullptr) {
        gRecursive->RenderProbe(ReflectionProbe::kAllFacesAtOnce, nullptr, true);
        gQueuedDuringRender = GetReflectionProbes().GetPendingTimeSliced().size();
    }
    return gSky;
}

class ReflectionProbeOnMesa : public SkyOnMesa
{
protected:
    void SetUp() override
    {
        SkyOnMesa::SetUp();
        // Cube renders take their face target from the pool the player makes at start-up.
        if (GetRenderTexturePoolPtr() == nullptr) {
            RenderTexturePool::InitializeClass();
            m_MadePool = true;
        }
        // The player makes the built-in textures at start-up; the black cube stands in for
        // every probe texture that is missing. Made once per program, uploaded to each device.
        InitializeBuiltinTextures();
        if (Cubemap* black = GetBlackCubeTexture())
            black->UploadTexture(true);
        m_Caps = GetGraphicsCapabilities();
        // Probe textures without mip levels: the copy into the realtime texture is all there is.
        GetGraphicsCapabilities().shaderCapsLevel = 20;
        m_PreviousQuality = GetManagerPtrFromContext(ManagerContext::kQualitySettings);
        Object* quality = CreateObjectByClassID(QualitySettings::kClassID, 0, kMemLabelBaseObject, kCreateAndRegister);
        m_Assets.push_back(quality->GetInstanceID());
        quality->Reset();
        SetManagerInContext(ManagerContext::kQualitySettings, quality);
        ASSERT_TRUE(GetQualitySettingsPtr()->GetCurrent().realtimeReflectionProbes);
        m_PreviousMapper = GetManagerPtrFromContext(ManagerContext::kScriptMapper);
        Object* mapper = CreateObjectByClassID(ScriptMapper::kClassID, 0, kMemLabelBaseObject, kCreateAndRegister);
        m_Assets.push_back(mapper->GetInstanceID());
        mapper->Reset();
        SetManagerInContext(ManagerContext::kScriptMapper, mapper);
        // The cube faces are copied with the blit shader, the result into the probe's texture
        // with the cube blend.
        for (const char* name : {"Hidden/BlitCopy", "Hidden/CubeBlend"})
            if (Shader* shader = LoadBuiltinShader(m_Files, name))
                static_cast<ScriptMapper*>(mapper)->AddShader(*shader);
        m_Red = ProgramMaterial({FlatSkyProgram(1, 0, 0)}, "ZWrite Off Cull Off");
        ASSERT_NE(nullptr, m_Red);
        m_Settings->SetSkybox(m_Red);
        // The main camera looks at a quad 3 ahead of it.
        m_Camera->GetGameObject().GetTransform()->SetPosition(Vector3f(0, 0, -3));
    }
    void TearDown() override
    {
        GetCameraRenderHooks().renderSettingsSkybox = m_SavedSkyboxHook;
        gWatchedIndex = -1;
        gSky = nullptr;
        gRecursive = nullptr;
        m_Probes.clear();
        GetReflectionProbes().DestroyFreePoolEntries();
        GetReflectionProbes().UpdateData();
        SetManagerInContext(ManagerContext::kQualitySettings, m_PreviousQuality);
        SetManagerInContext(ManagerContext::kScriptMapper, m_PreviousMapper);
        GetGraphicsCapabilities() = m_Caps;
        // The copy and blend routines keep engine materials of the shaders this test loaded.
        dynamic_array<Object*> materials(kMemLabelTempAlloc);
        Object::FindObjectsOfType(Material::kClassID, materials, true);
        for (Object* object : materials) {
            const std::string name = static_cast<Material*>(object)->GetName();
            if (name == "Hidden/BlitCopy" || name == "Hidden/CubeBlend")
                DestroySingleObject(object);
        }
        if (m_MadePool) {
            GetRenderTexturePool().ReleaseAll();
            RenderTexturePool::CleanupClass();
        }
        SkyOnMesa::TearDown();
    }
    ReflectionProbe& Probe(const char* name, const Vector3f& position)
    {
        GameObject* holder = CreateGameObjectWithTransform(name);
        m_Objects.push_back(holder);
        holder->GetTransform()->SetPosition(position);
        m_Probes.push_back(std::make_unique<ReflectionProbe>());
        ReflectionProbe& probe = *m_Probes.back();
        probe.name = name;
        probe.transform = holder->GetTransform();
        probe.mode = ReflectionProbe::kModeRealtime;
        probe.resolution = 16;
        probe.hdr = false;
        GetReflectionProbes().AddProbe(probe);
        return probe;
    }
    // A cube render texture holding the sky of the material (rendered from the origin).
    RenderTexture* SkyCube(Material* sky)
    {
        ReflectionProbe shape;
        shape.resolution = 16;
        shape.hdr = false;
        RenderTexture* cube = CreateReflectionProbeRenderTexture(shape);
        EXPECT_NE(nullptr, cube);
        if (cube == nullptr)
            return nullptr;
        m_Assets.push_back(cube->GetInstanceID());
        Material* saved = m_Settings->GetSkyboxMaterial();
        m_Settings->SetSkybox(sky);
        EXPECT_TRUE(GetReflectionProbes().RenderSkyOnly(cube));
        m_Settings->SetSkybox(saved);
        return cube;
    }
    // A probe of the custom mode showing the texture, with a box of the size.
    ReflectionProbe& CustomProbe(const char* name, const Vector3f& position, const Vector3f& size, Texture* texture)
    {
        ReflectionProbe& probe = Probe(name, position);
        probe.mode = ReflectionProbe::kModeCustom;
        probe.customTexture = texture != nullptr ? texture->GetInstanceID() : 0;
        probe.size = size;
        return probe;
    }
    // The last frame drawn on a black background without a sky, the camera at the place.
    std::vector<uint8_t> FrameWithoutSky(const Vector3f& eye)
    {
        m_Settings->SetSkybox(nullptr);
        m_Camera->SetClearFlags(Camera::kClearSolidColor);
        m_Camera->GetGameObject().GetTransform()->SetPosition(eye);
        return RenderFrame();
    }
    // The frames of the player loop until the probe's refresh is done (at most 20).
    int FramesUntilRendered(ReflectionProbe& probe)
    {
        int frames = 0;
        while (probe.refreshPending && frames < 20) {
            RenderFrame();
            ++frames;
        }
        return frames;
    }

    GraphicsCaps m_Caps;
    bool m_MadePool = false;
    Object* m_PreviousQuality = nullptr;
    Object* m_PreviousMapper = nullptr;
    Material* m_Red = nullptr;
    Material* (*m_SavedSkyboxHook)() = GetCameraRenderHooks().renderSettingsSkybox;
    std::vector<std::unique_ptr<ReflectionProbe>> m_Probes;
};

} // namespace

TEST_F(ReflectionProbeOnMesa, ARealtimeProbeSeesTheRedSkyAndWithOneBounceOtherProbesShowBlack)
{
    ReflectionProbe& shiny = Probe("Shiny", Vector3f(0, 0, 10));
    ReflectionProbe& other = Probe("Other", Vector3f(0, 0, 14));
    // The other probe holds a cubemap of its own until the first renders.
    Object* cube = CreateObjectByClassID(Cubemap::kClassID, 0, kMemLabelBaseObject, kCreateAndRegister);
    m_Assets.push_back(cube->GetInstanceID());
    other.mode = ReflectionProbe::kModeCustom;
    other.customTexture = cube->GetInstanceID();
    m_Settings->SetReflectionBounces(1);
    GetReflectionProbes().UpdateData();
    gWatchedIndex = other.dataIndex;
    gSky = m_Red;
    GetCameraRenderHooks().renderSettingsSkybox = &WatchingSkybox;

    const uint32_t id = shiny.RenderProbe(ReflectionProbe::kNoTimeSlicing, nullptr, false);
    EXPECT_TRUE(shiny.refreshPending);
    EXPECT_EQ(1, FramesUntilRendered(shiny));
    EXPECT_TRUE(shiny.realtimeTextureValid);
    EXPECT_EQ(id, shiny.renderId);
    // While the probe rendered, the other probe's record was the black cube (none where this
    // program's device has no built-in textures); now its own texture again.
    const Texture* blackCube = GetBlackCubeTexture();
    EXPECT_EQ(blackCube != nullptr ? blackCube->GetInstanceID() : 0, gSeenRecord);
    EXPECT_EQ(cube->GetInstanceID(),
              GetReflectionProbes().GetCubeRecords()[static_cast<size_t>(other.dataIndex)].textureID);
    // The render targets went back to the pool.
    ASSERT_EQ(1u, GetReflectionProbes().GetPool().size());
    EXPECT_TRUE(GetReflectionProbes().GetPool()[0]->free);

    // The probe's texture on a quad in front of the camera reads red.
    Material* lookup = ProgramMaterial({PositionOnlyProgram(kCubeLookupStage)}, "Cull Off", "Geometry");
    ASSERT_NE(nullptr, lookup);
    lookup->SetTexture(FastPropertyName("_Cube").GetIndex(), shiny.GetTexture());
    Quad(lookup, Vector3f(0, 0, 0), 1.0f);
    m_Settings->SetSkybox(nullptr);
    m_Camera->SetClearFlags(Camera::kClearSolidColor);
    const std::vector<uint8_t> pixels = RenderFrame();
    EXPECT_EQ(Pixel(pixels, 32, 32), (std::vector<int>{255, 0, 0}));
    EXPECT_EQ(Pixel(pixels, 2, 2), (std::vector<int>{0, 0, 0}));
}

TEST_F(ReflectionProbeOnMesa, ATimeSlicedRefreshTakesEightFramesFaceByFaceAndThreeAllFacesAtOnce)
{
    ReflectionProbe& probe = Probe("Sliced", Vector3f(0, 0, 0));
    probe.RenderProbe(ReflectionProbe::kIndividualFaces, nullptr, false);
    EXPECT_EQ(8, FramesUntilRendered(probe));
    EXPECT_TRUE(probe.realtimeTextureValid);
    probe.RenderProbe(ReflectionProbe::kAllFacesAtOnce, nullptr, false);
    EXPECT_EQ(3, FramesUntilRendered(probe));

    // An every-frame probe asks for itself; its pending refresh is not asked for twice.
    probe.refreshMode = 1;
    probe.timeSlicingMode = ReflectionProbe::kAllFacesAtOnce;
    RenderFrame();
    EXPECT_TRUE(probe.refreshPending);
    const size_t queued = GetReflectionProbes().GetPendingTimeSliced().size();
    RenderFrame();
    EXPECT_EQ(queued - 1, GetReflectionProbes().GetPendingTimeSliced().size());

    // Without realtime probes in the quality level the requests wait.
    probe.refreshMode = 0;
    while (probe.refreshPending)
        RenderFrame();
    SetManagerInContext(ManagerContext::kQualitySettings, nullptr);
    probe.RenderProbe(ReflectionProbe::kAllFacesAtOnce, nullptr, false);
    for (int i = 0; i < 4; ++i)
        RenderFrame();
    EXPECT_TRUE(probe.refreshPending);
    EXPECT_EQ(3u, GetReflectionProbes().GetPendingTimeSliced().size());
}

TEST_F(ReflectionProbeOnMesa, TheShadowDistanceIsRestoredAndTheProbeCameraStaysHidden)
{
    const float distance = GetQualitySettingsPtr()->GetCurrentShadowDistance();
    ReflectionProbe& probe = Probe("Shadowed", Vector3f(0, 0, 0));
    probe.shadowDistance = distance + 17.0f;
    probe.RenderProbe(ReflectionProbe::kNoTimeSlicing, nullptr, false);
    EXPECT_EQ(1, FramesUntilRendered(probe));
    EXPECT_EQ(distance, GetQualitySettingsPtr()->GetCurrentShadowDistance());
    EXPECT_EQ(0, probeRenderDepth);
    Camera* camera = GetReflectionProbes().GetReflectionProbeCamera();
    ASSERT_NE(nullptr, camera);
    EXPECT_EQ(std::string("Reflection Probes Camera"), camera->GetGameObject().GetName());
    EXPECT_EQ(61, camera->GetGameObject().GetHideFlags());
    EXPECT_FALSE(camera->GetEnabled());
    EXPECT_EQ(camera, GetReflectionProbes().GetReflectionProbeCamera());
}

TEST_F(ReflectionProbeOnMesa, ARefreshAskedForWhileProbesRenderIsRefusedAsRecursive)
{
    ReflectionProbe& probe = Probe("Outer", Vector3f(0, 0, 0));
    ReflectionProbe& inner = Probe("Inner", Vector3f(0, 0, 5));
    gRecursive = &inner;
    gSky = m_Red;
    GetCameraRenderHooks().renderSettingsSkybox = &RecursingSkybox;
    gQueuedDuringRender = 99;
    LogCapture log;
    probe.RenderProbe(ReflectionProbe::kNoTimeSlicing, nullptr, false);
    EXPECT_EQ(1, FramesUntilRendered(probe));
    EXPECT_TRUE(log.Contains("Reflection Probe 'Inner' cannot schedule a refresh at this point. Recursive rendering "
                             "has been detected."));
    EXPECT_EQ(0u, gQueuedDuringRender);
    EXPECT_TRUE(GetReflectionProbes().GetPendingTimeSliced().empty());
    EXPECT_FALSE(inner.refreshPending);
    EXPECT_TRUE(GetReflectionProbes().CanSchedule());
}

TEST_F(ReflectionProbeOnMesa, AShinyQuadDrawsItsProbeWhichShowsTheSkyAndBlackWhereTheSecondProbeStands)
{
    // Seen from the first probe, a shiny quad stands 4 ahead in the second probe's box; the
    // second probe holds a green sky of its own.
    Material* green = ProgramMaterial({FlatSkyProgram(0, 1, 0)}, "ZWrite Off Cull Off");
    ASSERT_NE(nullptr, green);
    RenderTexture* greenCube = SkyCube(green);
    ASSERT_NE(nullptr, greenCube);
    ReflectionProbe& shiny = Probe("Shiny", Vector3f(0, 0, 10));
    shiny.size = Vector3f(6, 6, 6);
    CustomProbe("Other", Vector3f(0, 0, 14), Vector3f(6, 6, 6), greenCube);
    Material* mirror = ProgramMaterial({LocalPositionProgram(kMirrorStage)}, "Cull Off", "Geometry");
    ASSERT_NE(nullptr, mirror);
    Quad(mirror, Vector3f(0, 0, 14), 2.0f, "Far mirror");
    // The quad the main camera sees from close up, in the first probe's box only.
    Quad(mirror, Vector3f(0, 0, 9), 1.0f, "Near mirror");
    GetReflectionProbes().UpdateData();

    struct Case
    {
        int bounces;
        std::vector<int> middle;
    };
    // With one bounce the second probe shows black while the first renders; with two the
    // probes see each other's textures.
    for (const Case& c : {Case{1, {0, 0, 0}}, Case{2, {0, 255, 0}}}) {
        m_Settings->SetSkybox(m_Red);
        m_Camera->SetClearFlags(Camera::kClearSkybox);
        m_Settings->SetReflectionBounces(c.bounces);
        shiny.RenderProbe(ReflectionProbe::kNoTimeSlicing, nullptr, true);
        EXPECT_EQ(1, FramesUntilRendered(shiny));
        ASSERT_TRUE(shiny.realtimeTextureValid);

        const std::vector<uint8_t> pixels = FrameWithoutSky(Vector3f(0, 0, 7.5f));
        EXPECT_EQ(Pixel(pixels, 32, 32), c.middle) << "bounces " << c.bounces << ": the far mirror";
        for (const auto& [x, y] : {std::pair<int, int>{2, 32}, {61, 32}, {32, 2}, {2, 2}})
            EXPECT_EQ(Pixel(pixels, x, y), (std::vector<int>{255, 0, 0}))
                << "bounces " << c.bounces << ": the red sky at " << x << ", " << y;
    }
}

TEST_F(ReflectionProbeOnMesa, AQuadBetweenTwoProbesDrawsBothWithTheirBlend)
{
    Material* green = ProgramMaterial({FlatSkyProgram(0, 1, 0)}, "ZWrite Off Cull Off");
    ASSERT_NE(nullptr, green);
    RenderTexture* redCube = SkyCube(m_Red);
    RenderTexture* greenCube = SkyCube(green);
    ASSERT_TRUE(redCube != nullptr && greenCube != nullptr);
    // Equal importance, the quad half in each box: blend weight0 / (weight0 + weight1) =
    // 0.5; the red probe's centre is the nearer, so it takes slot 0.
    CustomProbe("Red", Vector3f(-0.5f, 0, 0), Vector3f(3, 4, 4), redCube);
    CustomProbe("Green", Vector3f(1.5f, 0, 0), Vector3f(3, 4, 4), greenCube);
    GetReflectionProbes().UpdateData();
    Material* twoProbes = ProgramMaterial({PositionOnlyProgram(kTwoProbeStage)}, "Cull Off", "Geometry");
    ASSERT_NE(nullptr, twoProbes);
    MeshRenderer& quad = Quad(twoProbes, Vector3f(0, 0, 0), 1.0f);
    std::vector<uint8_t> pixels = FrameWithoutSky(Vector3f(0, 0, -3));
    const std::vector<int> middle = Pixel(pixels, 32, 32);
    EXPECT_EQ(255, middle[0]);
    EXPECT_EQ(255, middle[1]);
    EXPECT_NEAR(128, middle[2], 1);

    // Reflection probes off for the renderer: the default reflection (none, so black) alone.
    quad.SetReflectionProbeUsage(0);
    pixels = RenderFrame();
    EXPECT_EQ(Pixel(pixels, 32, 32), (std::vector<int>{0, 0, 0}));
}

TEST_F(ReflectionProbeOnMesa, ACardProbeCopiesItsViewIntoItsOwnTextureOrItsTargetTexture)
{
    // A card probe at z 10 looks back along -z over a red background at a green quad
    // half as wide as its view; its far clip leaves out the quad that shows the result.
    ReflectionProbe& card = Probe("Card", Vector3f(0, 0, 10));
    card.type = ReflectionProbe::kTypeCard;
    card.clearFlags = Camera::kClearSolidColor;
    card.backgroundColor = ColorRGBA(1, 0, 0, 1);
    card.farClip = 7.0f;
    Quad(FlatColour(ColorRGBA(0, 1, 0, 1)), Vector3f(0, 0, 5), 0.5f, "Green");
    Material* lookup = ProgramMaterial({LocalPositionProgram(kCardLookupStage)}, "Cull Off", "Geometry");
    ASSERT_NE(nullptr, lookup);
    Quad(lookup, Vector3f(0, 0, 0), 1.0f, "Screen");
    const int32_t mainTex = FastPropertyName("_MainTex").GetIndex();
    GetReflectionProbes().UpdateData();
    // A cube render before (the sky alone, as the generated reflection does it) leaves the
    // probe camera with its own view again.
    ASSERT_NE(nullptr, SkyCube(m_Red));
    ASSERT_NE(nullptr, GetReflectionProbes().GetReflectionProbeCamera());
    EXPECT_TRUE(GetReflectionProbes().GetReflectionProbeCamera()->IsImplicitWorldToCameraMatrix());

    // Its own texture: the middle green, the edges red.
    card.RenderProbe(ReflectionProbe::kNoTimeSlicing, nullptr, false);
    EXPECT_EQ(1, FramesUntilRendered(card));
    ASSERT_TRUE(card.realtimeTextureValid);
    Texture* own = card.GetTexture();
    ASSERT_NE(nullptr, own);
    EXPECT_EQ(kTexDim2D, own->GetDimension());
    EXPECT_EQ(own->GetInstanceID(),
              GetReflectionProbes().GetCardRecords()[static_cast<size_t>(card.dataIndex)].textureID);
    lookup->SetTexture(mainTex, own);
    std::vector<uint8_t> pixels = FrameWithoutSky(Vector3f(0, 0, -1.5f));
    EXPECT_EQ(Pixel(pixels, 32, 32), (std::vector<int>{0, 255, 0}));
    EXPECT_EQ(Pixel(pixels, 1, 32), (std::vector<int>{255, 0, 0}));
    EXPECT_EQ(Pixel(pixels, 32, 62), (std::vector<int>{255, 0, 0}));

    // A target texture receives the copy instead, and the probe's own texture goes.
    ReflectionProbe shape;
    shape.type = ReflectionProbe::kTypeCard;
    shape.resolution = 16;
    shape.hdr = false;
    RenderTexture* target = CreateReflectionProbeRenderTexture(shape);
    ASSERT_NE(nullptr, target);
    m_Assets.push_back(target->GetInstanceID());
    card.RenderProbe(ReflectionProbe::kNoTimeSlicing, target, false);
    EXPECT_EQ(1, FramesUntilRendered(card));
    EXPECT_FALSE(card.realtimeTextureValid);
    EXPECT_EQ(0, card.realtimeTexture);
    lookup->SetTexture(mainTex, target);
    pixels = RenderFrame();
    EXPECT_EQ(Pixel(pixels, 32, 32), (std::vector<int>{0, 255, 0}));
    EXPECT_EQ(Pixel(pixels, 1, 32), (std::vector<int>{255, 0, 0}));
}

TEST_F(ReflectionProbeOnMesa, PoolEntriesAreReusedByTheirKeyAndTheFreeOnesGoWhenTheActiveSceneChanges)
{
    ReflectionProbe& first = Probe("First", Vector3f(0, 0, 0));
    ReflectionProbe& same = Probe("Same", Vector3f(0, 0, 5));
    ReflectionProbe& larger = Probe("Larger", Vector3f(0, 0, 9));
    larger.resolution = 32;
    first.RenderProbe(ReflectionProbe::kNoTimeSlicing, nullptr, false);
    EXPECT_EQ(1, FramesUntilRendered(first));
    same.RenderProbe(ReflectionProbe::kNoTimeSlicing, nullptr, false);
    EXPECT_EQ(1, FramesUntilRendered(same));
    ASSERT_EQ(1u, GetReflectionProbes().GetPool().size()) << "the same key takes the free entry";
    larger.RenderProbe(ReflectionProbe::kNoTimeSlicing, nullptr, false);
    EXPECT_EQ(1, FramesUntilRendered(larger));
    ASSERT_EQ(2u, GetReflectionProbes().GetPool().size());

    // A refresh in flight keeps its entry; the free one goes with the scene change.
    first.RenderProbe(ReflectionProbe::kAllFacesAtOnce, nullptr, false);
    RenderFrame();
    ASSERT_NE(nullptr, first.poolEntry);
    GetEngineCallbacks().onActiveSceneChanged.Invoke(0, 1);
    ASSERT_EQ(1u, GetReflectionProbes().GetPool().size());
    EXPECT_EQ(first.poolEntry, GetReflectionProbes().GetPool()[0]);
    EXPECT_EQ(2, FramesUntilRendered(first));
    EXPECT_TRUE(first.realtimeTextureValid);
}
