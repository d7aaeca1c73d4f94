// The actions of the camera path's points, carried out by the stage environment's point
// handler while its Update scrolls the camera along a real camera path at the fixed step of
// the player loop: waits, spawns, loops, moves, fog and the boss display, and the scenery's
// numbered events run by number while the camera scrolls.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Game/InGame/control/InGameControl.h"
#include "Game/InGame/effects/DisplayPool.h"
#include "Game/InGame/effects/EffectPool.h"
#include "Game/InGame/effects/StageOverlays.h"
#include "Game/InGame/enemies/base/EnemyPool.h"
#include "Game/InGame/player/PlayerManager.h"
#include "Game/InGame/projectiles/BulletPool.h"
#include "Game/InGame/stage/MovePath.h"
#include "Game/InGame/stage/PathPointEvent.h"
#include "Game/InGame/stage/StageArea.h"
#include "Game/InGame/stage/StageEnvironment.h"
#include "Game/InGame/stage/StageScenery.h"
#include "Game/InGame/stage/tests/PathFixture.h"
#include "Game/InGame/system/DirectionTable.h"
#include "Game/InGame/system/InGameSystem.h"
#include "Game/framework/data/DataAsset.h"
#include "Game/framework/time/FixedStep.h"
#include "Game/testing/FieldCraft.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/reflection/TarnicMethodInfo.h"
#include "Runtime/camera/RenderSettings.h"
#include "Runtime/objects/scenes/Scene.h"
#include "Runtime/scripting/testing/LoadedLevelTest.h"
#include "Runtime/settings/ScreenManager.h"
#include "Runtime/testing/LogCapture.h"
#include "Scripting/VorlaEngine/objects/GameObject.h"
#include "Scripting/VorlaEngine/objects/ManagedAsset.h"
#include "Scripting/VorlaEngine/objects/Transform.h"
#include "Scripting/VorlaEngine/rendering/Camera.h"
#include "Scripting/VorlaEngine/rendering/Renderer.h"
#include "Scripting/VorlaEngine/rendering/SpriteRenderer.h"

namespace StageTests {

// The frame of the in-game hub: the world update, the stage environment's scroll first.
class StageDriver final : public VorlaEngine::ScriptBehaviour
{
    TARNIC_CLASS(StageDriver, VorlaEngine::ScriptBehaviour)

public:
    void Update()
    {
        if (!m_Running)
            return;
        Game::InGame::InGameSystem::UpdateWorld(Game::kTick, Game::kTick);
    }
    bool m_Running;
};

// An enemy or a display that counts its spawns and the time it was ticked by.
class CountingActor final : public Game::Actor
{
    TARNIC_CLASS_WITH_CTORS(CountingActor, Game::Actor)

public:
    CountingActor() = default;
    void OnInit() override {}
    void OnRelease() override {}
    void OnActivate(int32_t) override
    {
        ++spawns;
        firstTick = -1;
    }
    void OnDeactivate() override {}
    bool OnUpdate(int32_t, float dt) override
    {
        if (firstTick < 0)
            firstTick = dt;
        return true;
    }
    int32_t spawns;
    float firstTick;
};

} // namespace StageTests

TARNIC_DEFINE_CLASS(StageTests::StageDriver, "GameTests", "StageDriver",
                    [](TarnicClassBuilder& b) { TARNIC_METHOD(b, StageTests::StageDriver, Update); })
TARNIC_DEFINE_CLASS(StageTests::CountingActor, "GameTests", "CountingActor", [](TarnicClassBuilder& b) {
    TarnicAddConstructor<StageTests::CountingActor>(b);
    TARNIC_VIRTUAL_METHOD(b, StageTests::CountingActor, OnInit);
    TARNIC_VIRTUAL_METHOD(b, StageTests::CountingActor, OnRelease);
    TARNIC_VIRTUAL_METHOD(b, StageTests::CountingActor, OnActivate);
    TARNIC_VIRTUAL_METHOD(b, StageTests::CountingActor, OnDeactivate);
    TARNIC_VIRTUAL_METHOD(b, StageTests::CountingActor, OnUpdate);
})

