// Boss A from the enemy pool, ticked in the player loop: the entry along its paths, the fight
// start at the gauge point, the waves of the first stage, the settle and the sweep of the
// second, and the defeat's explosions up to the stage clear.
#include <cmath>
#include <vector>

#include "Game/InGame/enemies/bosses/a/BossA.h"
#include "Game/InGame/enemies/bosses/a/EnemyBehaviour001.h"
#include "Game/InGame/enemies/bosses/a/EnemyBehaviour003.h"
#include "Game/InGame/enemies/bosses/a/EnemyBehaviour004.h"
#include "Game/InGame/enemies/bosses/a/EnemyBehaviour005.h"
#include "Game/InGame/enemies/bosses/a/EnemyBehaviour006.h"
#include "Game/InGame/enemies/bosses/a/EnemyBehaviour007.h"
#include "Game/InGame/enemies/bosses/a/EnemyBehaviour008.h"
#include "Game/InGame/enemies/bosses/a/tests/BossFixture.h"
#include "Game/InGame/stage/MovePathPoint.h"
#include "Game/InGame/stage/tests/PathFixture.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/reflection/TarnicMethodInfo.h"
#include "Scripting/VorlaEngine/particles/ParticleSystem.h"

namespace BossTests {

// A display of the warning's row: notes the time of its one tick and retires.
class WarningProbe final : public Game::Actor
{
    TARNIC_CLASS(WarningProbe, Game::Actor)

public:
    void OnInit() override {}
    void OnRelease() override {}
    void OnActivate(int32_t) override {}
    void OnDeactivate() override {}
    bool OnUpdate(int32_t, float dt) override
    {
        g_Ticks.push_back(dt);
        return false;
    }
    static inline std::vector<float> g_Ticks;
};

} // namespace BossTests

TARNIC_DEFINE_CLASS(BossTests::WarningProbe, "GameTests", "WarningProbe", [](TarnicClassBuilder& b) {
    TARNIC_VIRTUAL_METHOD(b, BossTests::WarningProbe, OnInit);
    TARNIC_VIRTUAL_METHOD(b, BossTests::WarningProbe, OnRelease);
    TARNIC_VIRTUAL_METHOD(b, BossTests::WarningProbe, OnActivate);
    TARNIC_VIRTUAL_METHOD(b, BossTests::WarningProbe, OnDeactivate);
    TARNIC_VIRTUAL_METHOD(b, BossTests::WarningProbe, OnUpdate);
})

