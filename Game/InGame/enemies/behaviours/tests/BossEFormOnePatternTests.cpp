// Boss E's form-1 attack behaviours, each on the part of an enemy from the hub's enemy pool,
// begun as the boss's steps begin them and updated by its part in the player loop at the
// fixed step, firing real bullets and shootable projectiles from the hub's bullet pool.
#include <algorithm>
#include <cmath>
#include <functional>

#include "Game/InGame/collision/Collider.h"
#include "Game/InGame/collision/CollisionSystem.h"
#include "Game/InGame/effects/EffectActor.h"
#include "Game/InGame/effects/EffectPool.h"
#include "Game/InGame/effects/RingEffects.h"
#include "Game/InGame/enemies/behaviours/tests/FireIntervalFixture.h"
#include "Game/InGame/enemies/bosses/e/EnemyBehaviour070.h"
#include "Game/InGame/enemies/bosses/e/EnemyBehaviour071.h"
#include "Game/InGame/enemies/bosses/e/EnemyBehaviour072.h"
#include "Game/InGame/enemies/bosses/e/EnemyBehaviour073.h"
#include "Game/InGame/enemies/bosses/e/EnemyBehaviour074.h"
#include "Game/InGame/enemies/bosses/e/EnemyBehaviour075.h"
#include "Game/InGame/enemies/bosses/e/EnemyBehaviour080.h"
#include "Game/InGame/enemies/bosses/e/EnemyBehaviour083.h"
#include "Game/InGame/enemies/bosses/e/EnemyBehaviour084.h"
#include "Game/InGame/enemies/bosses/e/EnemyBehaviour092.h"
#include "Game/InGame/enemies/bosses/e/EnemyBehaviour093.h"
#include "Game/InGame/projectiles/Shot.h"
#include "Game/InGame/system/InGameSystem.h"
#include "Game/framework/math/MathUtil.h"
#include "Game/testing/ParticleHolders.h"
#include "Game/testing/PoolDefinitionFile.h"
#include "Scripting/VorlaEngine/particles/ParticleSystem.h"
#include "Scripting/VorlaEngine/rendering/SpriteRenderer.h"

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

// 080's target moves 1.5 a run: out past -450, back past -90, out past -710 (signs reversed
// when mirrored); then it settles and the body returns home to 0.
TEST_F(BossEFormOnePatterns, SwingGunTurnsAtItsTargetsOnTheRightRuns)
{
    MakePool(2000, 60);
    for (bool mirrored : {false, true}) {
        SCOPED_TRACE(mirrored ? "mirrored" : "unmirrored");
        Ref<EnemyBehaviour080> gun =
            Gun<EnemyBehaviour080>([mirrored](EnemyBehaviour080& b) { b.m_Mirrored = mirrored; });
        gun->Begin(0, 0);
        const float sign = mirrored ? -1.0f : 1.0f;
        // The fire timer lands on whole frames: every frame of phase 1 is one run.
        int runs = 0;
        std::vector<int> turnRuns;
        std::vector<float> turnTargets;
        int32_t count = 0;
        for (int i = 0; i < 2000 && gun->get_IsBusy(); ++i) {
            const bool swinging = gun->m_Phase == 1;
            Run(1);
            if (swinging)
                runs += 1;
            if (gun->m_SwingCount != count) {
                count = gun->m_SwingCount;
                turnRuns.push_back(runs);
                turnTargets.push_back(gun->m_SwingTarget);
            }
        }
        EXPECT_FALSE(gun->get_IsBusy());
        ASSERT_EQ(3u, turnRuns.size());
        EXPECT_EQ(300, turnRuns[0]);
        EXPECT_EQ(242, turnRuns[1] - turnRuns[0]);
        EXPECT_EQ(415, turnRuns[2] - turnRuns[1]);
        EXPECT_NEAR(-451.5f * sign, turnTargets[0], 1e-3f);
        EXPECT_NEAR(-88.5f * sign, turnTargets[1], 1e-3f);
        EXPECT_NEAR(-711 * sign, turnTargets[2], 1e-3f);
        // Home again: the gun port points straight down.
        EXPECT_NEAR(0, ClockwiseDegrees(Down(), gun->m_GunPortDirections[0]), 1e-2f);
        EXPECT_GT(LiveShots().size(), 0u) << "volleys all the way";
        Clear();
    }
}

