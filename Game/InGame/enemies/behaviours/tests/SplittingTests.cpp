// The splitting-bullet attacks and the single aimed fan, each on an enemy from the hub's
// enemy pool (its gun timer begins them, its part updates them), ticked by the player loop
// at the fixed step: the volleys they fire, and their bullets' movers splitting at the bands
// inside the bullet pool's tick.
#include <algorithm>
#include <cmath>

#include "Game/InGame/enemies/behaviours/EnemyBehaviour112.h"
#include "Game/InGame/enemies/behaviours/EnemyBehaviour114.h"
#include "Game/InGame/enemies/behaviours/EnemyBehaviour115.h"
#include "Game/InGame/enemies/behaviours/tests/FireIntervalFixture.h"
#include "Game/InGame/enemies/parts/f/EnemyBehaviour116.h"

namespace {

using namespace Game::InGame;
using FireIntervalTests::Seen;
using PatternTests::g_Frame;
using VorlaEngine::Vector3;

class Splitting : public FireIntervalTests::FireIntervalTest
{
protected:
    static Vector3 Up() { return Vector3(0, 1, 0); }
    static bool IsParent(const Seen& s) { return s.row == 25 && s.generation == 0 && s.fading && s.mover; }
    // An enemy of the attack, begun by its first tick and stopped before its first volley:
    // the attack's bullet mover, for bullets a test fires where it wants them.
    Ref<System::Object> StoppedMover(int which)
    {
        Ref<EnemyBehaviour> b;
        Ref<System::Object> mover;
        if (which == 112) {
            Ref<EnemyBehaviour112> g = SpawnEnemy<EnemyBehaviour112>([](EnemyBehaviour112&) {});
            b = g;
            mover = g->m_BulletMover;
        } else if (which == 114) {
            Ref<EnemyBehaviour114> g = SpawnEnemy<EnemyBehaviour114>([](EnemyBehaviour114&) {});
            b = g;
            mover = g->m_BulletMover;
        } else {
            Ref<EnemyBehaviour115> g = SpawnEnemy<EnemyBehaviour115>([](EnemyBehaviour115&) {});
            b = g;
            mover = g->m_BulletMover;
        }
        Run(1);
        EXPECT_TRUE(b->get_IsBusy()) << which;
        b->Stop();
        return mover;
    }
    // The bullets ordered by their angle from `reference`, counter-clockwise first.
    static std::vector<Seen> ByAngle(std::vector<Seen> v, Vector3 reference)
    {
        std::sort(v.begin(), v.end(), [&](const Seen& a, const Seen& b) {
            return ClockwiseDegrees(reference, a.direction) < ClockwiseDegrees(reference, b.direction);
        });
        return v;
    }
    // Where a bullet at `from` along `d` crosses `bound` of axis 0 (x) or 1 (y).
    static Vector3 Crossing(Vector3 from, Vector3 d, int axis, float bound)
    {
        const float t = (bound - (axis == 0 ? from.x : from.y)) / (axis == 0 ? d.x : d.y);
        return from + d * t;
    }
};

// The volleys each attack fires through its enemy: parents of row 25 that never collide.
TEST_F(Splitting, VolleysLeaveTheGunAsTheirPatternsSay)
{
    MakePool(500, 0);
    // 112: three up the screen, 10 degrees apart, at 750, every 0.16667 s until stopped.
    Ref<EnemyBehaviour112> triple = SpawnEnemy<EnemyBehaviour112>([](EnemyBehaviour112&) {});
    Run(32);
    const std::vector<int> frames = BirthFrames(IsParent);
    ASSERT_EQ(4u, frames.size());
    for (size_t i = 1; i < frames.size(); ++i)
        EXPECT_EQ(10, frames[i] - frames[i - 1]);
    for (int frame : frames) {
        std::vector<Seen> v = ByAngle(Born(frame, frame + 1, IsParent), Up());
        ASSERT_EQ(3u, v.size());
        const float middle = ClockwiseDegrees(Up(), v[1].direction);
        EXPECT_LE(std::fabs(middle), 5.0001f);
        EXPECT_NEAR(-10, ClockwiseDegrees(v[1].direction, v[0].direction), 1e-3f);
        EXPECT_NEAR(10, ClockwiseDegrees(v[1].direction, v[2].direction), 1e-3f);
        for (const Seen& s : v)
            EXPECT_NEAR(750, s.speed, 1e-3f);
    }
    triple->Stop();
    Run(20);
    EXPECT_EQ(4u, BirthFrames(IsParent).size());
    Clear();

    // 114: six volleys of four lines of five (250 to 282), 2.0000398 s apart, then done.
    Ref<EnemyBehaviour114> lines = SpawnEnemy<EnemyBehaviour114>([](EnemyBehaviour114&) {});
    Run(6 * 120 + 60);
    EXPECT_FALSE(lines->get_IsBusy());
    const std::vector<int> volleys = BirthFrames(IsParent);
    ASSERT_EQ(6u, volleys.size()) << "the sixth volley ends the attack";
    for (size_t i = 1; i < volleys.size(); ++i)
        EXPECT_EQ(120, volleys[i] - volleys[i - 1]);
    std::vector<Seen> first = ByAngle(Born(volleys[0], volleys[0] + 1, IsParent), Up());
    ASSERT_EQ(20u, first.size());
    // Four lines 30 degrees apart, each five speeds along one direction.
    std::stable_sort(first.begin(), first.end(), [&](const Seen& a, const Seen& b) {
        const float da = ClockwiseDegrees(Up(), a.direction), db = ClockwiseDegrees(Up(), b.direction);
        return da < db - 1e-2f || (std::fabs(da - db) <= 1e-2f && a.speed < b.speed);
    });
    const float start = ClockwiseDegrees(Up(), first[0].direction);
    EXPECT_NEAR(-45, start, 5.0001f);
    for (size_t i = 0; i < first.size(); ++i) {
        EXPECT_NEAR(250 + 8.0f * (i % 5), first[i].speed, 1e-3f) << i;
        EXPECT_NEAR(start + 30.0f * (i / 5), ClockwiseDegrees(Up(), first[i].direction), 1e-2f) << i;
    }
    Clear();

    // 115: mirrored pairs, each bullet's partner its reflection in the vertical.
    SpawnEnemy<EnemyBehaviour115>([](EnemyBehaviour115&) {});
    Run(2);
    const std::vector<Seen> pairs = Born(0, g_Frame, IsParent);
    ASSERT_EQ(40u, pairs.size());
    std::vector<float> speeds;
    for (const Seen& a : pairs) {
        speeds.push_back(a.speed);
        EXPECT_NEAR(80, std::fabs(ClockwiseDegrees(Down(), a.direction)), 5.0001f);
        const size_t partners = std::count_if(pairs.begin(), pairs.end(), [&](const Seen& b) {
            return b.speed == a.speed && std::fabs(b.direction.x + a.direction.x) < 1e-6f &&
                   std::fabs(b.direction.y - a.direction.y) < 1e-6f;
        });
        EXPECT_GE(partners, 1u) << "no mirror image of a bullet at " << a.speed;
    }
    std::sort(speeds.begin(), speeds.end());
    for (size_t i = 0; i < speeds.size(); ++i)
        EXPECT_NEAR(250 + 15.0f * (i / 4), speeds[i], 1e-3f) << i;
}

// A parent reaching its band splits there: the children start on the bound, moved on by the
// time the parent spent past it, and carry the mover only in the first generation.
TEST_F(Splitting, BulletsSplitOnTheBoundIntoTheirChildren)
{
    struct Case
    {
        const char* name;
        int which; // 112, 114, 115
        Vector3 from;
        Vector3 heading;
        float speed;
        int axis;
        float bound;
        Vector3 turned; // the heading the children fan about (112: toward the player)
        std::vector<float> fan;
        int32_t childRow;
        float nextBound; // where the children split again
        int32_t lastRow;
    };
    const float s10 = std::sin(10 * static_cast<float>(M_PI) / 180),
                c10 = std::cos(10 * static_cast<float>(M_PI) / 180);
    const std::vector<Case> cases = {
        {"112 straight up", 112, Vector3(0, 370, 0), Up(), 750, 1, 375, Down(), {-20, 0, 20}, 17, -410, 17},
        {"114 turns back",
         114,
         Vector3(0, 374, 0),
         Vector3(s10, c10, 0),
         250,
         1,
         375,
         Vector3(-s10, -c10, 0),
         {-20, 20},
         25,
         -375,
         16},
        {"115 bounces",
         115,
         Vector3(255, 0, 0),
         Vector3(1, 0, 0),
         385,
         0,
         260,
         Vector3(-1, 0, 0),
         {-25, 25},
         25,
         -260,
         16},
    };
    MakePool(200, 0);
    PlacePlayer(0, -300);
    for (const Case& c : cases) {
        Ref<System::Object> mover = StoppedMover(c.which);
        const int fired = g_Frame;
        FireAt(c.from, c.heading, mover, c.speed);
        Run(1);
        const Vector3 crossing = Crossing(c.from, c.heading, c.axis, c.bound);
        const float along = c.axis == 0 ? c.heading.x : c.heading.y;
        const float back = (static_cast<float>(PatternTests::kStep) * c.speed * along -
                            (c.bound - (c.axis == 0 ? c.from.x : c.from.y))) /
                           (along * c.speed);
        const std::vector<Seen> children =
            ByAngle(Born(fired, g_Frame, [](const Seen& s) { return !s.fading; }), c.turned);
        ASSERT_EQ(c.fan.size(), children.size()) << c.name;
        for (size_t i = 0; i < children.size(); ++i) {
            const Seen& s = children[i];
            EXPECT_EQ(c.childRow, s.row) << c.name;
            EXPECT_TRUE(s.mover) << c.name;
            EXPECT_FALSE(s.fading) << c.name;
            EXPECT_NEAR(c.speed, s.speed, 1e-3f) << c.name;
            EXPECT_NEAR(c.fan[i], ClockwiseDegrees(c.turned, s.direction), 1e-2f) << c.name << " child " << i;
            const Vector3 start = crossing + s.direction * (s.speed * back);
            EXPECT_NEAR(0, (s.position - start).get_magnitude(), 2e-2f) << c.name << " child " << i;
        }
        // On to the far band: each child splits once more into bullets without a mover.
        const int split = g_Frame;
        Run(240);
        const std::vector<Seen> last = Born(split, g_Frame);
        ASSERT_EQ(c.fan.size() * c.fan.size(), last.size()) << c.name;
        for (const Seen& s : last) {
            EXPECT_EQ(c.lastRow, s.row) << c.name;
            EXPECT_FALSE(s.mover) << c.name;
            EXPECT_NEAR(c.nextBound, c.axis == 0 ? s.position.x : s.position.y, s.speed * 0.0167f) << c.name;
            if (c.which == 112)
                continue; // they turn toward the player
            // A later generation bounces: only the band's axis of its heading is reversed.
            bool matched = false;
            for (const Seen& parent : children) {
                Vector3 w = parent.direction;
                (c.axis == 0 ? w.x : w.y) *= -1;
                for (float f : c.fan)
                    matched |= std::fabs(f - ClockwiseDegrees(w, s.direction)) < 1e-2f;
            }
            EXPECT_TRUE(matched) << c.name << ": a last-generation bullet off its parent's bounce";
        }
        Clear();
    }
}

// A bullet of 112 crossing the top band fans its children about the direction to the craft's
// point on the screen, wherever the craft stands (the fan above aims straight down at it).
TEST_F(Splitting, TheTopBandSplitFansTowardTheCraftWhereverItIs)
{
    MakePool(200, 0);
    const Vector3 from(0, 370, 0);
    for (const Vector3 craft : {Vector3(-250, -300, 0), Vector3(280, 100, 0), Vector3(120, -520, 0)}) {
        SCOPED_TRACE(craft.x);
        PlacePlayer(craft.x, craft.y);
        const int fired = g_Frame;
        FireAt(from, Up(), StoppedMover(112), 750);
        Run(1);
        // The turn is taken at the crossing of the bound, where the children start.
        const Vector3 toward = (craft - Crossing(from, Up(), 1, 375)).get_normalized();
        const std::vector<Seen> children =
            ByAngle(Born(fired, g_Frame, [](const Seen& s) { return !s.fading; }), toward);
        ASSERT_EQ(3u, children.size());
        for (size_t i = 0; i < children.size(); ++i)
            EXPECT_NEAR(-20 + 20.0f * static_cast<float>(i), ClockwiseDegrees(toward, children[i].direction), 0.05f)
                << i;
        Clear();
    }
}

// A child born inside the band moving along the bound has no speed across it: it is not
// stepped back (no division by that speed) and its children start where it was.
TEST_F(Splitting, ABulletMovingAlongTheBoundSplitsWhereItIs)
{
    struct Case
    {
        int which;
        Vector3 from;
        Vector3 heading;
    };
    MakePool(100, 0);
    for (const Case& c :
         {Case{112, Vector3(0, 380, 0), Vector3(1, 0, 0)}, Case{114, Vector3(0, -380, 0), Vector3(-1, 0, 0)},
          Case{115, Vector3(270, 0, 0), Vector3(0, 1, 0)}}) {
        Ref<System::Object> mover = StoppedMover(c.which);
        const int from = g_Frame;
        FireAt(c.from, c.heading, mover, 300);
        Run(1);
        const Vector3 moved = c.from + c.heading * (300 * static_cast<float>(PatternTests::kStep));
        const std::vector<Seen> children = Born(from, g_Frame, [](const Seen& s) { return !s.fading; });
        ASSERT_EQ(c.which == 112 ? 3u : 2u, children.size()) << c.which;
        for (const Seen& s : children) {
            EXPECT_TRUE(std::isfinite(s.position.x) && std::isfinite(s.position.y)) << c.which;
            EXPECT_NEAR(0, (s.position - moved).get_magnitude(), 1e-3f) << c.which;
        }
        Clear();
    }
}

TEST_F(Splitting, TheSingleFanIsAimedAndMovedOnByTheElapsedTime)
{
    MakePool(50, 0);
    PlacePlayer(150, -300);
    Ref<EnemyBehaviour116> fan = SpawnEnemy<EnemyBehaviour116>([](EnemyBehaviour116&) {}, Vector3(0, 0, 0));
    Run(1);
    // Its enemy's gun timer began it: one fan at once; it is never busy.
    EXPECT_EQ(5u, Born(0, g_Frame).size());
    EXPECT_FALSE(fan->get_IsBusy());
    const int from = g_Frame;
    fan->Fire(0.02f, 0);
    NoteLive();
    const Vector3 gun = fan->m_GunPortScreenPositions[0];
    Vector3 toward = Vector3(150, -300, 0) - gun;
    toward = toward / toward.get_magnitude();
    const std::vector<Seen> v = ByAngle(Born(from, from + 1), toward);
    ASSERT_EQ(5u, v.size());
    EXPECT_NEAR(0, ClockwiseDegrees(toward, v[2].direction), 1e-2f);
    for (size_t i = 0; i < v.size(); ++i) {
        EXPECT_EQ(3, v[i].row);
        EXPECT_NEAR(250, v[i].speed, 1e-3f);
        if (i > 0) {
            EXPECT_NEAR(4, ClockwiseDegrees(v[i - 1].direction, v[i].direction), 1e-3f) << i;
        }
        EXPECT_NEAR(0, (v[i].position - (gun + v[i].direction * 5.0f)).get_magnitude(), 1e-3f) << i;
    }
}

} // namespace
