// Movement paths as a stage scene stores them: the path component and its sample tables are
// written to a level file, loaded through the persistent manager, and cursors are walked
// along the loaded path; tweens are plain values driven by a clock and by frame times.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "Game/InGame/stage/FloatTweens.h"
#include "Game/InGame/stage/MovePath.h"
#include "Game/InGame/stage/tests/PathFixture.h"
#include "Game/InGame/stage/tests/StageTestSupport.h"
#include "Game/framework/math/Easing.h"
#include "Runtime/scripting/testing/LoadedLevelTest.h"

namespace {

using Game::InGame::DeltaTween;
using Game::InGame::MovePath;
using Game::InGame::TimedTween;
using StageTests::ExceptionOf;
using StageTests::MakeTables;
using StageTests::PathTables;
using VorlaEngine::Quaternion;
using VorlaEngine::Vector3;

// Every point callback: (index, t) in order; the handler returns gHold when set, else t.
struct Call
{
    int32_t index;
    float t;
};
std::vector<Call> gCalls;
float gHold = -1;
float Record(Ref<MovePath>, Ref<System::Object>, int32_t index, float t)
{
    gCalls.push_back({index, t});
    return gHold >= 0 ? gHold : t;
}
int32_t gSecondCalls = 0;
float SecondHandler(Ref<MovePath>, Ref<System::Object>, int32_t, float t)
{
    ++gSecondCalls;
    return t * 0.5f;
}

class MovePaths : public LoadedLevelTest
{
protected:
    void SetUp() override
    {
        LoadedLevelTest::SetUp();
        gCalls.clear();
        gHold = -1;
        gSecondCalls = 0;
    }
    void TearDown() override
    {
        // The loaded levels' render and lightmap settings go with them.
        DestroyLevelManagers();
        LoadedLevelTest::TearDown();
    }
    // A level whose one script is a path filled from the tables, loaded back.
    Ref<MovePath> LoadPath(const PathTables& tables)
    {
        LoadedLevelOptions options;
        options.fill = [&](ScriptingObjectPtr instance, int) {
            if (auto* path = dynamic_cast<MovePath*>(static_cast<TarnicObject*>(instance)))
                StageTests::FillPath(*path, tables);
        };
        std::vector<::ScriptBehaviour*> loaded = LoadLevel({MovePath::StaticClass()}, true, options);
        EXPECT_EQ(1u, loaded.size());
        if (loaded.empty())
            return nullptr;
        return Ref<MovePath>(dynamic_cast<MovePath*>(static_cast<TarnicObject*>(loaded[0]->GetInstance())));
    }
    void Listen(Ref<MovePath> path)
    {
        path->callbacksEnabled = true;
        path->pointReached = TarnicNewStaticDelegate<MovePath::PointReached, &Record>();
    }
    static void ExpectNear(Vector3 expected, Vector3 actual, const char* what)
    {
        EXPECT_NEAR(expected.x, actual.x, 1e-3f) << what;
        EXPECT_NEAR(expected.y, actual.y, 1e-3f) << what;
        EXPECT_NEAR(expected.z, actual.z, 1e-3f) << what;
    }
};

} // namespace

TEST_F(MovePaths, StoredTablesLoadAndAnswerTheirQueries)
{
    const PathTables tables = MakeTables({1});
    Ref<MovePath> path = LoadPath(tables);
    ASSERT_TRUE(path);
    EXPECT_EQ(5, path->get_PointCount());
    EXPECT_FLOAT_EQ(400, path->get_Length());
    EXPECT_EQ(20, path->sampleParams->GetLength());
    ExpectNear(Vector3(0, 0, 0), path->get_StartPoint(), "start");
    ExpectNear(Vector3(400, 0, 0), path->get_EndPoint(), "end");
    ExpectNear(tables.directions[0], path->get_StartDirection(), "start direction");
    EXPECT_TRUE(tables.rotations[0] == path->get_StartRotation());
    EXPECT_FLOAT_EQ(0.75f, path->GetPointKey(3));
    EXPECT_FLOAT_EQ(300, path->GetPointDistance(3));
    ExpectNear(Vector3(200, 0, 0), path->GetPointPosition(2), "point 2");
    EXPECT_TRUE(path->points[1].rotation == Quaternion::AngleAxis(30, Vector3(0, 1, 0))) << "the rotations are stored";
    EXPECT_EQ("System.IndexOutOfRangeException", ExceptionOf([&] { path->GetPointKey(5); }));
    // The single-parameter queries walk a fresh cursor.
    ExpectNear(Vector3(400, 0, 0), path->GetPositionAt(1.5f), "past the end");
    const MovePath::Cursor at = path->GetCursorAt(0.875f);
    EXPECT_EQ(3, at.segment);
}

