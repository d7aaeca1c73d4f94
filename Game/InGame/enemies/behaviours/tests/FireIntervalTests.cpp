// The behaviours a type A enemy begins at its fire interval, each on an enemy from the hub's
// enemy pool whose gun timer begins it and whose part updates it, ticked by the player loop
// at the fixed step, firing real bullets from the hub's bullet pool.
#include <algorithm>
#include <cmath>
#include <limits>
#include <set>

#include "Game/InGame/enemies/behaviours/EnemyBehaviour082.h"
#include "Game/InGame/enemies/behaviours/EnemyBehaviour085.h"
#include "Game/InGame/enemies/behaviours/EnemyBehaviour086.h"
#include "Game/InGame/enemies/behaviours/tests/FireIntervalFixture.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/reflection/TarnicMethodInfo.h"

TARNIC_DEFINE_CLASS(PatternTests::PatternFrameDriver, "GameTests", "PatternFrameDriver",
                    [](TarnicClassBuilder& b) { TARNIC_METHOD(b, PatternTests::PatternFrameDriver, Update); })
TARNIC_DEFINE_CLASS(PatternTests::PatternPart, "GameTests", "PatternPart", [](TarnicClassBuilder& b) {
    TARNIC_IMPLEMENTS(b, PatternTests::PatternPart, Game::InGame::IEnemyBehaviourOwner);
})