// 080's projectiles: one reaching the edge sheds a mirrored pair and no longer bursts; one
// shot down before that bursts into ten around the player; one that touched the craft none.
TEST_F(BossEFormOnePatterns, SwingGunProjectilesShedAtTheEdgeOrBurstWhenShotDown)
{
    MakePool(200, 10);
    PlacePlayer(0, -300);
    Ref<EnemyBehaviour080> gun = Gun<EnemyBehaviour080>();
    auto fire = [&](Vector3 at, Vector3 d) {
        Shot* shot = PatternFire::TakeShot(at);
        EXPECT_NE(nullptr, shot);
        if (shot == nullptr)
            return shot;
        shot->SetHandlers(gun->m_ShotMover, gun->m_ShotHandler);
        shot->SetValue(1500, false);
        EXPECT_TRUE(shot->Init(m_Enemy, 14, d, 200, 0, 0));
        return shot;
    };
    {
        SCOPED_TRACE("reaches x = 320");
        Vector3 d(0.8f, 0.6f, 0);
        Shot* shot = fire(Vector3(300, 0, 0), d);
        ASSERT_NE(nullptr, shot);
        const int from = g_Frame;
        Run(10);
        const std::vector<Seen> pair = Born(from, g_Frame, Row(16));
        ASSERT_EQ(2u, pair.size());
        std::vector<float> speeds;
        for (const Seen& s : pair) {
            speeds.push_back(s.speed);
            EXPECT_NEAR(-0.8f, s.direction.x, 1e-4f);
            EXPECT_NEAR(0.6f, s.direction.y, 1e-4f);
        }
        std::sort(speeds.begin(), speeds.end());
        EXPECT_NEAR(100, speeds[0], 1e-3f);
        EXPECT_NEAR(105, speeds[1], 1e-3f);
        ASSERT_TRUE(shot->IsActive()) << "flies on";
        shot->Cancel(false, 0, 0);
        Run(2);
        EXPECT_EQ(0u, Born(from, g_Frame, Row(24)).size()) << "shot down later: no ring";
    }
    {
        SCOPED_TRACE("shot down first");
        Vector3 down(0, -1, 0);
        Shot* shot = fire(Vector3(0, 100, 0), down);
        ASSERT_NE(nullptr, shot);
        Run(1);
        const int from = g_Frame;
        const Vector3 at = shot->m_FieldPosition;
        shot->Cancel(false, 0, 0);
        Run(1);
        const std::vector<Seen> ring = Born(from, g_Frame, Row(24));
        ASSERT_EQ(10u, ring.size());
        Vector3 toPlayer = Vector3(0, -300, 0) - at;
        Game::MathUtil::NormalizeXY(toPlayer);
        float nearest = 180;
        for (const Seen& s : ring) {
            nearest = std::min(nearest, std::fabs(ClockwiseDegrees(toPlayer, s.direction)));
            EXPECT_NEAR(150, s.speed, 1e-3f);
            EXPECT_TRUE(s.mover);
        }
        EXPECT_NEAR(18, nearest, 1e-2f) << "the player between two bullets";
    }
    {
        SCOPED_TRACE("touched the craft");
        Vector3 down(0, -1, 0);
        Shot* shot = fire(Vector3(0, 100, 0), down);
        ASSERT_NE(nullptr, shot);
        Run(1);
        const int from = g_Frame;
        shot->SetFlag(Shot::kTouched);
        shot->Cancel(false, 0, 0);
        Run(1);
        EXPECT_EQ(0u, Born(from, g_Frame, Row(24)).size());
    }
}

