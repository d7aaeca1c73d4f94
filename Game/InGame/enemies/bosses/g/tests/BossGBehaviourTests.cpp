// Boss G's five attacks, each on an enemy part from the hub's enemy pool that updates it,
// ticked by the player loop at the fixed step, firing real bullets and shootable projectiles
// from the hub's pool.
#include <cmath>
#include <functional>
#include <set>
#include <vector>

#include "Game/InGame/enemies/base/EnemyPart.h"
#include "Game/InGame/enemies/behaviours/tests/FireIntervalFixture.h"
#include "Game/InGame/enemies/bosses/g/BossGFire.h"
#include "Game/InGame/enemies/bosses/g/EnemyBehaviour097.h"
#include "Game/InGame/enemies/bosses/g/EnemyBehaviour098.h"
#include "Game/InGame/enemies/bosses/g/EnemyBehaviour099.h"
#include "Game/InGame/enemies/bosses/g/EnemyBehaviour100.h"
#include "Game/InGame/enemies/bosses/g/EnemyBehaviour101.h"
#include "Game/InGame/projectiles/Shot.h"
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

class BossGAttacks : public FireIntervalTests::FireIntervalTest
{
protected:
    // The part's behaviours are begun when its record is applied: one frame, then stopped, and
    // nothing in flight or noted, so that a case begins its attack itself.
    template <class T> Ref<T> Idle(Ref<T> gun)
    {
        Run(1);
        gun->Stop();
        m_Pool->DeactivateAll();
        m_Live.clear();
        m_Born.clear();
        return gun;
    }
    template <class T> static void Ports(T& gun, std::vector<Vector3> at)
    {
        gun.m_GunPortCount = static_cast<int32_t>(at.size());
        gun.m_GunPortOffsets = Array<Vector3>::New(gun.m_GunPortCount);
        for (int32_t i = 0; i < gun.m_GunPortCount; ++i)
            gun.m_GunPortOffsets[i] = at[static_cast<size_t>(i)];
    }
    // Shootable projectiles in flight (row 4 of the bullet pool).
    int ShotsInFlight() const
    {
        int n = 0;
        Array<Ref<Game::Actor>>* slots = m_Pool->GetRowInstances(4).Get();
        for (int32_t j = 0; slots != nullptr && j < slots->GetLength(); ++j)
            n += slots->Data()[j] && slots->Data()[j]->IsActive();
        return n;
    }
    // Every frame the part is touched (state 0x4000, cleared again by its own update).
    void SilenceWhile(const bool& on)
    {
        Ref<EnemyPart> part = m_Enemy->GetComponentInChildren<EnemyPart>(true);
        PatternTests::g_FrameHook = [this, part, &on](float dt) {
            if (on)
                part->AddState(BossGFire::kSilenced);
            Step(dt);
        };
    }
    static float Heading(Vector3 aim) { return std::atan2(aim.x, -aim.z) * 180.0f / static_cast<float>(M_PI); }
    // The bullets of each frame that fired any, in frame order.
    std::vector<std::vector<Seen>> Volleys() const
    {
        std::vector<std::vector<Seen>> out;
        for (int f : BirthFrames([](const Seen&) { return true; }))
            out.push_back(Born(f, f + 1));
        return out;
    }
};