namespace {

using namespace Game::InGame;
using FireIntervalTests::Seen;
using PatternTests::g_Frame;
using VorlaEngine::Vector3;

class FireInterval : public FireIntervalTests::FireIntervalTest
{
};

TEST_F(FireInterval, LineBurstsSweepFiveLinesOfEightFourTimesThenIdle)
{
    struct Case
    {
        bool mirrored;
        float side;
    };
    MakePool(200, 0);
    for (const Case& c : {Case{false, 1}, Case{true, -1}}) {
        // Begun as the enemy is placed; its gun timer begins it again 31 frames after it ends.
        Ref<EnemyBehaviour082> gun = SpawnEnemy<EnemyBehaviour082>(
            [&](EnemyBehaviour082& b) { b.m_Mirrored = c.mirrored; }, Vector3(0, 0, 0), 30);
        auto isLine = [](const Seen& s) { return s.row == 8; };
        Run(330);
        EXPECT_FALSE(gun->get_IsBusy()) << c.mirrored;
        std::vector<int> lines = BirthFrames(isLine);
        ASSERT_EQ(20u, lines.size()) << c.mirrored;
        for (size_t i = 0; i < lines.size(); ++i) {
            const int line = static_cast<int>(i % 5);
            if (i > 0) {
                EXPECT_EQ(line == 0 ? 75 : 6, lines[i] - lines[i - 1]) << c.mirrored << " line " << i;
            }
            std::vector<Seen> bullets = Born(lines[i], lines[i] + 1, isLine);
            ASSERT_EQ(8u, bullets.size()) << c.mirrored << " line " << i;
            std::sort(bullets.begin(), bullets.end(), [](const Seen& a, const Seen& b) { return a.speed > b.speed; });
            for (size_t k = 0; k < bullets.size(); ++k) {
                EXPECT_NEAR(440 - 30.0f * k, bullets[k].speed, 1e-3f) << c.mirrored << " line " << i;
                EXPECT_NEAR(c.side * (10 - 15.0f * line), ClockwiseDegrees(Down(), bullets[k].direction), 1e-3f)
                    << c.mirrored << " line " << i;
            }
        }
        // Idle until the enemy's fire interval begins it again from its first line.
        Run(40);
        lines = BirthFrames(isLine);
        ASSERT_GT(lines.size(), 20u) << c.mirrored;
        EXPECT_NEAR(31, lines[20] - lines[19], 1) << c.mirrored;
        EXPECT_NEAR(c.side * 10, ClockwiseDegrees(Down(), Born(lines[20], lines[20] + 1, isLine)[0].direction), 1e-3f);
        Clear();
    }
}

TEST_F(FireInterval, BarrelGunStopsAtTheNextFifteenthVolleyAndRingsEverySixtieth)
{
    MakePool(400, 0);
    Ref<EnemyBehaviour086> gun = SpawnEnemy<EnemyBehaviour086>([](EnemyBehaviour086&) {});
    for (int i = 0; i < 100 && gun->m_VolleyCount < 16; ++i)
        Run(1);
    ASSERT_EQ(16, gun->m_VolleyCount);
    gun->Stop();
    Run(60);
    EXPECT_FALSE(gun->get_IsBusy());
    EXPECT_EQ(30, gun->m_VolleyCount);
    const std::vector<Seen> riders = Born(0, g_Frame, [](const Seen& s) { return s.row == 16; });
    ASSERT_EQ(60u, riders.size());
    for (const Seen& s : riders) {
        EXPECT_TRUE(s.bullet->HasFlag(Bullet::kRidesOwner));
        EXPECT_NEAR(560, s.speed, 1e-3f);
    }
    Clear();

    // Unstopped: a ring of 24 at 80 comes with volleys 60 and 120, and only then.
    gun = SpawnEnemy<EnemyBehaviour086>([](EnemyBehaviour086&) {});
    Run(250);
    ASSERT_GE(gun->m_VolleyCount, 121);
    const std::vector<int> volleys = BirthFrames([](const Seen& s) { return s.row == 16; });
    const std::vector<int> rings = BirthFrames([](const Seen& s) { return s.row == 6; });
    ASSERT_GE(volleys.size(), 120u);
    ASSERT_EQ(2u, rings.size());
    EXPECT_EQ(volleys[59], rings[0]);
    EXPECT_EQ(volleys[119], rings[1]);
    for (int frame : rings) {
        const std::vector<Seen> ring = Born(frame, frame + 1, [](const Seen& s) { return s.row == 6; });
        ASSERT_EQ(24u, ring.size());
        for (const Seen& s : ring)
            EXPECT_NEAR(80, s.speed, 1e-3f);
    }
}

TEST_F(FireInterval, BarrelMuzzlesCircleSquashedByTheAim)
{
    MakePool(100, 0);
    Ref<EnemyBehaviour086> gun = SpawnEnemy<EnemyBehaviour086>([](EnemyBehaviour086&) {});
    Run(2);
    // It aims along its unturned body: straight down the screen.
    ASSERT_NEAR(0, (gun->m_GunPortDirections[0] - Down()).get_magnitude(), 1e-5f);
    struct Case
    {
        float spin;
        Vector3 first;
        Vector3 second;
    };
    for (const Case& c :
         {Case{0, Vector3(0, 12, 0), Vector3(0, -12, 0)}, Case{90, Vector3(-60, 0, 0), Vector3(60, 0, 0)},
          Case{180, Vector3(0, -12, 0), Vector3(0, 12, 0)}}) {
        gun->m_SpinAngle = c.spin;
        gun->SpinEmitters(0);
        EXPECT_NEAR(0, (gun->m_EmitterOffsets[0] - c.first).get_magnitude(), 1e-3f) << c.spin;
        EXPECT_NEAR(0, (gun->m_EmitterOffsets[1] - c.second).get_magnitude(), 1e-3f) << c.spin;
    }
}

// A carrier's mover turns each corner with its overshoot.
TEST_F(FireInterval, EdgeRunnersTurnTheCornersWithTheirOvershoot)
{
    struct Case
    {
        int32_t state;
        Vector3 at;
        Vector3 heading;
        Vector3 after;
        Vector3 turned;
    };
    MakePool(100, 0);
    Ref<EnemyBehaviour085> gun = SpawnEnemy<EnemyBehaviour085>([](EnemyBehaviour085&) {});
    Run(1);
    ASSERT_TRUE(gun->IsFiring());
    for (const Case& c : {Case{0, Vector3(310, 100, 0), Vector3(1, 0, 0), Vector3(304, 94, 0), Vector3(0, -1, 0)},
                          Case{1, Vector3(304, -427, 0), Vector3(0, -1, 0), Vector3(302, -425, 0), Vector3(-1, 0, 0)},
                          Case{2, Vector3(-306, -425, 0), Vector3(-1, 0, 0), Vector3(-304, -423, 0), Vector3(0, 1, 0)},
                          Case{3, Vector3(-304, 428, 0), Vector3(0, 1, 0), Vector3(-301, 425, 0), Vector3(1, 0, 0)}}) {
        // A carrier at rest on the point, so that its mover sees it there in the next tick.
        Bullet* carrier = PatternFire::TakeBullet(c.at);
        ASSERT_NE(nullptr, carrier);
        carrier->SetMover(gun->m_RunnerMover);
        carrier->StartFade(std::numeric_limits<float>::infinity(), 1);
        Vector3 heading = c.heading;
        ASSERT_TRUE(carrier->Init(m_Enemy, 22, heading, true, true, 0, 0, 0));
        carrier->m_ScratchCount = c.state;
        Run(1);
        EXPECT_NEAR(0, (carrier->m_FieldPosition - c.after).get_magnitude(), 1e-3f) << "state " << c.state;
        EXPECT_NEAR(0, (carrier->m_Direction - c.turned).get_magnitude(), 1e-6f) << "state " << c.state;
        EXPECT_EQ(c.state + 1, carrier->m_ScratchCount);
        if (c.state == 0) {
            EXPECT_TRUE(gun->m_WaveActive);
            EXPECT_EQ(carrier->m_Id, gun->m_LastCarrierId);
        }
        carrier->Kill();
    }
}

TEST_F(FireInterval, EdgeRunnersDropOnlyOnWaveTicksAndLeaveWhenTheLastIsFired)
{
    MakePool(600, 0);
    Ref<EnemyBehaviour085> gun = SpawnEnemy<EnemyBehaviour085>([](EnemyBehaviour085&) {});
    auto dropped = [](const Seen& s) { return s.row == 3 || s.row == 24; };
    std::set<int> ticks;
    int arrived = -1;
    bool checkedLast = false;
    for (int i = 0; i < 3000 && (i < 2 || gun->get_IsBusy()); ++i) {
        const bool firing = gun->IsFiring();
        Run(1);
        const int frame = g_Frame - 1;
        if (arrived < 0 && gun->m_WaveActive)
            arrived = frame;
        if (gun->m_WaveTick)
            ticks.insert(frame);
        if (firing && !gun->IsFiring()) {
            // The 70th is out: whatever is still on its first run flies straight out right.
            Run(1);
            if (gun->m_WaveTick)
                ticks.insert(g_Frame - 1);
            int running = 0;
            for (const Seen& s : Born(0, g_Frame, [](const Seen& s) { return s.row == 22; })) {
                if (!s.bullet->IsActive() || s.bullet->m_Id.GetRaw() != s.id || s.bullet->m_ScratchCount != 0)
                    continue;
                ++running;
                EXPECT_FALSE(s.bullet->HasState(Bullet::kHasMover));
                EXPECT_NEAR(0, (s.bullet->m_Direction - Vector3(1, 0, 0)).get_magnitude(), 1e-6f);
            }
            EXPECT_GT(running, 0);
            checkedLast = true;
        }
    }
    EXPECT_TRUE(checkedLast);
    ASSERT_FALSE(gun->get_IsBusy()) << "the last carrier past the first corner has left";
    EXPECT_FALSE(m_Pool->IsAlive(gun->m_LastCarrierId));
    EXPECT_EQ(70, gun->m_VolleyCount);
    EXPECT_EQ(70u, Born(0, g_Frame, [](const Seen& s) { return s.row == 22; }).size());

    ASSERT_GT(arrived, 0);
    EXPECT_TRUE(Born(0, arrived + 1, dropped).empty()) << "nothing drops before a carrier reaches the right edge";
    const std::vector<int> drops = BirthFrames(dropped);
    ASSERT_FALSE(drops.empty());
    for (int frame : drops)
        EXPECT_EQ(1u, ticks.count(frame)) << "a drop off the wave clock at frame " << frame;
    ASSERT_GT(ticks.size(), 210u);
    int previous = -1;
    for (int frame : ticks) {
        if (previous >= 0) {
            EXPECT_EQ(4, frame - previous) << "wave tick at frame " << frame;
        }
        previous = frame;
    }
    EXPECT_FLOAT_EQ(120, gun->m_SideWave);
    EXPECT_FLOAT_EQ(141, gun->m_EndWave);
}

} // namespace