namespace {

using Game::InGame::BossA;
using Game::InGame::InGameControl;
using Game::InGame::InGameSystem;
using Game::InGame::MovePathPoint;
using VorlaEngine::GameObject;
using VorlaEngine::Vector3;

constexpr float kFrame = 1.0f / 60;

Ref<MovePathPoint> Point()
{
    Ref<MovePathPoint> p = TarnicNew<MovePathPoint>();
    p->active = true;
    return p;
}

class BossAFight : public BossTests::BossTest
{
protected:
    void SetUp() override
    {
        BossTest::SetUp();
        BossTests::WarningProbe::g_Ticks.clear();
        // The display pool: row 1 the warning.
        Ref<GameObject> warning = Object("Warning", nullptr);
        warning->AddComponent<BossTests::WarningProbe>();
        warning->SetActive(false);
        Ref<Game::DataAsset> definition = VorlaEngine::ManagedAsset::CreateInstance<Game::DataAsset>();
        definition->m_Entries = Array<Ref<Game::DataAsset::Entry>>::New(2);
        definition->m_Entries[0] = TarnicNew<Game::DataAsset::Entry>(tarnic_string_new("none"), nullptr, 0);
        definition->m_Entries[1] = TarnicNew<Game::DataAsset::Entry>(tarnic_string_new("warning"), warning, 1);
        m_Displays = TarnicNew<Game::InGame::DisplayPool>();
        m_Displays->Create(InGameSystem::kDisplayKind, definition);
        InGameSystem::GetStatics().displayPool = m_Displays;
        // The craft is alive for the boss while the hub has no player manager.
        InGameSystem::GetStatics().playerManager = nullptr;
    }
    void TearDown() override
    {
        DestroyPool(m_Displays);
        m_Displays = nullptr;
        BossTest::TearDown();
    }
    Ref<Game::InGame::EnemyBehaviour> Gun(Ref<GameObject> mount, Vector3 at, Ref<Game::InGame::EnemyBehaviour> b)
    {
        b->m_GunPortOffsets = Array<Vector3>::New(1);
        b->m_GunPortOffsets[0] = Vector3(0, 0, -10);
        b->m_GunPortCount = 1;
        b->get_transform()->set_localPosition(at);
        return b;
    }
    template <class T> void AddGun(Ref<GameObject> mount, const char* name, Vector3 at)
    {
        Gun(mount, at, Object(name, mount)->AddComponent<T>());
    }
    // Boss A with the entry path `entryLength` long along x (disabled when asked), an approach
    // path of three points 300 apart (from point 0 the speed eases up to 1 over its first
    // twentieth, the gauge at point 1), and the
    // stage table `stages`.
    Ref<BossA> MakeBoss(float entryLength, bool entryEnabled, std::vector<int32_t> stages)
    {
        Ref<GameObject> prefab = Object("Boss A", nullptr);
        Ref<BossA> boss = prefab->AddComponent<BossA>();
        Ref<GameObject> body = Object("Body", prefab);
        Ref<GameObject> chassis = Object("Chassis", body);
        Ref<GameObject> core = Part("Core", chassis, Vector3(0, 0, 0), 50)->get_gameObject();
        Ref<GameObject> coreMount = Object("Core Mount", core);
        for (int i = 0; i < 2; ++i) {
            const float x = i == 0 ? -30.0f : 30.0f;
            AddGun<Game::InGame::EnemyBehaviour005>(coreMount, "Volley", Vector3(x, 0, -30));
            AddGun<Game::InGame::EnemyBehaviour008>(coreMount, "Spread", Vector3(x, 0, -50));
            AddGun<Game::InGame::EnemyBehaviour001>(coreMount, "Sweep", Vector3(x, 0, -20));
            AddGun<Game::InGame::EnemyBehaviour003>(coreMount, "Burst", Vector3(x, 0, 0));
            AddGun<Game::InGame::EnemyBehaviour004>(coreMount, "Mine", Vector3(x, 0, 20));
        }
        Ref<GameObject> wings[2];
        for (int i = 0; i < 2; ++i) {
            wings[i] = Part(i == 0 ? "Left Wing" : "Right Wing", chassis, Vector3(i == 0 ? -150.0f : 150.0f, 0, 10), 40)
                           ->get_gameObject();
            Ref<GameObject> mount = Object("Wing Mount", wings[i]);
            AddGun<Game::InGame::EnemyBehaviour006>(mount, "Pod", Vector3(0, 10, -20));
            AddGun<Game::InGame::EnemyBehaviour007>(mount, "Orb", Vector3(0, 10, 20));
        }
        boss->SplashEffects = Array<Ref<VorlaEngine::ParticleSystem>>::New(BossA::kSplashCount);
        for (int32_t i = 0; i < BossA::kSplashCount; ++i) {
            boss->SplashEffects[i] = Object("Splash", chassis)->AddComponent<VorlaEngine::ParticleSystem>();
            boss->SplashEffects[i]->set_loop(false);
        }
        boss->Body = body->get_transform();
        boss->Chassis = chassis->get_transform();
        boss->LeftWing = wings[0]->get_transform();
        boss->RightWing = wings[1]->get_transform();
        boss->LeftPropeller = Object("Left Propeller", body)->get_transform();
        boss->RightPropeller = Object("Right Propeller", body)->get_transform();
        boss->EntryPath = Object("Entry Path", prefab)->AddComponent<Game::InGame::MovePath>();
        StageTests::FillStraightPath(*boss->EntryPath.Get(), 2, entryLength);
        boss->EntryPath->set_enabled(entryEnabled);
        boss->ApproachPath = Object("Approach Path", prefab)->AddComponent<Game::InGame::MovePath>();
        StageTests::FillStraightPath(*boss->ApproachPath.Get(), 3, 300);
        boss->ApproachPoints = Array<Ref<MovePathPoint>>::New(2);
        boss->ApproachPoints[0] = Point();
        boss->ApproachPoints[0]->speedChange = true;
        boss->ApproachPoints[0]->speedTarget = 1;
        boss->ApproachPoints[0]->speedSpan = 0.05f;
        boss->ApproachPoints[1] = Point();
        boss->ApproachPoints[1]->bossGauge = true;
        boss->StageHitPoints = Array<int32_t>::New(static_cast<int32_t>(stages.size()));
        boss->StageScores = Array<int32_t>::New(static_cast<int32_t>(stages.size()));
        for (size_t i = 0; i < stages.size(); ++i)
            boss->StageHitPoints[static_cast<int32_t>(i)] = stages[i];
        boss->TimeLimit = 150;
        MakeEnemyPool(prefab);
        return SpawnBoss<BossA>();
    }
    // The step on top of the boss's stack (-1 when the stack is empty).
    static int32_t Running(const BossA& boss)
    {
        const Game::ActionQueue& q = *boss.Actions.Get();
        if (q.m_Count < 1)
            return -1;
        for (int32_t i = 0; i < BossA::kStepCount; ++i)
            if (q.m_Steps[q.m_Count - 1].Get() == boss.Steps[i].Get())
                return i;
        return -2;
    }
    // Frames until the boss's top step is `step` (at most `limit`); false when it never is.
    bool RunUntilStep(const BossA& boss, int32_t step, int limit)
    {
        for (int i = 0; i < limit; ++i) {
            if (Running(boss) == step)
                return true;
            Frames(1);
        }
        return Running(boss) == step;
    }
    // A boss through its entry to its first wave (the gauge point opens the HUD's gauge).
    Ref<BossA> BossInTheFight(std::vector<int32_t> stages)
    {
        Ref<BossA> boss = MakeBoss(60, false, stages);
        EXPECT_TRUE(boss && RunUntilStep(*boss, 0, 900));
        return boss;
    }
    // The last stage falls: the stage clear that follows needs the player manager, and the
    // cleared state updates the HUD, which this fixture's cannot.
    void LastStageFalls(BossA& boss, int32_t damage)
    {
        boss.ApplyDamage(-1, damage, false, 1.0f);
        InGameSystem::GetStatics().playerManager = m_Players;
        InGameSystem::GetStatics().hud = nullptr;
    }