// 075: circles open to 280 and 238, 96 volleys 0.033334 s apart with inward bullets in 6 of
// every 8, then the satellites vanish.
TEST_F(BossEFormOnePatterns, SatellitesOpenFireNinetySixVolleysAndVanish)
{
    MakePool(3000, 0);
    Ref<EnemyBehaviour075> gun = Gun<EnemyBehaviour075>();
    gun->Begin(0, 0);
    int opened = -1;
    for (int i = 0; i < 400 && opened < 0; ++i) {
        Run(1);
        if (gun->m_Phase == 1)
            opened = g_Frame - 1;
    }
    ASSERT_GE(opened, 0);
    const Vector3 gunAt = gun->m_GunPortScreenPositions[0];
    std::vector<float> radii;
    std::vector<Bullet*> satellites;
    for (int32_t i = 0; i < EnemyBehaviour075::kSatelliteCount; ++i) {
        Bullet* s = gun->Held(i);
        ASSERT_NE(nullptr, s) << i;
        satellites.push_back(s);
        radii.push_back(Game::MathUtil::DistanceXY(s->m_FieldPosition, gunAt));
    }
    for (int32_t i = 0; i < 4; ++i) {
        EXPECT_NEAR(280, radii[static_cast<size_t>(i)], 0.05f) << i;
        EXPECT_NEAR(238, radii[static_cast<size_t>(4 + i)], 0.05f) << i;
    }
    for (int i = 0; i < 300 && gun->get_IsBusy(); ++i)
        Run(1);
    EXPECT_FALSE(gun->get_IsBusy());
    for (Bullet* s : satellites)
        EXPECT_TRUE(!s->IsActive() || s->IsVanishing());
    const std::vector<int> volleys = BirthFrames(Row(3));
    ASSERT_EQ(96u, volleys.size());
    EXPECT_EQ(1, volleys[0] - opened) << "the frame after the circles stand";
    EXPECT_NEAR(95 * 0.033334f, static_cast<float>(volleys.back() - volleys.front()) * kFrame, 1e-3f);
    const std::vector<int> inward = BirthFrames(Row(24));
    size_t next = 0;
    for (size_t k = 0; k < volleys.size(); ++k) {
        EXPECT_EQ(8u, Born(volleys[k], volleys[k] + 1, Row(3)).size()) << k;
        const bool expected = k % 8 <= 5;
        const bool fired = next < inward.size() && inward[next] == volleys[k];
        EXPECT_EQ(expected, fired) << k;
        if (fired) {
            EXPECT_EQ(8u, Born(volleys[k], volleys[k] + 1, Row(24)).size()) << k;
            next += 1;
        }
    }
    EXPECT_EQ(72u, inward.size());
}

// 075 keeps its satellites by id: one cleared and issued again to another shooter is neither
// placed nor cancelled, and the slot that lost its bullet stays empty.
TEST_F(BossEFormOnePatterns, SatellitesLeaveAClearedBulletReissuedToAnotherShooterAlone)
{
    // Only the eight satellites fit: every volley finds the pool empty.
    MakePool(8, 0);
    Ref<EnemyBehaviour075> gun = Gun<EnemyBehaviour075>();
    gun->Begin(0, 0);
    Run(200);
    ASSERT_EQ(1, gun->m_Phase);
    Bullet* cleared = gun->Held(3);
    ASSERT_NE(nullptr, cleared);
    cleared->Cancel(false, Bullet::kNoItem, 0);
    Run(1);
    ASSERT_FALSE(cleared->IsActive());
    Vector3 otherAt(100, 100, 0);
    Bullet* other = PatternFire::TakeBullet(otherAt);
    ASSERT_EQ(cleared, other);
    Vector3 up(0, 1, 0);
    ASSERT_TRUE(other->Init(m_Enemy, 2, up, false, false, 0, 0, 0));
    other->m_FieldPosition = otherAt;
    for (int i = 0; i < 300 && gun->get_IsBusy(); ++i) {
        Run(1);
        EXPECT_NEAR(0, (other->m_FieldPosition - otherAt).get_magnitude(), 1e-3f) << "never moved";
    }
    EXPECT_FALSE(gun->get_IsBusy());
    EXPECT_TRUE(other->IsActive() && !other->IsVanishing()) << "never cancelled";
    EXPECT_EQ(nullptr, gun->Held(3));
    EXPECT_EQ(96, gun->m_VolleyCount) << "an empty pool skips bullets, the volleys still count";
}

