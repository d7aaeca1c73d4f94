// Boss E's form-1 attack behaviours, each on the part of an enemy from the hub's enemy pool,
// begun as the boss's steps begin them and updated by its part in the player loop at the
// fixed step, firing real bullets and shootable projectiles from the hub's bullet pool.
#include <algorithm>
#include <cmath>
#include <functional>

#include "Game/InGame/enemies/behaviours/tests/FireIntervalFixture.h"
#include "Game/InGame/enemies/bosses/e/EnemyBehaviour070.h"
#include "Game/InGame/enemies/bosses/e/EnemyBehaviour071.h"
#include "Game/InGame/enemies/bosses/e/EnemyBehaviour072.h"
#include "Game/InGame/enemies/bosses/e/EnemyBehaviour073.h"
#include "Game/InGame/enemies/bosses/e/EnemyBehaviour074.h"
#include "Game/InGame/enemies/bosses/e/EnemyBehaviour075.h"
#include "Game/InGame/enemies/bosses/e/EnemyBehaviour080.h"
#include "Game/InGame/enemies/bosses/e/EnemyBehaviour092.h"
#include "Game/InGame/enemies/bosses/e/EnemyBehaviour093.h"
#include "Game/InGame/projectiles/Shot.h"

namespace BossEFormOneTests {

using namespace Game::InGame;
using FireIntervalTests::Seen;
using PatternTests::g_Frame;
using VorlaEngine::Vector3;

constexpr float kFrame = 0.016667f;

class BossEFormOnePatterns : public FireIntervalTests::FireIntervalTest
{
protected:
    // Behaviour T on a fixture enemy's part, idle and with no bullet in flight.
    template <class T> Ref<T> Gun(std::function<void(T&)> configure = nullptr)
    {
        Ref<T> gun = SpawnEnemy<T>([&](T& b) {
            if (configure)
                configure(b);
        });
        gun->Stop();
        m_Pool->DeactivateAll();
        m_Live.clear();
        m_Born.clear();
        return gun;
    }
    static std::function<bool(const Seen&)> Row(int32_t row)
    {
        return [row](const Seen& s) { return s.row == row; };
    }
    // Degrees clockwise from straight down, in [0, step).
    static float Phase(const Seen& s, float step)
    {
        float a = std::fmod(ClockwiseDegrees(Down(), s.direction) + 720.0f, step);
        return a >= step - 1e-3f ? 0.0f : a;
    }
    static float MinPhase(const std::vector<Seen>& ring, float step)
    {
        float low = step;
        for (const Seen& s : ring)
            low = std::min(low, Phase(s, step));
        return low;
    }
    // Seconds from Begin to frame `frame`: the part first updates its behaviours in the frame
    // after the one Begin came before.
    static float Since(int begun, int frame) { return static_cast<float>(frame - begun) * kFrame; }
    // Shootable projectiles active now.
    std::vector<Shot*> LiveShots()
    {
        std::vector<Shot*> shots;
        Array<Ref<Game::Actor>>* slots = m_Pool->GetRowInstances(4).Get();
        for (int32_t j = 0; slots != nullptr && j < slots->GetLength(); ++j)
            if (slots->Data()[j] && slots->Data()[j]->IsActive())
                shots.push_back(static_cast<Shot*>(slots->Data()[j].Get()));
        return shots;
    }
};

TEST_F(BossEFormOnePatterns, RingsCarriersFansAndCrossesFireTheirCountsRowsAndTimes)
{
    MakePool(2000, 60);
    struct Case
    {
        const char* name;
        std::function<void()> run;
    };
    const Case cases[] = {
        {"070 staggered instances, two bursts of two rings of 32, the second half a step on",
         [this] {
             auto& t = *this;
             const float expected[3] = {0.516677f, 1.516697f, 2.516717f};
             for (int l = 0; l < 3; ++l) {
                 Ref<EnemyBehaviour070> gun = t.Gun<EnemyBehaviour070>();
                 const int begun = g_Frame;
                 gun->Begin(0, static_cast<float>(60 * l + 30) * kFrame);
                 t.Run(450);
                 EXPECT_FALSE(gun->get_IsBusy());
                 const std::vector<int> rings = t.BirthFrames(Row(23));
                 ASSERT_EQ(4u, rings.size()) << l;
                 EXPECT_NEAR(expected[l], Since(begun, rings[0]), 1e-3f) << l;
                 EXPECT_EQ(8, rings[1] - rings[0]);
                 EXPECT_EQ(120 + 8, rings[2] - rings[0]) << "2.0000398 s between bursts";
                 const std::vector<Seen> a = t.Born(rings[0], rings[0] + 1, Row(23));
                 const std::vector<Seen> b = t.Born(rings[1], rings[1] + 1, Row(23));
                 ASSERT_EQ(32u, a.size());
                 ASSERT_EQ(32u, b.size());
                 EXPECT_NEAR(180, a[0].speed, 1e-3f);
                 EXPECT_NEAR(5.625f, std::fabs(std::remainder(MinPhase(b, 11.25f) - MinPhase(a, 11.25f), 11.25f)),
                             1e-2f);
                 t.Clear();
             }
         }},
        {"071 22 rings of 31 over 5.6 s, one bullet straight up each",
         [this] {
             auto& t = *this;
             Ref<EnemyBehaviour071> gun = t.Gun<EnemyBehaviour071>();
             gun->Begin(0, 0);
             t.Run(400);
             EXPECT_FALSE(gun->get_IsBusy());
             const std::vector<int> rings = t.BirthFrames(Row(3));
             ASSERT_EQ(22u, rings.size());
             EXPECT_NEAR(5.6f, static_cast<float>(rings.back() - rings.front()) * kFrame, 2e-3f);
             for (int frame : rings) {
                 const std::vector<Seen> ring = t.Born(frame, frame + 1, Row(3));
                 ASSERT_EQ(31u, ring.size());
                 int up = 0;
                 for (const Seen& s : ring)
                     up += s.direction.y > 0.9999f ? 1 : 0;
                 EXPECT_EQ(1, up) << frame;
             }
         }},
        {"072 rings alternate 24 and 23 to ring 25",
         [this] {
             auto& t = *this;
             Ref<EnemyBehaviour072> gun = t.Gun<EnemyBehaviour072>([](EnemyBehaviour072& b) { b.m_Mirrored = true; });
             gun->Begin(0, 0);
             t.Run(450);
             EXPECT_FALSE(gun->get_IsBusy());
             const std::vector<int> rings = t.BirthFrames(Row(3));
             ASSERT_EQ(26u, rings.size());
             for (size_t k = 0; k < rings.size(); ++k)
                 EXPECT_EQ(k % 2 == 0 ? 24u : 23u, t.Born(rings[k], rings[k] + 1, Row(3)).size()) << k;
         }},
        {"073 carriers drop vertical pairs at 0, 0.066668, 0.400008, 0.466676 s",
         [this] {
             auto& t = *this;
             Ref<EnemyBehaviour073> gun = t.Gun<EnemyBehaviour073>();
             gun->Begin(0, 0);
             t.Run(40);
             const std::vector<Seen> carriers = t.Born(0, g_Frame, Row(22));
             ASSERT_EQ(2u, carriers.size());
             EXPECT_TRUE(carriers[0].fading && carriers[0].mover);
             EXPECT_NEAR(0, carriers[0].direction.x + carriers[1].direction.x, 1e-5f) << "right and left";
             const std::vector<int> pairs = t.BirthFrames(Row(24));
             ASSERT_GE(pairs.size(), 4u);
             // The carriers' first update comes in the frame that fired them.
             const int first = carriers[0].born;
             const int expected[4] = {0, 4, 24, 28};
             for (int k = 0; k < 4; ++k) {
                 EXPECT_EQ(expected[k], pairs[static_cast<size_t>(k)] - first) << k;
                 const std::vector<Seen> pair =
                     t.Born(pairs[static_cast<size_t>(k)], pairs[static_cast<size_t>(k)] + 1, Row(24));
                 ASSERT_EQ(4u, pair.size()) << "one pair per carrier";
                 for (const Seen& s : pair)
                     EXPECT_NEAR(1, std::fabs(s.direction.y), 1e-6f);
             }
             t.Run(150);
             EXPECT_EQ(4u, t.BirthFrames(Row(22)).size()) << "1.0000199 s between volleys";
         }},
        {"074 22 fans of 13 aimed 60 degrees off down, mirrored the other way",
         [this] {
             auto& t = *this;
             for (bool mirrored : {false, true}) {
                 Ref<EnemyBehaviour074> gun =
                     t.Gun<EnemyBehaviour074>([mirrored](EnemyBehaviour074& b) { b.m_Mirrored = mirrored; });
                 gun->Begin(0, 0);
                 t.Run(420);
                 EXPECT_FALSE(gun->get_IsBusy());
                 const std::vector<int> fans = t.BirthFrames(Row(2));
                 ASSERT_EQ(22u, fans.size());
                 EXPECT_EQ(18, fans[1] - fans[0]);
                 const std::vector<Seen> fan = t.Born(fans[0], fans[0] + 1, Row(2));
                 ASSERT_EQ(13u, fan.size());
                 Vector3 sum(0, 0, 0);
                 for (const Seen& s : fan)
                     sum = sum + s.direction;
                 EXPECT_NEAR(mirrored ? -60 : 60, ClockwiseDegrees(Down(), sum), 1e-2f) << "positive toward -x";
                 t.Clear();
             }
         }},
        {"092 crosses one a frame, ring of 13 half a step off on volley 0",
         [this] {
             auto& t = *this;
             Ref<EnemyBehaviour092> gun = t.Gun<EnemyBehaviour092>();
             gun->Begin(0, 0);
             const int begun = g_Frame;
             t.Run(800);
             EXPECT_FALSE(gun->get_IsBusy());
             const std::vector<int> crosses = t.BirthFrames(Row(24));
             ASSERT_EQ(72u, crosses.size());
             const std::vector<Seen> v0 = t.Born(crosses[0], crosses[0] + 1, Row(24));
             ASSERT_EQ(8u, v0.size());
             int down = 0, up = 0, right = 0, left = 0;
             for (const Seen& s : v0) {
                 down += s.direction.y < -0.9999f;
                 up += s.direction.y > 0.9999f;
                 right += s.direction.x > 0.9999f;
                 left += s.direction.x < -0.9999f;
                 EXPECT_TRUE(s.mover);
             }
             EXPECT_EQ(2, down);
             EXPECT_EQ(2, up);
             EXPECT_EQ(2, right);
             EXPECT_EQ(2, left);
             const std::vector<Seen> ring = t.Born(crosses[0], crosses[0] + 1, Row(3));
             ASSERT_EQ(13u, ring.size());
             EXPECT_NEAR(13.846154f, MinPhase(ring, 27.692308f), 1e-2f);
             EXPECT_EQ(1, crosses[11] - crosses[0] - 10) << "one a frame";
             EXPECT_EQ(20, crosses[12] - crosses[11]) << "0.33334 s between bursts";
             EXPECT_NEAR(2.2556002f, static_cast<float>(crosses[36] - crosses[35]) * kFrame, kFrame);
             EXPECT_NEAR(350 - 15 * 11, t.Born(crosses[11], crosses[11] + 1, Row(24))[0].speed, 1e-3f);
             EXPECT_EQ(24u, t.BirthFrames(Row(3)).size()) << "every third volley";
             EXPECT_EQ(begun + 1, crosses[0]);
         }},
        {"093 unmirrored rings 0-7 start 0, 4, ..., 28 degrees on, ring 8 at 25",
         [this] {
             auto& t = *this;
             Ref<EnemyBehaviour093> gun = t.Gun<EnemyBehaviour093>();
             gun->Begin(0, 0);
             t.Run(40);
             const std::vector<int> rings = t.BirthFrames(Row(6));
             ASSERT_GE(rings.size(), 9u);
             for (int k = 0; k < 9; ++k) {
                 const std::vector<Seen> ring =
                     t.Born(rings[static_cast<size_t>(k)], rings[static_cast<size_t>(k)] + 1, Row(6));
                 ASSERT_EQ(8u, ring.size()) << k;
                 const float expected = k < 8 ? 4.0f * static_cast<float>(k) : 25.0f;
                 EXPECT_NEAR(0, std::remainder(MinPhase(ring, 45) - expected, 45.0f), 1e-2f) << k;
                 EXPECT_NEAR(230 + 10 * (k % 8), ring[0].speed, 1e-3f) << k;
             }
             EXPECT_EQ(3, rings[1] - rings[0]) << "0.050000995 s";
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.run();
        Clear();
    }
}

// 092's bullets leave the field at the sides only after they have been inside it.
TEST_F(BossEFormOnePatterns, CrossBulletsAreRemovedAtTheSideOnlyAfterEnteringTheField)
{
    MakePool(50, 0);
    Ref<EnemyBehaviour092> gun = Gun<EnemyBehaviour092>();
    Bullet* outside = FireAt(Vector3(400, 0, 0), Vector3(1, 0, 0), gun->m_EdgeMover, 60);
    Bullet* inside = FireAt(Vector3(300, 0, 0), Vector3(1, 0, 0), gun->m_EdgeMover, 60);
    ASSERT_NE(nullptr, outside);
    ASSERT_NE(nullptr, inside);
    Run(60);
    EXPECT_TRUE(outside->IsActive()) << "never inside: left to the field bounds";
    EXPECT_FALSE(inside->IsActive()) << "removed at x = 336";
}

} // namespace BossEFormOneTests
