// Boss F from the enemy pool, ticked in the player loop at the fixed step: the entry glide and
// the wait for the gauge, the attack patterns, the banking, the escape at time-up and the
// destroy step's explosion sequence.
#include <cmath>

#include "Game/InGame/enemies/base/BossStepMachine.h"
#include "Game/InGame/enemies/bosses/a/tests/BossFixture.h"
#include "Game/InGame/enemies/bosses/f/BossF.h"
#include "Game/InGame/enemies/bosses/f/EnemyBehaviour094.h"
#include "Game/InGame/enemies/bosses/f/EnemyBehaviour095.h"
#include "Game/InGame/enemies/bosses/f/EnemyBehaviour096.h"
#include "Game/InGame/stage/tests/PathFixture.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/reflection/TarnicMethodInfo.h"
#include "Scripting/VorlaEngine/math/Random.h"

namespace ControlTests {
std::function<void()> gTouch;
int32_t FixedSeed()
{
    return 0;
}
} // namespace ControlTests

TARNIC_DEFINE_CLASS(ControlTests::ControlDriver, "GameTests", "ControlDriver", [](TarnicClassBuilder& b) {
    TARNIC_METHOD(b, ControlTests::ControlDriver, Update);
    TARNIC_METHOD(b, ControlTests::ControlDriver, LateUpdate);
})
TARNIC_DEFINE_CLASS(BossTests::WorldDriver, "GameTests", "WorldDriver",
                    [](TarnicClassBuilder& b) { TARNIC_METHOD(b, BossTests::WorldDriver, Update); })

namespace BossFTests {

// An effect that counts how often it was taken from its pool; it stays out until torn down.
int g_EffectsTaken = 0;
class WreckEffect final : public Game::Actor
{
    TARNIC_CLASS(WreckEffect, Game::Actor)

public:
    void OnInit() override {}
    void OnRelease() override {}
    void OnActivate(int32_t) override { ++g_EffectsTaken; }
    void OnDeactivate() override {}
    bool OnUpdate(int32_t, float) override { return true; }
};

} // namespace BossFTests

TARNIC_DEFINE_CLASS(BossFTests::WreckEffect, "GameTests", "WreckEffect", [](TarnicClassBuilder&) {})