TEST_F(BossGAttacks, HeavyShotsTrackThePlayerWhileIdleAndASilencedPartNeitherTurnsNorFires)
{
    MakePool(400, 8);
    PlacePlayer(200, -300);
    bool silenced = false;
    Ref<EnemyBehaviour097> gun = Idle(SpawnEnemy<EnemyBehaviour097>([](EnemyBehaviour097&) {}));
    SilenceWhile(silenced);
    const float rest = Heading(gun->m_AimDirection);
    Run(60);
    EXPECT_FALSE(gun->get_IsBusy());
    EXPECT_GT(std::fabs(Heading(gun->m_AimDirection) - rest), 20.0f) << "idle, the body still turns toward the player";
    EXPECT_EQ(0, ShotsInFlight());

    // Silenced: the first volley is due at 1.0000199 s; it fires nothing but counts.
    silenced = true;
    const Vector3 held = gun->m_AimDirection;
    gun->Begin(0, 0);
    Run(62);
    EXPECT_EQ(1, gun->m_VolleyCount);
    EXPECT_EQ(0, ShotsInFlight());
    EXPECT_NEAR(0, (gun->m_AimDirection - held).get_magnitude(), 1e-6f) << "no turn while silenced";

    // Heard again: the second volley fires one shot per gun port and ends the attack.
    silenced = false;
    Run(62);
    EXPECT_EQ(2, gun->m_VolleyCount);
    EXPECT_FALSE(gun->get_IsBusy());
    EXPECT_EQ(1, ShotsInFlight());
    Array<Ref<Game::Actor>>* slots = m_Pool->GetRowInstances(4).Get();
    for (int32_t j = 0; slots != nullptr && j < slots->GetLength(); ++j)
        if (slots->Data()[j] && slots->Data()[j]->IsActive()) {
            EXPECT_NEAR(400, static_cast<Shot*>(slots->Data()[j].Get())->m_Speed, 1e-3f);
        }
}

TEST_F(BossGAttacks, SpinningThreeWayShotTurnsAtItsRateAndKeepsItsAngleBetweenAttacks)
{
    MakePool(400, 0);
    Ref<EnemyBehaviour098> gun = Idle(SpawnEnemy<EnemyBehaviour098>([](EnemyBehaviour098& g) {
        Ports(g, {Vector3(0, 0, 0), Vector3(0, 0, 0), Vector3(0, 0, 0)});
    }));
    const float angle = gun->m_Angle;
    gun->Begin(0, 0);
    Run(60);
    EXPECT_TRUE(gun->get_IsBusy()) << "it never ends by itself";
    std::vector<std::vector<Seen>> volleys = Volleys();
    ASSERT_GE(volleys.size(), 13u);
    for (const std::vector<Seen>& v : volleys) {
        ASSERT_EQ(3u, v.size());
        for (size_t i = 1; i < 3; ++i)
            EXPECT_NEAR(std::remainder(120.0f * static_cast<float>(i), 360.0f),
                        std::remainder(ClockwiseDegrees(v[0].direction, v[i].direction), 360.0f), 0.05f);
        EXPECT_EQ(25, v[0].row);
        EXPECT_NEAR(200, v[0].speed, 1e-3f);
    }
    // About 135 degrees per second counter-clockwise on screen.
    const float turned = ClockwiseDegrees(volleys.front()[0].direction, volleys.back()[0].direction);
    const float seconds = static_cast<float>((volleys.back()[0].born - volleys.front()[0].born) * PatternTests::kStep);
    EXPECT_NEAR(-135 * seconds, std::remainder(turned, 360.0f), 2.5f);

    gun->Stop();
    const float kept = gun->m_Angle;
    Run(30);
    EXPECT_EQ(volleys.size(), Volleys().size()) << "stopped, it fires no more";
    gun->Begin(0, 0);
    EXPECT_EQ(kept, gun->m_Angle) << "begun again, the spin goes on from where it was";
    EXPECT_NE(angle, kept);
}

