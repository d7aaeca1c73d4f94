// Boss A's attack patterns, each on a fixture part in the player loop at the fixed step,
// firing real bullets and shootable projectiles from the hub's bullet pool.
#include "Game/InGame/enemies/bosses/a/EnemyBehaviour001.h"
#include "Game/InGame/enemies/bosses/a/EnemyBehaviour003.h"
#include "Game/InGame/enemies/bosses/a/EnemyBehaviour004.h"
#include "Game/InGame/enemies/bosses/a/EnemyBehaviour005.h"
#include "Game/InGame/enemies/bosses/a/EnemyBehaviour006.h"
#include "Game/InGame/enemies/bosses/a/EnemyBehaviour007.h"
#include "Game/InGame/enemies/bosses/a/EnemyBehaviour008.h"
#include "Game/InGame/enemies/tests/PatternFixture.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/reflection/TarnicMethodInfo.h"

TARNIC_DEFINE_CLASS(PatternTests::PatternFrameDriver, "GameTests", "PatternFrameDriver",
                    [](TarnicClassBuilder& b) { TARNIC_METHOD(b, PatternTests::PatternFrameDriver, Update); })
TARNIC_DEFINE_CLASS(PatternTests::PatternPart, "GameTests", "PatternPart", [](TarnicClassBuilder& b) {
    TARNIC_IMPLEMENTS(b, PatternTests::PatternPart, Game::InGame::IEnemyBehaviourOwner);
})

