// The in-game controller with a camera rig built in a loaded level, driven each frame of the
// player loop by the root manager at the fixed step: its conversions between the virtual
// screen and the field, the render texture per quality, the stage states, the pause button
// and the eased view follow.
#include <gtest/gtest.h>

#include "Game/InGame/control/tests/ControlFixture.h"
#include "Game/framework/effects/PostEffectE.h"
#include "Runtime/objects/gameobject/Destruction.h"
#include "Runtime/scripting/ManagedWrappers.h"
#include "Runtime/shaders/assets/Shader.h"

namespace ControlTests {

std::function<void()> gTouch;
int32_t gSeed = 0;
int32_t FixedSeed()
{
    return gSeed;
}

// A hostile projectile of the bullet pool that records how it was cleared.
class ClearProbe final : public Game::Actor, public virtual Game::InGame::IClearable
{
    TARNIC_CLASS(ClearProbe, Game::Actor)

public:
    void OnInit() override {}
    void OnRelease() override {}
    void OnActivate(int32_t) override { m_Cancels = 0; }
    void OnDeactivate() override {}
    bool OnUpdate(int32_t, float) override { return true; }
    bool get_IsHostile() override { return true; }
    void Cancel(bool, int32_t itemKind, int32_t itemIndex) override
    {
        ++m_Cancels;
        m_ItemKind = itemKind;
        m_ItemIndex = itemIndex;
    }

    int32_t m_Cancels;
    int32_t m_ItemKind;
    int32_t m_ItemIndex;
};

} // namespace ControlTests

TARNIC_DEFINE_CLASS(ControlTests::ClearProbe, "GameTests", "ClearProbe", [](TarnicClassBuilder& b) {
    TARNIC_IMPLEMENTS(b, ControlTests::ClearProbe, Game::InGame::IClearable);
    TARNIC_VIRTUAL_METHOD(b, ControlTests::ClearProbe, OnInit);
    TARNIC_VIRTUAL_METHOD(b, ControlTests::ClearProbe, OnRelease);
    TARNIC_VIRTUAL_METHOD(b, ControlTests::ClearProbe, OnActivate);
    TARNIC_VIRTUAL_METHOD(b, ControlTests::ClearProbe, OnDeactivate);
    TARNIC_VIRTUAL_METHOD(b, ControlTests::ClearProbe, OnUpdate);
})

TARNIC_DEFINE_CLASS(ControlTests::ControlDriver, "GameTests", "ControlDriver", [](TarnicClassBuilder& b) {
    TARNIC_METHOD(b, ControlTests::ControlDriver, Update);
    TARNIC_METHOD(b, ControlTests::ControlDriver, LateUpdate);
})