    Ref<Game::InGame::DisplayPool> m_Displays;
};

TEST_F(BossAFight, TheEntryFliesItsPathAtSixHundredUnitsASecondAndBringsTheWarning)
{
    struct Case
    {
        bool enabled;
        bool reduced;
    } cases[] = {{false, false}, {true, false}, {false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "enabled " << c.enabled << " reduced " << c.reduced);
        DestroyPool(m_Enemies);
        m_Control->lowQuality = c.reduced;
        Ref<BossA> boss = MakeBoss(605, c.enabled, {100, 100});
        ASSERT_TRUE(boss);
        Frames(1); // phase 0: the effects; the path starts next frame
        Frames(30);
        EXPECT_NEAR(30 * kFrame * 600, boss->Body->get_localPosition().x, 0.05);
        for (int32_t i = 0; i < BossA::kSplashCount; ++i)
            EXPECT_EQ(!c.reduced, boss->SplashEffects[i]->get_loop()) << "the reduced effects touch no system";
        Frames(30);
        EXPECT_TRUE(BossTests::WarningProbe::g_Ticks.empty()) << "not before the path's end";
        Frames(1);
        ASSERT_EQ(1u, BossTests::WarningProbe::g_Ticks.size());
        EXPECT_NEAR((61 * kFrame * 600 - 605) / 600, BossTests::WarningProbe::g_Ticks[0], 1e-4)
            << "ticked with the overshoot";
        m_Displays->TickAll(0); // the warning retires
        BossTests::WarningProbe::g_Ticks.clear();
        EXPECT_EQ(m_Control->stageRoot.Get(), boss->m_CachedTransform->get_parent().Get());
        const Vector3 park = boss->m_CachedTransform->get_localPosition();
        EXPECT_NEAR(-748.246f, park.y, 1e-3);
        EXPECT_NEAR(250, park.z, 1e-3);
        m_Control->lowQuality = false;
    }
}

TEST_F(BossAFight, TheFightOpensAtTheGaugePointAndTheFirstWaveAfterTheEntrysSecondAndAHalf)
{
    Ref<BossA> boss = MakeBoss(60, false, {100, 100});
    ASSERT_TRUE(boss);
    // Entry path 0.1 s, the pause 4.17 s, then the approach.
    ASSERT_TRUE(boss->ApproachPath->pointTags) << "the point settings travel with the path";
    int frames = 0;
    while (boss->StepPhase < 3 && frames < 400) {
        Frames(1);
        ++frames;
    }
    EXPECT_EQ(1 + 6 + 251, frames);
    frames = 0;
    while (!m_Gauge->IsVisible() && frames < 600) {
        EXPECT_FALSE(m_Control->get_ClockRunning());
        EXPECT_FALSE(boss->Parts[0]->IsCollisionEnabled());
        Frames(1);
        ++frames;
    }
    ASSERT_TRUE(m_Gauge->IsVisible()) << "the gauge point is passed";
    EXPECT_NEAR(300, boss->Offset.x, 10);
    EXPECT_FALSE(m_Control->get_ClockRunning()) << "the fight opens at the path's end";
    while (boss->StepPhase < 4 && frames < 1200) {
        Frames(1);
        ++frames;
    }
    ASSERT_EQ(4, boss->StepPhase);
    EXPECT_FALSE(m_Control->get_ClockRunning());
    Frames(1);
    EXPECT_TRUE(m_Control->get_ClockRunning()) << "the gauge is shown: the fight opens";
    for (int32_t i = 0; i < boss->PartCount; ++i)
        EXPECT_TRUE(boss->Parts[i]->IsCollisionEnabled()) << i;
    Frames(88);
    EXPECT_EQ(0, boss->WaveCount) << "the entry keeps its 1.5 s";
    for (int i = 0; i < 4 && boss->WaveCount == 0; ++i)
        Frames(1);
    EXPECT_EQ(1, boss->WaveCount);
    EXPECT_EQ(2, Running(*boss)) << "the wave's volley runs first";
}

TEST_F(BossAFight, TheFirstWaveFiresTwoAlternatingShotsAndLaterWavesThree)
{
    Ref<BossA> boss = BossInTheFight({100000, 100000});
    ASSERT_TRUE(boss);
    // Each shot is fired by the shooter ShotIndex named before it: note them per wave.
    std::vector<std::vector<int>> shooters(4);
    int count = 0, index = boss->ShotIndex;
    BossTests::WorldDriver::g_Hook = [&] {
        if (boss->ShotCount > count && boss->WaveCount < 4)
            shooters[boss->WaveCount].push_back(index);
        count = boss->ShotCount;
        index = boss->ShotIndex;
    };
    for (int i = 0; i < 60 * 90 && boss->WaveCount < 4; ++i)
        Frames(1);
    BossTests::WorldDriver::g_Hook = nullptr;
    ASSERT_EQ(4, boss->WaveCount);
    for (int wave = 1; wave <= 3; ++wave) {
        SCOPED_TRACE(wave);
        const std::vector<int>& s = shooters[wave];
        ASSERT_EQ(wave == 1 ? 2u : 3u, s.size());
        for (size_t k = 1; k < s.size(); ++k)
            EXPECT_NE(s[k - 1], s[k]) << "the shooters alternate";
    }
}

TEST_F(BossAFight, TheFirstStageFallingInTheLungeLeavesTheWingsAndTheSweepNeverEnds)
{
    Ref<BossA> boss = BossInTheFight({1000, 1000});
    ASSERT_TRUE(boss);
    ASSERT_TRUE(RunUntilStep(*boss, 5, 60 * 40));
    for (int i = 0; i < 60 && boss->StepPhase < 2; ++i)
        Frames(1);
    ASSERT_GE(boss->StepPhase, 2) << "the wings are out";
    const Vector3 left = boss->LeftWing->get_localPosition();
    const Vector3 right = boss->RightWing->get_localPosition();
    EXPECT_LT(left.z, boss->SavedLeftWing.z - 40);
    boss->ApplyDamage(-1, 1000, false, 1.0f);
    EXPECT_EQ(1, boss->GetStageIndex());
    EXPECT_EQ(7, Running(*boss));
    EXPECT_FALSE(boss->Parts[1]->IsRunning());
    EXPECT_FALSE(boss->Parts[2]->IsRunning());
    Frames(121);
    EXPECT_EQ(6, Running(*boss)) << "the settle has ended";
    EXPECT_TRUE(boss->CorePart->IsCollisionEnabled());
    EXPECT_TRUE(boss->CorePart->IsRunning()) << "the core carries the second stage";
    const Vector3 l = boss->LeftWing->get_localPosition();
    const Vector3 r = boss->RightWing->get_localPosition();
    EXPECT_FLOAT_EQ(left.z, l.z);
    EXPECT_FLOAT_EQ(right.x, r.x);

    // The sweep: one volley of the pair per crossing, for as long as the stage lasts.
    int starts = 0, crossings = 0, lastPhase = boss->StepPhase;
    bool busy = false;
    BossTests::WorldDriver::g_Hook = [&] {
        const bool now = boss->Behaviours001[0]->get_IsBusy();
        starts += now && !busy;
        busy = now;
        crossings += boss->StepPhase == 3 && lastPhase == 2;
        lastPhase = boss->StepPhase;
    };
    Frames(60 * 20);
    BossTests::WorldDriver::g_Hook = nullptr;
    EXPECT_EQ(6, Running(*boss)) << "the sweep never ends";
    EXPECT_EQ(1, boss->Actions->m_Count) << "no planning step under it";
    EXPECT_GE(crossings, 4);
    EXPECT_EQ(crossings, starts);
}

TEST_F(BossAFight, TheDefeatBurstsTwentyTimesThenClearsTheStage)
{
    struct Case
    {
        float heading;
        Vector3 spin;
    } cases[] = {{200, Vector3(-15, -10, 5)}, {180, Vector3(-15, -10, 5)}, {90, Vector3(-15, 10, -5)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.heading);
        DestroyPool(m_Enemies);
        m_Control->state = InGameControl::kStageStart;
        InGameSystem::GetStatics().hud = m_Hud;
        InGameSystem::GetStatics().playerManager = nullptr;
        // The screen wave is the cameras' effect, which this fixture's control has not bound.
        m_Control->lowQuality = true;
        Ref<BossA> boss = MakeBoss(60, false, {1, 1});
        ASSERT_TRUE(boss);
        Frames(2);
        boss->ApplyDamage(-1, 1, false, 1.0f);
        boss->Body->set_localRotation(VorlaEngine::Quaternion::Euler(0, c.heading, 0));
        LastStageFalls(*boss, 1);
        EXPECT_EQ(8, Running(*boss));
        Frames(1); // the defeat's set-up
        EXPECT_NEAR(c.spin.y, boss->SpinRate.y, 1e-4);
        EXPECT_NEAR(c.spin.z, boss->SpinRate.z, 1e-4);
        EXPECT_EQ(0, boss->ExplosionCount);
        Frames(1);
        EXPECT_EQ(1, boss->ExplosionCount) << "the first burst after 0.016667 s";
        // 19 waits of 0.133336 s (8 frames each) for the other bursts.
        Frames(18 * 8 + 7);
        EXPECT_EQ(19, boss->ExplosionCount);
        Frames(1);
        EXPECT_EQ(20, boss->ExplosionCount);
        EXPECT_EQ(2, boss->StepPhase);
        Frames(19);
        EXPECT_EQ(2, boss->StepPhase) << "the 0.33334 s wait";
        // Then the two flashes (none here: the control gives no pooled object) and the clear.
        Frames(3);
        EXPECT_EQ(InGameControl::kCleared, m_Control->state);
        EXPECT_EQ(-1, Running(*boss)) << "the defeat has ended";
    }
}

TEST_F(BossAFight, AStageFallingWithThePlayerDeadAdvancesNothing)
{
    Ref<BossA> boss = BossInTheFight({100, 100});
    ASSERT_TRUE(boss);
    InGameSystem::GetStatics().playerManager = m_Players; // no craft: not alive
    boss->ApplyDamage(-1, 100, false, 1.0f);
    EXPECT_EQ(0, boss->GetStageIndex());
    EXPECT_TRUE(m_Gauge->IsVisible());
    EXPECT_TRUE(m_Control->get_ClockRunning());
    Frames(1);
    EXPECT_NE(7, Running(*boss));
    EXPECT_NE(6, Running(*boss));
}

} // namespace