namespace {

using namespace Game::InGame;
using PatternTests::Fired;
using PatternTests::g_Frame;
using PatternTests::kStep;
using VorlaEngine::Vector3;

class BossAPatterns : public PatternTests::PatternTest
{
};

TEST_F(BossAPatterns, TrailingLinesStartOnTheGunAndEndAfter25Volleys)
{
    MakePool(200, 0);
    Ref<EnemyBehaviour001> trail = MakePattern<EnemyBehaviour001>({Vector3(0.5f, 0, -1)});
    trail->Setup(true, false);
    trail->Begin(0, 0);
    Run(1);
    // The first volley: five finite bullets on the gun port, 380 + 15 k, each turned -3 more.
    std::vector<Fired> first = Of(false);
    ASSERT_EQ(5u, first.size());
    const Vector3 gun = trail->m_GunPortScreenPositions[0];
    for (size_t k = 0; k < first.size(); ++k) {
        EXPECT_TRUE(std::isfinite(first[k].position.x) && std::isfinite(first[k].position.y)) << k;
        EXPECT_NEAR(380 + 15.0f * k, first[k].speed, 1e-3f) << k;
        if (k > 0) {
            EXPECT_NEAR(-3, ClockwiseDegrees(first[k - 1].direction, first[k].direction), 1e-3f) << k;
        }
    }
    // Standing still, every later line also starts on the gun.
    Run(40);
    EXPECT_FALSE(trail->get_IsBusy());
    ASSERT_EQ(125u, Of(false).size());
    for (const Fired& f : Of(false))
        EXPECT_NEAR(0, (f.position - gun).get_magnitude(), 420 * kStep + 1e-2f) << "frame " << f.frame;
}

TEST_F(BossAPatterns, BurstWithAJammedPoolReturnsAtOnceAndKeepsRingSpeeds)
{
    // Twelve bullets: rings 0 and 1 whole, ring 2 two bullets, the rest nothing.
    MakePool(12, 0);
    Ref<EnemyBehaviour003> burst = MakePattern<EnemyBehaviour003>({Vector3(0, 0, -1)});
    burst->Begin(0, 0);
    EXPECT_FALSE(burst->get_IsBusy());
    Run(1);
    std::vector<Fired> fired = Of(false);
    ASSERT_EQ(12u, fired.size());
    std::vector<float> speeds;
    for (const Fired& f : fired)
        speeds.push_back(f.speed);
    std::sort(speeds.begin(), speeds.end());
    for (size_t i = 0; i < speeds.size(); ++i)
        EXPECT_NEAR(200 + 18.0f * static_cast<float>(i / 5), speeds[i], 1e-3f) << i;
}

TEST_F(BossAPatterns, BurstingShotsComeASecondApartAndBurstOnlyAtRest)
{
    MakePool(400, 8);
    Ref<EnemyBehaviour004> shots = MakePattern<EnemyBehaviour004>({Vector3(0, 0, -2)});
    shots->Begin(0, 1.0000199f);
    // Each shot as seen every frame: its object, its id while in flight, its last speed.
    struct Flight
    {
        Game::Actor* actor;
        uint64_t id;
        float lastSpeed;
        bool burst;
    };
    std::vector<Flight> flights;
    std::vector<double> starts;
    std::vector<float> speedAtBurst;
    m_AfterTick = [&]() {
        for (Flight& f : flights) {
            if (f.actor->IsActive() && f.actor->m_Id.GetRaw() == f.id)
                f.lastSpeed = static_cast<Shot*>(f.actor)->m_Speed;
        }
    };
    for (int frame = 0; frame < 7 * 60; ++frame) {
        const size_t before = m_Fired.size();
        Run(1);
        bool ringSeen = false;
        for (size_t i = before; i < m_Fired.size(); ++i) {
            if (m_Fired[i].shot) {
                starts.push_back((m_Fired[i].frame + 1) * kStep - m_Fired[i].age);
                flights.push_back({m_Fired[i].actor, m_Fired[i].actor->m_Id.GetRaw(), m_Fired[i].speed, false});
            } else {
                ringSeen = true;
            }
        }
        if (!ringSeen)
            continue;
        // A ring came: the shot that burst is gone, and it was last seen braking to rest.
        bool any = false;
        for (Flight& f : flights) {
            if (!f.burst && !(f.actor->IsActive() && f.actor->m_Id.GetRaw() == f.id)) {
                f.burst = true;
                speedAtBurst.push_back(f.lastSpeed);
                any = true;
            }
        }
        EXPECT_TRUE(any) << "a ring without a shot that ended, frame " << g_Frame;
    }
    EXPECT_FALSE(shots->get_IsBusy());
    ASSERT_EQ(5u, starts.size());
    EXPECT_NEAR(1.0000199 + 0.016667, starts[0], 2e-4);
    for (size_t i = 1; i < starts.size(); ++i)
        EXPECT_NEAR(1.0000199, starts[i] - starts[i - 1], 2e-4) << i;
    ASSERT_EQ(5u, speedAtBurst.size());
    for (float s : speedAtBurst)
        EXPECT_LE(s, 720 * kStep + 1e-3) << "one frame's braking from rest at most";
    EXPECT_EQ(5u * 60u, Of(false).size()) << "three rings of 20 per shot";
}

TEST_F(BossAPatterns, SpreadWaitsThenFiresTwentyVolleysThenWaits)
{
    MakePool(200, 0);
    Ref<EnemyBehaviour005> spread =
        MakePattern<EnemyBehaviour005>({Vector3(-0.3f, 0, -1), Vector3(0, 0, -1), Vector3(0.3f, 0, -1)});
    spread->Begin(0, 0);
    int endFrame = -1;
    for (int frame = 0; frame < 400 && endFrame < 0; ++frame) {
        Run(1);
        if (!spread->get_IsBusy())
            endFrame = g_Frame;
    }
    std::vector<Fired> fired = Of(false);
    ASSERT_EQ(60u, fired.size()) << "20 volleys, one bullet per gun port";
    const double first = (fired.front().frame + 1) * kStep - fired.front().age;
    const double last = (fired.back().frame + 1) * kStep - fired.back().age;
    EXPECT_NEAR(0.3, first, 1e-4);
    EXPECT_NEAR(19 * 0.23333798, last - first, 1e-3);
    ASSERT_GT(endFrame, 0);
    EXPECT_NEAR(last + 0.3, endFrame * kStep, kStep + 1e-4);
}

TEST_F(BossAPatterns, OrbitEndsAfterThreeTurnsAndSettlesBeforeThePhaseEnds)
{
    MakePool(600, 0);
    Ref<EnemyBehaviour006> pod = MakePattern<EnemyBehaviour006>({Vector3(0, 0, -0.5f)}, Vector3(1, 0.5f, 0));
    const Vector3 home = pod->m_BaseTransform->get_localPosition();
    pod->Begin(0, 0);
    float orbited = 0;
    float lastAngle = 0;
    int lastPhase = 1;
    float spinAtEnd = 1e9f;
    for (int frame = 0; frame < 60 * 30 && pod->IsPhaseActive(); ++frame) {
        const float spinBefore = pod->m_SpinAngle;
        Run(1);
        if (pod->m_Phase >= 1 && pod->m_Phase <= 3) {
            orbited += pod->m_OrbitAngle - lastAngle;
            lastAngle = pod->m_OrbitAngle;
        } else if (lastPhase >= 1 && lastPhase <= 3) {
            // The orbit closed this frame: what was left to 1080 was flown, and the base is home.
            orbited += 1080 - lastAngle;
            EXPECT_EQ(0, pod->m_OrbitAngle);
            EXPECT_NEAR(0, (pod->m_BaseTransform->get_localPosition() - home).get_magnitude(), 1e-3f);
        }
        if (!pod->IsPhaseActive())
            spinAtEnd = spinBefore;
        lastPhase = pod->m_Phase;
    }
    EXPECT_FALSE(pod->IsPhaseActive());
    EXPECT_FALSE(pod->get_IsBusy());
    EXPECT_NEAR(1080, orbited, 1e-2f);
    EXPECT_LE(std::fabs(std::remainder(spinAtEnd, 360.0f)), 30.0f) << "the spin was settling";
    EXPECT_EQ(0, pod->m_SpinAngle);
    EXPECT_GT(Of(false).size(), 60u) << "triples while orbiting";
    for (size_t i = 0; i + 2 < Of(false).size(); i += 3) {
        const std::vector<Fired> f = Of(false);
        EXPECT_NEAR(120, std::fabs(ClockwiseDegrees(f[i].direction, f[i + 1].direction)), 1e-2f);
    }
}

TEST_F(BossAPatterns, OrbCannonFiresOneRingOfOrbsAndVanishesThemWithoutAPlayer)
{
    MakePool(100, 40);
    Ref<EnemyBehaviour007> cannon = MakePattern<EnemyBehaviour007>({Vector3(0, 0, -1)});
    cannon->Command(true);
    cannon->Begin(0, 0);
    Run(30);
    std::vector<Fired> orbs = Of(true);
    ASSERT_EQ(24u, orbs.size());
    for (size_t i = 1; i < orbs.size(); ++i)
        EXPECT_NEAR(15, ClockwiseDegrees(orbs[i - 1].direction, orbs[i].direction), 1e-2f);
    EXPECT_EQ(3, cannon->m_RingCount) << "one ring, three ring steps with the cue";
    // The orbs glided 150 out in 0.4 s; with no player they vanish without firing.
    Run(30);
    EXPECT_TRUE(Of(false).empty());
    for (const Fired& f : orbs)
        EXPECT_FALSE(f.actor->IsActive());
    cannon->Command(false);
    Run(180);
    EXPECT_FALSE(cannon->get_IsBusy()) << "it turned back and came home";
}

TEST_F(BossAPatterns, EachOrbGlidesOutThenFiresFiveBulletsAtThePlayer)
{
    MakePool(200, 40);
    const Vector3 craft(120, -450, 0); // where the craft is seen
    PlacePlayer(craft.x, craft.y);
    Ref<EnemyBehaviour007> cannon = MakePattern<EnemyBehaviour007>({Vector3(0, 0, -1)});
    cannon->Command(false);
    cannon->Begin(0, 0);
    Run(1);
    std::vector<Fired> orbs = Of(true);
    ASSERT_EQ(24u, orbs.size());
    const Vector3 gun = cannon->m_GunPortScreenPositions[0];
    Run(40);
    std::vector<Fired> bullets = Of(false);
    ASSERT_EQ(24u * 5u, bullets.size());
    std::vector<float> speeds;
    for (const Fired& f : bullets) {
        // Fired from 150 out (moved on by the part of the frame since it was due), at the craft.
        EXPECT_NEAR(150, (f.position - gun).get_magnitude(), 720 * kStep);
        const Vector3 toCraft = craft - f.position;
        EXPECT_NEAR(0, ClockwiseDegrees(toCraft.get_normalized(), f.direction), 0.5f);
        speeds.push_back(f.speed);
    }
    std::sort(speeds.begin(), speeds.end());
    EXPECT_NEAR(560, speeds.front(), 1e-3f);
    EXPECT_NEAR(720, speeds.back(), 1e-3f);
    for (const Fired& f : orbs)
        EXPECT_FALSE(f.actor->IsActive());
}

TEST_F(BossAPatterns, QuickeningFansFireNineFansOfTheSetCount)
{
    MakePool(100, 0);
    Ref<EnemyBehaviour008> fans = MakePattern<EnemyBehaviour008>({Vector3(0, 0, -1)});
    fans->Setup(5);
    fans->Begin(0, 0);
    Run(30 + 9 * 4 + 5);
    EXPECT_FALSE(fans->get_IsBusy());
    std::vector<Fired> fired = Of(false);
    ASSERT_EQ(45u, fired.size());
    std::vector<float> speeds;
    for (const Fired& f : fired)
        speeds.push_back(f.speed);
    std::sort(speeds.begin(), speeds.end());
    for (size_t i = 0; i < speeds.size(); ++i)
        EXPECT_NEAR(320 + 60.0f * static_cast<float>(i / 5), speeds[i], 1e-3f) << i;
    EXPECT_GE((fired.front().frame + 1) * kStep - fired.front().age, 0.5 - 1e-4) << "after the 0.5 s turn";
}

} // namespace
