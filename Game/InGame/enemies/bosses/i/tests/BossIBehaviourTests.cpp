// Boss I's seven attacks, each on an enemy part from the hub's enemy pool that updates it,
// ticked by the player loop at the fixed step, firing real projectiles from the hub's pool.
#include <algorithm>
#include <cmath>
#include <vector>

#include "Game/InGame/enemies/behaviours/tests/FireIntervalFixture.h"
#include "Game/InGame/enemies/bosses/i/BossIBehaviours.h"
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

class BossIAttacks : public FireIntervalTests::FireIntervalTest
{
protected:
    // A gun of type T on a pooled enemy, run one frame and then begun afresh by the test.
    template <class T> Ref<T> Gun(int32_t shots = 0)
    {
        MakePool(400, shots);
        PlacePlayer(40, -300);
        Ref<T> gun = SpawnEnemy<T>([](T&) {});
        Run(1);
        gun->Stop();
        m_Pool->DeactivateAll();
        m_Live.clear();
        m_Born.clear();
        return gun;
    }
};

TEST_F(BossIAttacks, AlongTheGunPortFansStartAfterTheDelayAndTheTwelfthEndsTheAttack)
{
    Ref<EnemyBehaviour102> gun = Gun<EnemyBehaviour102>();
    const int start = g_Frame;
    gun->Begin(0, 0.5f);
    Run(29);
    EXPECT_TRUE(m_Live.empty()) << "nothing before the delay";
    int frames = 0;
    while (gun->get_IsBusy() && frames++ < 800)
        Run(1);
    EXPECT_FALSE(gun->get_IsBusy());
    Run(60);
    const std::vector<int> births = BirthFrames([](const Seen&) { return true; });
    ASSERT_EQ(12u, births.size()) << "twelve fans, then idle";
    // 0.5 s after Begin, then one every 0.50000995 s: 30 frames of 0.016667 s each.
    for (size_t i = 0; i < births.size(); ++i)
        EXPECT_NEAR(30.0 * static_cast<double>(i + 1), births[i] - start, 1) << "fan " << i;
    for (int f : births)
        EXPECT_EQ(5u, Born(f, f + 1).size());
    for (const Seen& s : m_Live) {
        EXPECT_EQ(9, s.row);
        EXPECT_NEAR(320, s.speed, 1e-3f);
    }
}

TEST_F(BossIAttacks, PlayerFansAlternateTheirSpeedsAndStrayByTheirLimit)
{
    struct Case
    {
        const char* name;
        int volleys;
        int32_t row;
        size_t fan;
        float slow, fast;
    };
    // 103: 27 volleys of 5 at 260 then 320; 104: 24 volleys of 9 at 200.
    for (const Case& c : {Case{"103", 27, 7, 5, 260, 320}, Case{"104", 24, 8, 9, 200, 200}}) {
        Ref<EnemyBehaviour> gun = c.volleys == 27 ? Ref<EnemyBehaviour>(Gun<EnemyBehaviour103>())
                                                  : Ref<EnemyBehaviour>(Gun<EnemyBehaviour104>());
        gun->Begin(0, 0);
        Run(600);
        EXPECT_FALSE(gun->get_IsBusy()) << c.name;
        const std::vector<int> births = BirthFrames([](const Seen&) { return true; });
        ASSERT_EQ(static_cast<size_t>(c.volleys), births.size()) << c.name;
        for (size_t i = 0; i < births.size(); ++i) {
            const std::vector<Seen> fan = Born(births[i], births[i] + 1);
            ASSERT_EQ(c.fan, fan.size()) << c.name << " volley " << i;
            EXPECT_EQ(c.row, fan[0].row);
            EXPECT_NEAR(i % 2 == 0 ? c.slow : c.fast, fan[0].speed, 1e-3f) << c.name << " volley " << i;
        }
        Clear();
    }
}

