// The five behaviours only boss J commands, each on an enemy from the hub's enemy pool ticked
// by the player loop at the fixed step, with sprite pieces from the hub's effect pool and real
// bullets and projectiles from its bullet pool.
#include <algorithm>
#include <cmath>
#include <set>
#include <vector>

#include "Game/InGame/enemies/bosses/j/BossJPieces.h"
#include "Game/InGame/enemies/bosses/j/EnemyBehaviour109.h"
#include "Game/InGame/enemies/bosses/j/EnemyBehaviour110.h"
#include "Game/InGame/enemies/bosses/j/EnemyBehaviour111.h"
#include "Game/InGame/enemies/bosses/j/EnemyBehaviour113.h"
#include "Game/InGame/enemies/bosses/j/EnemyBehaviour113B.h"
#include "Game/InGame/enemies/bosses/j/EnemyBehaviour114B.h"
#include "Game/InGame/enemies/bosses/j/tests/PieceFixture.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/reflection/TarnicMethodInfo.h"

TARNIC_DEFINE_CLASS(PatternTests::PatternFrameDriver, "GameTests", "PatternFrameDriver",
                    [](TarnicClassBuilder& b) { TARNIC_METHOD(b, PatternTests::PatternFrameDriver, Update); })
TARNIC_DEFINE_CLASS(PatternTests::PatternPart, "GameTests", "PatternPart", [](TarnicClassBuilder& b) {
    TARNIC_IMPLEMENTS(b, PatternTests::PatternPart, Game::InGame::IEnemyBehaviourOwner);
})

