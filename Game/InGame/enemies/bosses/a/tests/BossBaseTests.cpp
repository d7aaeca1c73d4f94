// The boss base through the enemy pool's tick: stages of hit points on the HUD gauge, the end
// of the fight, the fight clock against the time limit, turning, and prefab tables that cannot
// be fought as they are.
#include <cmath>

#include "Game/InGame/enemies/bosses/BossBase.h"
#include "Game/InGame/enemies/bosses/a/tests/BossFixture.h"
#include "Game/framework/math/MathUtil.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/reflection/TarnicMethodInfo.h"
#include "Scripting/VorlaEngine/math/Quaternion.h"

namespace ControlTests {
std::function<void()> gTouch;
int32_t gSeed = 0;
int32_t FixedSeed()
{
    return gSeed;
}
} // namespace ControlTests

TARNIC_DEFINE_CLASS(ControlTests::ControlDriver, "GameTests", "ControlDriver", [](TarnicClassBuilder& b) {
    TARNIC_METHOD(b, ControlTests::ControlDriver, Update);
    TARNIC_METHOD(b, ControlTests::ControlDriver, LateUpdate);
})
TARNIC_DEFINE_CLASS(BossTests::WorldDriver, "GameTests", "WorldDriver",
                    [](TarnicClassBuilder& b) { TARNIC_METHOD(b, BossTests::WorldDriver, Update); })
TARNIC_DEFINE_CLASS(ShooterTests::FixtureProjectile, "GameTests", "FixtureProjectile", [](TarnicClassBuilder& b) {
    TARNIC_IMPLEMENTS(b, ShooterTests::FixtureProjectile, Game::InGame::IBulletStart);
    TARNIC_IMPLEMENTS(b, ShooterTests::FixtureProjectile, Game::InGame::IShotStart);
})
TARNIC_DEFINE_CLASS(ShooterTests::FrameHookDriver, "GameTests", "FrameHookDriver",
                    [](TarnicClassBuilder& b) { TARNIC_METHOD(b, ShooterTests::FrameHookDriver, Update); })

