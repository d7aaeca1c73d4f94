// The attack patterns of parts enemies G and H and of the first set piece, each on a fixture
// part in the player loop at the fixed step, firing real projectiles from the bullet pool.
#include "Game/InGame/enemies/parts/a/EnemyBehaviour002.h"
#include "Game/InGame/enemies/parts/g/EnemyBehaviour033.h"
#include "Game/InGame/enemies/parts/g/EnemyBehaviour034.h"
#include "Game/InGame/enemies/parts/h/EnemyBehaviour028.h"
#include "Game/InGame/enemies/parts/h/EnemyBehaviour029.h"
#include "Game/InGame/enemies/tests/PatternFixture.h"
#include "Game/InGame/stage/EnemyBehaviour030.h"
#include "Game/InGame/stage/EnemyBehaviour031.h"
#include "Game/InGame/stage/EnemyBehaviour032.h"

namespace {

using namespace Game::InGame;
using PatternTests::Fired;
using PatternTests::g_Frame;
using PatternTests::g_FrameHook;
using PatternTests::kStep;
using VorlaEngine::Vector3;

class EscortPatterns : public PatternTests::PatternTest
{
protected:
    // When each projectile of the kind was due: its frame's end less the age it started with.
    std::vector<double> DueTimes(bool shot)
    {
        std::vector<double> times;
        for (const Fired& f : Of(shot))
            times.push_back((f.frame + 1) * kStep - f.age);
        return times;
    }
    // The due times of each volley (projectiles due within 1e-4 of each other), with counts.
    std::vector<std::pair<double, int>> Volleys(bool shot)
    {
        std::vector<std::pair<double, int>> volleys;
        for (double t : DueTimes(shot)) {
            if (volleys.empty() || t - volleys.back().first > 1e-4)
                volleys.push_back({t, 0});
            volleys.back().second += 1;
        }
        return volleys;
    }
};

TEST_F(EscortPatterns, OrbPairsFireInSeriesTurningEveryShot)
{
    MakePool(10, 60);
    // Gun port 0 on the +x side: the gun fires along its body and never follows the player.
    Ref<EnemyBehaviour028> pairs = MakePattern<EnemyBehaviour028>({Vector3(0.5f, 0, -1)});
    ASSERT_FALSE(pairs->m_Tracking);
    PlacePlayer(-300, -400);
    const VorlaEngine::Quaternion body = pairs->m_BodyTransform->get_localRotation();
    pairs->Begin(0, 0);
    Run(8 * 60);
    EXPECT_FALSE(pairs->get_IsBusy());
    std::vector<Fired> orbs = Of(true);
    ASSERT_EQ(46u, orbs.size()) << "23 pairs";
    std::vector<std::pair<double, int>> shots = Volleys(true);
    ASSERT_EQ(23u, shots.size());
    // 5, 5, 5, 8 with the short interval inside a series and the pause between.
    const int seriesEnds[] = {4, 9, 14};
    for (size_t i = 1; i < shots.size(); ++i) {
        const bool pause =
            std::find(std::begin(seriesEnds), std::end(seriesEnds), static_cast<int>(i - 1)) != std::end(seriesEnds);
        EXPECT_NEAR(pause ? 0.50000995 : 0.16667, shots[i].first - shots[i - 1].first, 2e-4) << i;
    }
    const Vector3 down = orbs[0].direction;
    for (size_t i = 0; i < orbs.size(); i += 2) {
        const float turned = 25.0f * static_cast<float>(i / 2);
        // The pool's slots, not the firing order, order the two orbs of a pair.
        const float a = std::fabs(std::remainder(turned - ClockwiseDegrees(down, orbs[i].direction), 360.0f));
        const float b = std::fabs(std::remainder(turned - ClockwiseDegrees(down, orbs[i + 1].direction), 360.0f));
        EXPECT_NEAR(0, std::min(a, b), 1e-2f) << i;
        EXPECT_NEAR(-1, Vector3::Dot(orbs[i].direction, orbs[i + 1].direction), 1e-5f) << "opposite, " << i;
    }
    EXPECT_NEAR(0, ClockwiseDegrees(Vector3(0, -1, 0), down), 1e-3f) << "along the body, not at the player";
    EXPECT_TRUE(body == pairs->m_BodyTransform->get_localRotation()) << "the body never turned";
}

TEST_F(EscortPatterns, FirstOrbOfAPairKeepsDefaultHitPointsAndTheSecondIsSet)
{
    MakePool(10, 60);
    Ref<EnemyBehaviour028> pairs = MakePattern<EnemyBehaviour028>({Vector3(-0.5f, 0, -1)});
    EXPECT_TRUE(pairs->m_Tracking) << "port 0 on the -x side follows the player";
    pairs->Begin(0, 0);
    Run(2);
    std::vector<Fired> orbs = Of(true);
    ASSERT_EQ(2u, orbs.size());
    EXPECT_EQ(4500, static_cast<Shot*>(orbs[0].actor)->get_HitPoints());
    EXPECT_EQ(3800, static_cast<Shot*>(orbs[1].actor)->get_HitPoints());
    EXPECT_TRUE(static_cast<Shot*>(orbs[1].actor)->HasFlag(Shot::kSlowOnHit));
}

TEST_F(EscortPatterns, AimedVolleysAddThreeFansOnEvenVolleysAndCountedFansEachVolley)
{
    MakePool(200, 0);
    PlacePlayer(0, -400);
    Ref<Array<int32_t>> counts = EnemyBehaviour029::GetStatics().FanCounts;
    ASSERT_TRUE(counts);
    const std::vector<int32_t> kept(counts->Data(), counts->Data() + counts->GetLength());
    struct Case
    {
        std::vector<int32_t> counts;
        std::vector<int> expected; // bullets per volley
    };
    for (const Case& c : {Case{{1, 2, 3, 2, 1}, {28, 8, 36, 8, 28}}, Case{{0, 0, -1, 1, 2}, {24, 0, 24, 4, 32}}}) {
        for (int32_t i = 0; i < 5; ++i)
            counts[i] = c.counts[static_cast<size_t>(i)];
        m_Fired.clear();
        Ref<EnemyBehaviour029> volleys = MakePattern<EnemyBehaviour029>({Vector3(0, 0, -1)});
        volleys->Begin(0, 0);
        const double begun = g_Frame * kStep;
        Run(4 * 45 + 10);
        EXPECT_FALSE(volleys->get_IsBusy());
        std::vector<double> due = DueTimes(false);
        std::vector<int> perVolley(5, 0);
        for (double t : due) {
            const int v = static_cast<int>(std::lround((t - begun - 0.016667) / 0.75001496));
            ASSERT_TRUE(v >= 0 && v < 5) << t;
            perVolley[static_cast<size_t>(v)] += 1;
        }
        EXPECT_EQ(c.expected, perVolley) << c.counts[0];
        // Let this set's bullets leave before the next.
        g_FrameHook = [this](float dt) {
            m_Pool->MarkTick();
            m_Pool->TickAll(dt);
        };
        Run(200);
    }
    for (int32_t i = 0; i < 5; ++i)
        counts[i] = kept[static_cast<size_t>(i)];
}

TEST_F(EscortPatterns, AimedFansComeDelaySecondsAfterBeginThenEveryThreeSeconds)
{
    MakePool(60, 0);
    PlacePlayer(200, -400);
    Ref<EnemyBehaviour030> fans = MakePattern<EnemyBehaviour030>({Vector3(0, 0, -1)});
    fans->Begin(0, 2);
    Run(static_cast<int>(11.5 / kStep));
    EXPECT_TRUE(fans->get_IsBusy()) << "it runs until stopped";
    std::vector<std::pair<double, int>> volleys = Volleys(false);
    ASSERT_EQ(4u, volleys.size());
    for (size_t i = 0; i < volleys.size(); ++i) {
        EXPECT_NEAR(2 + 3.0000598 * static_cast<double>(i), volleys[i].first, 2e-4) << i;
        EXPECT_EQ(5, volleys[i].second);
    }
    // The middle bullet of the first fan flies at the player.
    const Vector3 gun = fans->m_GunPortScreenPositions[0];
    Vector3 toPlayer = Vector3(200, -400, 0) - gun;
    toPlayer = toPlayer.get_normalized();
    EXPECT_NEAR(0, ClockwiseDegrees(toPlayer, Of(false)[2].direction), 0.05f);
    fans->Stop();
    const size_t fired = m_Fired.size();
    Run(300);
    EXPECT_EQ(fired, m_Fired.size());
}

TEST_F(EscortPatterns, SplittingRingsTurnFiveDegreesAndEveryBulletSplitsAtRest)
{
    MakePool(400, 0);
    PlacePlayer(0, -400);
    Ref<EnemyBehaviour031> rings = MakePattern<EnemyBehaviour031>({Vector3(0, 0, -1)});
    rings->Setup(18, true);
    rings->Begin(0, 0);
    Run(60);
    EXPECT_FALSE(rings->get_IsBusy());
    std::vector<Fired> fired = Of(false);
    // The first 126 are the rings (all fired within 0.9 s); those after, the split-offs.
    std::vector<Fired> ringBullets;
    for (const Fired& f : fired)
        if (std::fabs(f.speed - 450 * std::cos(static_cast<float>(M_PI) * f.age)) < 1 && f.age < 0.1f)
            ringBullets.push_back(f);
    ASSERT_EQ(126u, ringBullets.size()) << "18 rings of 7";
    for (size_t r = 1; r < 18; ++r)
        EXPECT_NEAR(5, ClockwiseDegrees(ringBullets[(r - 1) * 7].direction, ringBullets[r * 7].direction), 1e-2f) << r;
    for (size_t i = 1; i < 7; ++i)
        EXPECT_NEAR(360.0f / 7, ClockwiseDegrees(ringBullets[i - 1].direction, ringBullets[i].direction), 1e-2f);
    // Let every bullet pass 0.5 s: each has split once (a row-25 bullet at 300 across its path).
    Run(40);
    std::vector<Fired> all = Of(false);
    EXPECT_EQ(252u, all.size());
    for (const Fired& f : ringBullets) {
        auto* b = static_cast<Bullet*>(f.actor);
        ASSERT_TRUE(b->IsActive());
        EXPECT_NEAR(300, b->m_Speed, 1e-3f);
        EXPECT_NEAR(45, ClockwiseDegrees(f.direction, b->m_Direction), 1e-2f);
    }
}

TEST_F(EscortPatterns, TurningFansPauseAHundredFramesAtAnyTargetRate)
{
    const int32_t kept = VorlaEngine::Application::get_targetFrameRate();
    for (int32_t rate : {60, 0}) {
        VorlaEngine::Application::set_targetFrameRate(rate);
        MakePool(300, 0);
        m_Fired.clear();
        PlacePlayer(0, -400);
        Ref<EnemyBehaviour032> fans = MakePattern<EnemyBehaviour032>({Vector3(0, 0, -1)});
        fans->Begin(0, 0);
        Run(22 + 100 + 20 + 10);
        EXPECT_FALSE(fans->get_IsBusy()) << rate;
        // The fans' own bullets start at 400; their followers start at rest.
        std::vector<double> due;
        for (const Fired& f : Of(false))
            if (f.speed > 300)
                due.push_back((f.frame + 1) * kStep - f.age);
        ASSERT_EQ(63u, due.size()) << "21 volleys of three, rate " << rate;
        // The first volley comes at Begin; then two frames apart, a pause of 100 frames after the eleventh, ten more.
        for (size_t v = 2; v < 21; ++v) {
            const double gap = due[v * 3] - due[(v - 1) * 3];
            EXPECT_NEAR(v == 11 ? 102.0 / 60 : 2.0 / 60, gap, 1e-3) << "rate " << rate << ", volley " << v;
        }
        TearDownPool();
    }
    VorlaEngine::Application::set_targetFrameRate(kept);
}

TEST_F(EscortPatterns, BurstingOrbsAimOneBulletAtThePlayerOnlyFromRingsOfFive)
{
    MakePool(200, 40);
    const Vector3 craft(0, -500, 0); // where the craft is seen
    PlacePlayer(craft.x, craft.y);
    Ref<EnemyBehaviour034> orbs = MakePattern<EnemyBehaviour034>({Vector3(0, 0, -1)});
    orbs->Begin(0, 0);
    Run(1);
    std::vector<Fired> first = Of(true);
    ASSERT_EQ(6u, first.size());
    orbs->Stop();
    // Each orb expires at 0.75 s and bursts into a ring of its count aimed at the player.
    std::vector<Shot*> shots;
    std::vector<uint64_t> ids;
    for (const Fired& f : first) {
        shots.push_back(static_cast<Shot*>(f.actor));
        ids.push_back(f.actor->m_Id.GetRaw());
    }
    std::vector<Vector3> burstAt(6);
    m_AfterTick = [&]() {
        for (size_t i = 0; i < shots.size(); ++i)
            if (shots[i]->IsActive() && shots[i]->m_Id.GetRaw() == ids[i])
                burstAt[i] = shots[i]->m_FieldPosition;
    };
    Run(50);
    std::vector<Fired> bullets = Of(false);
    ASSERT_EQ(32u, bullets.size()) << "rings of 5, 6, 5 twice";
    size_t at = 0;
    for (size_t i = 0; i < 6; ++i) {
        const int32_t n = i % 3 == 1 ? 6 : 5;
        const Vector3 toPlayer = (craft - bullets[at].position).get_normalized();
        int straight = 0;
        for (int32_t k = 0; k < n; ++k)
            if (std::fabs(ClockwiseDegrees(toPlayer, bullets[at + static_cast<size_t>(k)].direction)) < 0.1f)
                ++straight;
        EXPECT_EQ(n == 5 ? 1 : 0, straight) << "orb " << i;
        at += static_cast<size_t>(n);
    }
}

TEST_F(EscortPatterns, DroppingOrbsComeInThreesThenPauseAndDropAcrossTheirPath)
{
    MakePool(100, 40);
    Ref<EnemyBehaviour033> drops = MakePattern<EnemyBehaviour033>({Vector3(0, 0, -1)});
    drops->Aim(45);
    drops->Begin(0, 0);
    Run(static_cast<int>(5.5 / kStep));
    std::vector<std::pair<double, int>> volleys = Volleys(true);
    ASSERT_GE(volleys.size(), 4u);
    const double expected[] = {0.016667, 0.016667 + 0.75001496, 0.016667 + 1.5000299, 0.016667 + 4.5000897};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_NEAR(expected[i], volleys[i].first, 2e-4) << i;
        EXPECT_EQ(3, volleys[i].second);
    }
    // The first drop of the first orb: at once, at right angles to its path, at 80.
    const Fired orb = Of(true)[0];
    const Fired drop = Of(false)[0];
    EXPECT_NEAR(90, ClockwiseDegrees(orb.direction, drop.direction), 1e-2f);
    EXPECT_NEAR(80, drop.speed, 1e-3f);
}

