// Boss F's three attacks, each on an enemy part from the hub's enemy pool that updates it,
// ticked by the player loop at the fixed step, firing real bullets from the hub's pool.
#include <cmath>
#include <vector>

#include "Game/InGame/enemies/behaviours/tests/FireIntervalFixture.h"
#include "Game/InGame/enemies/bosses/f/EnemyBehaviour094.h"
#include "Game/InGame/enemies/bosses/f/EnemyBehaviour095.h"
#include "Game/InGame/enemies/bosses/f/EnemyBehaviour096.h"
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

class BossFAttacks : public FireIntervalTests::FireIntervalTest
{
protected:
    // Fan sizes of the bullets first seen in each frame, in frame order.
    std::vector<size_t> FanSizes() const
    {
        std::vector<size_t> sizes;
        for (int f : BirthFrames([](const Seen&) { return true; }))
            sizes.push_back(Born(f, f + 1).size());
        return sizes;
    }
};

TEST_F(BossFAttacks, NarrowingFansFireTenVolleysFromSeventeenToEightThenIdle)
{
    MakePool(400, 0);
    PlacePlayer(0, -300);
    Ref<EnemyBehaviour094> gun = SpawnEnemy<EnemyBehaviour094>([](EnemyBehaviour094&) {});
    Run(1);
    m_Pool->DeactivateAll();
    m_Live.clear();
    m_Born.clear();
    // Begun with no delay and no elapsed time: the first fan leaves inside Begin.
    gun->Begin(0, 0);
    EXPECT_EQ(1, gun->m_VolleyCount);
    EXPECT_TRUE(gun->get_IsBusy());
    Run(60);
    EXPECT_FALSE(gun->get_IsBusy());
    std::vector<size_t> sizes = FanSizes();
    ASSERT_EQ(10u, sizes.size());
    for (size_t i = 0; i < sizes.size(); ++i)
        EXPECT_EQ(17 - i, sizes[i]) << "volley " << i;
    for (const Seen& s : m_Live) {
        EXPECT_EQ(9, s.row);
        EXPECT_NEAR(300, s.speed, 1e-3f);
    }
}

TEST_F(BossFAttacks, NarrowingFansCatchUpALongFrameWithTheirAdvances)
{
    MakePool(400, 0);
    Ref<EnemyBehaviour094> gun = SpawnEnemy<EnemyBehaviour094>([](EnemyBehaviour094&) {});
    Run(1);
    gun->Begin(0, 1);
    gun->m_Timer = 0.01f;
    m_Pool->DeactivateAll();
    m_Live.clear();
    m_Born.clear();
    Frame(0.2);
    EXPECT_EQ(3, gun->m_VolleyCount);
    EXPECT_NEAR(0.06f, gun->m_Timer, 1e-4f);
    // The three fans (17, 16, 15 bullets) all start in this frame, the earliest furthest on.
    const std::vector<Seen> born = Born(0, g_Frame + 1);
    EXPECT_EQ(48u, born.size());
}

TEST_F(BossFAttacks, TurningRingsStepTheAimEachRingAndEndAfterTheTwelfth)
{
    struct Case
    {
        bool positive;
        float turn;
    };
    MakePool(400, 0);
    for (const Case& c : {Case{true, 15.0002985f}, Case{false, -15.0002985f}}) {
        Ref<EnemyBehaviour095> gun = SpawnEnemy<EnemyBehaviour095>([](EnemyBehaviour095&) {});
        Run(1);
        m_Pool->DeactivateAll();
        m_Live.clear();
        m_Born.clear();
        gun->Setup(c.positive);
        gun->Begin(0, 0);
        std::vector<float> angles;
        for (int frame = 0; frame < 400 && gun->get_IsBusy(); ++frame) {
            const int32_t before = gun->m_VolleyCount;
            Run(1);
            if (gun->m_VolleyCount != before)
                angles.push_back(gun->m_Angle);
        }
        EXPECT_FALSE(gun->get_IsBusy()) << c.positive;
        ASSERT_EQ(12u, angles.size()) << c.positive;
        for (size_t i = 0; i < angles.size(); ++i)
            EXPECT_NEAR(c.turn * static_cast<float>(i + 1), angles[i], 1e-3f) << c.positive << " ring " << i;
        std::vector<size_t> sizes = FanSizes();
        ASSERT_EQ(12u, sizes.size()) << c.positive;
        for (size_t s : sizes)
            EXPECT_EQ(16u, s) << c.positive;
        Clear();
    }
}

TEST_F(BossFAttacks, AimedBurstsFireThreeShotsThenPauseUntilStopped)
{
    MakePool(400, 0);
    PlacePlayer(50, -300);
    Ref<EnemyBehaviour096> gun = SpawnEnemy<EnemyBehaviour096>([](EnemyBehaviour096&) {});
    Run(1);
    m_Pool->DeactivateAll();
    m_Live.clear();
    m_Born.clear();
    gun->Setup(3);
    const int start = g_Frame;
    gun->Begin(0, 0);
    Run(320);
    EXPECT_TRUE(gun->get_IsBusy());
    // Shots at 0, 0.2, 0.4 s, then 2.16671 s later the next burst: frames 0, 12, 24, 154 ...
    std::vector<int> frames = BirthFrames([](const Seen&) { return true; });
    ASSERT_GE(frames.size(), 6u);
    const int expected[6] = {0, 12, 24, 154, 166, 178};
    for (size_t i = 0; i < 6; ++i)
        EXPECT_NEAR(expected[i], frames[i] - start, 1) << "shot " << i;
    for (const Seen& s : m_Live) {
        EXPECT_EQ(9, s.row);
        EXPECT_NEAR(380, s.speed, 1e-3f);
    }
    gun->Stop();
    const size_t fired = m_Live.size();
    Run(200);
    EXPECT_EQ(fired, m_Live.size());
}

} // namespace
