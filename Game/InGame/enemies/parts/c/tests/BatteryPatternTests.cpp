// The battery's attack patterns, each on a fixture part in the player loop at the fixed step,
// firing real bullets and shootable projectiles (whose movers emit bullets) from the hub's
// bullet pool.
#include <algorithm>
#include <cmath>

#include "Game/InGame/enemies/parts/c/EnemyBehaviour064.h"
#include "Game/InGame/enemies/parts/c/EnemyBehaviour065.h"
#include "Game/InGame/enemies/parts/c/EnemyBehaviour066.h"
#include "Game/InGame/enemies/parts/c/EnemyBehaviour067.h"
#include "Game/InGame/enemies/parts/c/EnemyBehaviour069.h"
#include "Game/InGame/enemies/tests/PatternFixture.h"
#include "Game/InGame/projectiles/Shot.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/reflection/TarnicMethodInfo.h"
#include "Runtime/testing/LogCapture.h"

TARNIC_DEFINE_CLASS(PatternTests::PatternFrameDriver, "GameTests", "PatternFrameDriver",
                    [](TarnicClassBuilder& b) { TARNIC_METHOD(b, PatternTests::PatternFrameDriver, Update); })
TARNIC_DEFINE_CLASS(PatternTests::PatternPart, "GameTests", "PatternPart", [](TarnicClassBuilder& b) {
    TARNIC_IMPLEMENTS(b, PatternTests::PatternPart, Game::InGame::IEnemyBehaviourOwner);
})