// 084's bombs come from row 2 of the hub's bullet pool and its glow from row 26 of the
// effect pool (when there is one); the effect pool is ticked after the play step's pools.
class BossEBombGuns : public BossEFormOnePatterns
{
protected:
    void TearDown() override
    {
        PatternTests::g_FrameHook = nullptr;
        DestroyEnemies();
        if (m_Effects) {
            m_Effects->DeactivateAll();
            Statics().effectPool = nullptr;
            m_Effects = nullptr;
        }
        BossEFormOnePatterns::TearDown();
    }
    void MakeBombPool(int32_t bombs)
    {
        const std::string path = m_Folder / ("bombs" + std::to_string(m_Pools++) + ".assets");
        ASSERT_TRUE(GameTests::WritePoolDefinitionFile(path, {{50}, {4}, {bombs}, {0}, {0}},
                                                       Game::InGame::Bullet::StaticClass()));
        m_Paths.push_back(path);
        m_Pool = TarnicNew<Game::InGame::BulletPool>();
        m_Pool->Create(Game::InGame::BulletPool::kKind, GameTests::ReadPoolDefinitionFile(path));
        Ref<VorlaEngine::GameObject> bomb = TarnicNew<VorlaEngine::GameObject>(tarnic_string_new("Bomb"));
        m_Roots.push_back(bomb->GetInstanceID());
        bomb->AddComponent<Game::InGame::EffectActor>();
        bomb->SetActive(false);
        m_Pool->m_Rows[2].Prefab = bomb;
        Statics().projectilePool = m_Pool;
        // The bombs' field points come through the background camera.
        Statics().control->backgroundCamera = Statics().control->fieldCamera;
    }
    // Rows 0-26, only the glow row holding objects.
    void MakeEffectPool()
    {
        Ref<Game::DataAsset> list = VorlaEngine::ManagedAsset::CreateInstance<Game::DataAsset>();
        list->m_Entries = Array<Ref<Game::DataAsset::Entry>>::New(27);
        for (int32_t r = 0; r < 27; ++r) {
            Ref<VorlaEngine::GameObject> prefab = TarnicNew<VorlaEngine::GameObject>(tarnic_string_new("Glow"));
            m_Roots.push_back(prefab->GetInstanceID());
            Ref<VorlaEngine::GameObject> ring = TarnicNew<VorlaEngine::GameObject>(tarnic_string_new("Ring"));
            ring->get_transform()->SetParent(prefab->get_transform(), false);
            ring->AddComponent<VorlaEngine::SpriteRenderer>();
            prefab->AddComponent<Game::InGame::RingPulseEffect>();
            prefab->SetActive(false);
            list->m_Entries[r] = TarnicNew<Game::DataAsset::Entry>(tarnic_string_new("row"), prefab, r == 26 ? 2 : 0);
        }
        m_Effects = TarnicNew<Game::InGame::EffectPool>();
        m_Effects->Create(Game::InGame::InGameSystem::kEffectKind, list);
        Statics().effectPool = m_Effects;
    }
    // Begins the gun and returns the frames (from Begin) in which bombs started, and the
    // frame from Begin at which it stopped being busy.
    std::vector<int> Volleys(Ref<EnemyBehaviour084> gun, float delay, int& idle)
    {
        std::map<uint64_t, int> seen;
        std::map<int, int> frames;
        gun->Begin(0, delay);
        idle = -1;
        for (int i = 1; i <= 400 && idle < 0; ++i) {
            m_Pool->MarkTick();
            Run(1);
            if (m_Effects) {
                m_Effects->MarkTick();
                m_Effects->TickAll(kFrame);
            }
            Array<Ref<Game::Actor>>* slots = m_Pool->GetRowInstances(2).Get();
            for (int32_t j = 0; slots != nullptr && j < slots->GetLength(); ++j)
                if (slots->Data()[j] && slots->Data()[j]->IsActive() &&
                    seen.emplace(slots->Data()[j]->m_Id.GetRaw(), i).second)
                    frames[i] += 1;
            if (!gun->get_IsBusy())
                idle = i;
        }
        std::vector<int> out;
        for (const auto& [frame, n] : frames) {
            EXPECT_EQ(3, n) << "three bombs a volley, frame " << frame;
            out.push_back(frame);
        }
        return out;
    }

    Ref<Game::InGame::EffectPool> m_Effects;
};

TEST_F(BossEBombGuns, VolleysWaitForTheGlowAndComeWithoutOne)
{
    struct Case
    {
        const char* name;
        bool glow;
    };
    for (const Case& c : {Case{"with the glow", true}, Case{"the effect pool empty", false}}) {
        SCOPED_TRACE(c.name);
        MakeBombPool(24);
        if (c.glow)
            MakeEffectPool();
        Ref<EnemyBehaviour084> gun = Gun<EnemyBehaviour084>();
        int idle = 0;
        const std::vector<int> volleys = Volleys(gun, 1.5f, idle);
        ASSERT_EQ(4u, volleys.size());
        // The glow grows for 0.4 s (24 frames) before the timer of delay + 0.016667 runs.
        const int first = (c.glow ? 24 : 0) + 91;
        EXPECT_NEAR(first, volleys[0], 1);
        for (size_t k = 1; k < 4; ++k)
            EXPECT_EQ(50, volleys[k] - volleys[k - 1]) << "0.83334994 s apart";
        // Busy clears once the glow has collapsed (0.066668 s) after the fourth, at once
        // without a glow.
        EXPECT_NEAR(volleys[3] + (c.glow ? 4 : 0), idle, 1);
        // The second gun, begun 0.375 s later, fires in between.
        if (!c.glow) {
            Clear();
            Ref<EnemyBehaviour084> other = Gun<EnemyBehaviour084>();
            int otherIdle = 0;
            const std::vector<int> later = Volleys(other, 1.875f, otherIdle);
            ASSERT_EQ(4u, later.size());
            EXPECT_NEAR(0.375f, static_cast<float>(later[0] - volleys[0]) * kFrame, kFrame);
        }
        Clear();
        TearDownPool();
        if (m_Effects) {
            m_Effects->DeactivateAll();
            Statics().effectPool = nullptr;
            m_Effects = nullptr;
        }
    }
}