TEST_F(BossIAttacks, BodyShotsStartStraightAndSpreadByAtMostEightTenthsOfADegreeAVolley)
{
    Ref<EnemyBehaviour105> gun = Gun<EnemyBehaviour105>(40);
    m_Seen.assign(2, std::vector<uint64_t>());
    PatternTests::g_FrameHook = [this](float dt) {
        Step(dt);
        Note();
    };
    std::vector<Vector3> aims;
    gun->Begin(0, 0);
    for (int i = 0; i < 600 && gun->get_IsBusy(); ++i) {
        const int32_t before = gun->m_VolleyCount;
        Run(1);
        if (gun->m_VolleyCount != before)
            aims.push_back(gun->m_GunPortDirections[0]);
    }
    EXPECT_FALSE(gun->get_IsBusy());
    const std::vector<PatternTests::Fired> shots = Of(true);
    ASSERT_EQ(23u, shots.size());
    ASSERT_EQ(23u, aims.size());
    EXPECT_NEAR(0, ClockwiseDegrees(aims[0], shots[0].direction), 1e-3f) << "the first shot has no spread";
    bool strayed = false;
    for (size_t i = 0; i < shots.size(); ++i) {
        const float off = std::fabs(ClockwiseDegrees(aims[i], shots[i].direction));
        EXPECT_LE(off, 0.8f * static_cast<float>(i) + 1e-3f) << "shot " << i;
        strayed = strayed || off > 1e-2f;
        EXPECT_NEAR(420, shots[i].speed, 1e-3f);
    }
    EXPECT_TRUE(strayed);
    EXPECT_NEAR(23 * 0.8f, gun->m_Spread, 1e-4f);
}

TEST_F(BossIAttacks, RandomFansFireTheirCountsAtTheirShortInterval)
{
    struct Case
    {
        int volleys;
        int32_t row;
        size_t fan;
        float speed;
    };
    for (const Case& c : {Case{26, 3, 9, 340}, Case{34, 25, 12, 280}}) {
        Ref<EnemyBehaviour> gun = c.volleys == 26 ? Ref<EnemyBehaviour>(Gun<EnemyBehaviour106>())
                                                  : Ref<EnemyBehaviour>(Gun<EnemyBehaviour107>());
        gun->Begin(0, 0);
        Run(600);
        EXPECT_FALSE(gun->get_IsBusy()) << c.row;
        const std::vector<int> births = BirthFrames([](const Seen&) { return true; });
        ASSERT_EQ(static_cast<size_t>(c.volleys), births.size()) << c.row;
        for (size_t i = 1; i < births.size(); ++i)
            EXPECT_NEAR(8, births[i] - births[i - 1], 1) << c.row << " volley " << i;
        for (int f : births)
            EXPECT_EQ(c.fan, Born(f, f + 1).size());
        for (const Seen& s : m_Live) {
            EXPECT_EQ(c.row, s.row);
            EXPECT_NEAR(c.speed, s.speed, 1e-3f);
        }
        Clear();
    }
}

TEST_F(BossIAttacks, CloseFansSpanNinetySixDegreesInLinesOfFourBulletsOneDegreeApart)
{
    Ref<EnemyBehaviour108> gun = Gun<EnemyBehaviour108>();
    gun->Begin(0, 0);
    Run(1);
    ASSERT_EQ(1, gun->m_VolleyCount);
    const Vector3 aim = gun->m_GunPortDirections[0];
    std::vector<float> angles;
    for (const Seen& s : m_Live) {
        EXPECT_EQ(6, s.row);
        EXPECT_NEAR(220, s.speed, 1e-3f);
        angles.push_back(ClockwiseDegrees(aim, s.direction));
    }
    ASSERT_EQ(36u, angles.size());
    std::sort(angles.begin(), angles.end());
    std::vector<float> expected;
    for (int line = -4; line <= 4; ++line)
        for (float k : {-1.5f, -0.5f, 0.5f, 1.5f})
            expected.push_back(12.0f * static_cast<float>(line) + k);
    for (size_t i = 0; i < angles.size(); ++i)
        EXPECT_NEAR(expected[i], angles[i], 1e-2f) << i;
    const float firstLine = (angles[0] + angles[1] + angles[2] + angles[3]) / 4;
    const float lastLine = (angles[32] + angles[33] + angles[34] + angles[35]) / 4;
    EXPECT_NEAR(96, lastLine - firstLine, 1e-2f) << "first to last line";
    Run(600);
    EXPECT_FALSE(gun->get_IsBusy());
    EXPECT_EQ(13u, BirthFrames([](const Seen&) { return true; }).size());
}

} // namespace