TEST_F(BossGAttacks, TurningCrossStepsItsAimFiresAheadOfTheTickerAndLiftsItsBullets)
{
    MakePool(400, 0);
    VorlaEngine::Random::InitState(99);
    Ref<EnemyBehaviour099> gun = Idle(SpawnEnemy<EnemyBehaviour099>([](EnemyBehaviour099&) {}));
    gun->Setup(false);
    EXPECT_EQ(-5.0f, gun->m_AngleStep);
    EXPECT_GE(gun->m_BaseAngle, 0.0f);
    EXPECT_LT(gun->m_BaseAngle, 360.0f);
    gun->Begin(0, 0);
    Run(120);
    EXPECT_TRUE(gun->get_IsBusy());
    std::vector<std::vector<Seen>> volleys = Volleys();
    ASSERT_EQ(4u, volleys.size()) << "every 0.43334198 s";
    for (size_t k = 0; k < volleys.size(); ++k) {
        ASSERT_EQ(4u, volleys[k].size());
        EXPECT_EQ(6, volleys[k][0].row);
        // Moved on by the leftover and 0.05 s at 250: more than 12.5, less than a frame more.
        const float out = volleys[k][0].position.get_magnitude();
        EXPECT_GT(out, 12.49f) << k;
        EXPECT_LT(out, 12.5f + 250 * 0.0167f) << k;
        if (k > 0) {
            EXPECT_NEAR(-5, ClockwiseDegrees(volleys[k - 1][0].direction, volleys[k][0].direction), 0.05f) << k;
        }
    }
    // Each bullet's first step (its advance) ran the lifting mover, which let go of itself.
    EXPECT_NE(nullptr, TarnicIsInst<Bullet::Mover>(gun->m_BulletMover.Get()));
    for (const Seen& s : m_Live)
        EXPECT_FALSE(s.bullet->HasState(Bullet::kHasMover));

    // Silenced volleys fire nothing yet still step the aim.
    bool silenced = true;
    SilenceWhile(silenced);
    const int32_t count = gun->m_VolleyCount;
    Run(60);
    EXPECT_EQ(volleys.size(), Volleys().size());
    EXPECT_GT(gun->m_VolleyCount, count);
}

TEST_F(BossGAttacks, PortRingsFireOneFullRingFromEachGunPortThenEnd)
{
    MakePool(400, 0);
    Ref<EnemyBehaviour100> gun = Idle(SpawnEnemy<EnemyBehaviour100>([](EnemyBehaviour100& g) {
        Ports(g, {Vector3(-0.4f, 0, 0), Vector3(0, 0, 0), Vector3(0.4f, 0, 0)});
    }));
    const int start = g_Frame;
    gun->Begin(0, 0.75f);
    Run(400);
    EXPECT_FALSE(gun->get_IsBusy());
    EXPECT_EQ(3, gun->m_PortIndex);
    std::vector<std::vector<Seen>> rings = Volleys();
    ASSERT_EQ(3u, rings.size()) << "one ring from each of the three gun ports";
    std::set<int> xs;
    for (size_t k = 0; k < rings.size(); ++k) {
        ASSERT_EQ(32u, rings[k].size());
        EXPECT_EQ(7, rings[k][0].row);
        EXPECT_NEAR(340, rings[k][0].speed, 1e-3f);
        float x = 0;
        for (const Seen& s : rings[k])
            x += s.position.x / 32;
        xs.insert(static_cast<int>(std::lround(x / 10)));
        // The first after the delay and one interval, then every 1.5000299 s.
        EXPECT_NEAR(135 + 90 * static_cast<int>(k), rings[k][0].born - start, 1) << k;
    }
    EXPECT_EQ(3u, xs.size()) << "each ring from its own port";
}

TEST_F(BossGAttacks, QuickeningRingsSpeedUpFromThreeHundredToEightHundredAndTurn)
{
    MakePool(400, 0);
    PlacePlayer(0, -300);
    Ref<EnemyBehaviour101> gun = Idle(SpawnEnemy<EnemyBehaviour101>([](EnemyBehaviour101&) {}));
    gun->Begin(0, 0);
    Run(60);
    EXPECT_FALSE(gun->get_IsBusy());
    std::vector<std::vector<Seen>> rings = Volleys();
    ASSERT_EQ(11u, rings.size());
    for (size_t k = 0; k < rings.size(); ++k) {
        ASSERT_EQ(12u, rings[k].size()) << k;
        EXPECT_EQ(11, rings[k][0].row);
        EXPECT_NEAR(300 + 50 * static_cast<float>(k), rings[k][0].speed, 1e-3f) << k;
        if (k > 0) {
            EXPECT_NEAR(-2, ClockwiseDegrees(rings[k - 1][0].direction, rings[k][0].direction), 0.05f) << k;
        }
    }
    EXPECT_NEAR(800, rings.back()[0].speed, 1e-3f);
}

} // namespace