TEST_F(MovePaths, AdvanceWalksSegmentsAndSamples)
{
    // Segment 1 is curved (params 0, .15, .4, .7, 1); the others straight (0, .1, .2, .3, 1).
    const PathTables tables = MakeTables({1});
    Ref<MovePath> path = LoadPath(tables);
    ASSERT_TRUE(path);
    struct Step
    {
        const char* name;
        float t;
        int32_t segment, subIndex;
        float lastT;
        Vector3 position;        // expected
        int32_t directionSample; // -1: not checked
    };
    // One cursor walked through the steps in order.
    const Step steps[] = {
        {"fresh at 0 takes the first sample", 0.0f, 0, 0, 0.0f, Vector3(0, 0, 0), 0},
        // Straight segment 0, L = 0.5: interval 2 by index (a search would take 3),
        // u = (0.5 - 0.2) / 0.1 = 3, unclamped.
        {"straight: interval by index, u unclamped", 0.125f, 0, 0, 0.125f, Vector3(50, 0, 0), -1},
        {"a key equal to t is entered forward", 0.25f, 1, 0, 0.25f, Vector3(100, 0, 0), 5},
        // Curved, L = 0.5 in (0.4, 0.7): interval 2, u = 1/3.
        {"curved: forward search", 0.375f, 1, 2, 0.375f, Vector3(150, 20 + 10.0f / 3, 0), -1},
        // L = 0.8 in (0.7, 1): interval 3, u = 1/3.
        {"curved: search goes on from the last interval", 0.45f, 1, 3, 0.45f, Vector3(180, 30 + 10.0f / 3, 0), -1},
        // Back to L = 0.2 in (0.15, 0.4): searched backward from interval 3.
        {"curved: backward search", 0.3f, 1, 1, 0.3f, Vector3(120, 10 + 2, 0), -1},
        {"t = 1 holds at the end, walk state unchanged", 1.0f, 1, 1, 0.3f, Vector3(400, 0, 0), 19},
        {"beyond 1 too", 3.0f, 1, 1, 0.3f, Vector3(400, 0, 0), 19},
        // From segment 1 forward to segment 3; then back to key 0.5: point 2 stays current.
        {"forward across two points", 0.875f, 3, 0, 0.875f, Vector3(350, 0, 0), -1},
        {"backward to a key: that point stays current", 0.5f, 2, 0, 0.5f, Vector3(200, 0, 0), 10},
    };
    MovePath::Cursor cursor;
    cursor.Reset();
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        path->Advance(cursor, s.t);
        EXPECT_EQ(s.segment, cursor.segment);
        EXPECT_EQ(s.subIndex, cursor.subIndex);
        EXPECT_FLOAT_EQ(s.lastT, cursor.lastT);
        ExpectNear(s.position, cursor.position, "position");
        if (s.directionSample >= 0) {
            ExpectNear(tables.directions[s.directionSample], cursor.direction, "direction");
            EXPECT_TRUE(tables.rotations[s.directionSample] == cursor.rotation);
        }
    }

    // A backward walk across points into a curved segment starts its search at the last
    // interval; no match below L gives interval 0 and sub-index -1.
    MovePath::Cursor back(-1, 0, 0);
    path->Advance(back, 0.9f);
    path->Advance(back, 0.26f);
    EXPECT_EQ(1, back.segment);
    EXPECT_EQ(0, back.subIndex) << "L = 0.04 lies in interval 0";
    path->callbacksEnabled = false;
}