namespace {

using Game::InGame::BossBase;
using Game::InGame::InGameControl;
using Game::InGame::InGameSystem;
using VorlaEngine::Vector3;

constexpr double kStep = 1.0 / 60;

class Bosses : public BossTests::BossTest
{
protected:
    // A boss of the base class with one core part and the stage table `stages`.
    Ref<BossBase> MakeBoss(std::vector<int32_t> stages, std::vector<int32_t> scores, float limit = 10)
    {
        Ref<VorlaEngine::GameObject> prefab = Object("Table Boss", nullptr);
        Ref<BossBase> boss = prefab->AddComponent<BossBase>();
        Part("Core", prefab, Vector3(0, 0, 0), 20);
        boss->StageHitPoints = Array<int32_t>::New(static_cast<int32_t>(stages.size()));
        for (size_t i = 0; i < stages.size(); ++i)
            boss->StageHitPoints[static_cast<int32_t>(i)] = stages[i];
        boss->StageScores = Array<int32_t>::New(static_cast<int32_t>(scores.size()));
        for (size_t i = 0; i < scores.size(); ++i)
            boss->StageScores[static_cast<int32_t>(i)] = scores[i];
        boss->TimeLimit = limit;
        MakeEnemyPool(prefab);
        Ref<BossBase> spawned = SpawnBoss<BossBase>();
        Frames(1);
        return spawned;
    }
};

TEST_F(Bosses, StagesOfHitPointsShowOnTheGaugeAndTheLastOneEndsTheFight)
{
    Ref<BossBase> boss = MakeBoss({100, 200}, {1000, 2000});
    ASSERT_TRUE(boss);
    EXPECT_EQ(BossBase::kBossFlags, boss->GetFlags(BossBase::kBossFlags));
    EXPECT_EQ(100, boss->get_HitPoints());
    EXPECT_EQ(1000, boss->Score);
    // The gauge's dividers are set from 300 of 300.
    EXPECT_EQ(300, boss->TotalHitPoints);
    EXPECT_EQ(300, boss->RemainingHitPoints);

    m_Control->SetClockRunning(true);
    m_Players->SetMode(true);
    m_Gauge->Show(0);
    boss->ApplyDamage(-1, 100, false, 1.0f);
    Frames(1);
    EXPECT_TRUE(boss->IsActive());
    EXPECT_EQ(1, boss->GetStageIndex());
    EXPECT_EQ(200, boss->get_HitPoints());
    EXPECT_EQ(2000, boss->Score);
    EXPECT_FALSE(boss->HasFlag(BossBase::kDestroyed)) << "the boss takes damage again";
    EXPECT_TRUE(m_Control->get_ClockRunning());
    EXPECT_TRUE(m_Gauge->IsVisible());

    boss->ApplyDamage(-1, 200, false, 1.0f);
    Frames(1);
    EXPECT_EQ(2, boss->GetStageIndex()) << "the index stays past the end";
    EXPECT_FALSE(m_Gauge->IsShown()) << "the gauge closes";
    EXPECT_FALSE(m_Control->get_ClockRunning());
    EXPECT_FALSE(m_Players->GetFireMode());
    EXPECT_FALSE(m_Control->get_PauseAllowed());
}

TEST_F(Bosses, TheQuietEndLeavesFiringAndPausingAlone)
{
    struct Case
    {
        bool quiet;
        bool firing;
        bool pausing;
    } cases[] = {{false, false, false}, {true, true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.quiet);
        DestroyPool(m_Enemies);
        Ref<BossBase> boss = MakeBoss({50}, {10});
        ASSERT_TRUE(boss);
        boss->SetFlagTo(BossBase::kQuietEnd, c.quiet);
        m_Control->SetClockRunning(true);
        m_Control->SetPauseLock(true);
        m_Players->SetMode(true);
        m_Gauge->Show(0);
        boss->ApplyDamage(-1, 50, false, 1.0f);
        Frames(1);
        EXPECT_FALSE(m_Gauge->IsShown()) << "the gauge closes";
        EXPECT_FALSE(m_Control->get_ClockRunning());
        EXPECT_EQ(c.firing, m_Players->GetFireMode());
        EXPECT_EQ(c.pausing, m_Control->get_PauseAllowed());
    }
}

TEST_F(Bosses, TheGaugeCountsTheStagesStillAhead)
{
    Ref<BossBase> boss = MakeBoss({100, 200}, {1, 2});
    ASSERT_TRUE(boss);
    boss->ApplyDamage(-1, 60, false, 1.0f);
    boss->UpdateGauge();
    EXPECT_EQ(240, boss->RemainingHitPoints);
    EXPECT_FLOAT_EQ(0.8f, m_Gauge->GetValue());
    Frames(1);
    EXPECT_EQ(40, boss->get_HitPoints());
}

TEST_F(Bosses, OnlyAClockPastTheLimitEndsTheGame)
{
    Ref<BossBase> boss = MakeBoss({100}, {1}, 2.0f);
    ASSERT_TRUE(boss);
    // The game-over state updates the world and the HUD with it: this HUD has only its gauge.
    InGameSystem::GetStatics().hud = nullptr;
    // The control advances the clock before the boss's tick: the limit is set to the clock then.
    m_Control->SetClockRunning(true);
    BossTests::WorldDriver::g_BeforeTick = [&] { boss->TimeLimit = m_Control->get_ClockTime(); };
    Frames(3);
    EXPECT_NE(InGameControl::kGameOver, m_Control->state) << "a clock equal to the limit is not past it";
    EXPECT_TRUE(m_Control->get_ClockRunning());
    BossTests::WorldDriver::g_BeforeTick = [&] { boss->TimeLimit = std::nextafter(m_Control->get_ClockTime(), 0.0f); };
    Frames(1);
    EXPECT_EQ(InGameControl::kGameOver, m_Control->state);
    EXPECT_FALSE(m_Control->get_ClockRunning());
    EXPECT_FALSE(m_Players->GetFireMode());
}

TEST_F(Bosses, TurningAimsAtMostATurnAndAThirdAway)
{
    Ref<BossBase> boss = MakeBoss({100}, {1});
    ASSERT_TRUE(boss);
    Ref<VorlaEngine::Transform> model = Object("Model", nullptr)->get_transform();
    struct Case
    {
        Vector3 direction;
        float angle;
    } cases[] = {{Vector3(0, 0, 1), 120}, {Vector3(-1, 0, 0), 90}, {Vector3(1, 0, -1), -45}, {Vector3(1, 0, 1), -120}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.angle);
        boss->ResetFacing(model);
        boss->TurnVelocity = 0;
        Vector3 direction = c.direction;
        Game::MathUtil::NormalizeXZ(direction);
        BossTests::WorldDriver::g_Hook = [&] { boss->TurnTowards(model, static_cast<float>(kStep), direction); };
        Frames(240);
        BossTests::WorldDriver::g_Hook = nullptr;
        const Vector3 expected = VorlaEngine::Quaternion::AngleAxis(c.angle, Vector3(0, 1, 0)) * Vector3(0, 0, -1);
        EXPECT_NEAR(expected.x, boss->Facing.x, 1e-3);
        EXPECT_NEAR(expected.z, boss->Facing.z, 1e-3);
        const Vector3 forward = model->get_localRotation() * Vector3(0, 0, -1);
        EXPECT_NEAR(expected.x, forward.x, 1e-3);
    }
}