namespace {

using Game::InGame::BossF;
using Game::InGame::BossStepMachine;
using Game::InGame::InGameSystem;
using VorlaEngine::GameObject;
using VorlaEngine::Vector3;

class BossFFight : public BossTests::BossTest
{
protected:
    void SetUp() override
    {
        BossTest::SetUp();
        VorlaEngine::Random::InitState(4711);
        InGameSystem::GetStatics().playerManager = nullptr;
        // The HUD's own update opens the gauge; this fixture's HUD is not in the world's update.
        BossTests::WorldDriver::g_BeforeTick = [this] { m_Gauge->Update(1.0f / 60); };
        // The effect pool the wreck's bursts and final explosion take from, as the stage has it
        // (rows 0 sprite, 4 and 5 the explosions, 6 flash, 7 and 8 debris).
        const std::string effects = m_Folder / "boss-f-effects.assets";
        ASSERT_TRUE(GameTests::WritePoolDefinitionFile(effects, {{4}, {0}, {0}, {0}, {32}, {32}, {4}, {4}, {16}},
                                                       BossFTests::WreckEffect::StaticClass()));
        m_Paths.push_back(effects);
        m_Effects = TarnicNew<Game::InGame::EffectPool>();
        m_Effects->Create(10, GameTests::ReadPoolDefinitionFile(effects));
        InGameSystem::GetStatics().effectPool = m_Effects;
        BossFTests::g_EffectsTaken = 0;
    }
    void TearDown() override
    {
        DestroyPool(m_Effects);
        InGameSystem::GetStatics().effectPool = nullptr;
        m_Effects = nullptr;
        BossTest::TearDown();
    }
    template <class T> void AddGun(Ref<GameObject> mount, const char* name, Vector3 at)
    {
        Ref<T> b = Object(name, mount)->AddComponent<T>();
        b->m_GunPortOffsets = Array<Vector3>::New(1);
        b->m_GunPortOffsets[0] = Vector3(0, 0, -10);
        b->m_GunPortCount = 1;
        b->get_transform()->set_localPosition(at);
    }
    // Boss F with a straight entry path of two points `length` apart along x, a core part
    // carrying two guns of each kind, one hit-point stage of `hitPoints`.
    Ref<BossF> MakeBoss(float length, int32_t hitPoints, float timeLimit = 150)
    {
        Ref<GameObject> prefab = Object("Boss F", nullptr);
        Ref<BossF> boss = prefab->AddComponent<BossF>();
        Ref<GameObject> model = Object("Model", prefab);
        Ref<GameObject> core = Part("Core", model, Vector3(0, 0, 0), 40)->get_gameObject();
        for (int i = 0; i < 2; ++i) {
            const float x = i == 0 ? -30.0f : 30.0f;
            AddGun<Game::InGame::EnemyBehaviour094>(core, "Fan", Vector3(x, 0, -20));
            AddGun<Game::InGame::EnemyBehaviour095>(core, "Ring", Vector3(x, 0, 0));
            AddGun<Game::InGame::EnemyBehaviour096>(core, "Aimed", Vector3(x, 0, 20));
        }
        boss->Model = model->get_transform();
        boss->EntryPath = Object("Entry Path", prefab)->AddComponent<Game::InGame::MovePath>();
        StageTests::FillStraightPath(*boss->EntryPath.Get(), 2, length);
        boss->StageHitPoints = Array<int32_t>::New(1);
        boss->StageHitPoints[0] = hitPoints;
        boss->StageScores = Array<int32_t>::New(1);
        boss->TimeLimit = timeLimit;
        MakeEnemyPool(prefab);
        return SpawnBoss<BossF>();
    }
    static int32_t Running(const BossF& boss)
    {
        const Game::ActionQueue& q = *boss.Machine->Queue.Get();
        if (q.m_Count < 1)
            return -1;
        for (int32_t i = 0; i < BossStepMachine::kStepCount; ++i)
            if (q.m_Steps[q.m_Count - 1].Get() == boss.Machine->Steps[i].Get())
                return i;
        return -2;
    }
    // Frames until the fight clock runs (at most `limit`).
    bool RunUntilFight(int limit)
    {
        for (int i = 0; i < limit && !m_Control->get_ClockRunning(); ++i)
            Frames(1);
        return m_Control->get_ClockRunning();
    }