namespace {

using Game::InGame::InGameSystem;
using Game::InGame::MovePath;
using Game::InGame::PathPointEvent;
using Game::InGame::StageEnvironment;
using StageTests::CountingActor;
using VorlaEngine::Vector3;

// Ten points 100 units apart along x; at 630 units a second the camera moves 10.5 a frame,
// so it passes a point inside a frame, never exactly at its end.
constexpr int32_t kPoints = 10;
constexpr float kSpacing = 100;
constexpr float kSpeed = 630;
constexpr float kStep = kSpeed * Game::kTick;

std::vector<int32_t> gTold;
std::vector<float> gToldTimes;
void Listen(int32_t index, float since)
{
    gTold.push_back(index);
    gToldTimes.push_back(since);
}

class PointEvents : public LoadedLevelTest
{
protected:
    void SetUp() override
    {
        LoadedLevelTest::SetUp();
        std::vector<::ScriptBehaviour*> loaded = LoadLevel({StageTests::StageDriver::StaticClass()}, true);
        ASSERT_EQ(1u, loaded.size());
        m_Driver = dynamic_cast<StageTests::StageDriver*>(static_cast<TarnicObject*>(loaded[0]->GetInstance()));
        ASSERT_TRUE(m_Driver);
        InGameSystem::Statics& hub = InGameSystem::GetStatics();
        m_Control = TarnicNew<Game::InGame::InGameControl>();
        m_Control->backgroundCamera = Make("Background")->AddComponent<VorlaEngine::Camera>();
        m_Control->stageRoot = Make("Stage Root")->get_transform();
        hub.control = m_Control;
        // The scroll shifts the effect pool's ground objects on a jump.
        hub.effectPool = TarnicNew<Game::InGame::EffectPool>();
        hub.effectPool->Create(InGameSystem::kEffectKind, List({Counting("Effect")}));
        hub.effectPool->Prewarm(2);
        hub.projectilePool = TarnicNew<Game::InGame::BulletPool>();
        hub.enemyPool = TarnicNew<Game::InGame::EnemyPool>();
        hub.enemyPool->Create(InGameSystem::kEnemyKind, List({Counting("Enemy")}));
        hub.enemyPool->Prewarm(2);
        hub.displayPool = TarnicNew<Game::InGame::DisplayPool>();
        hub.displayPool->Create(InGameSystem::kDisplayKind, List({Counting("Pop-up"), Counting("Warning")}));
        hub.displayPool->Prewarm(2);
        Game::InGame::DirectionTable::Statics& table = Game::InGame::DirectionTable::GetStatics();
        m_SavedTen = table.tenValues;
        table.tenValues = Array<int32_t>::New(10);

        m_Path = Make("Camera Path")->AddComponent<MovePath>();
        StageTests::FillStraightPath(*m_Path, kPoints, kSpacing);
        m_Tags = Array<Ref<System::Object>>::New(kPoints);
        m_Path->pointTags = m_Tags;
        Ref<Game::InGame::StageScenery> scenery = Make("Scenery")->AddComponent<Game::InGame::StageScenery>();
        scenery->speed = kSpeed;
        scenery->areas = Array<Ref<Game::InGame::StageArea>>::New(0);
        scenery->cameraPath = m_Path;
        m_Env = TarnicNew<StageEnvironment>();
        m_Env->scenery = scenery;
        m_Env->cameraPath = m_Path;
        m_Env->pointListener = TarnicNewStaticDelegate<StageEnvironment::PointListener, &Listen>();
        m_Path->pointReached = TarnicNewDelegate<MovePath::PointReached, &StageEnvironment::ApplySettings>(m_Env);
        m_Path->callbacksEnabled = true;
        hub.stageEnvironment = m_Env;
        gTold.clear();
        gToldTimes.clear();
        // The loaded level's render settings hold the fog.
        m_Scenes.back()->InstallLevelManagers();
        ::RenderSettings* settings = GetRenderSettingsPtr();
        ASSERT_NE(nullptr, settings);
        settings->SetFog(false);
        settings->SetFogStartDistance(1);
        settings->SetFogEndDistance(2);
    }
    void TearDown() override
    {
        m_Driver->m_Running = false;
        InGameSystem::Statics& hub = InGameSystem::GetStatics();
        hub.enemyPool->Destroy();
        hub.displayPool->Destroy();
        hub.effectPool->Destroy();
        hub = InGameSystem::Statics{};
        Game::InGame::DirectionTable::GetStatics().tenValues = m_SavedTen;
        m_Driver = nullptr;
        m_Env = nullptr;
        m_Path = nullptr;
        m_Tags = nullptr;
        m_Control = nullptr;
        DestroyLevelManagers();
        LoadedLevelTest::TearDown();
    }

