// The satellite drone's thirteen attack patterns, each on a part of an enemy from the hub's
// enemy pool, driven as the satellite drives them and ticked by the player loop at the fixed
// step: what they fire, when, and what their shootable projectiles' movers emit.
#include <algorithm>
#include <cmath>
#include <set>

#include "Game/InGame/enemies/base/PatternFire.h"
#include "Game/InGame/enemies/parts/j/EnemyBehaviour047.h"
#include "Game/InGame/enemies/parts/j/EnemyBehaviour048.h"
#include "Game/InGame/enemies/parts/j/EnemyBehaviour049.h"
#include "Game/InGame/enemies/parts/j/EnemyBehaviour050.h"
#include "Game/InGame/enemies/parts/j/EnemyBehaviour051.h"
#include "Game/InGame/enemies/parts/j/EnemyBehaviour052.h"
#include "Game/InGame/enemies/parts/j/EnemyBehaviour054.h"
#include "Game/InGame/enemies/parts/j/EnemyBehaviour055.h"
#include "Game/InGame/enemies/parts/j/EnemyBehaviour056.h"
#include "Game/InGame/enemies/parts/j/EnemyBehaviour057.h"
#include "Game/InGame/enemies/parts/j/EnemyBehaviour058.h"
#include "Game/InGame/enemies/parts/j/EnemyBehaviour059.h"
#include "Game/InGame/enemies/parts/j/EnemyBehaviour060.h"
#include "Game/InGame/enemies/parts/j/tests/SatelliteFixture.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/reflection/TarnicMethodInfo.h"
#include "Runtime/testing/LogCapture.h"

TARNIC_DEFINE_CLASS(PatternTests::PatternFrameDriver, "GameTests", "PatternFrameDriver",
                    [](TarnicClassBuilder& b) { TARNIC_METHOD(b, PatternTests::PatternFrameDriver, Update); })
TARNIC_DEFINE_CLASS(PatternTests::PatternPart, "GameTests", "PatternPart", [](TarnicClassBuilder& b) {
    TARNIC_IMPLEMENTS(b, PatternTests::PatternPart, Game::InGame::IEnemyBehaviourOwner);
})