// Named: a using-directive in an unnamed namespace would reach the files batched after this one.
namespace BossJBehaviourTests {

using namespace Game::InGame;
using FireIntervalTests::Seen;
using PatternTests::g_Frame;
using PatternTests::kStep;
using VorlaEngine::Vector3;

// Degrees clockwise from straight down, in [0, 360).
float FromDown(Vector3 d)
{
    const Vector3 a0(0, -1, 0);
    float a = static_cast<float>(std::atan2(a0.x * d.y - a0.y * d.x, a0.x * d.x + a0.y * d.y) * -180.0 / M_PI);
    while (a < 0)
        a += 360;
    while (a >= 360)
        a -= 360;
    return a;
}

float Wrap(float a)
{
    a = std::fmod(a, 360.0f);
    return a < 0 ? a + 360 : a;
}

// Whether each expected angle has a direction within `tolerance` degrees.
void ExpectAngles(std::vector<float> expected, const std::vector<Seen>& seen, float tolerance, const char* what)
{
    ASSERT_EQ(expected.size(), seen.size()) << what;
    std::vector<float> got;
    for (const Seen& s : seen)
        got.push_back(FromDown(s.direction));
    for (float e : expected) {
        const float w = Wrap(e);
        auto near = std::find_if(got.begin(), got.end(), [&](float g) {
            const float diff = std::fabs(g - w);
            return std::min(diff, 360 - diff) < tolerance;
        });
        EXPECT_NE(got.end(), near) << what << ": no direction at " << e;
        if (near != got.end())
            got.erase(near);
    }
}

class BossJAttacks : public PieceTests::PieceTest
{
protected:
    std::vector<Seen> OfRow(int from, int to, int32_t row) const
    {
        return Born(from, to, [row](const Seen& s) { return s.row == row; });
    }
};

TEST_F(BossJAttacks, SatelliteRingsOpenTurnTheirVolleysAndEndAfterTheLast)
{
    MakePool(3000, 400);
    MakeEffects(16);
    Ref<EnemyBehaviour109> rings = Begun<EnemyBehaviour109>();
    EXPECT_EQ(16, ActivePieces()) << "sixteen satellites from the effect pool";
    Run(36);
    EXPECT_NEAR(18.75f, rings->radius, 0.01f) << "eased out: at half time three quarters open";
    EXPECT_EQ(0u, m_Live.size()) << "no volley while the rings open";
    int first = -1;
    for (int i = 0; i < 60 && first < 0; ++i) {
        Run(1);
        if (!OfRow(0, g_Frame + 1, EnemyBehaviour109::kOuterRow).empty())
            first = g_Frame - 1;
    }
    ASSERT_GE(first, 0) << rings->phase << " " << rings->volleyCount << " " << m_Pool->GetActiveCount();
    EXPECT_EQ(25.0f, rings->radius);
    EXPECT_EQ(2u * 16u, Born(first, first + 1).size()) << "two opposite bullets from each satellite";
    // Volleys 0 and 1: ring 0 along down turned by 45 k + 10 n, ring 1 by 45 k - 10 n.
    std::vector<int> frames = BirthFrames([](const Seen& s) { return s.row == EnemyBehaviour109::kOuterRow; });
    Run(8);
    frames = BirthFrames([](const Seen& s) { return s.row == EnemyBehaviour109::kOuterRow; });
    ASSERT_GE(frames.size(), 2u);
    for (int n = 0; n < 2; ++n) {
        std::vector<float> expected;
        for (int k = 0; k < 8; ++k) {
            expected.push_back(45.0f * k + 10.0f * n);
            expected.push_back(45.0f * k - 10.0f * n);
        }
        ExpectAngles(expected, OfRow(frames[n], frames[n] + 1, EnemyBehaviour109::kOuterRow), 0.05f, "volley");
        std::vector<float> opposite;
        for (float e : expected)
            opposite.push_back(e + 180);
        ExpectAngles(opposite, OfRow(frames[n], frames[n] + 1, EnemyBehaviour109::kInnerRow), 0.05f, "inner");
    }
    EXPECT_EQ(25.0f, rings->radius) << "the radius stays";
    for (int i = 0; i < 2000 && rings->get_IsBusy(); ++i) {
        m_Pool->DeactivateAll();
        Run(1);
    }
    EXPECT_FALSE(rings->get_IsBusy());
    EXPECT_EQ(232.0f, rings->volleyCount);
    for (int32_t i = 0; i < 16; ++i)
        EXPECT_TRUE(rings->Satellite(i / 8, i % 8)->fading) << "satellite " << i << " fades out";
}

TEST_F(BossJAttacks, EndlessRingsOutlastTheirVolleysAndMissingSatellitesNeitherMoveNorFire)
{
    MakePool(3000, 400);
    MakeEffects(10);
    Ref<EnemyBehaviour109> rings = Begun<EnemyBehaviour109>();
    rings->SetEndless();
    EXPECT_EQ(10, ActivePieces());
    for (int32_t i = 10; i < 16; ++i)
        EXPECT_EQ(nullptr, rings->Satellite(i / 8, i % 8)) << "slot " << i << " stays empty";
    Run(90);
    std::vector<int> frames = BirthFrames([](const Seen&) { return true; });
    ASSERT_FALSE(frames.empty());
    EXPECT_EQ(20u, Born(frames[0], frames[0] + 1).size()) << "ten satellites fire, two bullets each";
    for (int i = 0; i < 1100; ++i) {
        m_Pool->DeactivateAll();
        Run(1);
    }
    EXPECT_TRUE(rings->get_IsBusy()) << "endless: the 232nd volley does not end it";
    EXPECT_GT(rings->volleyCount, 232.0f);
    rings->Stop();
    EXPECT_EQ(10, ActivePieces()) << "Stop leaves the satellites where they are";
}

TEST_F(BossJAttacks, DronesFlyTheirCourseFireAtMostOneHundredTwentyVolleysAndGoBack)
{
    MakePool(4000, 0);
    MakeEffects(4);
    const float delay = 0.1f;
    Ref<EnemyBehaviour111> drones = Begun<EnemyBehaviour111>(delay);
    EXPECT_EQ(4, ActivePieces());
    int crossing = -1;
    int firstVolley = -1;
    std::vector<Vector3> corners;
    int lastMoves = 0;
    for (int i = 0; i < 600 && drones->get_IsBusy(); ++i) {
        const int phase = drones->phase;
        Run(1);
        if (phase == 0 && drones->phase == 1) {
            crossing = g_Frame - 1;
            corners.push_back(drones->Drone(0)->GetPosition());
        }
        if (drones->moveCount != lastMoves) {
            lastMoves = drones->moveCount;
            corners.push_back(drones->moveFrom[0]);
        }
        if (firstVolley < 0 && !m_Live.empty())
            firstVolley = g_Frame - 1;
        // A paused frame in the leave phase keeps the drift finite.
        if (drones->phase == 2 && drones->clock > 0.5f && drones->clock < 0.52f) {
            drones->Update(0);
            EXPECT_TRUE(std::isfinite(drones->driftVelocity[0].x)) << "no NaN at dt 0";
            EXPECT_TRUE(std::isfinite(drones->Drone(0)->GetPosition().x));
        }
    }
    ASSERT_GE(crossing, 0);
    ASSERT_GE(firstVolley, crossing);
    EXPECT_NEAR(delay + 0.016667f, (firstVolley - crossing + 1) * kStep, kStep * 1.01f)
        << "the fire timer runs from the end of the fly-out";
    ASSERT_EQ(4u, corners.size());
    const Vector3 expected[4] = {{-28, 0, 35}, {28, 0, -35}, {-28, 0, 35}, {28, 0, -35}};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_NEAR(expected[i].x, corners[i].x, 1e-3f) << "corner " << i;
        EXPECT_NEAR(expected[i].z, corners[i].z, 1e-3f) << "corner " << i;
    }
    EXPECT_FALSE(drones->get_IsBusy());
    EXPECT_EQ(120, drones->shotCount) << "the 121st volley never fires";
    EXPECT_EQ(120u, BirthFrames([](const Seen&) { return true; }).size());
    for (const Seen& s : m_Live) {
        EXPECT_EQ(EnemyBehaviour111::kRow, s.row);
        EXPECT_NEAR(EnemyBehaviour111::kSpeed, s.speed, 1e-3f);
    }
    EXPECT_EQ(0, ActivePieces()) << "Stop gives the drones back";
    drones->AimDefault();
    EXPECT_EQ(0, ActivePieces()) << "a second release takes nothing back";
}