// Aiming at the player turns the boss toward the craft's screen point (from the screen's
// centre: the table boss names no core part).
TEST_F(Bosses, AimingTurnsTowardTheCraftOnTheScreen)
{
    Ref<BossBase> boss = MakeBoss({100}, {1});
    ASSERT_TRUE(boss);
    ASSERT_FALSE(boss->get_CorePart());
    Ref<VorlaEngine::Transform> model = Object("Model", nullptr)->get_transform();
    for (const Vector3 craft : {Vector3(-300, -300, 0), Vector3(200, -350, 0), Vector3(400, 60, 0)}) {
        SCOPED_TRACE(craft.x);
        PlaceCraftSeenAt(craft.x, craft.y);
        boss->ResetFacing(model);
        boss->TurnVelocity = 0;
        BossTests::WorldDriver::g_Hook = [&] { boss->AimAtPlayer(model, static_cast<float>(kStep)); };
        Frames(240);
        BossTests::WorldDriver::g_Hook = nullptr;
        Vector3 expected(craft.x, 0, craft.y);
        Game::MathUtil::NormalizeXZ(expected);
        EXPECT_NEAR(expected.x, boss->Facing.x, 1e-3);
        EXPECT_NEAR(expected.z, boss->Facing.z, 1e-3);
    }
}

TEST_F(Bosses, ATableThatCannotBeFoughtIsLoggedAndFallsBack)
{
    struct Case
    {
        std::vector<int32_t> stages;
        std::vector<int32_t> scores;
        const char* message;
        int32_t hitPoints;
        int32_t score;
        int32_t total;
    } cases[] = {
        {{}, {}, "the boss has no stage hit points", 1, 0, 1},
        {{100, 200}, {7}, "the boss has fewer stage scores than stages", 100, 7, 300},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        DestroyPool(m_Enemies);
        LogCapture log;
        Ref<BossBase> boss = MakeBoss(c.stages, c.scores);
        ASSERT_TRUE(boss);
        EXPECT_TRUE(log.Contains(c.message));
        EXPECT_TRUE(log.Contains("Table Boss")) << "the message names the boss's prefab";
        EXPECT_EQ(c.hitPoints, boss->get_HitPoints());
        EXPECT_EQ(c.score, boss->Score);
        EXPECT_EQ(c.total, boss->TotalHitPoints);
        boss->ApplyDamage(-1, c.hitPoints, false, 1.0f);
        Frames(1);
        if (c.stages.size() > 1) {
            EXPECT_EQ(0, boss->Score) << "a missing score counts 0";
            boss->ApplyDamage(-1, boss->get_HitPoints(), false, 1.0f);
            Frames(1);
        }
        EXPECT_FALSE(m_Control->get_ClockRunning());
    }
}

} // namespace
