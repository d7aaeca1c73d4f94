// The set pieces' attack behaviours, each on the part of an enemy from the hub's enemy pool,
// set up and begun as the set pieces begin them, updated by its part in the player loop at
// the fixed step and firing real bullets from the hub's bullet pool.
#include <algorithm>
#include <cmath>
#include <functional>
#include <map>

#include "Game/InGame/enemies/behaviours/tests/FireIntervalFixture.h"
#include "Game/InGame/enemies/bosses/c/EnemyBehaviour035.h"
#include "Game/InGame/enemies/bosses/c/EnemyBehaviour038.h"
#include "Game/InGame/enemies/bosses/c/EnemyBehaviour039.h"
#include "Game/InGame/enemies/bosses/c/EnemyBehaviour040.h"
#include "Game/InGame/enemies/bosses/c/EnemyBehaviour041.h"
#include "Game/InGame/enemies/bosses/c/EnemyBehaviour042.h"
#include "Game/InGame/enemies/bosses/c/EnemyBehaviour043.h"
#include "Game/InGame/enemies/bosses/c/EnemyBehaviour044.h"
#include "Game/InGame/enemies/bosses/c/EnemyBehaviour045.h"
#include "Game/InGame/projectiles/BulletTable.h"

namespace {

using namespace Game::InGame;
using FireIntervalTests::Seen;
using PatternTests::g_Frame;
using VorlaEngine::Vector3;

class SetPiecePatterns : public FireIntervalTests::FireIntervalTest
{
protected:
    // Behaviour T on a fixture enemy's part with `ports` gun ports, idle, nothing in flight.
    template <class T> Ref<T> Gun(int32_t ports = 1)
    {
        Ref<T> gun = SpawnEnemy<T>([ports](T& b) {
            b.m_GunPortCount = ports;
            b.m_GunPortOffsets = Array<Vector3>::New(ports);
            for (int32_t i = 0; i < ports; ++i)
                b.m_GunPortOffsets[i] = Vector3(0.2f * i, 0, 0);
        });
        gun->Stop();
        m_Pool->DeactivateAll();
        m_Shots = 0;
        PatternTests::g_FrameHook = [this](float dt) {
            const int32_t before = ActiveShots();
            Step(dt);
            m_Shots += std::max(0, ActiveShots() - before);
        };
        return gun;
    }
    int32_t ActiveShots() const
    {
        int32_t n = 0;
        Array<Ref<Game::Actor>>* slots = m_Pool->GetRowInstances(4).Get();
        for (int32_t j = 0; slots != nullptr && j < slots->GetLength(); ++j)
            n += slots->Data()[j] && slots->Data()[j]->IsActive() ? 1 : 0;
        return n;
    }
    static std::function<bool(const Seen&)> Row(int32_t row)
    {
        return [row](const Seen& s) { return s.row == row; };
    }
    std::vector<size_t> Sizes(const std::vector<int>& frames, int32_t row) const
    {
        std::vector<size_t> sizes;
        for (int frame : frames)
            sizes.push_back(Born(frame, frame + 1, Row(row)).size());
        return sizes;
    }
    int32_t m_Shots = 0;
};

TEST_F(SetPiecePatterns, EachPatternFiresItsCountsRowsAndPlaces)
{
    MakePool(700, 40);
    struct Case
    {
        const char* name;
        std::function<void()> run;
    };
    const Case cases[] = {
        {"035 volleys of 6 rings at +3 a ring and 8 at -3; reversed after a delay",
         [this] {
             for (float delay : {0.0f, 0.5f}) {
                 Ref<EnemyBehaviour035> gun = Gun<EnemyBehaviour035>();
                 const int begun = g_Frame;
                 gun->Begin(0, delay);
                 Run(delay > 0 ? 330 : 300);
                 const std::vector<int> rings = BirthFrames(Row(22));
                 ASSERT_GE(rings.size(), 20u) << delay;
                 if (delay == 0) {
                     EXPECT_EQ(begun, rings[0]) << "the first ring at the first update";
                 } else {
                     EXPECT_NEAR(begun + 30, rings[0], 1);
                 }
                 const float sign = delay > 0 ? -1.0f : 1.0f;
                 for (size_t k = 1; k < 20; ++k) {
                     const std::vector<Seen> a = Born(rings[k - 1], rings[k - 1] + 1, Row(22));
                     const std::vector<Seen> b = Born(rings[k], rings[k] + 1, Row(22));
                     ASSERT_EQ(7u, b.size()) << k;
                     const float phase = [](const std::vector<Seen>& ring) {
                         float lowest = 1000;
                         for (const Seen& s : ring)
                             lowest =
                                 std::min(lowest, std::fmod(ClockwiseDegrees(Down(), s.direction) + 720.0f, 51.42857f));
                         return lowest;
                     }(b) - [](const std::vector<Seen>& ring) {
                         float lowest = 1000;
                         for (const Seen& s : ring)
                             lowest =
                                 std::min(lowest, std::fmod(ClockwiseDegrees(Down(), s.direction) + 720.0f, 51.42857f));
                         return lowest;
                     }(a);
                     // Rings 0-5 volley 0, 6-13 volley 1 (its first at the last angle), 14-19 volley 2.
                     const float expected = k == 6 || k == 14 ? 0.0f : (k < 6 || k > 14 ? 3.0f : -3.0f) * sign;
                     EXPECT_NEAR(expected, std::remainder(phase, 51.42857f), 0.05f) << delay << " ring " << k;
                     const bool pause = k == 6 || k == 14;
                     EXPECT_NEAR(pause ? 4 + 90 : 4, b[0].born - a[0].born, 1) << delay << " ring " << k;
                 }
                 EXPECT_TRUE(gun->get_IsBusy()) << "until Stop";
                 Clear();
             }
         }},
        {"035 ring bullets reverse as row 8 at -300 (even rings) and -350 (odd)",
         [this] {
             Ref<EnemyBehaviour035> gun = Gun<EnemyBehaviour035>();
             gun->Begin(0, 0);
             Run(5);
             gun->Stop();
             const std::vector<int> rings = BirthFrames(Row(22));
             ASSERT_EQ(2u, rings.size());
             Run(110);
             Ref<Array<Ref<BulletDef>>> rows = BulletTable::GetDefinitions();
             int checked = 0;
             for (size_t k = 0; k < rings.size(); ++k)
                 for (const Seen& s : Born(rings[k], rings[k] + 1, Row(22))) {
                     if (!s.bullet->IsActive())
                         continue;
                     EXPECT_NEAR(k == 0 ? -300 : -350, s.bullet->m_Speed, 1e-3f) << k;
                     EXPECT_EQ(rows[8].Get(), s.bullet->m_Definition.Get()) << k;
                     EXPECT_FALSE(s.bullet->HasState(Bullet::kHasMover)) << k;
                     checked += 1;
                 }
             EXPECT_GE(checked, 8);
         }},
        {"038 three bursts of five",
         [this] {
             Ref<EnemyBehaviour038> gun = Gun<EnemyBehaviour038>();
             gun->Begin(0, 0);
             Run(300);
             EXPECT_FALSE(gun->get_IsBusy());
             EXPECT_EQ(15u, Born(0, g_Frame, Row(0)).size());
         }},
        {"039 60 shots a gun port, 30 forward and 30 back",
         [this] {
             Ref<EnemyBehaviour039> gun = Gun<EnemyBehaviour039>(2);
             gun->Setup(true, false, false, false);
             gun->Begin(0, 0);
             Run(400);
             EXPECT_FALSE(gun->get_IsBusy());
             const std::vector<Seen> shots = Born(0, g_Frame, Row(16));
             ASSERT_EQ(120u, shots.size());
             const std::vector<int> volleys = BirthFrames(Row(16));
             ASSERT_EQ(30u, volleys.size());
             for (int frame : volleys) {
                 const std::vector<Seen> v = Born(frame, frame + 1, Row(16));
                 ASSERT_EQ(4u, v.size());
                 // Two forward and two back: opposite directions pair off.
                 int back = 0;
                 for (const Seen& s : v)
                     back += Vector3::Dot(s.direction, v[0].direction) < 0 ? 1 : 0;
                 EXPECT_EQ(2, back) << frame;
             }
         }},
        {"040 two fans of seven; the second spreads sideways",
         [this] {
             Ref<EnemyBehaviour040> gun = Gun<EnemyBehaviour040>();
             gun->Begin(0, 0);
             Run(3);
             EXPECT_FALSE(gun->get_IsBusy());
             std::vector<Seen> fans = Born(0, g_Frame, Row(22));
             ASSERT_EQ(14u, fans.size());
             std::vector<float> side;
             for (const Seen& s : fans)
                 if (s.bullet->m_ScratchFloats[0] < 100)
                     side.push_back(s.bullet->m_ScratchFloats[0]);
             std::sort(side.begin(), side.end());
             EXPECT_EQ((std::vector<float>{-90, -60, -30, 0, 30, 60, 90}), side);
         }},
        {"041 16 fans of 5, 6, 7, 8 bullets, rows 23, 9, 23, 9",
         [this] {
             Ref<EnemyBehaviour041> gun = Gun<EnemyBehaviour041>();
             gun->Begin(0, 0);
             Run(120);
             EXPECT_FALSE(gun->get_IsBusy());
             const std::vector<int> fans = BirthFrames([](const Seen& s) { return s.row == 23 || s.row == 9; });
             ASSERT_EQ(16u, fans.size());
             for (size_t k = 0; k < fans.size(); ++k) {
                 const int32_t wave = static_cast<int32_t>(k / 4);
                 const std::vector<Seen> fan = Born(fans[k], fans[k] + 1);
                 ASSERT_EQ(static_cast<size_t>(wave + 5), fan.size()) << k;
                 EXPECT_EQ(wave % 2 == 1 ? 9 : 23, fan[0].row) << k;
                 EXPECT_NEAR(320 + 50.0f * (k % 4), fan[0].speed, 1e-3f) << k;
             }
         }},
        {"042 seven fans of five; the special variant three fans of four orbs",
         [this] {
             Ref<EnemyBehaviour042> gun = Gun<EnemyBehaviour042>();
             gun->Begin(0, 0);
             Run(300);
             EXPECT_FALSE(gun->get_IsBusy());
             EXPECT_EQ((std::vector<size_t>(7, 5)), Sizes(BirthFrames(Row(11)), 11));
             Clear();
             gun = Gun<EnemyBehaviour042>();
             gun->Setup();
             gun->Begin(0, 0);
             Run(150);
             EXPECT_FALSE(gun->get_IsBusy());
             EXPECT_EQ(12, m_Shots);
         }},
        {"043 rows at -6, 0, +6 about the gun, the lowest slowest; a row of 10 spans -27 to 27",
         [this] {
             Ref<EnemyBehaviour043> gun = Gun<EnemyBehaviour043>();
             gun->Begin(0, 0);
             Run(200);
             EXPECT_FALSE(gun->get_IsBusy());
             const std::vector<int> volleys = BirthFrames(Row(3));
             ASSERT_EQ(3u, volleys.size());
             const Vector3 g = gun->m_GunPortScreenPositions[0];
             const std::vector<Seen> v = Born(volleys[1], volleys[1] + 1, Row(3));
             ASSERT_EQ(30u, v.size());
             std::map<int, std::vector<const Seen*>> rows;
             for (const Seen& s : v)
                 rows[static_cast<int>(std::lround(s.position.y - g.y))].push_back(&s);
             ASSERT_EQ(3u, rows.size());
             EXPECT_EQ(-6, rows.begin()->first);
             EXPECT_EQ(6, rows.rbegin()->first);
             float slowest = 1e9f;
             for (const Seen* s : rows[-6])
                 slowest = std::min(slowest, s->speed);
             for (const Seen* s : rows[6])
                 EXPECT_GT(s->speed, 290 + 70 * 2 - 1e-3f);
             EXPECT_GE(slowest, 290 - 1e-3f);
             for (auto& [y, row] : rows) {
                 ASSERT_EQ(10u, row.size()) << y;
                 float low = 1e9f, high = -1e9f;
                 for (const Seen* s : row) {
                     low = std::min(low, s->position.x - g.x);
                     high = std::max(high, s->position.x - g.x);
                 }
                 EXPECT_NEAR(-27, low, 0.5f) << y;
                 EXPECT_NEAR(27, high, 0.5f) << y;
             }
         }},
        {"044 eleven pairs",
         [this] {
             Ref<EnemyBehaviour044> gun = Gun<EnemyBehaviour044>();
             gun->Begin(0, 0);
             Run(360);
             EXPECT_FALSE(gun->get_IsBusy());
             EXPECT_EQ((std::vector<size_t>(11, 2)), Sizes(BirthFrames(Row(6)), 6));
         }},
        {"045 39 shots in bursts of 4 to 9, each with a fan of four",
         [this] {
             Ref<EnemyBehaviour045> gun = Gun<EnemyBehaviour045>();
             gun->Begin(0, 0);
             Run(400);
             EXPECT_FALSE(gun->get_IsBusy());
             EXPECT_EQ(39u, Born(0, g_Frame, Row(25)).size());
             EXPECT_EQ(156u, Born(0, g_Frame, Row(19)).size());
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.run();
        Clear();
    }
}

} // namespace
