// The gunship's attack patterns, each on a fixture part in the player loop at the fixed step,
// firing real bullets and shootable projectiles from the hub's bullet pool.
#include <algorithm>
#include <cmath>
#include <set>

#include "Game/InGame/enemies/parts/e/EnemyBehaviour061.h"
#include "Game/InGame/enemies/parts/e/EnemyBehaviour062.h"
#include "Game/InGame/enemies/parts/e/EnemyBehaviour063.h"
#include "Game/InGame/enemies/parts/e/EnemyBehaviour068.h"
#include "Game/InGame/enemies/tests/PatternFixture.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/reflection/TarnicMethodInfo.h"
#include "Scripting/VorlaEngine/math/Random.h"

TARNIC_DEFINE_CLASS(PatternTests::PatternFrameDriver, "GameTests", "PatternFrameDriver",
                    [](TarnicClassBuilder& b) { TARNIC_METHOD(b, PatternTests::PatternFrameDriver, Update); })
TARNIC_DEFINE_CLASS(PatternTests::PatternPart, "GameTests", "PatternPart", [](TarnicClassBuilder& b) {
    TARNIC_IMPLEMENTS(b, PatternTests::PatternPart, Game::InGame::IEnemyBehaviourOwner);
})

namespace {

using namespace Game::InGame;
using PatternTests::Fired;
using VorlaEngine::Vector3;

class GunshipPatterns : public PatternTests::PatternTest
{
protected:
    static Vector3 Down() { return Vector3(0, -1, 0); }
    // The frames in which projectiles of the kind first showed, in order, once each.
    std::vector<int> Frames(bool shot) const
    {
        std::vector<int> frames;
        for (const Fired& f : Of(shot))
            if (frames.empty() || frames.back() != f.frame)
                frames.push_back(f.frame);
        return frames;
    }
    std::vector<Fired> At(bool shot, int frame) const
    {
        std::vector<Fired> out;
        for (const Fired& f : Of(shot))
            if (f.frame == frame)
                out.push_back(f);
        return out;
    }
};

TEST_F(GunshipPatterns, RingGunFiresARingOf40FromEveryPortTheLaterFourHalfAStepOn)
{
    MakePool(400, 0);
    std::vector<Vector3> ports;
    for (int i = 0; i < 8; ++i)
        ports.push_back(Vector3(-1.4f + 0.4f * i, 0, -1));
    Ref<EnemyBehaviour061> rings = MakePattern<EnemyBehaviour061>(ports);
    rings->Begin(0, 0);
    Run(3);
    const std::vector<Fired> all = Of(false);
    ASSERT_EQ(320u, all.size());
    // The rings by their gun port: a fresh pool hands its bullets out in order, forty a port.
    std::vector<std::vector<Fired>> byPort(8);
    for (size_t n = 0; n < all.size(); ++n) {
        byPort[n / 40].push_back(all[n]);
        EXPECT_LT((all[n].position - byPort[n / 40][0].position).get_magnitude(), 15) << "bullet " << n;
    }
    for (size_t i = 0; i < byPort.size(); ++i) {
        ASSERT_EQ(40u, byPort[i].size()) << "port " << i;
        std::set<long> steps;
        for (const Fired& f : byPort[i]) {
            EXPECT_NEAR(200, f.speed, 1e-3f);
            // Every bullet's angle from the rest facing is the first one's plus a multiple of 9.
            const float first = i < 4 ? -175.5f : -171.0f;
            const float k = (ClockwiseDegrees(Down(), f.direction) - first) / 9.0f;
            EXPECT_NEAR(std::round(k), k, 1e-3f) << "port " << i;
            steps.insert(((std::lround(k) % 40) + 40) % 40);
        }
        EXPECT_EQ(40u, steps.size()) << "port " << i << ": a closed ring";
    }
    Run(355);
    EXPECT_EQ(320u, Of(false).size()) << "the next ring is 6.0001197 s on";
    Run(10);
    EXPECT_EQ(640u, Of(false).size());
}

TEST_F(GunshipPatterns, SidewaysSpreadNarrowsMeetsAndCrossesOverABurst)
{
    MakePool(0, 40);
    Ref<EnemyBehaviour062> spread = MakePattern<EnemyBehaviour062>({Vector3(0, 0, -1)});
    spread->Begin(0, 0);
    spread->m_Phase = 0;
    Run(50);
    const std::vector<int> frames = Frames(true);
    ASSERT_GE(frames.size(), 5u);
    const float widths[] = {28, 28 * std::cos(static_cast<float>(M_PI) / 4), 0,
                            28 * std::cos(static_cast<float>(M_PI) / 4), 28};
    for (int v = 0; v < 5; ++v) {
        const std::vector<Fired> three = At(true, frames[v]);
        ASSERT_EQ(3u, three.size()) << "volley " << v;
        float low = 1e9f, high = -1e9f, sum = 0;
        for (const Fired& f : three) {
            low = std::min(low, f.position.x);
            high = std::max(high, f.position.x);
            sum += f.position.x;
            EXPECT_NEAR(360, f.speed, 1e-3f);
        }
        EXPECT_NEAR(widths[v], (high - low) / 2, 1e-2f) << "volley " << v;
        EXPECT_LE(std::fabs(sum / 3 - spread->m_GunPortScreenPositions[0].x), 15.001f) << "volley " << v;
        if (v > 0) {
            EXPECT_EQ(8, frames[v] - frames[v - 1]) << "volley " << v;
        }
    }
    Run(60);
    const std::vector<int> later = Frames(true);
    ASSERT_GE(later.size(), 6u);
    EXPECT_EQ(8 + 50, later[5] - later[4]) << "0.83334994 s more between bursts";
}

TEST_F(GunshipPatterns, BurstGunFiresThreeVolleysThenWaits)
{
    MakePool(40, 0);
    Ref<EnemyBehaviour068> burst = MakePattern<EnemyBehaviour068>({Vector3(-0.5f, 0, -1), Vector3(0.5f, 0, -1)});
    burst->Begin(0, 0);
    Run(130);
    const std::vector<int> frames = Frames(false);
    ASSERT_GE(frames.size(), 4u);
    EXPECT_EQ(7, frames[1] - frames[0]);
    EXPECT_EQ(7, frames[2] - frames[1]);
    EXPECT_EQ(99 + 7, frames[3] - frames[2]);
    for (int frame : frames)
        EXPECT_EQ(2u, At(false, frame).size()) << "one bullet per gun port";
    // Stopped and begun again, it goes on from where the burst was.
    burst->Stop();
    const int32_t kept = burst->m_VolleyCount;
    burst->Begin(0, 0);
    EXPECT_EQ(kept, burst->m_VolleyCount);
}

TEST_F(GunshipPatterns, ScatterGunFiresPairsFromEveryPortAndOneAimedExtra)
{
    struct Case
    {
        bool aimedExtra;
        size_t bullets;
    };
    VorlaEngine::Random::InitState(2114);
    for (const Case& c : {Case{false, 6}, Case{true, 7}}) {
        MakePool(40, 0);
        PlacePlayer(100, -300);
        Ref<EnemyBehaviour063> scatter =
            MakePattern<EnemyBehaviour063>({Vector3(-0.5f, 0, -1), Vector3(0, 0, -1), Vector3(0.5f, 0, -1)});
        scatter->m_AimedExtra = c.aimedExtra;
        scatter->Begin(0, 0);
        Run(3);
        const std::vector<Fired> v = Of(false);
        ASSERT_EQ(c.bullets, v.size()) << c.aimedExtra;
        int aimed = 0;
        for (const Fired& f : v) {
            EXPECT_NEAR(140, f.speed, 1e-3f);
            Vector3 toward = Vector3(100, -300, 0) - f.position;
            toward = toward / toward.get_magnitude();
            aimed += std::fabs(ClockwiseDegrees(toward, f.direction)) < 1e-2f ? 1 : 0;
        }
        EXPECT_EQ(c.aimedExtra ? 1 : 0, aimed) << c.aimedExtra;
        PatternTests::g_FrameHook = nullptr;
        m_Fired.clear();
        TearDownPool();
    }
}

} // namespace