// 083 on a gun object whose first child holds four beam sprites, with four particle systems
// below it; the collision pass runs after the play step's pools; the controller has its
// particle holders, which take a removed shot's burst.
class BossEBeam : public BossEFormOnePatterns
{
protected:
    Ref<EnemyBehaviour083> Beam()
    {
        GameTests::MakeParticleHolders(*Statics().control, m_Roots);
        Ref<EnemyBehaviour083> beam = Gun<EnemyBehaviour083>([](EnemyBehaviour083& b) {
            Ref<VorlaEngine::Transform> own = b.get_transform();
            Ref<VorlaEngine::GameObject> sprites = TarnicNew<VorlaEngine::GameObject>(tarnic_string_new("Beam"));
            sprites->get_transform()->SetParent(own, false);
            for (int32_t i = 0; i < 4; ++i) {
                Ref<VorlaEngine::GameObject> o = TarnicNew<VorlaEngine::GameObject>(tarnic_string_new("Sprite"));
                o->get_transform()->SetParent(sprites->get_transform(), false);
                o->get_transform()->set_localScale(Vector3(2.0f + static_cast<float>(i), 30, 1));
                o->AddComponent<VorlaEngine::SpriteRenderer>()->set_color(VorlaEngine::Color(1, 0.5f, 0.25f, 0.8f));
            }
            for (int32_t i = 0; i < 4; ++i) {
                Ref<VorlaEngine::GameObject> o = TarnicNew<VorlaEngine::GameObject>(tarnic_string_new("Sparks"));
                o->get_transform()->SetParent(own, false);
                o->AddComponent<VorlaEngine::ParticleSystem>();
            }
        });
        PatternTests::g_FrameHook = [this](float dt) {
            Step(dt);
            Statics().collisionSystem->Update(dt);
        };
        return beam;
    }
    // A bullet standing in for a player shot: a group-6 circle at (x, y).
    Bullet* PlayerShot(float x, float y)
    {
        Bullet* shot = PatternFire::TakeBullet(Vector3(x, y, 0));
        Vector3 up(0, 1, 0);
        EXPECT_TRUE(shot != nullptr && shot->Init(m_Enemy, 2, up, false, false, 0, 0, 0));
        if (shot == nullptr)
            return nullptr;
        Ref<Collider> c = Statics().collisionSystem->Register(6, shot, nullptr, -1);
        EXPECT_TRUE(c);
        if (c) {
            c->SetCircle(4);
            c->m_Centre = Vector3(x, y, 0);
        }
        m_ShotColliders.push_back(c);
        return shot;
    }
    std::vector<Ref<Collider>> m_ShotColliders;
};