    Ref<Game::InGame::EffectPool> m_Effects;
};

TEST_F(BossFFight, TheEntryGlidesForItsTimeThenWaitsForTheGaugeBeforeTheFight)
{
    Ref<BossF> boss = MakeBoss(300, 1000);
    ASSERT_TRUE(boss);
    EXPECT_EQ(BossStepMachine::kEntry, Running(*boss));
    EXPECT_EQ(m_Control->stageRoot.Get(), boss->m_CachedTransform->get_parent().Get());
    Frames(48);
    EXPECT_GT(boss->BasePosition.x, 200.0f) << "eased out: most of the way at half time";
    EXPECT_LT(boss->BasePosition.x, 300.0f);
    for (int32_t i = 0; i < boss->PartCount; ++i)
        EXPECT_FALSE(boss->Parts[i]->IsCollisionEnabled());
    Frames(50);
    EXPECT_NEAR(300, boss->BasePosition.x, 1e-3f) << "the glide ends at the path's end";
    EXPECT_TRUE(m_Gauge->IsVisible() || !m_Hud->IsBossGaugeReady());
    EXPECT_NEAR(-332.553f, boss->m_Position.y, 1e-3f);
    ASSERT_TRUE(RunUntilFight(600));
    EXPECT_TRUE(m_Hud->IsBossGaugeReady()) << "the fight waits for the gauge";
    EXPECT_EQ(BossStepMachine::kMain, Running(*boss));
    for (int32_t i = 0; i < boss->PartCount; ++i)
        EXPECT_TRUE(boss->Parts[i]->IsCollisionEnabled());
    Frames(2);
    EXPECT_TRUE(boss->FanGuns[0]->get_IsBusy()) << "the attack begins with the fans";
    EXPECT_EQ(1, boss->Machine->State);
}

TEST_F(BossFFight, AttackPatternsAlternateAndALongFrameCarriesTheRest)
{
    Ref<BossF> boss = MakeBoss(60, 100000);
    ASSERT_TRUE(boss && RunUntilFight(900));
    Frames(1);
    // The fan pattern: the second fan gun idles, then 0.5 s later the rings begin.
    int frames = 0;
    while (boss->Machine->State == 1 && frames++ < 600)
        Frames(1);
    ASSERT_EQ(2, boss->Machine->State);
    EXPECT_TRUE(boss->RotatingGuns[0]->get_IsBusy());
    EXPECT_EQ(-30.0f, boss->RotatingGuns[1]->m_TurnRate) << "the second ring gun turns the other way";
    EXPECT_EQ(9, boss->AimedGuns[0]->m_Row) << "the aimed guns switch rows with the rings";
    // Ring guns done: the wait of 2.4 s ends in one long frame, which carries its rest.
    while (boss->RotatingGuns[1]->get_IsBusy() && frames++ < 2000)
        Frames(1);
    boss->Machine->Timer = 2.3f;
    const float rest = boss->Machine->Timer + 0.2f - BossF::kRingPause;
    boss->StepAttack(0.2f);
    EXPECT_EQ(1, boss->Machine->State);
    EXPECT_EQ(6, boss->AimedGuns[0]->m_Row);
    // Fan 0 begun with the rest fires its first volley inside Begin, then counts the rest down.
    EXPECT_GE(boss->FanGuns[0]->m_VolleyCount, 1);
    EXPECT_NEAR(boss->FanGuns[0]->m_Interval * boss->FanGuns[0]->m_VolleyCount - rest, boss->FanGuns[0]->m_Timer,
                1e-4f);
}

TEST_F(BossFFight, DefeatedInTheEntryTheWreckBurstsTwelveTimesAndIsRemoved)
{
    Ref<BossF> boss = MakeBoss(300, 10);
    ASSERT_TRUE(boss);
    Frames(10);
    boss->BankAngle = 5; // banking right: the wreck drifts left
    boss->ApplyDamage(-1, 100, false, 1.0f);
    EXPECT_EQ(BossStepMachine::kDestroy, Running(*boss)) << "both queued steps are gone";
    EXPECT_EQ(1, boss->Machine->Queue->m_Count);
    std::vector<int> bursts;
    int frame = 0;
    BossTests::WorldDriver::g_Hook = [&] {
        ++frame;
        if (static_cast<int>(bursts.size()) < boss->Machine->BurstCount)
            bursts.push_back(frame);
    };
    const float x0 = boss->BasePosition.x;
    for (int i = 0; i < 300 && boss->IsActive(); ++i)
        Frames(1);
    BossTests::WorldDriver::g_Hook = nullptr;
    EXPECT_FALSE(boss->IsActive()) << "killed after the final explosion";
    ASSERT_EQ(12u, bursts.size());
    for (size_t i = 1; i < bursts.size(); ++i)
        EXPECT_NEAR(8, bursts[i] - bursts[i - 1], 1) << i;
    EXPECT_NEAR(40, frame - bursts.back(), 1) << "0.66668 s to the final explosion";
    EXPECT_EQ(-30.0f, boss->WreckDrift);
    EXPECT_LT(boss->BasePosition.x, x0);
    // Two explosions per burst (the first with its debris), then the final explosion's sprite,
    // flash and debris.
    EXPECT_EQ(12 * 3 + 3, BossFTests::g_EffectsTaken);
}

TEST_F(BossFFight, TimeUpClimbsSixHundredUnitsUnhittableAndLeaves)
{
    Ref<BossF> boss = MakeBoss(60, 100000, 1.0f);
    ASSERT_TRUE(boss && RunUntilFight(900));
    int frames = 0;
    while (Running(*boss) != BossStepMachine::kEscape && frames++ < 200)
        Frames(1);
    ASSERT_EQ(BossStepMachine::kEscape, Running(*boss));
    EXPECT_FALSE(m_Control->get_ClockRunning()) << "the time-up stops the clock";
    for (int32_t i = 0; i < boss->PartCount; ++i)
        EXPECT_FALSE(boss->Parts[i]->IsCollisionEnabled());
    const float start = boss->EscapeStartHeight;
    Frames(45);
    EXPECT_NEAR(start + 150, boss->BasePosition.z, 3) << "eased in: a quarter of the climb at half time";
    EXPECT_TRUE(boss->IsActive());
    for (int i = 0; i < 60 && boss->IsActive(); ++i)
        Frames(1);
    EXPECT_FALSE(boss->IsActive());
    EXPECT_NEAR(start + 600, boss->BasePosition.z, 1e-3f);
}

} // namespace