namespace {

using namespace Game::InGame;
using FireIntervalTests::Seen;
using PatternTests::Fired;
using PatternTests::kStep;
using VorlaEngine::Vector3;

class Satellite : public SatelliteTests::SatelliteTest
{
};

TEST_F(Satellite, BurstShellsStartFiftyFiveDegreesAwayAndStepTenTowardTheGunsSide)
{
    MakePool(300, 16);
    PlacePlayer(0, -300);
    for (const float angle : {90.0f, -90.0f}) {
        Ref<EnemyBehaviour047> shells = Spawn<EnemyBehaviour047>();
        shells->AimAtAngle(false, true, angle);
        const Vector3 aim = shells->m_GunPortDirections[0];
        const float side = aim.x > 0 ? 1.0f : -1.0f;
        shells->Setup(false, 0, angle);
        EXPECT_NEAR(-55 * side, shells->m_StartAngle, 1e-4f) << angle;
        shells->Begin(0, 0);
        Run(30);
        EXPECT_FALSE(shells->get_IsBusy()) << angle;
        std::vector<Fired> fired = Of(true);
        ASSERT_EQ(12u, fired.size()) << angle;
        std::sort(fired.begin(), fired.end(), [](const Fired& a, const Fired& b) { return a.frame < b.frame; });
        for (size_t k = 0; k < fired.size(); ++k) {
            EXPECT_NEAR(side * (-55 + 10.0f * k), ClockwiseDegrees(aim, fired[k].direction), 1e-2f) << angle << k;
            if (k > 0) {
                EXPECT_EQ(2, fired[k].frame - fired[k - 1].frame) << angle << " 0.033334 s apart";
            }
        }
        // Each shell slows to a stop in 0.65 s and vanishes into 5 bullets in line at the player.
        Run(40);
        std::vector<Seen> burst = Born(fired[0].frame, fired[0].frame + 45, [](const Seen& s) { return s.row == 17; });
        ASSERT_GE(burst.size(), 5u) << angle;
        const int first = burst[0].born;
        burst = Born(first, first + 1, [](const Seen& s) { return s.row == 17; });
        ASSERT_EQ(5u, burst.size()) << angle;
        std::set<int> speeds;
        for (const Seen& s : burst) {
            speeds.insert(static_cast<int>(std::lround(s.speed)));
            Vector3 toPlayer = Vector3(0, -300, 0) - s.position;
            toPlayer = Vector3::Normalize(Vector3(toPlayer.x, toPlayer.y, 0));
            EXPECT_NEAR(0, ClockwiseDegrees(toPlayer, s.direction), 1) << angle;
        }
        EXPECT_EQ((std::set<int>{400, 450, 500, 550, 600}), speeds) << angle;
        Clear();
        m_Fired.clear();
    }
}

TEST_F(Satellite, BurstShellRingIsNineStepsOfTenShiftedByOneRandomTurn)
{
    MakePool(100, 16);
    VorlaEngine::Random::InitState(77);
    Ref<EnemyBehaviour047> shells = Spawn<EnemyBehaviour047>();
    shells->AimAtAngle(false, true, 90);
    const Vector3 aim = shells->m_GunPortDirections[0];
    const float side = aim.x > 0 ? 1.0f : -1.0f;
    shells->Setup(true, 0, 90);
    const float shift = shells->m_StartAngle + 55 * side;
    EXPECT_LE(std::fabs(shift), 60.0f);
    shells->Begin(0, 0);
    Run(3);
    EXPECT_FALSE(shells->get_IsBusy());
    std::vector<Fired> ring = Of(true);
    ASSERT_EQ(9u, ring.size());
    std::vector<float> angles;
    for (const Fired& f : ring)
        angles.push_back(side * (ClockwiseDegrees(aim, f.direction) - shift));
    std::sort(angles.begin(), angles.end());
    for (size_t k = 0; k < angles.size(); ++k)
        EXPECT_NEAR(-55 + 10.0f * k, angles[k], 1e-2f) << k;
}

TEST_F(Satellite, RingVolleysStopAtTheirLimit)
{
    MakePool(10, 40);
    Ref<EnemyBehaviour048> rings = Spawn<EnemyBehaviour048>();
    rings->Setup(3);
    rings->Begin(0, 0);
    Run(80);
    EXPECT_FALSE(rings->get_IsBusy());
    EXPECT_EQ(24u, Of(true).size());
}

TEST_F(Satellite, TwinStreamFiresOppositePairsUntilStopped)
{
    MakePool(200, 0);
    Ref<EnemyBehaviour049> stream = Spawn<EnemyBehaviour049>();
    stream->AimAt(0, 0, -1);
    stream->Begin(0, 0);
    Run(40);
    stream->Stop();
    Run(20);
    const std::vector<int> frames = FramesOfRow(8);
    ASSERT_GE(frames.size(), 4u);
    EXPECT_LE(frames.size(), 6u);
    const std::vector<Seen> pair = Born(frames[0], frames[0] + 1);
    ASSERT_EQ(2u, pair.size());
    EXPECT_NEAR(180, std::fabs(ClockwiseDegrees(pair[0].direction, pair[1].direction)), 1e-2f);
    EXPECT_NEAR(30,
                std::fabs(ClockwiseDegrees(Down(), pair[0].direction)) > 90
                    ? 180 - std::fabs(ClockwiseDegrees(Down(), pair[0].direction))
                    : std::fabs(ClockwiseDegrees(Down(), pair[0].direction)),
                1e-2f);
}

TEST_F(Satellite, SpinnerStreamsStopAfterFortyOneStepsOfEleven)
{
    MakePool(800, 4);
    Ref<EnemyBehaviour050> spinner = Spawn<EnemyBehaviour050>();
    spinner->Aim(Vector3(0.5f, 0, -1));
    spinner->Begin(0, 0);
    EXPECT_FALSE(spinner->get_IsBusy());
    // Held in place so that they live out their streams on the field.
    Run(1);
    std::vector<Fired> shots = Of(true);
    ASSERT_EQ(2u, shots.size());
    for (const Fired& f : shots)
        static_cast<Shot*>(f.actor)->m_Speed = 0;
    EXPECT_NEAR(18, std::fabs(ClockwiseDegrees(shots[0].direction, shots[1].direction)), 1e-2f);
    Run(190);
    for (const Fired& f : shots) {
        auto* shot = static_cast<Shot*>(f.actor);
        EXPECT_FALSE(shot->m_Mover) << "the mover leaves once the turn passes 450";
        EXPECT_NEAR(451, std::fabs(shot->m_ScratchFloats[3]), 1e-2f);
    }
    // Forty steps of two twins firing both ways, from each projectile.
    EXPECT_EQ(2u * 40u * 4u, OfRow(2).size());
}

TEST_F(Satellite, RattleBurstsAreAPauseAndSixIntervalsApartAndTheSpreadFallsBackToPortZero)
{
    struct Case
    {
        bool spread;
        int32_t ports;
        size_t perBurst;
    };
    MakePool(300, 0);
    PlacePlayer(0, -300);
    for (const Case& c : {Case{false, 1, 5}, Case{true, 1, 20}, Case{true, 2, 20}}) {
        LogCapture log;
        Ref<EnemyBehaviour051> rattle = Spawn<EnemyBehaviour051>(c.ports);
        rattle->Setup(1, false, c.spread);
        rattle->Begin(0, 0);
        Run(250);
        EXPECT_FALSE(rattle->get_IsBusy()) << c.spread << c.ports;
        std::vector<Seen> bullets = OfRow(23);
        ASSERT_EQ(2 * c.perBurst * 4, bullets.size()) << c.spread << c.ports;
        std::vector<double> volleys;
        for (const Seen& s : bullets)
            if (volleys.empty() || std::fabs(volleys.back() - FiredAt(s)) > 1e-4)
                volleys.push_back(FiredAt(s));
        ASSERT_EQ(2 * c.perBurst, volleys.size()) << c.spread << c.ports;
        EXPECT_NEAR(0.050000995 + 0.66668 + 5 * 0.050000995, volleys[c.perBurst] - volleys[c.perBurst - 1], 1e-3)
            << c.spread << c.ports;
        EXPECT_NEAR(0.050000995, volleys[1] - volleys[0], 1e-3) << c.spread << c.ports;
        EXPECT_EQ(c.spread && c.ports == 1, log.Contains("fires from gun port 0")) << c.spread << c.ports;
        Clear();
    }
}

TEST_F(Satellite, FormationsTakeAFreshAimEveryFifthVolley)
{
    MakePool(400, 0);
    Ref<Player> craft = PlacePlayer(0, -300);
    Ref<EnemyBehaviour052> formations = Spawn<EnemyBehaviour052>();
    formations->Begin(0, 0);
    std::vector<Vector3> aims;
    int32_t cycle = formations->m_CycleCount;
    m_AfterTick = [&] {
        if (formations->m_CycleCount != cycle) {
            cycle = formations->m_CycleCount;
            aims.push_back(formations->m_GunPortDirections[0]);
            craft->SetPosition(-150.0f + 40 * aims.size(), -300, 0);
        }
    };
    Run(140);
    m_AfterTick = nullptr;
    ASSERT_GE(aims.size(), 11u);
    for (size_t k = 1; k < aims.size(); ++k) {
        const bool fresh = k % 5 == 0;
        EXPECT_EQ(fresh, std::fabs(ClockwiseDegrees(aims[k - 1], aims[k])) > 0.1f) << k;
    }
    const std::vector<int> frames = FramesOfRow(25);
    EXPECT_EQ(10u, Born(frames[0], frames[0] + 1).size());
}

TEST_F(Satellite, SweepOfOneSecondFiresTwentyNineVolleys)
{
    MakePool(400, 0);
    Ref<EnemyBehaviour054> sweep = Spawn<EnemyBehaviour054>();
    sweep->Setup(false, 1.0f);
    sweep->Begin(0, 0);
    Run(80);
    EXPECT_FALSE(sweep->get_IsBusy());
    EXPECT_EQ(29u * 4u, OfRow(25).size());
    EXPECT_EQ(29u * 4u, OfRow(17).size());
}

TEST_F(Satellite, FanStepsTurnByTwoPointSevenFivePerStep)
{
    MakePool(300, 0);
    PlacePlayer(0, -300);
    for (const bool positive : {true, false}) {
        Ref<EnemyBehaviour055> fans = Spawn<EnemyBehaviour055>();
        fans->Setup(positive);
        fans->Begin(0, 0);
        fans->Fire(true, 0, 0, -1);
        Run(100);
        EXPECT_EQ(10u, OfRow(16).size()) << positive << ": the opening fan";
        fans->Stop();
        const std::vector<int> frames = FramesOfRow(9);
        ASSERT_EQ(24u, frames.size()) << positive;
        const Vector3 first = Middle(Born(frames[0], frames[0] + 1));
        const Vector3 last = Middle(Born(frames[23], frames[23] + 1));
        EXPECT_NEAR(positive ? 63.25f : -63.25f, ClockwiseDegrees(first, last), 1e-2f);
        EXPECT_EQ(5u, Born(frames[0], frames[0] + 1).size());
        Clear();
    }
}

TEST_F(Satellite, StringFiresEightInLineUntilStopped)
{
    MakePool(100, 0);
    Ref<EnemyBehaviour056> string = Spawn<EnemyBehaviour056>();
    string->Begin(0, 0);
    Run(50);
    string->Stop();
    Run(50);
    // Volleys at 0.016667 and 0.68335 s; none once stopped.
    const std::vector<Seen> line = OfRow(3);
    ASSERT_EQ(2u * 8u, line.size());
    std::set<int> speeds;
    for (size_t k = 0; k < 8; ++k) {
        speeds.insert(static_cast<int>(std::lround(line[k].speed)));
        EXPECT_NEAR(0, ClockwiseDegrees(Down(), line[k].direction), 1e-3f) << k;
    }
    EXPECT_EQ((std::set<int>{250, 270, 290, 310, 330, 350, 370, 390}), speeds);
}

TEST_F(Satellite, SplittersLeaveTwelveAndEachSplitsIntoFiveTriangles)
{
    MakePool(400, 16);
    PlacePlayer(0, -300);
    Ref<EnemyBehaviour057> splitters = Spawn<EnemyBehaviour057>();
    splitters->Setup(false);
    splitters->Begin(0, 0);
    Run(400);
    EXPECT_FALSE(splitters->get_IsBusy());
    EXPECT_EQ(12u, Of(true).size());
    EXPECT_EQ(12u * 15u, OfRow(16).size());
}

// A volley is taken once the timer is within 0.016667 of its end: at the game's step each of
// the 0.10000199 s intervals ends a frame early (5 frames); at twice the step the last of the
// 17 rings comes 16 intervals after the first.
TEST_F(Satellite, RingStreamFiresSeventeenRingsOfTwentyFour)
{
    struct Case
    {
        double step;
        int framesApart;
    };
    MakePool(500, 0);
    for (const Case& c : {Case{kStep, 5}, Case{2 * kStep, 3}}) {
        Ref<EnemyBehaviour058> rings = Spawn<EnemyBehaviour058>();
        rings->Begin(0, 0);
        for (int i = 0; i < 120; ++i)
            Frame(c.step);
        EXPECT_FALSE(rings->get_IsBusy()) << c.step;
        const std::vector<int> frames = FramesOfRow(24);
        ASSERT_EQ(17u, frames.size()) << c.step;
        for (size_t k = 1; k < frames.size(); ++k)
            EXPECT_EQ(c.framesApart, frames[k] - frames[k - 1]) << c.step << " ring " << k;
        EXPECT_EQ(17u * 24u, OfRow(24).size()) << c.step;
        if (c.framesApart == 3) {
            EXPECT_NEAR(1.6000318, 16 * 3 * c.step, 1e-4);
        }
        Clear();
    }
}

TEST_F(Satellite, DiamondsFireSeventeenBulletsPerSetThirtyFourPerAttack)
{
    MakePool(100, 0);
    PlacePlayer(0, -300);
    Ref<EnemyBehaviour059> diamonds = Spawn<EnemyBehaviour059>();
    diamonds->Begin(0, 0);
    Run(300);
    EXPECT_FALSE(diamonds->get_IsBusy());
    EXPECT_EQ(2u * 5u, OfRow(17).size());
    EXPECT_EQ(2u * 12u, OfRow(3).size());
}

TEST_F(Satellite, SpiralsFireFourPairsTrailingThirtySixEachAndEightFans)
{
    MakePool(900, 12);
    PlacePlayer(0, -300);
    Ref<EnemyBehaviour060> spirals = Spawn<EnemyBehaviour060>();
    // Held in place so that every trail is emitted on the field.
    size_t held = 0;
    m_AfterTick = [&] {
        std::vector<Fired> shots = Of(true);
        for (; held < shots.size(); ++held)
            static_cast<Shot*>(shots[held].actor)->m_Speed = 0;
    };
    spirals->Begin(0, 0);
    Run(400);
    m_AfterTick = nullptr;
    EXPECT_FALSE(spirals->get_IsBusy());
    EXPECT_EQ(8u, Of(true).size());
    EXPECT_EQ(8u * 9u, OfRow(16).size());
    EXPECT_EQ(8u * 36u, OfRow(24).size());
}

} // namespace