TEST_F(MovePaths, PointCallbacksInPathOrder)
{
    Ref<MovePath> path = LoadPath(MakeTables({}));
    ASSERT_TRUE(path);
    Listen(path);

    // A fresh cursor past three points: point 0, then 1, 2, 3, each with the current t.
    MovePath::Cursor cursor(-1, 0, 0);
    path->Advance(cursor, 0.8f);
    ASSERT_EQ(4u, gCalls.size());
    for (int32_t i = 0; i < 4; ++i) {
        EXPECT_EQ(i, gCalls[i].index);
        EXPECT_FLOAT_EQ(0.8f, gCalls[i].t);
    }
    EXPECT_EQ(3, cursor.segment);

    // Walking back from 0.9 to 0.1 calls nothing.
    gCalls.clear();
    path->Advance(cursor, 0.9f);
    path->Advance(cursor, 0.1f);
    EXPECT_TRUE(gCalls.empty());
    EXPECT_EQ(0, cursor.segment);

    // A handler returning a smaller t holds the mover back: point 0 gives 0.3, which enters
    // point 1 only; its handler gives 0.3 again.
    gCalls.clear();
    gHold = 0.3f;
    MovePath::Cursor held(-1, 0, 0);
    path->Advance(held, 0.9f);
    ASSERT_EQ(2u, gCalls.size());
    EXPECT_FLOAT_EQ(0.9f, gCalls[0].t);
    EXPECT_EQ(1, gCalls[1].index);
    EXPECT_FLOAT_EQ(0.3f, gCalls[1].t);
    EXPECT_EQ(1, held.segment);
    EXPECT_FLOAT_EQ(0.3f, held.lastT);
    // L = 0.2: interval 0 by index, u = 0.2 / 0.1 = 2.
    ExpectNear(Vector3(120, 0, 0), held.position, "held at t = 0.3");
    gHold = -1;

    // At the end the walk state is not stored, so the points entered are reported again on
    // every later call at or beyond the last key.
    MovePath::Cursor end(-1, 0, 0);
    path->Advance(end, 0.6f);
    gCalls.clear();
    for (int i = 0; i < 2; ++i)
        path->Advance(end, 1.0f);
    ASSERT_EQ(4u, gCalls.size());
    EXPECT_EQ(3, gCalls[0].index);
    EXPECT_EQ(4, gCalls[1].index);
    EXPECT_EQ(3, gCalls[2].index);
    EXPECT_EQ(4, gCalls[3].index);

    // Chained handlers: both called, the last one's result is used. Callbacks off: none.
    gCalls.clear();
    path->pointReached = static_cast<MovePath::PointReached*>(
        System::Delegate::Combine(path->pointReached, TarnicNewStaticDelegate<MovePath::PointReached, &SecondHandler>())
            .Get());
    MovePath::Cursor chained(-1, 0, 0);
    path->Advance(chained, 0.6f);
    // Point 0: 0.6 halved to 0.3, which enters point 1: halved again.
    ASSERT_EQ(2u, gCalls.size());
    EXPECT_FLOAT_EQ(0.6f, gCalls[0].t);
    EXPECT_FLOAT_EQ(0.3f, gCalls[1].t);
    EXPECT_EQ(2, gSecondCalls);
    EXPECT_FLOAT_EQ(0.15f, chained.lastT);
    path->callbacksEnabled = false;
    gCalls.clear();
    path->GetPositionAt(0.9f);
    EXPECT_TRUE(gCalls.empty());
}