    Ref<VorlaEngine::GameObject> Make(const char* name)
    {
        Ref<VorlaEngine::GameObject> object = TarnicNew<VorlaEngine::GameObject>(tarnic_string_new(name));
        m_Roots.push_back(object->GetInstanceID());
        return object;
    }
    Ref<VorlaEngine::GameObject> Counting(const char* name)
    {
        Ref<VorlaEngine::GameObject> prefab = Make(name);
        prefab->AddComponent<CountingActor>();
        prefab->SetActive(false);
        return prefab;
    }
    Ref<Game::DataAsset> List(std::initializer_list<Ref<VorlaEngine::GameObject>> prefabs)
    {
        Ref<Game::DataAsset> list = VorlaEngine::ManagedAsset::CreateInstance<Game::DataAsset>();
        list->m_Entries = Array<Ref<Game::DataAsset::Entry>>::New(static_cast<int32_t>(prefabs.size()));
        int32_t i = 0;
        for (const Ref<VorlaEngine::GameObject>& prefab : prefabs)
            list->m_Entries[i++] = TarnicNew<Game::DataAsset::Entry>(tarnic_string_new("row"), prefab, 2);
        return list;
    }
    Ref<PathPointEvent> At(int32_t index)
    {
        Ref<PathPointEvent> e = TarnicNew<PathPointEvent>();
        e->enabled = true;
        m_Tags[index] = e;
        return e;
    }
    void Start()
    {
        // The scroll state Restart leaves: full speed, one empty burst slot.
        m_Env->speedTween = Game::InGame::TimedTween(0, 0, 1.0f, 0, 0);
        m_Env->speedMultiplier = 1.0f;
        if (!m_Env->playerBurst)
            m_Env->playerBurst = Array<Ref<System::Object>>::New(1);
        m_Env->active = true;
        m_Env->scrolling = true;
        m_Driver->m_Running = true;
    }
    void Frames(int n)
    {
        for (int i = 0; i < n; ++i)
            Frame(Game::kTick);
    }
    // Frames until the listener is told of point index (at most limit); the frame count.
    int FramesUntilTold(int32_t index, int limit = 400)
    {
        for (int n = 1; n <= limit; ++n) {
            const size_t before = gTold.size();
            Frame(Game::kTick);
            for (size_t i = before; i < gTold.size(); ++i)
                if (gTold[i] == index)
                    return n;
        }
        return -1;
    }
    int Told(int32_t index) const
    {
        int n = 0;
        for (int32_t i : gTold)
            n += i == index;
        return n;
    }
    Ref<CountingActor> Row(Ref<Game::ObjectPool<Game::Actor>> pool, int32_t row)
    {
        Ref<Array<Ref<Game::Actor>>> all = pool->GetRowInstances(row);
        for (int32_t i = 0; i < all->GetLength(); ++i)
            if (all[i]->IsActive())
                return TarnicCast<CountingActor>(all[i].Get());
        return nullptr;
    }
    int32_t Spawned(Ref<Game::ObjectPool<Game::Actor>> pool, int32_t row)
    {
        int32_t n = 0;
        Ref<Array<Ref<Game::Actor>>> all = pool->GetRowInstances(row);
        for (int32_t i = 0; i < all->GetLength(); ++i)
            n += TarnicCast<CountingActor>(all[i].Get())->spawns;
        return n;
    }
    static ::RenderSettings& Settings() { return *GetRenderSettingsPtr(); }