TEST_F(BossEBeam, ErasesShotsWhileFiringThenFadesAndNarrowsWithRendererThreeKeepingItsWidth)
{
    MakePool(50, 0);
    Ref<EnemyBehaviour083> beam = Beam();
    ASSERT_EQ(4, beam->m_BeamRenderers->GetLength());
    beam->Show();
    EXPECT_TRUE(beam->m_BeamObject->get_activeSelf());
    EXPECT_TRUE(beam->m_BeamRenderers[0]->get_enabled());
    EXPECT_FALSE(beam->m_BeamRenderers[1]->get_enabled());
    EXPECT_NEAR(0.125f, beam->m_BeamRenderers[0]->get_color().a, 1e-6f);
    Statics().control->state = Game::InGame::InGameControl::kPlaying;
    beam->Begin(0, 0);
    EXPECT_TRUE(Statics().control->get_IsShaking()) << "the beam shakes the screen";
    ASSERT_TRUE(beam->m_BeamCollider);
    EXPECT_NEAR(0.8f, beam->m_BeamRenderers[0]->get_color().a, 1e-6f) << "the full beam";
    const Vector3 gun = beam->m_GunPortScreenPositions[0];
    Run(30);
    // Inside the box (550 below the port) and just outside it (beside it).
    Bullet* hit = PlayerShot(gun.x + 100, gun.y - 500);
    Bullet* missed = PlayerShot(gun.x + 140, gun.y - 100);
    Run(3);
    EXPECT_FALSE(hit->IsActive()) << "erased in the beam";
    EXPECT_TRUE(missed->IsActive());
    // One burst, at the erased shot's centre: the small holder's ten particles with no
    // sparks, and the flash holder beside it.
    Game::InGame::InGameControl& control = *Statics().control;
    const Vector3 burst(gun.x + 100, gun.y - 500, 100);
    for (int32_t holder : {0, 1}) {
        const Vector3 at = control.holderTransforms[holder]->get_localPosition();
        EXPECT_NEAR(burst.x, at.x, 1e-3f) << holder;
        EXPECT_NEAR(burst.y, at.y, 1e-3f) << holder;
    }
    EXPECT_EQ(10, GameTests::HolderParticles(control, 1, 0)) << "one burst, for the shot inside only";
    EXPECT_EQ(0, GameTests::HolderParticles(control, 1, 1)) << "no sparks";
    EXPECT_EQ(0, GameTests::HolderParticles(control, 2, 0)) << "not the large burst";
    EXPECT_EQ(Vector3(0, 0, 0), control.holderTransforms[2]->get_localPosition());
    for (const Ref<Collider>& c : m_ShotColliders)
        if (c)
            c->Disable();
    m_ShotColliders.clear();
    EXPECT_EQ(0u, Born(0, g_Frame, Row(-1)).size());
    // Into the fade: no box any more.
    Run(90 - 33 + 2);
    EXPECT_EQ(1, beam->m_Phase);
    EXPECT_FALSE(beam->m_BeamCollider);
    Bullet* late = PlayerShot(gun.x, gun.y - 200);
    control.holderTransforms[1]->set_localPosition(Vector3(-999, -999, 0));
    Run(3);
    EXPECT_TRUE(late->IsActive()) << "nothing is hit during the fade";
    EXPECT_EQ(Vector3(-999, -999, 0), control.holderTransforms[1]->get_localPosition()) << "no burst in the fade";
    for (const Ref<Collider>& c : m_ShotColliders)
        if (c)
            c->Disable();
    // Halfway through the fade every sprite is fainter; all but the fourth narrower.
    Run(20);
    ASSERT_TRUE(beam->get_IsBusy());
    for (int32_t i = 0; i < 4; ++i) {
        EXPECT_LT(beam->m_BeamRenderers[i]->get_color().a, 0.8f * 0.5f) << i;
        const float x = beam->m_BeamTransforms[i]->get_localScale().x;
        if (i == 3)
            EXPECT_NEAR(5, x, 1e-5f) << "keeps its width";
        else
            EXPECT_LT(x, (2.0f + static_cast<float>(i)) * 0.2f) << i;
    }
    Run(30);
    EXPECT_FALSE(beam->get_IsBusy()) << "0.8 s of fade";
    EXPECT_FALSE(beam->m_BeamObject->get_activeSelf());
    for (int32_t i = 0; i < 4; ++i)
        EXPECT_EQ(0.0f, beam->m_BeamRenderers[i]->get_color().a) << "faded out when busy clears, " << i;
    // Begun again after a finished beam it starts over.
    beam->Begin(0, 0);
    EXPECT_EQ(0, beam->m_Phase);
    EXPECT_NEAR(0, beam->m_PhaseTime, 1e-6f);
    EXPECT_NEAR(0.8f, beam->m_BeamRenderers[1]->get_color().a, 1e-6f);
    beam->Stop();
}

// Without a collider the beam still fires and fades (the warning comes once).
TEST_F(BossEBeam, FiresWithoutAColliderWhenTheCollisionSystemHasNone)
{
    MakePool(50, 0);
    Ref<EnemyBehaviour083> beam = Beam();
    Ref<Game::InGame::CollisionSystem> system = Statics().collisionSystem;
    Statics().collisionSystem = nullptr;
    PatternTests::g_FrameHook = [this](float dt) { Step(dt); };
    for (int k = 0; k < 2; ++k) {
        beam->Begin(0, 0);
        EXPECT_FALSE(beam->m_BeamCollider);
        EXPECT_TRUE(beam->m_NoColliderReported);
        Run(90 + 50);
        EXPECT_FALSE(beam->get_IsBusy()) << k;
    }
    Statics().collisionSystem = system;
}

} // namespace BossEFormOneTests