TEST_F(BossJAttacks, OpeningFanWidensItsOuterArmsAndLinesFollowAtRisingSpeeds)
{
    MakePool(3000, 600);
    MakeEffects(1);
    PlacePlayer(0, -300);
    Ref<EnemyBehaviour110> fan = Begun<EnemyBehaviour110>();
    Run(1);
    std::vector<int> frames = BirthFrames([](const Seen&) { return true; });
    ASSERT_EQ(1u, frames.size());
    ExpectAngles({-112.5f, -67.5f, 112.5f, 67.5f, -112.5f, -67.5f, 112.5f, 67.5f}, Born(frames[0], frames[0] + 1), 2.0f,
                 "first fan");
    for (int i = 0; i < 320; ++i) {
        m_Pool->DeactivateAll();
        m_Live.clear();
        m_Born.clear();
        Run(1);
    }
    EXPECT_FALSE(fan->opening);
    Run(4);
    frames = BirthFrames([](const Seen&) { return true; });
    ASSERT_FALSE(frames.empty());
    ExpectAngles({-112.5f, -67.5f, 112.5f, 67.5f, -162, -18, 162, 18}, Born(frames.back(), frames.back() + 1), 0.5f,
                 "opened fan");
    ASSERT_GE(m_Shots.size(), 24u);
    const int lines = m_Shots[0].born - m_Start;
    EXPECT_NEAR(1.5000299 / kStep, lines, 1.01) << "the first lines 1.5000299 s after the first fan";
    float fastest = 0;
    int first = 0;
    for (const PieceTests::ShotSeen& s : m_Shots)
        if (s.born == m_Shots[0].born) {
            ++first;
            fastest = std::max(fastest, s.speed);
        }
    EXPECT_EQ(24, first) << "two lines of twelve";
    EXPECT_NEAR(596, fastest, 1e-3f);
}

TEST_F(BossJAttacks, DoubleSpiralEndsOnItsStepAndItsFallingShotsTurnDown)
{
    MakePool(4000, 600);
    MakeEffects(1);
    Ref<EnemyBehaviour113> spiral = Begun<EnemyBehaviour113>();
    Run(1);
    std::vector<int> frames = BirthFrames([](const Seen&) { return true; });
    ASSERT_EQ(1u, frames.size());
    std::vector<float> rings;
    for (int k = 0; k < 8; ++k) {
        rings.push_back(-157.5f + 45 * k);
        rings.push_back(-157.5f + 45 * k);
    }
    ExpectAngles(rings, Born(frames[0], frames[0] + 1), 0.05f, "step 0");
    EXPECT_EQ(2u, m_Shots.size()) << "two falling shots on an even step";
    for (int i = 0; i < 1000 && spiral->get_IsBusy(); ++i) {
        m_Pool->DeactivateAll();
        Run(1);
    }
    EXPECT_FALSE(spiral->get_IsBusy());
    EXPECT_EQ(180, spiral->stepCount);

    m_Pool->DeactivateAll();
    Shot* shot = BossJPieces::FireShot(m_Enemy, EnemyBehaviour113::kFallRow, Vector3(0, -200, 0), Vector3(0, 1, 0), 240,
                                       0, spiral->shotMover);
    ASSERT_NE(nullptr, shot);
    Run(70);
    EXPECT_GT(shot->m_Direction.y, 0.0f) << "still rising before 1.2 s";
    Run(4);
    EXPECT_LT(shot->m_Direction.y, 0.0f) << "falling after 1.2 s";
    EXPECT_NEAR(200 * (74 * kStep - 1.2), shot->m_Speed, 2.0);
}