namespace {

using ControlTests::ControlDriver;
using Game::GameManager;
using Game::InGame::CameraRig;
using Game::InGame::InGameControl;
using Game::InGame::InGameSystem;
using Game::InGame::PlayerManager;
using VorlaEngine::Camera;
using VorlaEngine::GameObject;
using VorlaEngine::Vector3;

using ControlTests::Control;
using ControlTests::gSeed;

TEST_F(Control, TheRigSetsUpTheCamerasAndTheConversionsMeetOnTheVirtualScreen)
{
    EXPECT_TRUE(m_Control->camerasReady);
    EXPECT_FLOAT_EQ(431.43881f, m_Control->fieldCameraHeight);
    EXPECT_FLOAT_EQ(235.55890f, m_Control->backgroundCameraHeight);
    EXPECT_FLOAT_EQ(532.0f, m_Control->fieldCamera->get_farClipPlane());
    EXPECT_FLOAT_EQ(15.0f, m_Control->fieldCamera->get_fieldOfView());
    EXPECT_FLOAT_EQ(60.0f, m_Control->backgroundCamera->get_fieldOfView());
    EXPECT_EQ(m_Control->renderTexture.Get(), m_Control->fieldCamera->get_targetTexture().Get());
    EXPECT_EQ(nullptr, m_Control->stageRoot->get_parent().Get());
    EXPECT_TRUE(CameraRig::GetStatics().instance);

    // The field camera looks down on the plane y = 0 from its height.
    Ref<Camera> field = m_Control->fieldCamera;
    const Vector3 centre =
        InGameControl::WorldToScreen(field, field->ViewportToWorldPoint(Vector3(0.5f, 0.5f, 431.43881f)));
    EXPECT_NEAR(0, centre.x, 1e-2f);
    EXPECT_NEAR(0, centre.y, 1e-2f);
    EXPECT_EQ(0, centre.z);
    const Vector3 corner = InGameControl::WorldToScreen(field, field->ViewportToWorldPoint(Vector3(1, 1, 431.43881f)));
    EXPECT_NEAR(320, corner.x, 0.1f);
    EXPECT_NEAR(568, corner.y, 0.1f);

    // Virtual point -> field -> virtual point; the field spans about 64 x 113.6 units (the
    // texture's 9:16 is a little narrower than the virtual screen's 640:1136).
    struct Case
    {
        float offset;
        Vector3 screen;
        Vector3 field; // where it lands on the field (checked when the field camera is at rest)
    };
    for (const Case& c :
         {Case{0, Vector3(100, -200, 0), Vector3(10, 0, -20)}, Case{0, Vector3(320, 568, 0), Vector3(32, 0, 56.8f)},
          Case{50, Vector3(50, 0, 0), Vector3(0, 0, 0)}}) {
        m_Control->viewOffset = Vector3(c.offset, 0, 0);
        const Vector3 world = m_Control->ViewportToWorld(c.screen);
        EXPECT_NEAR(c.field.x, world.x, 0.1f) << c.screen.x;
        EXPECT_NEAR(0, world.y, 1e-2f);
        EXPECT_NEAR(c.field.z, world.z, 0.1f);
        if (c.offset == 0) {
            const Vector3 back = InGameControl::WorldToScreen(field, world);
            EXPECT_NEAR(c.screen.x, back.x, 0.1f);
            EXPECT_NEAR(c.screen.y, back.y, 0.1f);
        }
    }

    // The culling planes are the four sides only: depth never puts a point off screen.
    m_Control->UpdateCamera(0);
    EXPECT_FALSE(m_Control->IsOffScreen(Vector3(0, 0, 0)));
    EXPECT_FALSE(m_Control->IsOffScreen(Vector3(0, -5000, 0)));
    EXPECT_FALSE(m_Control->IsOffScreen(Vector3(0, 1000, 0)));
    EXPECT_TRUE(m_Control->IsOffScreen(Vector3(5000, 0, 0)));
    EXPECT_TRUE(m_Control->IsOffScreen(Vector3(0, 0, -5000)));

    m_Control->ReleaseCameras();
    EXPECT_FALSE(m_Control->camerasReady);
    EXPECT_FALSE(m_Control->fieldCamera);
    EXPECT_FALSE(CameraRig::GetStatics().instance);
}

TEST_F(Control, TheRenderTextureFollowsTheQualityAndKeepsOneOfTheSameHeight)
{
    struct Case
    {
        int quality;
        int width, height, shadows;
        bool logged;
    };
    for (const Case& c : {Case{0, 450, 800, 0, false}, Case{1, 540, 960, 0, false}, Case{2, 720, 1280, 1, false},
                          Case{3, 720, 1280, 2, false}, Case{7, 540, 960, 0, true}}) {
        Ref<InGameControl> control = TarnicNew<InGameControl>();
        Save()->qualityLevel = c.quality;
        LogCapture log;
        control->SetupRenderTexture();
        EXPECT_EQ(c.width, control->renderTexture->get_width()) << c.quality;
        EXPECT_EQ(c.height, control->renderTexture->get_height()) << c.quality;
        if (QualitySettings* quality = GetQualitySettingsPtr()) {
            EXPECT_EQ(c.shadows, quality->GetCurrent().shadowResolution) << c.quality;
        }
        EXPECT_EQ(c.logged, log.Contains("quality index 7 is outside 0-3")) << c.quality;
        control->Release();
    }

    // Quality 3 over a 720 x 1280 texture of quality 2: nothing changes.
    Ref<InGameControl> control = TarnicNew<InGameControl>();
    Save()->qualityLevel = 2;
    control->SetupRenderTexture();
    Ref<VorlaEngine::RenderTexture> kept = control->renderTexture;
    Save()->qualityLevel = 3;
    control->SetupRenderTexture();
    EXPECT_EQ(kept.Get(), control->renderTexture.Get());
    if (QualitySettings* quality = GetQualitySettingsPtr()) {
        EXPECT_EQ(1, quality->GetCurrent().shadowResolution);
    }
    control->Release();
    EXPECT_FALSE(control->renderTexture);
}

TEST_F(Control, StagesRunThroughTheStatesInThePlayerLoop)
{
    struct Case
    {
        const char* what;
        int stage;
        std::function<void(InGameControl&)> act;
        int stateAfter; // once the act's fades (at most 1.5 s) have run
        int stageAfter; // the save's stage once the states settle
        int gameOvers;  // the save's game-over count
        int scene;      // the scene asked for (-1: none)
    };
    const std::vector<Case> cases = {
        {"no live player", 3, [](InGameControl& c) { c.BeginPlay(false); }, InGameControl::kGameOver, 3, 1, -1},
        {"stage 1 cleared", 1,
         [](InGameControl& c) {
             c.BeginPlay(false);
             c.StageClear();
             c.ProceedFromResults();
         },
         InGameControl::kLeft, 2, 0, InGameControl::kInGameScene},
        {"stage 5 cleared", 5,
         [](InGameControl& c) {
             c.BeginPlay(false);
             c.StageClear();
             c.ProceedFromResults();
         },
         InGameControl::kLeft, 5, 0, InGameControl::kEndingScene},
        {"to the title", 2, [](InGameControl& c) { c.ReturnToTitle(); }, InGameControl::kLeft, 2, 0,
         InGameControl::kTitleScene},
    };
    for (const Case& c : cases) {
        Save()->stage = c.stage;
        Save()->gameOverCount = 0;
        gSeed = 0;
        m_Control->BeginStage();
        EXPECT_EQ(InGameControl::kStageStart, m_Control->state) << c.what;
        c.act(*m_Control);
        Frames(120);
        EXPECT_EQ(c.stateAfter, m_Control->state) << c.what;
        EXPECT_EQ(c.stageAfter, Save()->stage) << c.what;
        EXPECT_EQ(c.gameOvers, Save()->gameOverCount) << c.what;
        if (c.scene >= 0) {
            EXPECT_EQ(c.scene, m_Manager->m_Scenes->GetSceneIndex()) << c.what;
        }
        if (c.stage <= 4 && c.scene == InGameControl::kInGameScene) {
            EXPECT_TRUE(Save()->flags[c.stage]) << c.what;
        }
    }
}

TEST_F(Control, RestartGoesStraightToPlayWithoutDialogueAndShowsTheBannerWithIt)
{
    // The banner path (dialogue on) enters state 1 of the state machine: not in this fixture.
    for (bool dialogue : {false}) {
        Save()->gameOption = dialogue;
        m_Control->BeginStage();
        m_Control->ResumeFromMenu();
        EXPECT_EQ(InGameControl::kRestart, m_Control->state);
        Frame(1.0 / 60);
        // Straight back into play within the same frame.
        EXPECT_EQ(dialogue ? InGameControl::kStageStart : InGameControl::kPlaying, m_Control->state) << dialogue;
    }
}

TEST_F(Control, TheSeedOfEveryStageStartIsTheClocksMillisecond)
{
    for (int32_t seed : {0, 517, 999}) {
        gSeed = seed;
        m_Control->BeginStage();
        EXPECT_EQ(seed, GameManager::GetStatics().StartMillisecond);
    }
    InGameControl::SetSeedSource(nullptr);
    m_Control->BeginStage();
    EXPECT_GE(GameManager::GetStatics().StartMillisecond, 0);
    EXPECT_LE(GameManager::GetStatics().StartMillisecond, 999);
}

TEST_F(Control, ThePauseButtonPausesOnlyInPlayWithALivePlayer)
{
    bool touching = false;
    ControlTests::gTouch = [&] {
        if (!touching)
            return;
        m_Manager->m_TouchFlags = Game::kTouchDown | Game::kTouchBegan;
        m_Manager->m_TouchPosition = Vector3(230 + 30, 503 - 30, 0);
        touching = false;
    };
    auto touch = [&] {
        touching = true;
        Frame(1.0 / 60);
    };
    struct Case
    {
        const char* what;
        bool live, allowed;
        int state;
        bool pauses;
    };
    for (const Case& c : {Case{"in play", true, true, InGameControl::kPlaying, true},
                          Case{"no player", false, true, InGameControl::kPlaying, false},
                          Case{"locked", true, false, InGameControl::kPlaying, false},
                          Case{"banner", true, true, InGameControl::kStageStart, false}}) {
        m_Control->BeginStage();
        m_Control->state = c.state;
        m_Players->m_ActiveCount = c.live ? 1 : 0;
        m_Control->SetPauseLock(c.allowed);
        touch();
        EXPECT_EQ(c.pauses, m_Control->get_IsPaused()) << c.what;
        EXPECT_EQ(c.pauses, GameManager::IsPaused()) << c.what;
        if (c.pauses) {
            EXPECT_EQ(InGameControl::kStatusBarOverLayer, m_Manager->m_StatusBar->m_SortingLayer);
            // Touching it again closes the pause display.
            touch();
            EXPECT_FALSE(m_Control->get_IsPaused());
            EXPECT_EQ(InGameControl::kStatusBarPlayLayer, m_Manager->m_StatusBar->m_SortingLayer);
            GameManager::Resume();
        }
    }
    // A touch away from the button does nothing.
    m_Control->BeginStage();
    m_Control->state = InGameControl::kPlaying;
    m_Players->m_ActiveCount = 1;
    ControlTests::gTouch = [&] {
        m_Manager->m_TouchFlags = Game::kTouchDown | Game::kTouchBegan;
        m_Manager->m_TouchPosition = Vector3(230 - 50, 503, 0);
    };
    Frame(1.0 / 60);
    EXPECT_FALSE(m_Control->get_IsPaused());
}

TEST_F(Control, TheFollowFactorAppliesAtOnceOrEasesOverGameTime)
{
    m_Control->UpdateCamera(100);
    m_Control->SetFollowFactor(0, 0, 0);
    EXPECT_EQ(0, m_Control->followFactor);
    EXPECT_EQ(0, m_Control->viewOffset.x);

    m_Control->SetFollowFactor(1, 2, 0);
    m_Control->state = InGameControl::kLeft;
    for (int frame = 1; frame <= 150; ++frame) {
        Frame(1.0 / 60);
        const float t = std::min(frame * Game::kTick / 2.0f, 1.0f);
        ASSERT_NEAR(Game::Easing::InOutQuad(0, 1, t), m_Control->followFactor, 1e-4f) << frame;
        ASSERT_NEAR(100 * m_Control->followFactor, m_Control->viewOffset.x, 1e-3f) << frame;
    }
    EXPECT_FLOAT_EQ(1, m_Control->followFactor);
}

// ---------------------------------------------------------------------------------------
// Shake, fight clock, bullet clearing and emission

class Services : public Control
{
protected:
    void SetUp() override
    {
        Control::SetUp();
        // A state that runs only the controller's own frame work.
        m_Control->state = InGameControl::kLeft;
    }
    Vector3 CameraAt() { return m_Control->backgroundCameraTransform->get_localPosition(); }
    void Pause(bool on)
    {
        if (on)
            GameManager::Pause(false);
        else
            GameManager::Resume();
    }
    // Ten holders of three particle systems each, as the controller's Initialize makes them.
    void MakeHolders()
    {
        const int32_t n = 10;
        m_Control->holderCount = n;
        m_Control->holderParticles = Array<Ref<Array<Ref<VorlaEngine::ParticleSystem>>>>::New(n);
        m_Control->holderTransforms = Array<Ref<VorlaEngine::Transform>>::New(n);
        m_Control->holderParticleCounts = Array<int32_t>::New(n);
        for (int32_t i = 0; i < n; ++i) {
            Ref<GameObject> holder = TarnicNew<GameObject>(tarnic_string_new("Holder"));
            Ref<Array<Ref<VorlaEngine::ParticleSystem>>> systems = Array<Ref<VorlaEngine::ParticleSystem>>::New(3);
            for (int32_t j = 0; j < 3; ++j) {
                Ref<GameObject> child = TarnicNew<GameObject>(tarnic_string_new("System"));
                child->get_transform()->SetParent(holder->get_transform(), false);
                systems[j] = child->AddComponent<VorlaEngine::ParticleSystem>();
            }
            m_Control->holderParticles[i] = systems;
            m_Control->holderTransforms[i] = holder->get_transform();
            m_Control->holderParticleCounts[i] = 3;
        }
    }
    int32_t Particles(int32_t holder, int32_t system)
    {
        return m_Control->holderParticles[holder][system]->get_particleCount();
    }
};

TEST_F(Services, TheShakeDrawsAnOffsetEveryOtherFrameAndEndsAtTheRestingCamera)
{
    const Vector3 rest = CameraAt();
    m_Control->Shake(false, 0.5f, 10);
    std::vector<Vector3> offsets;
    int frames = 0;
    while (m_Control->get_IsShaking() && frames < 40) {
        Frames(1);
        ++frames;
        offsets.push_back(m_Control->shakeOffset);
        if (m_Control->get_IsShaking()) {
            ASSERT_LE(Vector3::Magnitude(offsets.back()), 10.0f + 1e-4f) << frames;
            ASSERT_NEAR(rest.x + offsets.back().x, CameraAt().x, 1e-3f) << frames;
        }
    }
    // 0.5 s at the fixed step: the shake is over in frame 30 (or 31 by rounding).
    EXPECT_GE(frames, 30);
    EXPECT_LE(frames, 31);
    // The first offset in the first frame after the call, a new one every second frame.
    EXPECT_NE(0.0f, Vector3::Magnitude(offsets[0]));
    for (size_t f = 1; f + 1 < offsets.size(); ++f) {
        if (f % 2 == 1)
            EXPECT_EQ(offsets[f - 1].x, offsets[f].x) << f;
        else
            EXPECT_NE(offsets[f - 1].x, offsets[f].x) << f;
    }
    EXPECT_EQ(rest.x, CameraAt().x);
    EXPECT_EQ(rest.y, CameraAt().y);
    EXPECT_EQ(rest.z, CameraAt().z);
    EXPECT_EQ(0.0f, Vector3::Magnitude(m_Control->shakeOffset));
}

TEST_F(Services, APausedGameFreezesTheShakeAndTheFightClock)
{
    m_Control->Shake(false, 0.5f, 10);
    m_Control->SetClockRunning(true);
    Frames(3);
    const float remaining = m_Control->shakeRemaining;
    const float clock = m_Control->get_ClockTime();
    const Vector3 at = CameraAt();
    EXPECT_NEAR(3 * Game::kTick, clock, 1e-5f);
    Pause(true);
    Frames(60);
    EXPECT_TRUE(m_Control->get_IsShaking());
    EXPECT_EQ(remaining, m_Control->shakeRemaining);
    EXPECT_EQ(clock, m_Control->get_ClockTime());
    EXPECT_EQ(at.x, CameraAt().x);
    Pause(false);
    Frames(2);
    EXPECT_LT(m_Control->shakeRemaining, remaining);
    EXPECT_GT(m_Control->get_ClockTime(), clock);
}

// The background camera's overlay and ring as the scene gives them (each with a shader):
// the overlay's strength is its quality's, a damaged quality reads as 1; the ring grows by
// the game time while switched on, stands still while paused and switches itself off past
// its end.
TEST_F(Services, TheOverlayTakesItsQualitysStrengthAndTheRingGrowsWithTheGameTime)
{
    ::Shader* shader =
        static_cast<::Shader*>(CreateObjectByClassID(::Shader::kClassID, 0, kMemLabelBaseObject, kCreateAndRegister));
    Ref<VorlaEngine::Shader> managed = static_cast<VorlaEngine::Shader*>(GetManagedWrapper(shader));
    Ref<GameObject> background = m_Control->backgroundCamera->get_gameObject();
    Ref<Game::PostEffectE> overlay = background->AddComponent<Game::PostEffectE>();
    overlay->m_Shader = managed;
    Ref<Game::PostEffectF> ring = background->GetComponent<Game::PostEffectF>();
    ring->m_Shader = managed;
    // As in the scene, the engine has started both (which turns them off) before the set-up
    // binds them.
    ring->set_enabled(true);
    Frames(1);
    std::vector<int32_t> made;
    const auto setUp = [&](int32_t quality) {
        m_Control->ReleaseCameras();
        Save()->qualityLevel = quality;
        m_Control->SetupCameras();
        for (Ref<VorlaEngine::Object> object :
             {Ref<VorlaEngine::Object>(overlay->m_Material.Get()), Ref<VorlaEngine::Object>(ring->m_Material.Get()),
              Ref<VorlaEngine::Object>(ring->m_ProfileTexture.Get())})
            if (object)
                made.push_back(object->GetInstanceID());
    };

    const Ref<Array<float>> values = Game::GameConfig::GetStatics().overlayValues;
    ASSERT_EQ(4, values->GetLength());
    for (int32_t quality : {0, 1, 2, 3, 7}) {
        setUp(quality);
        ASSERT_EQ(overlay.Get(), m_Control->colourOverlay.Get());
        EXPECT_EQ(values[quality == 7 ? 1 : quality], overlay->GetValue()) << quality;
    }
    EXPECT_NE(values[0], values[1]) << "the low quality's strength is its own";

    setUp(1);
    ASSERT_TRUE(VorlaEngine::Object::op_Implicit(ring->m_Material));
    EXPECT_FALSE(m_Control->IsBackgroundExtraEnabled());
    Frames(5);
    EXPECT_EQ(0.0f, ring->m_Ring.z) << "switched off, it stands";
    ring->Begin(Vector3(0.5f, 0.5f, 0));
    ASSERT_EQ(ring.Get(), m_Control->backgroundExtra.Get());
    EXPECT_TRUE(m_Control->IsBackgroundExtraEnabled());
    Frames(30);
    EXPECT_NEAR(0.066668f + 30 * Game::kTick, ring->m_Ring.z, 1e-4f);
    const float grown = ring->m_Ring.z;
    Pause(true);
    Frames(20);
    EXPECT_EQ(grown, ring->m_Ring.z);
    Pause(false);
    Frames(25);
    EXPECT_TRUE(m_Control->IsBackgroundExtraEnabled());
    Frames(5);
    EXPECT_FALSE(m_Control->IsBackgroundExtraEnabled()) << "past its end it switches itself off";

    // The rig's objects outlive the test: it takes back what it added to them.
    m_Control->ReleaseCameras();
    made.push_back(overlay->GetInstanceID());
    ring->m_Shader = nullptr;
    for (int32_t id : made)
        if (::Object* object = ::Object::IDToPointer(id))
            DestroyObjectImmediate(object);
    DestroySingleObject(shader);
}

TEST_F(Services, EveryClockStartRestartsAtZeroAndTheClockRunsWithGameTime)
{
    m_Control->SetClockRunning(true);
    Frames(10);
    EXPECT_NEAR(10 * Game::kTick, m_Control->get_ClockTime(), 1e-5f);
    m_Control->SetClockRunning(true);
    EXPECT_EQ(0.0f, m_Control->get_ClockTime());
    EXPECT_TRUE(m_Control->get_ClockRunning());
    Frames(4);
    EXPECT_NEAR(4 * Game::kTick, m_Control->get_ClockTime(), 1e-5f);
    m_Control->SetClockRunning(false);
    Frames(4);
    EXPECT_EQ(0.0f, m_Control->get_ClockTime());
    EXPECT_FALSE(m_Control->get_ClockRunning());
}

TEST_F(Services, ClearingTwiceKeepsTheWindowOpenASecondAfterTheSecondCallAndClearsThroughThePool)
{
    const std::string path = m_Folder / "projectiles.assets";
    ASSERT_TRUE(GameTests::WritePoolDefinitionFile(path, {{4}}, ControlTests::ClearProbe::StaticClass()));
    m_Paths.push_back(path);
    Ref<Game::InGame::BulletPool> pool = TarnicNew<Game::InGame::BulletPool>();
    pool->Create(Game::InGame::BulletPool::kKind, GameTests::ReadPoolDefinitionFile(path));
    InGameSystem::GetStatics().projectilePool = pool;
    std::vector<Ref<Game::Actor>> live(3);
    for (Ref<Game::Actor>& item : live)
        ASSERT_TRUE(pool->Spawn(0, item, 0, 0, 0));

    m_Control->ClearBullets(2, 1);
    for (Ref<Game::Actor>& item : live) {
        auto* probe = static_cast<ControlTests::ClearProbe*>(item.Get());
        EXPECT_EQ(1, probe->m_Cancels);
        EXPECT_EQ(2, probe->m_ItemKind);
        EXPECT_EQ(1, probe->m_ItemIndex);
    }
    Frames(30);
    EXPECT_TRUE(m_Control->get_IsClearingBullets());
    m_Control->ClearBullets(0, 0);
    EXPECT_EQ(2, static_cast<ControlTests::ClearProbe*>(live[0].Get())->m_Cancels);
    Frames(58);
    EXPECT_TRUE(m_Control->get_IsClearingBullets());
    Frames(3);
    EXPECT_FALSE(m_Control->get_IsClearingBullets());
}

TEST_F(Services, TheThrottledHitShowsOnEveryTenthCallAndItsSoundOnEverySecondShowing)
{
    MakeHolders();
    // From construction: the sound comes on calls 11, 31, 51.
    std::vector<int> shows, sounds;
    for (int call = 1; call <= 60; ++call) {
        const bool soundBefore = m_Control->throttleSound;
        const int before = Particles(7, 2);
        m_Control->EmitThrottled(10, 20);
        if (Particles(7, 2) > before)
            shows.push_back(call);
        if (soundBefore && !m_Control->throttleSound)
            sounds.push_back(call);
    }
    EXPECT_EQ((std::vector<int>{1, 11, 21, 31, 41, 51}), shows);
    EXPECT_EQ((std::vector<int>{11, 31, 51}), sounds);
    EXPECT_EQ(Vector3(10, 20, 100), m_Control->holderTransforms[7]->get_localPosition());

    // After a reset: 20 calls show twice with one sound (the alternation runs on).
    m_Control->ResetStage();
    m_Control->throttleSound = false;
    int showings = 0, plays = 0;
    for (int call = 1; call <= 20; ++call) {
        const bool soundBefore = m_Control->throttleSound;
        const int before = Particles(7, 0);
        m_Control->EmitThrottled(0, 0);
        showings += Particles(7, 0) > before;
        plays += soundBefore && !m_Control->throttleSound;
    }
    EXPECT_EQ(2, showings);
    EXPECT_EQ(1, plays);
}

TEST_F(Services, LowQualityDropsTheOptionalEffectsAndKeepsTheOtherEmitters)
{
    MakeHolders();
    for (bool low : {false, true}) {
        SCOPED_TRACE(low);
        m_Control->ResetStage();
        m_Control->lowQuality = low;
        for (int i = 0; i < 20; ++i)
            m_Control->EmitAt(0, 0, 30);
        m_Control->EmitRotated(true, true, 5, 6, 45);
        m_Control->EmitToward(Vector3(1, 0, 0), 0, 1, 2);
        m_Control->EmitOriented(3, 4, Game::GameConfig::GetStatics().rotationIdentity);
        if (low) {
            // No effect components are bound here: a forward that ran would fail.
            m_Control->StartScreenEffect(Vector3(0.5f, 0.5f, 0));
            m_Control->StartScreenWave(Vector3(0.5f, 0.5f, 0), 0.3f);
        }
        EXPECT_EQ(low, Particles(0, 0) == 0);
        EXPECT_EQ(10, Particles(2, 0));
        EXPECT_EQ(low ? 0 : 3, Particles(2, 1));
        EXPECT_EQ(1, Particles(InGameControl::GetStatics().emitTable[0], 0));
        EXPECT_EQ(5, Particles(8, 0));
    }
}

// ---------------------------------------------------------------------------------------
// Actor effects through the effect pool's TickAll in the player loop

class ActorEffects : public Services
{
protected:
    enum Row : int32_t
    {
        kPauseOnly,
        kPart,
        kFade,
        kPop,
        kKeptPart,
    };
    void SetUp() override
    {
        Services::SetUp();
        Ref<VorlaEngine::Texture2D> texture = TarnicNew<VorlaEngine::Texture2D>(128, 16);
        m_Sprite =
            VorlaEngine::Sprite::Create(texture, VorlaEngine::Rect(0, 0, 120, 16), VorlaEngine::Vector2(0.5f, 0.5f));
        Ref<Game::DataAsset> list = TarnicNew<Game::DataAsset>();
        list->m_Entries = Array<Ref<Game::DataAsset::Entry>>::New(5);
        list->m_Entries[kPauseOnly] = Entry(Prefab<Game::InGame::PauseOnlyActor>(false, false), 1);
        list->m_Entries[kPart] = Entry(Prefab<Game::InGame::SpritePart>(true, false), 3);
        list->m_Entries[kFade] = Entry(Prefab<Game::InGame::SpriteFadeEffect>(true, false), 1);
        list->m_Entries[kPop] = Entry(Prefab<Game::InGame::SpritePopEffect>(false, true), 1);
        list->m_Entries[kKeptPart] = Entry(Prefab<Game::InGame::SpritePart>(true, false), 1);
        m_Pool = TarnicNew<Game::InGame::EffectPool>();
        m_Pool->Create(2, list);
        m_Pool->Prewarm(3);
        InGameSystem::GetStatics().effectPool = m_Pool;
        Ref<Game::InGame::EffectPool> pool = m_Pool;
        ControlTests::gTouch = [this, pool] { pool->TickAll(m_Manager->m_ScaledFrameTime); };
    }
    Ref<Game::DataAsset::Entry> Entry(Ref<GameObject> prefab, int32_t count)
    {
        return TarnicNew<Game::DataAsset::Entry>(tarnic_string_new("row"), prefab, count);
    }
    template <typename T> Ref<GameObject> Prefab(bool ownRenderer, bool childRenderer)
    {
        Ref<GameObject> prefab = TarnicNew<GameObject>(tarnic_string_new("EffectPrefab"));
        if (ownRenderer) {
            Ref<VorlaEngine::SpriteRenderer> r = prefab->AddComponent<VorlaEngine::SpriteRenderer>();
            r->set_sortingOrder(40);
        }
        if (childRenderer) {
            Ref<GameObject> child = TarnicNew<GameObject>(tarnic_string_new("Sprite"));
            child->get_transform()->SetParent(prefab->get_transform(), false);
            child->AddComponent<VorlaEngine::SpriteRenderer>()->set_sprite(m_Sprite);
        }
        Ref<T> actor = prefab->AddComponent<T>();
        if constexpr (std::is_same_v<T, Game::InGame::SpriteFadeEffect>)
            actor->renderer = prefab->GetComponent<VorlaEngine::SpriteRenderer>();
        return prefab;
    }
    template <typename T> Ref<T> Spawn(int32_t row)
    {
        Ref<Game::Actor> item;
        if (!m_Pool->Spawn(row, item, 1, 2, 3))
            return nullptr;
        return TarnicCast<T>(item.Get());
    }

