// The time controller over the engine's time manager (its scale read back by the player
// loop), the math utilities and the easing library with its table.
#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <limits>

#include "Game/framework/math/BezierPath.h"
#include "Game/framework/math/Easing.h"
#include "Game/framework/math/MathUtil.h"
#include "Game/framework/time/TimeController.h"
#include "Platform/tarnic/TarnicException.h"
#include "Runtime/scripting/testing/LoadedLevelTest.h"

namespace {

using Game::BezierNode;
using Game::BezierPath;
using Game::Easing;
using Game::MathUtil;
using Game::TimeController;
using VorlaEngine::Color;
using VorlaEngine::Vector3;

int g_Calls = 0;
void CountCall()
{
    ++g_Calls;
}

Ref<TimeController::Callback> Counter()
{
    g_Calls = 0;
    return TarnicNewStaticDelegate<TimeController::Callback, &CountCall>();
}

class TimeControl : public LoadedLevelTest
{
protected:
    void SetUp() override
    {
        LoadedLevelTest::SetUp();
        m_Controller = TarnicNew<TimeController>();
    }
    void TearDown() override
    {
        m_Controller = nullptr;
        LoadedLevelTest::TearDown();
    }
    Ref<TimeController> m_Controller;
};

TEST_F(TimeControl, SlowMotionHoldsThenEasesBackAndRunsItsCallbackOnce)
{
    m_Controller->SetSlowMotion(Counter(), 0.2f, 0.5f, 1.0f);
    const float expected[] = {0.2f, 0.2f,    0.2f,  0.2f,    0.2125f, 0.25f, 0.3125f,
                              0.4f, 0.5125f, 0.65f, 0.8125f, 1.0f,    1.0f};
    for (int frame = 0; frame < 13; ++frame) {
        SCOPED_TRACE(frame + 1);
        EXPECT_FLOAT_EQ(expected[frame], m_Controller->Update(0.125f));
        EXPECT_EQ(frame == 12 ? 1 : 0, g_Calls);
        EXPECT_FLOAT_EQ(expected[frame], m_Time->GetTimeScale());
    }
    EXPECT_EQ(0, m_Controller->m_Flags & TimeController::kSlowMotion);
    EXPECT_EQ(1.0f, m_Controller->Update(0.125f));
    EXPECT_EQ(1, g_Calls);
}

TEST_F(TimeControl, FreezeStopsTimeThenRunsItsCallbackAtNormalScale)
{
    m_Controller->Freeze(Counter(), 0.1f);
    EXPECT_EQ(0.0f, m_Controller->Update(0.05f));
    EXPECT_EQ(0.0f, m_Controller->Update(0.05f));
    EXPECT_EQ(0, g_Calls);
    EXPECT_EQ(1.0f, m_Controller->Update(0.05f));
    EXPECT_EQ(1, g_Calls);
    EXPECT_EQ(-1.0f, m_Controller->m_FreezeTimer);

    for (float seconds : {0.0f, -0.5f}) {
        m_Controller->Freeze(Counter(), seconds);
        EXPECT_EQ(1.0f, m_Controller->Update(0.05f)) << seconds;
        EXPECT_EQ(1, g_Calls) << seconds;
    }
}

TEST_F(TimeControl, PauseStopsEverythingAndResetDropsCallbacks)
{
    m_Controller->SetSlowMotion(Counter(), 0.2f, 0.5f, 1.0f);
    EXPECT_FLOAT_EQ(0.2f, m_Controller->Update(0.125f));
    m_Controller->Pause();
    EXPECT_TRUE(m_Controller->IsPaused());
    EXPECT_EQ(0.0f, m_Time->GetTimeScale());
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(0.0f, m_Controller->Update(0.125f));
    m_Controller->Resume();
    // Three more frames of the hold, then the recovery's first.
    for (int i = 0; i < 3; ++i)
        EXPECT_FLOAT_EQ(0.2f, m_Controller->Update(0.125f));
    EXPECT_FLOAT_EQ(0.2125f, m_Controller->Update(0.125f));

    m_Controller->Freeze(Counter(), 0.1f);
    EXPECT_EQ(0.0f, m_Controller->Update(0.05f));
    m_Controller->Reset();
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(1.0f, m_Controller->Update(0.05f));
    EXPECT_EQ(0, g_Calls);
    EXPECT_EQ(nullptr, m_Controller->m_FreezeCallback.Get());
    EXPECT_EQ(1.0f, m_Controller->GetSlowScale());
}

TEST_F(TimeControl, BaseScaleReachesThePlayerLoopAndAZeroRecoveryEndsWithTheHold)
{
    m_Controller->SetBaseScale(2.0f);
    EXPECT_EQ(2.0f, m_Controller->Update(0.1f));
    // A new scale gives one nominal frame first; the next advances by twice its real time.
    Frame(0.1);
    const double before = m_Time->GetCurTime();
    Frame(0.1);
    EXPECT_EQ(2.0f, m_Time->GetTimeScale());
    EXPECT_NEAR(0.2, m_Time->GetCurTime() - before, 1e-5);
    EXPECT_NEAR(0.2f, m_Time->GetDeltaTime(), 1e-5f);

    m_Controller->SetBaseScale(1.0f);
    for (float recovery : {0.0f, -1.0f}) {
        SCOPED_TRACE(recovery);
        m_Controller->SetSlowMotion(Counter(), 0.5f, 0.1f, recovery);
        EXPECT_EQ(0.5f, m_Controller->Update(0.075f));
        const float scale = m_Controller->Update(0.075f);
        EXPECT_EQ(1.0f, scale);
        EXPECT_TRUE(std::isfinite(m_Controller->GetSlowScale()));
        EXPECT_EQ(1, g_Calls);
        EXPECT_EQ(1.0f, m_Controller->Update(0.075f));
        EXPECT_EQ(1, g_Calls);
    }

    m_Controller->SetSlowMotion(Counter(), 0.5f, 1.0f, 1.0f);
    m_Controller->EndSlowMotion();
    EXPECT_EQ(1, g_Calls);
    EXPECT_EQ(1.0f, m_Controller->Update(0.1f));
}

TEST(MathUtil, DirectionsLengthsAndAngles)
{
    Vector3 v(3.0f, 7.0f, 4.0f);
    EXPECT_EQ(5.0f, MathUtil::NormalizeXZ(v));
    EXPECT_FLOAT_EQ(0.6f, v.x);
    EXPECT_EQ(0.0f, v.y);
    EXPECT_FLOAT_EQ(0.8f, v.z);

    Vector3 w(3.0f, 4.0f, 9.0f);
    EXPECT_EQ(5.0f, MathUtil::NormalizeXY(w));
    EXPECT_FLOAT_EQ(0.8f, w.y);
    EXPECT_EQ(0.0f, w.z);

    Vector3 direction;
    EXPECT_EQ(13.0f, MathUtil::DirectionTo(Vector3(1, 1, 1), Vector3(4, 5, 13), direction));
    EXPECT_FLOAT_EQ(12.0f / 13.0f, direction.z);
    EXPECT_EQ(5.0f, MathUtil::DistanceXY(Vector3(1, 1, 50), Vector3(4, 5, -50)));

    EXPECT_NEAR(90.0f, MathUtil::AngleBetween(Vector3(1, 0, 0), Vector3(0, 1, 0)), 1e-4f);
    // A unit vector whose dot with itself rounds just above 1.
    Vector3 u(0.57735032f, 0.57735032f, 0.57735032f);
    ASSERT_GT(Vector3::Dot(u, u), 1.0f);
    EXPECT_EQ(0.0f, MathUtil::AngleBetween(u, u));

    Vector3 zero = Vector3::get_zero();
    MathUtil::Normalize(zero);
    EXPECT_FALSE(std::isfinite(zero.x));
}

TEST(MathUtil, SmoothingApproachesTurnsTheShortWayAndIgnoresEmptySteps)
{
    float current = 0.0f, velocity = 0.0f;
    MathUtil::SmoothDamp(current, velocity, 10.0f, 1.0f, 1.0f / 60.0f, 1000.0f);
    EXPECT_GT(current, 0.0f);
    EXPECT_LT(current, 1.0f);
    EXPECT_GT(velocity, 0.0f);
    for (int i = 0; i < 600; ++i)
        MathUtil::SmoothDamp(current, velocity, 10.0f, 1.0f, 1.0f / 60.0f, 1000.0f);
    EXPECT_NEAR(10.0f, current, 0.01f);

    float angle = 350.0f, spin = 0.0f;
    MathUtil::SmoothDampAngle(angle, spin, 10.0f, 0.5f, 0.1f, 1000.0f);
    EXPECT_GT(angle, 350.0f);
    EXPECT_GT(spin, 0.0f);

    Vector3 position = Vector3::get_zero(), target(100.0f, 0.0f, 0.0f), speed = Vector3::get_zero();
    MathUtil::SmoothDampVector3(position, target, speed, 1.0f, 0.1f, 10.0f);
    EXPECT_FLOAT_EQ(10.0f, target.x);
    EXPECT_GT(position.x, 0.0f);
    EXPECT_LT(position.x, 10.0f);

    // Steps of no time change nothing.
    float c = 3.0f, cv = 2.0f;
    MathUtil::SmoothDamp(c, cv, 10.0f, 1.0f, 0.0f, 100.0f);
    MathUtil::SmoothDampAngle(c, cv, 10.0f, 1.0f, 0.0f, 100.0f);
    EXPECT_EQ(3.0f, c);
    EXPECT_EQ(2.0f, cv);
    Vector3 p(1, 2, 3), t(9, 9, 9), s(4, 5, 6);
    MathUtil::SmoothDampVector3(p, t, s, 1.0f, 0.0f, 1.0f);
    EXPECT_EQ(Vector3(1, 2, 3), p);
    EXPECT_EQ(9.0f, t.x);
    EXPECT_EQ(5.0f, s.y);
}

TEST(MathUtil, HermiteSegmentRunsFromItsFirstToItsThirdPoint)
{
    const Vector3 p0(1, 2, 3), p1(4, -1, 0), p2(10, 5, -2), p3(7, 7, 7);
    for (float tension : {-1.0f, 0.0f, 0.5f, 2.0f}) {
        for (float bias : {-1.0f, 0.0f, 1.0f}) {
            EXPECT_EQ(p0, MathUtil::TcbSegment(p0, p1, p2, p3, tension, bias, 0.0f));
            EXPECT_EQ(p2, MathUtil::TcbSegment(p0, p1, p2, p3, tension, bias, 1.0f));
        }
    }
    EXPECT_EQ(Vector3(2, 0.5f, 0),
              MathUtil::QuadraticBezier(Vector3(0, 0, 0), Vector3(2, 2, 0), Vector3(4, -2, 0), 0.5f));
}

TEST(MathUtil, PathEndsRoundingAndHues)
{
    Ref<Array<Vector3>> open = Array<Vector3>::New(3);
    open[0] = Vector3(0, 0, 0);
    open[1] = Vector3(1, 0, 0);
    open[2] = Vector3(2, 1, 0);
    Ref<Array<Vector3>> padded = MathUtil::CatmullRomPoints(open);
    ASSERT_EQ(5, padded->GetLength());
    EXPECT_EQ(open[0], padded[0]);
    EXPECT_EQ(open[1], padded[2]);
    EXPECT_EQ(open[2], padded[4]);

    Ref<Array<Vector3>> loop = Array<Vector3>::New(4);
    loop[0] = Vector3(0, 0, 0);
    loop[1] = Vector3(1, 0, 0);
    loop[2] = Vector3(1, 1, 0);
    loop[3] = Vector3(0, 0, 0);
    Ref<Array<Vector3>> closed = MathUtil::CatmullRomPoints(loop);
    EXPECT_EQ(loop[2], closed[0]);
    EXPECT_EQ(loop[1], closed[5]);
    bool raised = false;
    try {
        MathUtil::CatmullRomPoints(Array<Vector3>::New(1));
    } catch (const TarnicExceptionWrapper&) {
        raised = true;
    }
    EXPECT_TRUE(raised);

    const Vector3 r = MathUtil::RoundVector3(Vector3(1.23456f, -0.125f, 2.5f), 2);
    EXPECT_FLOAT_EQ(1.23f, r.x);
    EXPECT_FLOAT_EQ(-0.12f, r.y); // halves to even
    EXPECT_FLOAT_EQ(2.5f, r.z);
    EXPECT_FLOAT_EQ(0.5f, MathUtil::RoundColor(Color(0.4999f, 0, 0, 1), 2).r);
    const Vector3 n = MathUtil::RoundNormalized(Vector3(3.0004f, 0, 4.0004f), 2);
    EXPECT_FLOAT_EQ(0.6f, n.x);
    EXPECT_FLOAT_EQ(0.8f, n.z);

    const struct
    {
        float h, s, v;
        Color expected;
    } hues[] = {
        {0.0f, 1.0f, 1.0f, Color(1, 0, 0, 1)},           {1.0f / 3.0f, 1.0f, 1.0f, Color(0, 1, 0, 1)},
        {2.0f / 3.0f, 1.0f, 1.0f, Color(0, 0, 1, 1)},    {0.5f, 0.5f, 0.8f, Color(0.4f, 0.8f, 0.8f, 1)},
        {0.25f, 0.0f, 0.3f, Color(0.3f, 0.3f, 0.3f, 1)}, {1.0f, 1.0f, 1.0f, Color(1, 0, 0, 1)},
    };
    for (const auto& c : hues) {
        SCOPED_TRACE(c.h);
        const Color rgb = MathUtil::HsvToRgb(c.h, c.s, c.v);
        EXPECT_NEAR(c.expected.r, rgb.r, 1e-5f);
        EXPECT_NEAR(c.expected.g, rgb.g, 1e-5f);
        EXPECT_NEAR(c.expected.b, rgb.b, 1e-5f);
        EXPECT_EQ(1.0f, rgb.a);
    }
}

TEST(Easing, EveryTableCurveStartsAndEndsWhereItShould)
{
    for (int32_t i = 0; i < Easing::kCount; ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(2.0f, Easing::Evaluate(i, 2.0f, 7.0f, 0.0f), 1e-5f);
        EXPECT_NEAR(i == Easing::kArc ? 2.0f : 7.0f, Easing::Evaluate(i, 2.0f, 7.0f, 1.0f), 1e-5f);
    }
    typedef float (*Curve)(float, float, float);
    for (Curve curve : {&Easing::InQuint, &Easing::OutQuint, &Easing::InOutQuint, &Easing::InOutBounce}) {
        EXPECT_NEAR(-3.0f, curve(-3.0f, 5.0f, 0.0f), 1e-5f);
        EXPECT_NEAR(5.0f, curve(-3.0f, 5.0f, 1.0f), 1e-5f);
    }
    // The in-out curves meet half-way from both sides.
    for (Curve curve : {&Easing::InOutQuad, &Easing::InOutCubic, &Easing::InOutQuart, &Easing::InOutQuint,
                        &Easing::InOutSine, &Easing::InOutBack, &Easing::InOutBounce}) {
        EXPECT_NEAR(0.5f, curve(0.0f, 1.0f, 0.5f), 1e-5f);
        EXPECT_NEAR(curve(0.0f, 1.0f, 0.4999f), curve(0.0f, 1.0f, 0.5001f), 2e-3f);
    }
    EXPECT_EQ(0.5f, Easing::InOutQuad(0.0f, 1.0f, 0.5f));
    EXPECT_NEAR(1.0f, Easing::Arc(0.0f, 1.0f, 0.5f), 1e-6f);
    EXPECT_FLOAT_EQ(0.75f, Easing::OutBounce(0.0f, 1.0f, 1.5f / 2.75f));
    EXPECT_FLOAT_EQ(0.9375f, Easing::OutBounce(0.0f, 1.0f, 2.25f / 2.75f));

    bool raised = false;
    try {
        Easing::Evaluate(Easing::kCount, 0.0f, 1.0f, 0.5f);
    } catch (const TarnicExceptionWrapper& wrapper) {
        raised = wrapper.GetException()->GetClass() == System::IndexOutOfRangeException::StaticClass();
    }
    EXPECT_TRUE(raised);
}

TEST(Easing, OvershootingCurvesStayInsideTheColoursButNotTheVectors)
{
    float highest = 0.0f;
    for (int i = 0; i <= 100; ++i)
        highest = std::fmax(highest, Easing::OutBack(0.0f, 1.0f, i / 100.0f));
    EXPECT_GT(highest, 1.09f);
    EXPECT_LT(highest, 1.11f);

    const Color from(0.2f, 0.4f, 0.0f, 1.0f), to(0.6f, 0.0f, 1.0f, 0.5f);
    for (int i = 0; i <= 100; ++i) {
        const Color c = Easing::EvaluateColor(Easing::kOutBack, from, to, i / 100.0f);
        EXPECT_GE(c.r, 0.2f - 1e-6f);
        EXPECT_LE(c.r, 0.6f + 1e-6f);
        EXPECT_GE(c.b, 0.0f);
        EXPECT_LE(c.b, 1.0f);
        EXPECT_GE(c.a, 0.5f - 1e-6f);
    }
    const Vector3 v = Easing::EvaluateVector3(Easing::kOutBack, Vector3(0, 0, 0), Vector3(10, 0, -10), 0.8f);
    EXPECT_GT(v.x, 10.0f);
    EXPECT_LT(v.z, -10.0f);
    const VorlaEngine::Vector2 h =
        Easing::EvaluateVector2(Easing::kLinear, VorlaEngine::Vector2(1, 1), VorlaEngine::Vector2(3, 5), 0.5f);
    EXPECT_EQ(2.0f, h.x);
    EXPECT_EQ(3.0f, h.y);
}

BezierNode Node(Vector3 position, Vector3 inTangent, Vector3 outTangent, float time)
{
    BezierNode node{};
    node.position = position;
    node.inTangent = inTangent;
    node.outTangent = outTangent;
    node.time = time;
    return node;
}

Ref<Array<BezierNode>> NodesOf(std::initializer_list<BezierNode> nodes)
{
    Ref<Array<BezierNode>> array = Array<BezierNode>::New(static_cast<int32_t>(nodes.size()));
    int32_t i = 0;
    for (const BezierNode& node : nodes)
        array[i++] = node;
    return array;
}

Ref<BezierPath> PathOf(std::initializer_list<BezierNode> nodes)
{
    Ref<BezierPath> path = TarnicNew<BezierPath>();
    path->SetNodes(NodesOf(nodes));
    return path;
}

void ExpectNear(Vector3 expected, Vector3 actual, float tolerance)
{
    EXPECT_NEAR(expected.x, actual.x, tolerance);
    EXPECT_NEAR(expected.y, actual.y, tolerance);
    EXPECT_NEAR(expected.z, actual.z, tolerance);
}

TEST(BezierPath, TimeFollowsArcLengthNotTheCurveParameter)
{
    // A straight segment whose handles bunch the curve parameter towards its end: at half the
    // time the curve parameter 0.5 lies at x 8.19, half the length at x 5.
    Ref<BezierPath> line = PathOf({Node(Vector3(0, 0, 0), Vector3(0, 0, 0), Vector3(9, 0, 0), 0.0f),
                                   Node(Vector3(10, 0, 0), Vector3(-0.5f, 0, 0), Vector3(0, 0, 0), 2.0f)});
    EXPECT_NEAR(10.0f, line->GetLength(), 1e-3f);
    for (int i = 0; i <= 8; ++i) {
        const float time = i * 0.25f;
        SCOPED_TRACE(time);
        ExpectNear(Vector3(5.0f * time, 0, 0), line->Evaluate(time), 0.01f);
    }
    ExpectNear(Vector3(2.5f, 0, 0), line->EvaluateAtDistance(2.5f), 0.01f);

    // Outside the nodes' times and distances the path holds its ends.
    EXPECT_EQ(Vector3(0, 0, 0), line->Evaluate(-5.0f));
    EXPECT_EQ(Vector3(10, 0, 0), line->Evaluate(3.0f));
    EXPECT_EQ(Vector3(0, 0, 0), line->Evaluate(std::numeric_limits<float>::quiet_NaN()));
    EXPECT_EQ(Vector3(0, 0, 0), line->EvaluateAtDistance(-1.0f));
    EXPECT_EQ(Vector3(10, 0, 0), line->EvaluateAtDistance(100.0f));
}

TEST(BezierPath, EachSegmentRunsAtItsOwnConstantSpeedBetweenItsNodes)
{
    // A quarter circle of radius 10 (handles 0.5523 of the radius), then an uneven bend.
    const float k = 5.523f;
    const Vector3 a(10, 0, 0), b(0, 10, 0), c(-6, 10, 8);
    Ref<BezierPath> path =
        PathOf({Node(a, Vector3(0, 0, 0), Vector3(0, k, 0), 1.0f), Node(b, Vector3(k, 0, 0), Vector3(-1, 0, 0), 2.0f),
                Node(c, Vector3(-5, 3, -2), Vector3(0, 0, 0), 4.0f)});
    ASSERT_EQ(3, path->GetNodeCount());
    EXPECT_EQ(1.0f, path->GetStartTime());
    EXPECT_EQ(4.0f, path->GetEndTime());
    EXPECT_EQ(a, path->Evaluate(1.0f));
    ExpectNear(b, path->Evaluate(2.0f), 1e-4f);
    EXPECT_EQ(c, path->Evaluate(4.0f));

    float quarter = 0.0f;
    const struct
    {
        float from, to;
    } segments[] = {{1.0f, 2.0f}, {2.0f, 4.0f}};
    for (const auto& segment : segments) {
        SCOPED_TRACE(segment.from);
        const int steps = 32;
        float shortest = 1e9f, longest = 0.0f, sum = 0.0f;
        Vector3 previous = path->Evaluate(segment.from);
        for (int i = 1; i <= steps; ++i) {
            const Vector3 point = path->Evaluate(segment.from + (segment.to - segment.from) * i / steps);
            const float step = Vector3::Magnitude(point - previous);
            shortest = std::fmin(shortest, step);
            longest = std::fmax(longest, step);
            sum += step;
            previous = point;
        }
        EXPECT_LT(longest - shortest, 0.02f * longest); // chords of a bend, sampled
        if (quarter == 0.0f)
            quarter = sum;
    }
    EXPECT_NEAR(15.708f, quarter, 0.01f);
    // The whole path by distance: the end of the quarter circle is the middle node.
    ExpectNear(b, path->EvaluateAtDistance(quarter), 0.01f);
    EXPECT_EQ(c, path->EvaluateAtDistance(path->GetLength()));
}

TEST(BezierPath, BadNodesAreRefusedAndEmptySegmentsHoldTheirPoint)
{
    Ref<BezierPath> path = TarnicNew<BezierPath>();
    EXPECT_EQ(0.0f, path->GetLength());
    EXPECT_EQ(Vector3(0, 0, 0), path->Evaluate(1.0f));

    const Vector3 zero(0, 0, 0), p(1, 2, 3), q(4, 2, 3);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const struct
    {
        const char* name;
        std::initializer_list<BezierNode> nodes;
        bool null;
    } bad[] = {
        {"null", {}, true},
        {"one node", {Node(p, zero, zero, 0.0f)}, false},
        {"equal times", {Node(p, zero, zero, 1.0f), Node(q, zero, zero, 1.0f)}, false},
        {"falling times", {Node(p, zero, zero, 2.0f), Node(q, zero, zero, 1.0f)}, false},
        {"NaN time", {Node(p, zero, zero, 0.0f), Node(q, zero, zero, nan)}, false},
        {"infinite tangent", {Node(p, zero, Vector3(inf, 0, 0), 0.0f), Node(q, zero, zero, 1.0f)}, false},
    };
    Ref<BezierPath> kept = PathOf({Node(p, zero, zero, 0.0f), Node(q, zero, zero, 1.0f)});
    for (const auto& c : bad) {
        SCOPED_TRACE(c.name);
        Ref<Array<BezierNode>> array = c.null ? nullptr : NodesOf(c.nodes);
        bool raised = false;
        try {
            kept->SetNodes(array);
        } catch (const TarnicExceptionWrapper&) {
            raised = true;
        }
        EXPECT_TRUE(raised);
        EXPECT_NEAR(3.0f, kept->GetLength(), 1e-5f);
        ExpectNear(Vector3(2.5f, 2, 3), kept->Evaluate(0.5f), 1e-4f);
    }

    // A segment of no length stays on its point rather than dividing by its zero length.
    Ref<BezierPath> resting = PathOf({Node(p, zero, zero, 0.0f), Node(p, zero, zero, 1.0f), Node(q, zero, zero, 2.0f)});
    EXPECT_EQ(p, resting->Evaluate(0.5f));
    EXPECT_EQ(p, resting->EvaluateAtDistance(0.0f));
    ExpectNear(Vector3(2.5f, 2, 3), resting->Evaluate(1.5f), 1e-4f);
    ExpectNear(Vector3(2.5f, 2, 3), resting->EvaluateAtDistance(1.5f), 1e-4f);
}

} // namespace
