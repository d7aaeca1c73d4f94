// Boss B's attack behaviours, each on the part of an enemy from the hub's enemy pool, set up
// and begun as the boss begins them, updated by its part in the player loop at the fixed
// step and firing real bullets and shootable projectiles from the hub's bullet pool.
#include <algorithm>
#include <cmath>
#include <functional>
#include <set>

#include "Game/InGame/enemies/behaviours/tests/FireIntervalFixture.h"
#include "Game/InGame/enemies/bosses/b/EnemyBehaviour009.h"
#include "Game/InGame/enemies/bosses/b/EnemyBehaviour012.h"
#include "Game/InGame/enemies/bosses/b/EnemyBehaviour013.h"
#include "Game/InGame/enemies/bosses/b/EnemyBehaviour014.h"
#include "Game/InGame/enemies/bosses/b/EnemyBehaviour015.h"
#include "Game/InGame/enemies/bosses/b/EnemyBehaviour017.h"
#include "Game/InGame/enemies/bosses/b/EnemyBehaviour022.h"
#include "Game/InGame/enemies/bosses/b/EnemyBehaviour023.h"
#include "Game/InGame/enemies/bosses/b/EnemyBehaviour027.h"

namespace {

using namespace Game::InGame;
using FireIntervalTests::Seen;
using PatternTests::g_Frame;
using VorlaEngine::Vector3;

class BossBPatterns : public FireIntervalTests::FireIntervalTest
{
protected:
    // Behaviour T on a fixture enemy's part with `ports` gun ports, idle and with no bullet in
    // flight: the part's own start begins its behaviours unset, as the boss's parts do, and
    // the boss stops them.
    template <class T> Ref<T> Gun(int32_t ports = 1)
    {
        Ref<T> gun = SpawnEnemy<T>([ports](T& b) {
            b.m_GunPortCount = ports;
            b.m_GunPortOffsets = Array<Vector3>::New(ports);
        });
        gun->Stop();
        m_Pool->DeactivateAll();
        m_Shots.clear();
        PatternTests::g_FrameHook = [this](float dt) {
            Step(dt);
            NoteShots();
        };
        return gun;
    }
    // The frame each shootable projectile was first seen in.
    void NoteShots()
    {
        Array<Ref<Game::Actor>>* slots = m_Pool->GetRowInstances(4).Get();
        for (int32_t j = 0; slots != nullptr && j < slots->GetLength(); ++j)
            if (slots->Data()[j] && slots->Data()[j]->IsActive())
                m_Shots.emplace(slots->Data()[j]->m_Id.GetRaw(), g_Frame);
    }
    std::vector<int> ShotCountsByFrame() const
    {
        std::map<int, int> frames;
        for (const auto& [id, frame] : m_Shots)
            frames[frame] += 1;
        std::vector<int> counts;
        for (const auto& [frame, n] : frames)
            counts.push_back(n);
        return counts;
    }
    static std::function<bool(const Seen&)> Row(int32_t row)
    {
        return [row](const Seen& s) { return s.row == row; };
    }
    // The angle of a ring's bullets on the screen, modulo the ring's step.
    static float Phase(const std::vector<Seen>& ring, float step)
    {
        return std::fmod(ClockwiseDegrees(Down(), ring[0].direction) + 720.0f, step);
    }