    Ref<VorlaEngine::Sprite> m_Sprite;
    Ref<Game::InGame::EffectPool> m_Pool;
};

TEST_F(ActorEffects, ABusyPrefabGivesNoActorAndNoError)
{
    LogCapture log;
    EXPECT_TRUE(Spawn<Game::InGame::SpriteFadeEffect>(kFade));
    EXPECT_FALSE(Spawn<Game::InGame::SpriteFadeEffect>(kFade));
    EXPECT_FALSE(m_Pool->SpawnAt(kFade, 0, 0, 0));
    Frames(1);
    EXPECT_EQ(1, m_Pool->GetActiveCount());
    EXPECT_TRUE(log.Problems().empty());
}

TEST_F(ActorEffects, SortingOrderIsTheBasePlusTheListIndexAndFollowsTheShrinkingList)
{
    using Game::InGame::SpritePart;
    Ref<SpritePart> first = Spawn<SpritePart>(kPart);
    Ref<SpritePart> second = Spawn<SpritePart>(kPart);
    EXPECT_EQ(40, first->renderer->get_sortingOrder());
    EXPECT_EQ(41, second->renderer->get_sortingOrder());
    first->SetSprite(m_Sprite, Game::GameConfig::GetStatics().colorWhite);
    first->FadeOut(0, 0.1f);
    second->FadeOut(2, 0.5f);
    Frames(8);
    EXPECT_FALSE(first->IsActive());
    ASSERT_TRUE(second->IsActive());
    EXPECT_EQ(40, second->renderer->get_sortingOrder());
}

TEST_F(ActorEffects, ThePauseOnlyActorLivesExactlyWhileTheGameIsPaused)
{
    using Game::InGame::PauseOnlyActor;
    Ref<PauseOnlyActor> idle = Spawn<PauseOnlyActor>(kPauseOnly);
    Frames(1);
    EXPECT_FALSE(idle->IsActive());
    Pause(true);
    Ref<PauseOnlyActor> actor = Spawn<PauseOnlyActor>(kPauseOnly);
    ASSERT_TRUE(actor);
    Frames(30);
    EXPECT_TRUE(actor->IsActive());
    Pause(false);
    Frames(1);
    EXPECT_FALSE(actor->IsActive());
}

TEST_F(ActorEffects, TheKeptEffectIsReactivatedWhenIdleAndReturnedEvenWhenNoneIsFree)
{
    Ref<Array<int32_t>> kept = InGameControl::GetStatics().keptEffectPrefabs;
    const int32_t saved = kept[0];
    kept[0] = kKeptPart;
    m_Control->BindEffects();
    Ref<Game::Actor> e = m_Control->keptEffects[0];
    ASSERT_TRUE(e);
    EXPECT_FALSE(e->IsActive());
    EXPECT_EQ(e, m_Control->GetPooledObject(0));
    EXPECT_TRUE(e->IsActive());
    EXPECT_EQ(1, m_Pool->ActiveCountInRow(kKeptPart));
    // Busy: no second spawn, and the kept one comes back.
    EXPECT_EQ(e, m_Control->GetPooledObject(0));
    EXPECT_EQ(1, m_Pool->ActiveCountInRow(kKeptPart));
    kept[0] = saved;
}

TEST_F(ActorEffects, SpriteActorsEndAsTheirFadesSay)
{
    using Game::InGame::SpriteFadeEffect;
    using Game::InGame::SpritePart;
    using Game::InGame::SpritePopEffect;
    const VorlaEngine::Color red(1, 0, 0, 1);

    // A part never faded stays.
    Ref<SpritePart> stays = Spawn<SpritePart>(kPart);
    stays->SetSprite(m_Sprite, red);
    // A fade of 0 s: back on the next update without a colour write.
    Ref<SpritePart> instant = Spawn<SpritePart>(kPart);
    instant->SetSprite(m_Sprite, red);
    instant->FadeOut(2, 0);
    instant->renderer->set_color(VorlaEngine::Color(0, 1, 0, 1));
    Frames(1);
    EXPECT_FALSE(instant->IsActive());
    EXPECT_EQ(VorlaEngine::Color(0, 1, 0, 1), instant->renderer->get_color());

    // The fade effect: alpha by OutQuad over the raw age, then (0, 0, 0, 0) at age 1.0.
    Ref<SpriteFadeEffect> fade = Spawn<SpriteFadeEffect>(kFade);
    std::vector<float> alphas;
    while (fade->IsActive() && alphas.size() < 70) {
        Frames(1);
        alphas.push_back(fade->renderer->get_color().a);
    }
    // Spawned between frames, it is ticked with 0 s first.
    ASSERT_GE(alphas.size(), 61u);
    EXPECT_LE(alphas.size(), 62u);
    EXPECT_EQ(1.0f, alphas[0]);
    EXPECT_NEAR(Game::Easing::OutQuad(1, 0, Game::kTick), alphas[1], 1e-5f);
    EXPECT_EQ(VorlaEngine::Color(0, 0, 0, 0), fade->renderer->get_color());
    EXPECT_TRUE(stays->IsActive());
    EXPECT_EQ(red, stays->renderer->get_color());

    // A first pop frame over 0.2 s writes the end values and ends.
    Ref<SpritePopEffect> pop = Spawn<SpritePopEffect>(kPop);
    EXPECT_FLOAT_EQ(360.0f / 120 * 0.1f, pop->rendererTransform->get_localScale().x);
    // Noted as present before the frame's updates, so its first update takes the frame time.
    m_Pool->MarkTick();
    m_Pool->TickAll(0.25f);
    EXPECT_FALSE(pop->IsActive());
    EXPECT_FLOAT_EQ(450.0f / 120 * 0.1f, pop->rendererTransform->get_localScale().x);
    EXPECT_FLOAT_EQ(-4, pop->rendererTransform->get_localPosition().z);
    EXPECT_FLOAT_EQ(0, pop->renderer->get_color().a);
    EXPECT_TRUE(stays->IsActive());
}

} // namespace