namespace {

using namespace Game::InGame;
using PatternTests::Fired;
using VorlaEngine::Vector3;

class BatteryPatterns : public PatternTests::PatternTest
{
protected:
    static Vector3 Down() { return Vector3(0, -1, 0); }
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

TEST_F(BatteryPatterns, CrossGunSpreadsItsPortsOverTheCircleAndFiresFourEach)
{
    MakePool(200, 0);
    Ref<EnemyBehaviour069> cross =
        MakePattern<EnemyBehaviour069>({Vector3(0, 0, -0.5f), Vector3(0, 0, -0.5f), Vector3(0, 0, -0.5f)});
    cross->Begin(0, 0);
    Run(3);
    const std::vector<int> frames = Frames(false);
    ASSERT_FALSE(frames.empty());
    EXPECT_NEAR(120, std::fabs(ClockwiseDegrees(cross->m_GunPortDirections[0], cross->m_GunPortDirections[1])), 1e-3f);
    const std::vector<Fired> volley = At(false, frames[0]);
    ASSERT_EQ(12u, volley.size());
    for (const Fired& f : volley)
        EXPECT_NEAR(180, f.speed, 1e-3f);
    Run(7);
    ASSERT_GE(Frames(false).size(), 2u);
    EXPECT_EQ(7, Frames(false)[1] - frames[0]);
}

TEST_F(BatteryPatterns, RingBombsRampUpThenBurstRingsOf26Twins)
{
    MakePool(200, 4);
    PlacePlayer(0, -300);
    Ref<EnemyBehaviour064> bomb = MakePattern<EnemyBehaviour064>({Vector3(0, 0, -1)});
    bomb->Begin(0, 0);
    Run(2);
    ASSERT_EQ(1u, Of(true).size());
    const int launched = Of(true)[0].frame;
    Run(40);
    const std::vector<int> rings = Frames(false);
    ASSERT_GE(rings.size(), 1u);
    // 0.33334 s of ramp and 0.016667 more: 21 frames after the launch.
    EXPECT_EQ(21, rings[0] - launched);
    const std::vector<Fired> ring = At(false, rings[0]);
    ASSERT_EQ(52u, ring.size());
    std::vector<float> angles;
    for (const Fired& f : ring) {
        EXPECT_NEAR(160, f.speed, 1e-3f);
        angles.push_back(ClockwiseDegrees(Down(), f.direction));
    }
    std::sort(angles.begin(), angles.end());
    for (size_t k = 0; k < angles.size(); ++k)
        EXPECT_NEAR(-173.07693f + 13.846154f * (k / 2), angles[k], 1e-2f) << k;
    Run(40);
    ASSERT_GE(Frames(false).size(), 2u);
    EXPECT_NEAR(39, Frames(false)[1] - rings[0], 1) << "the next ring about 0.65 s on";
}

TEST_F(BatteryPatterns, SpinStreamsTurnOppositeWaysFromTheTwoPortsAndAThirdPortStaysSilent)
{
    MakePool(400, 6);
    LogCapture log;
    Ref<EnemyBehaviour065> streams =
        MakePattern<EnemyBehaviour065>({Vector3(-1, 0, -1), Vector3(1, 0, -1), Vector3(0, 0, -1)});
    streams->Begin(0, 0);
    Run(2);
    ASSERT_EQ(2u, Of(true).size()) << "the first two gun ports only";
    EXPECT_TRUE(log.Contains("more than two gun ports"));
    Run(30);
    // Every step fires four bullets per projectile: twins both ways.
    const std::vector<int> steps = Frames(false);
    ASSERT_GE(steps.size(), 3u);
    for (int frame : steps)
        EXPECT_EQ(0u, At(false, frame).size() % 4) << frame;
    // The projectiles' streams, step by step, by the side they started on.
    struct Stream
    {
        float x;
        std::vector<float> angles;
    };
    std::vector<Stream> sides(2);
    for (int frame : steps)
        for (const Fired& f : At(false, frame)) {
            Stream& s = f.position.x < streams->m_GunPortScreenPositions[2].x ? sides[0] : sides[1];
            const float a = ClockwiseDegrees(Down(), f.direction);
            if (std::fabs(a) <= 90 && (s.angles.empty() || std::fabs(s.angles.back() - a) > 1e-3f))
                s.angles.push_back(a);
        }
    for (Stream& s : sides)
        ASSERT_GE(s.angles.size(), 3u);
    const float left = sides[0].angles[2] - sides[0].angles[1];
    const float right = sides[1].angles[2] - sides[1].angles[1];
    EXPECT_NEAR(11, std::fabs(left), 1e-2f);
    EXPECT_NEAR(-left, right, 1e-2f) << "the two ports' streams turn opposite ways";
}

TEST_F(BatteryPatterns, HomingPairsAlternateTheGunPortsEvenWithAnEmptyPool)
{
    MakePool(100, 0); // no shootable projectile to take
    Ref<EnemyBehaviour066> pairs = MakePattern<EnemyBehaviour066>({Vector3(-1, 0, -1), Vector3(1, 0, -1)});
    pairs->Begin(0, 0);
    std::vector<int32_t> ports;
    for (int i = 0; i < 200 && ports.size() < 4; ++i) {
        const int32_t before = pairs->m_GunPortIndex;
        Run(1);
        if (pairs->m_GunPortIndex != before)
            ports.push_back(pairs->m_GunPortIndex);
    }
    ASSERT_EQ(4u, ports.size());
    EXPECT_EQ((std::vector<int32_t>{1, 0, 1, 0}), ports);
    EXPECT_TRUE(Of(true).empty());
}

TEST_F(BatteryPatterns, BloomShotsOfABurstEmitEightDownToFourTimes)
{
    MakePool(300, 8);
    Ref<EnemyBehaviour067> bloom = MakePattern<EnemyBehaviour067>({Vector3(0, 0, -1)});
    bloom->Begin(0, 0);
    Run(50);
    std::vector<Fired> shots = Of(true);
    ASSERT_EQ(5u, shots.size()) << "one burst of five";
    bloom->Stop();
    Run(80);
    for (size_t k = 0; k < shots.size(); ++k) {
        auto* shot = static_cast<Shot*>(shots[k].actor);
        EXPECT_EQ(8 - static_cast<int32_t>(k), shot->m_ScratchInts[1]) << "volley " << k;
        EXPECT_EQ(shot->m_ScratchInts[1], shot->m_ScratchInts[0]) << "volley " << k << ": every emission made";
    }
    // 8 + 7 + 6 + 5 + 4 emissions of an opposite pair, each projectile's first with a lead bullet.
    size_t pairs = 0, leads = 0;
    for (const Fired& f : Of(false)) {
        pairs += std::fabs(f.speed - 300) < 1e-3f ? 1 : 0;
        leads += std::fabs(f.speed - 380) < 1e-3f ? 1 : 0;
    }
    EXPECT_EQ(2u * 30u, pairs);
    EXPECT_EQ(5u, leads);
}

} // namespace