TEST_F(EscortPatterns, SweepingGunFiresOppositeFansAndPairsUntilStopped)
{
    MakePool(600, 0);
    Ref<EnemyBehaviour002> sweep = MakePattern<EnemyBehaviour002>({Vector3(0, 0, -1)}, Vector3(-1, 0, 0));
    sweep->Begin(0, 0);
    Run(60);
    EXPECT_TRUE(sweep->get_IsBusy()) << "it never ends by itself";
    // Per second: 15 fans of three each way at 350, five times four pairs at 290 to 380.
    int fans = 0;
    int pairs[4] = {};
    for (const Fired& f : Of(false)) {
        if (std::fabs(f.speed - 350) < 1e-3f)
            ++fans;
        for (int i = 0; i < 4; ++i)
            if (std::fabs(f.speed - (290 + 30.0f * i)) < 1e-3f)
                ++pairs[i];
    }
    const int pairVolleys = pairs[0] / 2;
    EXPECT_EQ(5, pairVolleys);
    for (int i : {1, 3})
        EXPECT_EQ(pairVolleys * 2, pairs[i]);
    // 350 is both the fans' speed and the third pair's: take the pairs' share out.
    EXPECT_EQ(15 * 6, fans - pairVolleys * 2);
    // The left-hand gun sweeps from 40 degrees clockwise.
    EXPECT_GT(sweep->m_SweepAngle, 40);
    sweep->Stop();
    const size_t fired = m_Fired.size();
    Run(30);
    EXPECT_EQ(fired, m_Fired.size());
}

} // namespace