TEST_F(BossJAttacks, EdgeWallsSlideFromJustPastTheEdgeAndAFullListSkipsThePiece)
{
    MakePool(4000, 600);
    MakeEffects(80);
    Ref<EnemyBehaviour113B> wall = Begun<EnemyBehaviour113B>();
    Run(1);
    ASSERT_EQ(1, wall->fastTop->get_Count());
    const float x0 = wall->fastTop->get_First()->GetPosition().x;
    EXPECT_NEAR(-46 + wall->fastShift, x0, 1e-4f) << "the fast top stream starts at -46 plus the shift";
    bool inside = true;
    for (int i = 0; i < 400; ++i) {
        const float shift = wall->fastShift;
        const int before = wall->fastTop->get_Count();
        Run(1);
        if (wall->fastTop->get_Count() > before) {
            const float x = wall->fastTop->get_Last()->GetPosition().x;
            if (!(x <= -46 && x > -46 - EnemyBehaviour113B::kFastSpacing))
                ADD_FAILURE() << "fast piece starts at " << x << " shift " << shift << " now " << wall->fastShift;
            inside = inside && x <= -46 && x > -46 - EnemyBehaviour113B::kFastSpacing;
        }
        for (auto* n = wall->fastTop->m_Head.Get(); n != nullptr; n = n->m_Next.Get())
            inside = inside && n->m_Value->GetPosition().x <= 46;
    }
    EXPECT_TRUE(inside) << "fast pieces start just past the left edge and go back past 46";
    EXPECT_EQ(2, wall->soundCount) << "the opening sound plays twice";
    EXPECT_GT(wall->volleyCount, 0);

    // A full stream takes no further piece and raises nothing.
    LogCapture log;
    while (wall->slowBottom->get_Count() < EnemyBehaviour113B::kCapacity) {
        Ref<Game::Actor> piece;
        ASSERT_TRUE(m_Effects->Spawn(19, piece, -40, 0, -40));
        wall->slowBottom->Add(Ref<SpritePart>(static_cast<SpritePart*>(piece.Get())));
    }
    wall->spawning = true;
    wall->slowSpawnTimer = 0;
    wall->launchTimer = 100;
    wall->m_Busy = true;
    const int active = ActivePieces();
    Run(1);
    EXPECT_EQ(EnemyBehaviour113B::kCapacity, wall->slowBottom->get_Count());
    EXPECT_LE(ActivePieces(), active + 3) << "only the top and fast pieces were added";
    EXPECT_TRUE(log.Problems().empty());
    EXPECT_TRUE(wall->HasPieces());
    wall->ClearPieces();
    EXPECT_FALSE(wall->HasPieces());
}

TEST_F(BossJAttacks, SideWallsSpawnWithinTheirCycleFireTwentyFiveVolleysAndSoundOnce)
{
    MakePool(4000, 600);
    MakeEffects(120);
    PlacePlayer(0, -300);
    Ref<EnemyBehaviour114B> wall = Begun<EnemyBehaviour114B>();
    bool within = true;
    int spawned = 0;
    for (int i = 0; i < 900 && wall->get_IsBusy(); ++i) {
        const int before = wall->fallingPieces->get_Count();
        m_Pool->DeactivateAll();
        Run(1);
        if (wall->fallingPieces->get_Count() > before) {
            ++spawned;
            const float z = wall->fallingPieces->get_Last()->GetPosition().z;
            within = within && z >= 60 && z <= 73.333599f;
        }
    }
    EXPECT_GT(spawned, 20);
    EXPECT_TRUE(within) << "falling pieces spawn between z 60 and 73.333599";
    EXPECT_FALSE(wall->get_IsBusy());
    EXPECT_EQ(25, wall->volleyCount);
    EXPECT_EQ(1, wall->soundCount) << "the opening sound plays once";
    EXPECT_EQ(75u, m_Shots.size()) << "three projectiles per aimed volley";
    EXPECT_TRUE(wall->HasPieces()) << "the pieces keep falling after the attack " << g_Frame - m_Start << " "
                                   << wall->risingPieces->get_Count() << " " << ActivePieces();
    for (int i = 0; i < 200; ++i)
        Run(1);
    EXPECT_FALSE(wall->HasPieces()) << "released once below -60";
}

} // namespace BossJBehaviourTests