    Ref<StageTests::StageDriver> m_Driver;
    Ref<Game::InGame::InGameControl> m_Control;
    Ref<MovePath> m_Path;
    Ref<Array<Ref<System::Object>>> m_Tags;
    Ref<StageEnvironment> m_Env;
    Ref<Array<int32_t>> m_SavedTen;
};

TEST_F(PointEvents, ADisabledPointDoesNothingNotEvenAWaitButItsListenerIsTold)
{
    Ref<PathPointEvent> e = At(2);
    e->enabled = false;
    e->waitSwitch = true;
    e->waitTime = 5;
    e->fogSwitch = e->fogOn = true;
    e->spawnSwitch = true;
    Start();
    ASSERT_GT(FramesUntilTold(2), 0);
    Frames(1);
    EXPECT_EQ(1, Told(2));
    EXPECT_FALSE(m_Env->waiting);
    EXPECT_FALSE(Settings().GetFog());
    EXPECT_EQ(0, Spawned(InGameSystem::GetStatics().enemyPool, 0));
    EXPECT_GT(m_Env->scrolledDistance, 2 * kSpacing + kStep);
}

TEST_F(PointEvents, AWaitPointSpawnsOnceOnArrivalAndItsFogWaitsForTheEnd)
{
    Ref<PathPointEvent> e = At(2);
    e->waitSwitch = true;
    e->waitMode = 0;
    e->waitTime = 0.5f;
    e->spawnSwitch = true;
    e->spawnIndex = 3;
    Game::InGame::DirectionTable::GetStatics().tenValues[3] = 0;
    e->fogSwitch = e->fogOn = true;
    e->fogStart = 40;
    e->fogEnd = 90;
    Start();
    ASSERT_GT(FramesUntilTold(2), 0);
    // Snapped back onto the point; the enemy ticked by the time since it, 0.
    EXPECT_TRUE(m_Env->waiting);
    EXPECT_NEAR(2 * kSpacing, m_Env->scrolledDistance, 1e-3f);
    EXPECT_EQ(1, Spawned(InGameSystem::GetStatics().enemyPool, 0));
    EXPECT_NEAR(0, Row(InGameSystem::GetStatics().enemyPool, 0)->firstTick, 1e-4f);
    EXPECT_FALSE(Settings().GetFog());
    Frames(28);
    EXPECT_TRUE(m_Env->waiting);
    EXPECT_NEAR(2 * kSpacing, m_Env->scrolledDistance, 0.01f);
    EXPECT_FALSE(Settings().GetFog());
    Frames(3);
    EXPECT_FALSE(m_Env->waiting);
    EXPECT_TRUE(Settings().GetFog());
    EXPECT_FLOAT_EQ(40, Settings().GetFogStartDistance());
    EXPECT_FLOAT_EQ(90, Settings().GetFogEndDistance());
    EXPECT_EQ(1, Spawned(InGameSystem::GetStatics().enemyPool, 0));
    EXPECT_EQ(2, Told(2)) << "the wait's end runs the point's handler again";
    EXPECT_GT(m_Env->scrolledDistance, 2 * kSpacing);
}

TEST_F(PointEvents, LoopsSendTheCameraBackAsTheirModeCountAndClockSay)
{
    struct Case
    {
        const char* name;
        int32_t mode;
        int32_t count;
        int32_t counterBefore;
        bool clock;
        int backs; // -1: still looping after the frames run
        int32_t counterAfter;
    };
    const Case cases[] = {
        {"counted twice", 0, 2, 0, false, 2, 0},    {"counter past the count", 0, 2, 3, false, 0, 0},
        {"negative count", 0, -1, 0, false, -1, 0}, {"clock running", 1, 1, 0, true, -1, 0},
        {"clock stopped", 1, 1, 0, false, 0, 0},    {"always", 5, 0, 0, false, -1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        Ref<PathPointEvent> e = At(6);
        e->loopSwitch = true;
        e->loopPointsBack = 3;
        e->loopMode = c.mode;
        e->loopCount = c.count;
        // A taken loop skips the point's later actions.
        e->fogSwitch = e->fogOn = true;
        m_Env->loopCounter = c.counterBefore;
        m_Control->clockRunning = c.clock;
        Start();
        ASSERT_GT(FramesUntilTold(6), 0);
        if (c.backs != 0) {
            // Back three points, keeping the distance travelled past the point.
            const float past = std::fmod(m_Env->scrolledDistance - 3 * kSpacing, kSpacing);
            EXPECT_GT(m_Env->scrolledDistance, 3 * kSpacing);
            EXPECT_LT(m_Env->scrolledDistance, 3 * kSpacing + kStep);
            EXPECT_NEAR(m_Env->scrolledDistance, m_Env->cursor.position.x, 1e-2f);
            EXPECT_GT(past, 0);
            EXPECT_FALSE(Settings().GetFog());
        }
        Frames(300);
        if (c.backs < 0) {
            EXPECT_GT(Told(6), 5);
            EXPECT_EQ(0, Told(7));
            EXPECT_FALSE(Settings().GetFog());
            if (c.mode == 1) {
                EXPECT_GT(m_Env->loopCounter, 5);
            }
        } else {
            EXPECT_EQ(c.backs + 1, Told(6));
            EXPECT_EQ(1, Told(7));
            EXPECT_EQ(c.counterAfter, m_Env->loopCounter);
            EXPECT_TRUE(Settings().GetFog());
        }
    }
}

TEST_F(PointEvents, AMoveOfNoTimeJumpsInTheSameFrameAndATimedOneEasesAndCarriesItsOverflow)
{
    Ref<PathPointEvent> e = At(2);
    e->moveSwitch = true;
    e->movePoints = 3;
    e->moveDuration = 0;
    Start();
    ASSERT_GT(FramesUntilTold(2), 0);
    const float past = m_Env->scrolledDistance - 5 * kSpacing;
    EXPECT_GT(past, 0);
    EXPECT_LE(past, kStep + 1e-3f);
    EXPECT_NEAR(m_Env->scrolledDistance, m_Env->cursor.position.x, 1e-2f);
    EXPECT_EQ(1, Told(5));

    TearDown();
    SetUp();
    e = At(2);
    e->moveSwitch = true;
    e->movePoints = 3;
    e->moveDuration = 1.0f;
    e->moveEasing = 0; // linear
    Start();
    ASSERT_GT(FramesUntilTold(2), 0);
    Frames(30);
    // Half way through the second: half way from point 2 to point 5.
    EXPECT_NEAR(3.5f * kSpacing, m_Env->scrolledDistance, 6);
    Frames(30);
    EXPECT_FALSE(m_Env->easedMove.running);
    Frames(10);
    // The overflow of the last eased frame goes on into the scroll.
    EXPECT_NEAR(5 * kSpacing + 10 * kStep, m_Env->scrolledDistance, kStep);
}

TEST_F(PointEvents, FogOffLeavesItsDistancesAndTheBossDisplayIsTickedByTheTimeSinceThePoint)
{
    Settings().SetFog(true);
    Ref<PathPointEvent> off = At(1);
    off->fogSwitch = true;
    off->fogOn = false;
    off->fogStart = 300;
    off->fogEnd = 400;
    Ref<PathPointEvent> boss = At(3);
    boss->bossDisplaySwitch = true;
    Start();
    ASSERT_GT(FramesUntilTold(1), 0);
    EXPECT_FALSE(Settings().GetFog());
    EXPECT_FLOAT_EQ(1, Settings().GetFogStartDistance());
    EXPECT_FLOAT_EQ(2, Settings().GetFogEndDistance());

    ASSERT_GT(FramesUntilTold(3), 0);
    Ref<CountingActor> warning = Row(InGameSystem::GetStatics().displayPool, 1);
    ASSERT_TRUE(warning);
    EXPECT_EQ(0, Spawned(InGameSystem::GetStatics().displayPool, 0));
    const float since = (m_Env->scrolledDistance - 3 * kSpacing) / kSpeed;
    EXPECT_GT(since, 0);
    EXPECT_NEAR(since, warning->firstTick, 1e-4f);
    EXPECT_TRUE(m_Control->clearingBullets);
    EXPECT_EQ(3, InGameSystem::GetStatics().projectilePool->m_ClearItemKind);
    EXPECT_EQ(0, InGameSystem::GetStatics().projectilePool->m_ClearItemIndex);
}

TEST_F(PointEvents, AnIndexOutsideItsTableIsLoggedWithThePointAndTheActionsBeforeItStay)
{
    Ref<PathPointEvent> e = At(2);
    e->depthSwitch = true;
    e->depthValue = 12;
    e->showAreaSwitch = true;
    e->showAreaIndex = 7; // the scenery has no areas
    e->fogSwitch = e->fogOn = true;
    Start();
    LogCapture log;
    ASSERT_GT(FramesUntilTold(2), 0);
    EXPECT_FLOAT_EQ(12, m_Env->depthValue);
    EXPECT_FALSE(Settings().GetFog());
    EXPECT_TRUE(log.Contains("Path point 2: System.IndexOutOfRangeException"));
    Frames(5);
    EXPECT_GT(m_Env->scrolledDistance, 2 * kSpacing + 5 * kStep);
}

TEST_F(PointEvents, OverlayAndFaderPointsTakeTheKeptEffectsAndLetThemGo)
{
    // The effect pool as the game's: the overlay in row 31, the fader in row 32.
    InGameSystem::Statics& hub = InGameSystem::GetStatics();
    hub.effectPool->Destroy();
    Ref<Game::DataAsset> rows = VorlaEngine::ManagedAsset::CreateInstance<Game::DataAsset>();
    rows->m_Entries = Array<Ref<Game::DataAsset::Entry>>::New(33);
    for (int32_t i = 0; i < 31; ++i)
        rows->m_Entries[i] = TarnicNew<Game::DataAsset::Entry>(tarnic_string_new("none"), nullptr, 0);
    Ref<VorlaEngine::GameObject> overlay = Make("Overlay");
    for (const char* name : {"Layer0", "Layer1", "Layer2"}) {
        Ref<VorlaEngine::GameObject> layer = Make(name);
        layer->get_transform()->SetParent(overlay->get_transform(), false);
        layer->AddComponent<VorlaEngine::MeshRenderer>();
    }
    overlay->AddComponent<Game::InGame::ScrollingOverlay>()->scrollSpeed = 1;
    Ref<VorlaEngine::GameObject> fader = Make("Fader");
    Ref<Game::InGame::SpritePairFader> pair = fader->AddComponent<Game::InGame::SpritePairFader>();
    for (int k = 0; k < 2; ++k) {
        Ref<VorlaEngine::GameObject> sprite = Make(k == 0 ? "A" : "B");
        sprite->get_transform()->SetParent(fader->get_transform(), false);
        (k == 0 ? pair->spriteA : pair->spriteB) = sprite->AddComponent<VorlaEngine::SpriteRenderer>();
    }
    overlay->SetActive(false);
    fader->SetActive(false);
    rows->m_Entries[31] = TarnicNew<Game::DataAsset::Entry>(tarnic_string_new("overlay"), overlay, 1);
    rows->m_Entries[32] = TarnicNew<Game::DataAsset::Entry>(tarnic_string_new("fader"), fader, 1);
    hub.effectPool = TarnicNew<Game::InGame::EffectPool>();
    hub.effectPool->Create(InGameSystem::kEffectKind, rows);
    hub.effectPool->Prewarm(1);
    m_Control->BindEffects();
    Ref<Game::InGame::ScrollingOverlay> kept =
        TarnicCast<Game::InGame::ScrollingOverlay>(m_Control->keptEffects[3].Get());
    Ref<Game::InGame::SpritePairFader> keptFader =
        TarnicCast<Game::InGame::SpritePairFader>(m_Control->keptEffects[4].Get());
    ASSERT_TRUE(kept && keptFader);

    Ref<PathPointEvent> in = At(2);
    in->overlaySwitch = true;
    in->overlayLayers = 2;
    in->overlayDuration = 1;
    in->overlayColor = VorlaEngine::Color(0.2f, 0.4f, 1, 0.5f);
    in->overlayDirection = VorlaEngine::Vector2(0.5f, -1);
    in->faderSwitch = true;
    in->faderSprite = false;
    in->faderColor = VorlaEngine::Color(1, 0.5f, 0, 1);
    in->faderDuration = 1;
    Ref<PathPointEvent> out = At(5);
    out->overlaySwitch = out->faderSwitch = true;
    out->overlayMode = out->faderMode = PathPointEvent::kFadeOut;
    out->overlayDuration = out->faderDuration = 0.5f;
    Start();
    ASSERT_GT(FramesUntilTold(2), 0);
    EXPECT_EQ(kept.Get(), m_Env->scrollingOverlay.Get());
    EXPECT_EQ(keptFader.Get(), m_Env->spriteFader.Get());
    EXPECT_TRUE(kept->IsActive() && keptFader->IsActive());
    EXPECT_EQ(2, kept->layerCount);
    EXPECT_FLOAT_EQ(0.5f, kept->scrollDirection.x);
    EXPECT_FLOAT_EQ(0.5f, kept->targetColor.a);
    EXPECT_FALSE(keptFader->get_UsesA());
    EXPECT_TRUE(keptFader->spriteB->get_enabled());
    // The overlay scrolls against the camera's travel along x.
    const float before = kept->scrollOffset.x;
    Frames(10);
    EXPECT_GT(kept->scrollOffset.x, before);

    ASSERT_GT(FramesUntilTold(5), 0);
    EXPECT_FALSE(m_Env->scrollingOverlay);
    EXPECT_FALSE(m_Env->spriteFader);
    EXPECT_TRUE(kept->IsActive() && keptFader->IsActive());
    Frames(35);
    EXPECT_FALSE(kept->IsActive());
    EXPECT_FALSE(keptFader->IsActive());
}

TEST_F(PointEvents, EndingTheCraftsBoostFlashesWhereItStandsOnTheField)
{
    // The game's row of the charge (21; the flash of row 23 is left empty): a field effect,
    // placed on the field plane at the craft, which the field camera shows at screen point
    // (100, -300).
    InGameSystem::Statics& hub = InGameSystem::GetStatics();
    hub.effectPool->Destroy();
    Ref<Game::DataAsset> rows = VorlaEngine::ManagedAsset::CreateInstance<Game::DataAsset>();
    rows->m_Entries = Array<Ref<Game::DataAsset::Entry>>::New(24);
    for (int32_t i = 0; i < 24; ++i)
        rows->m_Entries[i] = i == 21
                                 ? TarnicNew<Game::DataAsset::Entry>(tarnic_string_new("effect"), Counting("Effect"), 1)
                                 : TarnicNew<Game::DataAsset::Entry>(tarnic_string_new("none"), nullptr, 0);
    hub.effectPool = TarnicNew<Game::InGame::EffectPool>();
    hub.effectPool->Create(InGameSystem::kEffectKind, rows);
    hub.effectPool->Prewarm(1);
    GetScreenManager().SetResolutionImmediate(640, 1136, true, 0);
    m_Control->fieldCamera = GameTests::AddFieldView(Make("Field View"));
    Ref<VorlaEngine::GameObject> object = Make("Craft");
    Ref<Game::InGame::Player> craft = object->AddComponent<Game::InGame::Player>();
    craft->m_CachedGameObject = object;
    craft->m_CachedTransform = object->get_transform();
    const Vector3 field = GameTests::FieldPointSeenAt(m_Control->fieldCamera, 100, -300);
    craft->SetPosition(field.x, field.y, field.z);
    craft->SetFlag(Game::InGame::Player::kBoost);
    hub.playerManager = TarnicNew<Game::InGame::PlayerManager>();
    hub.playerManager->m_SlotActive[0] = true;
    hub.playerManager->m_CurrentPlayers[0] = craft;

    Ref<PathPointEvent> e = At(2);
    e->playerEffectSwitch = true;
    e->playerEffectMode = 0;
    Start();
    ASSERT_GT(FramesUntilTold(2), 0);
    EXPECT_FALSE(craft->HasFlag(Game::InGame::Player::kBoost));
    Ref<Game::Actor> charge = hub.effectPool->GetRowInstances(21)[0];
    ASSERT_EQ(1, TarnicCast<CountingActor>(charge.Get())->spawns);
    const Vector3 at = charge->get_transform()->get_position();
    EXPECT_NEAR(field.x, at.x, 1e-3f);
    EXPECT_NEAR(0, at.y, 1e-3f);
    EXPECT_NEAR(field.z, at.z, 1e-3f);
}

// The scenery's numbered events, run by number in the middle of the scroll: each does its
// record's actions (fog, shake, a speed change spanning points from the one the camera passed
// last), the record's wait and loop stay off the path, a disabled record does nothing, and
// numbers with no record log once between them and do nothing.
TEST_F(PointEvents, NumberedEventsRunTheirActionsAndNumbersWithoutOneLogOnce)
{
    Ref<Game::InGame::StageScenery> scenery = m_Env->scenery;
    scenery->events = Array<Ref<PathPointEvent>>::New(5);
    auto event = [&](int32_t i) {
        Ref<PathPointEvent> e = TarnicNew<PathPointEvent>();
        e->enabled = true;
        scenery->events[i] = e;
        return e;
    };
    Ref<PathPointEvent> dark = event(1);
    dark->fogSwitch = dark->fogOn = true;
    dark->fogColor = VorlaEngine::Color(0.05f, 0.02f, 0.08f, 1);
    dark->fogStart = 100;
    dark->fogEnd = 700;
    dark->shakeSwitch = true;
    dark->shakeDuration = 1.5f;
    dark->speedSwitch = true;
    dark->speedMultiplier = 0.5f;
    dark->speedPoints = 2;
    // Path moves: a numbered event leaves them out.
    dark->waitSwitch = true;
    dark->waitTime = 5;
    dark->loopSwitch = true;
    dark->loopMode = 5;
    dark->loopPointsBack = 2;
    Ref<PathPointEvent> off = event(2);
    off->enabled = false;
    off->fogSwitch = true;
    off->depthSwitch = true;
    off->depthValue = 5;
    Ref<PathPointEvent> light = event(3);
    light->fogSwitch = light->fogOn = true;
    light->fogColor = VorlaEngine::Color(0.3f, 0.1f, 0.4f, 1);
    light->fogStart = 600;
    light->fogEnd = 1000;
    Ref<PathPointEvent> broken = event(4);
    broken->depthSwitch = true;
    broken->depthValue = 12;
    broken->showAreaSwitch = true;
    broken->showAreaIndex = 7; // the scenery has no areas
    broken->fogSwitch = true;
    Start();
    ASSERT_GT(FramesUntilTold(3), 0);
    Frames(2);
    const float before = m_Env->scrolledDistance;
    LogCapture log;

    m_Env->RunEvent(1);
    EXPECT_TRUE(Settings().GetFog());
    EXPECT_FLOAT_EQ(100, Settings().GetFogStartDistance());
    EXPECT_FLOAT_EQ(700, Settings().GetFogEndDistance());
    EXPECT_FLOAT_EQ(1.5f, m_Control->shakeRemaining);
    EXPECT_FLOAT_EQ(20, m_Control->shakeAmplitude);
    // The speed eases from point 3, the last passed, to point 5.
    EXPECT_FLOAT_EQ(m_Path->GetPointKey(3), m_Env->speedTween.startTime);
    EXPECT_FLOAT_EQ(m_Path->GetPointKey(5) - m_Path->GetPointKey(3), m_Env->speedTween.duration);
    EXPECT_FLOAT_EQ(0.5f, m_Env->speedTween.to);
    EXPECT_FALSE(m_Env->waiting);
    EXPECT_FLOAT_EQ(before, m_Env->scrolledDistance);
    Frames(10);
    EXPECT_GT(m_Env->scrolledDistance, before + 5 * kStep) << "no wait, no loop";
    EXPECT_LT(m_Env->speedMultiplier, 1.0f);

    m_Env->RunEvent(2);
    EXPECT_TRUE(Settings().GetFog());
    EXPECT_NE(5, m_Env->depthValue);
    m_Env->RunEvent(3);
    EXPECT_TRUE(Settings().GetFog());
    EXPECT_FLOAT_EQ(600, Settings().GetFogStartDistance());
    EXPECT_FLOAT_EQ(1000, Settings().GetFogEndDistance());
    EXPECT_TRUE(log.Take().empty());

    // Past the list, before it, and an empty entry: one report, nothing changed.
    const float depth = m_Env->depthValue;
    for (int32_t n : {7, -1, 0, 7})
        m_Env->RunEvent(n);
    EXPECT_EQ(1, log.Count("Stage event "));
    EXPECT_TRUE(log.Contains("Stage event 7: the stage has 5 events"));
    EXPECT_FLOAT_EQ(600, Settings().GetFogStartDistance());
    EXPECT_FLOAT_EQ(depth, m_Env->depthValue);

    // A record's bad index is logged with the event's number; the actions before it stay.
    m_Env->RunEvent(4);
    EXPECT_FLOAT_EQ(12, m_Env->depthValue);
    EXPECT_TRUE(log.Contains("Stage event 4: System.IndexOutOfRangeException"));
    EXPECT_TRUE(Settings().GetFog()) << "the fog after the fault is not applied";
    const float later = m_Env->scrolledDistance;
    Frames(5);
    EXPECT_GT(m_Env->scrolledDistance, later + 2 * kStep) << "the scroll goes on";
}

} // namespace