    std::map<uint64_t, int> m_Shots;
};

TEST_F(BossBPatterns, EachPatternFiresItsCountsRowsAndTimes)
{
    MakePool(600, 60);
    struct Case
    {
        const char* name;
        std::function<void()> run;
    };
    const Case cases[] = {
        {"009 rings turning 2 degrees, 380 to 700",
         [this] {
             auto& t = *this;
             Ref<EnemyBehaviour009> gun = t.Gun<EnemyBehaviour009>();
             gun->Setup(9, false, true);
             gun->Begin(0, 0);
             t.Run(30);
             EXPECT_FALSE(gun->get_IsBusy());
             const std::vector<int> rings = t.BirthFrames(Row(9));
             ASSERT_EQ(9u, rings.size());
             float turn = 0;
             for (size_t k = 0; k < rings.size(); ++k) {
                 const std::vector<Seen> ring = t.Born(rings[k], rings[k] + 1, Row(9));
                 ASSERT_EQ(10u, ring.size()) << k;
                 for (const Seen& s : ring)
                     EXPECT_NEAR(380 + 40.0f * k, s.speed, 1e-3f) << k;
                 if (k == 0)
                     continue;
                 EXPECT_EQ(2, rings[k] - rings[k - 1]) << k;
                 float d = Phase(ring, 36) - Phase(t.Born(rings[k - 1], rings[k - 1] + 1, Row(9)), 36);
                 d = std::remainder(d, 36.0f);
                 EXPECT_NEAR(2, std::fabs(d), 1e-2f) << k;
                 if (k > 1) {
                     EXPECT_GT(d * turn, 0) << "always the same way round " << k;
                 }
                 turn = d;
             }
         }},
        {"013 fans of five pause 4 ticks in 16; fans of two never",
         [this] {
             auto& t = *this;
             for (int32_t count : {5, 2}) {
                 Ref<EnemyBehaviour013> gun = t.Gun<EnemyBehaviour013>();
                 gun->Setup(count, false, 0);
                 gun->Begin(0, 0);
                 t.Run(4 * 32 + 1);
                 EXPECT_TRUE(gun->get_IsBusy()) << "until Stop";
                 gun->Stop();
                 t.Run(10);
                 const std::vector<int> fans = t.BirthFrames(Row(2));
                 ASSERT_EQ(count >= 5 ? 24u : 32u, fans.size()) << count;
                 for (size_t k = 1; k < fans.size(); ++k) {
                     const bool afterGap = count >= 5 && k % 12 == 10;
                     EXPECT_EQ(afterGap ? 20 : 4, fans[k] - fans[k - 1]) << count << " fan " << k;
                 }
                 EXPECT_EQ(static_cast<size_t>(count), t.Born(fans[0], fans[0] + 1, Row(2)).size());
                 t.Clear();
             }
         }},
        {"014 series of 15, rows 16 and 6, then the pause",
         [this] {
             auto& t = *this;
             Ref<EnemyBehaviour014> gun = t.Gun<EnemyBehaviour014>();
             gun->Begin(0, 0);
             t.Run(240);
             std::vector<int> shots = t.BirthFrames([](const Seen& s) { return s.row == 16 || s.row == 6; });
             ASSERT_GE(shots.size(), 17u);
             for (size_t k = 0; k < 17; ++k) {
                 const std::vector<Seen> shot = t.Born(shots[k], shots[k] + 1);
                 ASSERT_EQ(9u, shot.size()) << k;
                 EXPECT_EQ(k % 15 % 2 == 0 ? 16 : 6, shot[0].row) << k;
                 EXPECT_NEAR(350 + 8.0f * (k % 15), shot[0].speed, 1e-3f) << k;
                 if (k > 0 && k != 15) {
                     EXPECT_EQ(4, shots[k] - shots[k - 1]) << k;
                 }
             }
             // 2.33338 s of pause on top of the interval: 144 frames.
             EXPECT_NEAR(144, shots[15] - shots[14], 1);
             // The fan narrows by 0.75 degrees a shot from 15 apart.
             auto spread = [&](size_t k) {
                 std::vector<float> a;
                 for (const Seen& s : t.Born(shots[k], shots[k] + 1))
                     a.push_back(ClockwiseDegrees(Down(), s.direction));
                 std::sort(a.begin(), a.end());
                 return (a.back() - a.front()) / 8;
             };
             EXPECT_NEAR(15, spread(0), 1e-2f);
             EXPECT_NEAR(15 - 0.75f * 14, spread(14), 1e-2f);
             EXPECT_TRUE(gun->get_IsBusy());
         }},
        {"015 opens from 90 to 18 in 2 s, then breathes between 18 and 38",
         [this] {
             auto& t = *this;
             Ref<EnemyBehaviour015> gun = t.Gun<EnemyBehaviour015>(3);
             gun->Begin(0, 0);
             const int begun = g_Frame;
             std::vector<float> steps; // steps[i]: i frames into the attack
             for (int i = 0; i < 360; ++i) {
                 t.Run(1);
                 steps.push_back(gun->m_FanStep);
             }
             EXPECT_NEAR(90, steps[0], 0.1f);
             EXPECT_NEAR(54, steps[60], 0.1f);
             for (int i = 1; i < 120; ++i)
                 EXPECT_LE(steps[i], steps[i - 1]) << i;
             EXPECT_NEAR(18, steps[120], 0.1f);
             const auto [low, high] = std::minmax_element(steps.begin() + 121, steps.end());
             EXPECT_NEAR(18, *low, 0.1f);
             EXPECT_NEAR(38, *high, 0.1f);
             EXPECT_NEAR(38, steps[180], 0.1f) << "a second into the breathing";
             // One bullet a gun port every 4 frames, the three a fan step apart.
             const std::vector<int> volleys = t.BirthFrames(Row(9));
             ASSERT_GE(volleys.size(), 80u);
             const std::vector<Seen> v = t.Born(volleys[40], volleys[40] + 1, Row(9));
             ASSERT_EQ(3u, v.size());
             std::vector<float> a;
             for (const Seen& s : v)
                 a.push_back(ClockwiseDegrees(Down(), s.direction));
             std::sort(a.begin(), a.end());
             EXPECT_NEAR(steps[volleys[40] - begun], a[1] - a[0], 0.5f);
             EXPECT_NEAR(a[1] - a[0], a[2] - a[1], 1e-2f);
         }},
        {"017 first ring a delay after Begin, two bursts of five rings of 13",
         [this] {
             auto& t = *this;
             std::vector<int> first;
             for (float delay : {0.0f, 0.4f}) {
                 Ref<EnemyBehaviour017> gun = t.Gun<EnemyBehaviour017>();
                 const int begun = g_Frame;
                 gun->Begin(0, delay);
                 t.Run(300);
                 EXPECT_FALSE(gun->get_IsBusy());
                 const std::vector<int> rings = t.BirthFrames(Row(7));
                 ASSERT_EQ(10u, rings.size()) << delay;
                 for (int frame : rings)
                     EXPECT_EQ(13u, t.Born(frame, frame + 1, Row(7)).size());
                 EXPECT_EQ(20, rings[1] - rings[0]);
                 EXPECT_NEAR(20 + 60, rings[5] - rings[4], 1) << "the pause between bursts";
                 first.push_back(rings[0] - begun);
                 t.Clear();
             }
             EXPECT_NEAR(24, first[1] - first[0], 1) << "0.4 s later";
         }},
        {"022 bounces at the end angle, then sweeps 120 at 80 a second; the fifth ends it",
         [this] {
             auto& t = *this;
             Ref<EnemyBehaviour022> gun = t.Gun<EnemyBehaviour022>();
             gun->Setup(-40, 40);
             gun->Begin(0, 0);
             const int begun = g_Frame;
             std::vector<int> bounces;
             int32_t last = 0;
             for (int i = 0; i < 700 && gun->get_IsBusy(); ++i) {
                 t.Run(1);
                 if (gun->m_BounceCount != last) {
                     last = gun->m_BounceCount;
                     bounces.push_back(g_Frame - begun);
                     EXPECT_NEAR(last % 2 == 1 ? -80 : 80, gun->m_SweepSpeed, 1e-3f);
                 }
             }
             EXPECT_FALSE(gun->get_IsBusy());
             ASSERT_EQ(5u, bounces.size());
             EXPECT_NEAR(120, bounces[0], 1) << "the first sweep takes 2 s";
             for (size_t k = 1; k < bounces.size(); ++k)
                 EXPECT_NEAR(90, bounces[k] - bounces[k - 1], 1) << "120 degrees at 80 per second " << k;
             std::vector<float> angles;
             for (const Seen& s : t.Born(0, g_Frame, Row(24)))
                 angles.push_back(ClockwiseDegrees(Down(), s.direction));
             ASSERT_GE(angles.size(), 120u);
             const auto [low, high] = std::minmax_element(angles.begin(), angles.end());
             EXPECT_NEAR(-80, *low, 1.5f);
             EXPECT_NEAR(40, *high, 1.5f);
         }},
        {"023 fans of 5, 4, 3, 2, 1 orbs",
         [this] {
             auto& t = *this;
             Ref<EnemyBehaviour023> gun = t.Gun<EnemyBehaviour023>();
             gun->Begin(0, 0);
             t.Run(60);
             EXPECT_FALSE(gun->get_IsBusy());
             EXPECT_EQ((std::vector<int>{5, 4, 3, 2, 1}), t.ShotCountsByFrame());
         }},
        {"027 Setup(true): volleys 0 and 2 of 19, none in volley 1",
         [this] {
             auto& t = *this;
             Ref<EnemyBehaviour027> gun = t.Gun<EnemyBehaviour027>();
             gun->Setup(true);
             gun->Begin(0, 0);
             t.Run(300);
             EXPECT_FALSE(gun->get_IsBusy());
             const std::vector<int> fans = t.BirthFrames(Row(25));
             ASSERT_EQ(38u, fans.size());
             for (int frame : fans)
                 EXPECT_EQ(11u, t.Born(frame, frame + 1, Row(25)).size());
             // Volley 1's 19 silent shots and the two turns between volleys.
             const float gap = (19 * 0.050000995f + 2 * 0.11666899f) / 0.016667f + 3;
             EXPECT_NEAR(gap, fans[19] - fans[18], 2);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.run();
        Clear();
    }
}

// The orbiting ring keeps its sixteen bullets' ids: a bullet the pool could not supply leaves
// its slot empty, one cleared and issued again to another shooter is never moved or released,
// and without a player the ring leaves straight down.
TEST_F(BossBPatterns, OrbitingRingMovesOnlyTheBulletsItStillHolds)
{
    struct Case
    {
        const char* name;
        int32_t pool;
    };
    for (const Case& c : {Case{"a bullet cleared and reissued", 16}, Case{"the pool runs dry", 19}}) {
        SCOPED_TRACE(c.name);
        MakePool(c.pool, 0);
        Ref<EnemyBehaviour012> gun = Gun<EnemyBehaviour012>();
        gun->Begin(0, 0);
        const int begun = g_Frame;
        Run(2);
        std::vector<Seen> first = Born(begun, g_Frame, Row(9));
        ASSERT_EQ(16u, first.size());
        for (const Seen& s : first)
            EXPECT_NEAR(0, s.speed, 1e-5f);
        Bullet* other = nullptr;
        Vector3 otherAt;
        if (c.pool == 16) {
            // Cleared mid-orbit and issued again to the fixture: the only free bullet.
            Run(20);
            Bullet* cleared = first[3].bullet;
            cleared->Cancel(false, Bullet::kNoItem, 0);
            Run(1);
            ASSERT_FALSE(cleared->IsActive());
            otherAt = Vector3(100, 100, 0);
            other = Game::InGame::PatternFire::TakeBullet(otherAt);
            ASSERT_EQ(cleared, other);
            Vector3 up(0, 1, 0);
            ASSERT_TRUE(other->Init(m_Enemy, 2, up, false, false, 0, 0, 0));
            other->m_FieldPosition = otherAt;
        }
        // Release after 1.3 s: 850 straight down without a player.
        Run(begun + 80 - g_Frame);
        int released = 0;
        for (const Seen& s : first) {
            if (s.bullet == other)
                continue;
            EXPECT_NEAR(850, s.bullet->m_Speed, 1e-3f);
            EXPECT_NEAR(0, (s.bullet->m_Direction - Down()).get_magnitude(), 1e-4f);
            released += 1;
        }
        EXPECT_EQ(15 + (other == nullptr ? 1 : 0), released);
        if (other != nullptr) {
            EXPECT_NEAR(0, other->m_Speed, 1e-5f) << "left alone at release";
            EXPECT_NEAR(0, (other->m_FieldPosition - otherAt).get_magnitude(), 1e-3f) << "never moved";
        } else {
            // The second ring comes as the first is released: it gets the three bullets the
            // first leaves free, its other slots stay empty, and the first ring's bullets fly
            // on straight instead of being pulled back into the orbit.
            Run(begun + 100 - g_Frame);
            EXPECT_EQ(3u, Born(begun + 3, g_Frame, Row(9)).size());
            int orbiting = 0;
            for (int32_t i = 0; i < EnemyBehaviour012::kBulletCount; ++i)
                orbiting += gun->m_Alive[i] ? 1 : 0;
            EXPECT_EQ(3, orbiting);
            int flying = 0;
            for (const Seen& s : first) {
                if (!s.bullet->IsActive())
                    continue;
                const Vector3 before = s.bullet->m_FieldPosition;
                Run(1);
                EXPECT_NEAR(0, (s.bullet->m_FieldPosition - before - Down() * (850 * 0.016667f)).get_magnitude(), 0.5f);
                flying += 1;
            }
            EXPECT_GE(flying, 10);
        }
        EXPECT_TRUE(gun->get_IsBusy());
        Clear();
        TearDownPool();
    }
}

} // namespace