TEST_F(MovePaths, DamagedTablesRaiseTheIndexError)
{
    struct Case
    {
        const char* name;
        std::function<void(MovePath&)> damage;
        float t;
    };
    const Case cases[] = {
        {"no points", [](MovePath& p) { p.points = Array<Game::InGame::PathPoint>::New(0); }, 0.5f},
        {"a point count beyond the points", [](MovePath& p) { p.pointCount = 9; }, 1.0f},
        {"short sample tables", [](MovePath& p) { p.sampleParams = Array<float>::New(6); }, 0.3f},
        {"no direction at the end", [](MovePath& p) { p.sampleDirections = Array<Vector3>::New(3); }, 1.0f},
        {"more subdivisions than samples", [](MovePath& p) { p.subdivisions = 40; }, 0.3f},
        // 64-bit index arithmetic: no overflow, an index outside the tables.
        {"the largest subdivision number", [](MovePath& p) { p.subdivisions = INT32_MAX; }, 0.3f},
        {"the largest subdivision number at the end", [](MovePath& p) { p.subdivisions = INT32_MAX; }, 1.0f},
        // L = 0 / 0 on a straight segment truncates to the smallest integer.
        {"equal keys on a straight segment", [](MovePath& p) { p.points[1].key = 0; }, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Ref<MovePath> path = LoadPath(MakeTables({1, 3}));
        ASSERT_TRUE(path);
        c.damage(*path);
        EXPECT_EQ("System.IndexOutOfRangeException", ExceptionOf([&] { path->GetPositionAt(c.t); }));
    }
    Ref<MovePath> empty = LoadPath(MakeTables({}));
    empty->points = Array<Game::InGame::PathPoint>::New(0);
    EXPECT_EQ("System.IndexOutOfRangeException", ExceptionOf([&] { empty->get_StartPoint(); }));
}

TEST(FloatTweens, TimedTweenAgainstTheClock)
{
    float value = -1;
    TimedTween instant(Game::Easing::kOutQuad, 0, 10, 5, 5);
    EXPECT_FALSE(instant.Evaluate(value, 5));
    EXPECT_EQ(10, value);

    TimedTween tween(Game::Easing::kOutQuad, 0, 10, 2, 4);
    struct Step
    {
        float clock;
        bool running;
        float value;
    };
    const Step steps[] = {
        {1, true, Game::Easing::Evaluate(Game::Easing::kOutQuad, 0, 10, -0.5f)}, // before the start: unclamped
        {3, true, Game::Easing::Evaluate(Game::Easing::kOutQuad, 0, 10, 0.5f)},
        {4, true, 10},
        {5, false, 10},
        {3, false, 10}, // finished stays finished, even at an earlier clock
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.clock);
        EXPECT_EQ(s.running, tween.Evaluate(value, s.clock));
        EXPECT_FLOAT_EQ(s.value, value);
    }
    EXPECT_EQ(0, tween.duration);
}

TEST(FloatTweens, DeltaTweenByFrameTime)
{
    float overflow = -1;
    DeltaTween tween(Game::Easing::kInQuad, 1, 0, 10);
    EXPECT_FLOAT_EQ(Game::Easing::Evaluate(Game::Easing::kInQuad, 0, 10, 0.6f), tween.Update(overflow, 0.6f));
    EXPECT_EQ(0, overflow);
    EXPECT_TRUE(tween.running);
    EXPECT_FLOAT_EQ(10, tween.Update(overflow, 0.6f));
    EXPECT_NEAR(0.2f, overflow, 1e-6f);
    EXPECT_FALSE(tween.running);
    // Not tested by Update: the overflow keeps growing.
    EXPECT_FLOAT_EQ(10, tween.Update(overflow, 0.5f));
    EXPECT_NEAR(0.7f, overflow, 1e-6f);

    DeltaTween none(Game::Easing::kLinear, 0, 3, 7);
    EXPECT_FLOAT_EQ(7, none.Update(overflow, 0.25f));
    EXPECT_FLOAT_EQ(0.25f, overflow);
    EXPECT_FALSE(none.running);
}

TEST(MovePathStraightTest, TheCosineThresholdDecidesAsTheAngleDoes)
{
    // Around the threshold and across the range: straight exactly when the angle in
    // degrees (arc cosine of the clamped cosine) is below 0.1.
    const float threshold = MovePath::StraightCosine();
    std::vector<float> probes = {-1.0f, 0.0f, 0.5f, 0.9999f, 1.0f, 1.0001f};
    float c = threshold;
    for (int i = 0; i < 8; ++i)
        c = std::nextafter(c, 0.0f);
    for (int i = 0; i < 16; ++i) {
        probes.push_back(c);
        c = std::nextafter(c, 2.0f);
    }
    for (float cosine : probes) {
        SCOPED_TRACE(cosine);
        const float clamped = cosine < -1.0f ? -1.0f : (cosine > 1.0f ? 1.0f : cosine);
        const bool byAngle = std::acos(clamped) * 57.29578f < MovePath::kStraightAngle;
        EXPECT_EQ(byAngle, cosine >= threshold);
    }
    EXPECT_FALSE(std::nanf("") >= threshold) << "coincident points count as curved";
}
