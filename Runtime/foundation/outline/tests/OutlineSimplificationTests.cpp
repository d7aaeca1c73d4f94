#include "Runtime/foundation/math/Vector2.h"
#include "Runtime/foundation/outline/OutlineSimplification.h"
#include "Runtime/foundation/outline/OutlineTracing.h"
#include "Runtime/foundation/outline/tests/OutlineTestUtils.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {
Outline MakeTestOutline(const std::vector<std::pair<float, float>>& xy, int32_t sign = '+', float bound = 1000.0f)
{
    Outline o;
    o.m_SourcePoints = MakePoints(xy);
    o.m_Points = o.m_SourcePoints;
    o.m_Sign = sign;
    o.m_MinX = -bound;
    o.m_MinY = -bound;
    o.m_MaxX = bound;
    o.m_MaxY = bound;
    return o;
}

// A regular polygon, counter-clockwise.
std::vector<std::pair<float, float>> Circle(int count, float radius)
{
    std::vector<std::pair<float, float>> xy;
    for (int i = 0; i < count; ++i) {
        double a = 2 * M_PI * i / count;
        xy.push_back({static_cast<float>(radius * std::cos(a)), static_cast<float>(radius * std::sin(a))});
    }
    return xy;
}

void SetCost(Outline& o, int32_t index, float cost, int32_t turn)
{
    o.m_Points[index].collapseCost = cost;
    o.m_Points[index].turn = turn;
}
} // namespace

TEST(OutlineSimplification, TurnAndDirectCost)
{
    struct Case
    {
        float prev[2], cur[2], next[2];
        int turn;
        float directCost;
    } cases[] = {
        {{0, 0}, {1, 1}, {2, 0}, 1, 2},    // bends right of prev -> next: concave for a '+' outline
        {{0, 0}, {1, -1}, {2, 0}, -1, -1}, // convex
        // Collinear: the direction of prev -> next decides.
        {{2, 0}, {1, 0}, {0, 0}, 1, 0},
        {{0, 0}, {1, 0}, {2, 0}, -1, 0},
        {{0, 0}, {0, 1}, {0, 2}, 1, 0},
        {{0, 2}, {0, 1}, {0, 0}, -1, 0},
    };
    for (const Case& c : cases) {
        Outline o = MakeTestOutline({{c.prev[0], c.prev[1]}, {c.cur[0], c.cur[1]}, {c.next[0], c.next[1]}});
        CalculateOutlineTurn(o, 1);
        CalculateDirectCollapseCost(o, 1);
        EXPECT_EQ(o.m_Points[1].turn, c.turn) << c.cur[0] << "," << c.cur[1];
        EXPECT_EQ(o.m_Points[1].collapseCost, c.directCost) << c.cur[0] << "," << c.cur[1];
        EXPECT_FALSE(std::signbit(o.m_Points[1].collapseCost) && o.m_Points[1].collapseCost == 0);
        EXPECT_EQ(o.m_Points[1].collapseDistance, 0.0f);
    }
}

TEST(OutlineSimplification, PushCollapseKeepsThePointOnTheNewEdge)
{
    Outline o = MakeTestOutline(Circle(12, 10));
    for (int32_t i = 0; i < 12; ++i)
        CalculateOutlineNormal(o, i);
    for (int32_t i = 0; i < 12; ++i) {
        CalculatePushCollapseCost(o, i);
        const OutlinePoint& cur = o.m_Points[i];
        ASSERT_GT(cur.collapseCost, 0.0f);
        ASSERT_GT(cur.collapseDistance, 0.0f);
        const OutlinePoint& prev = o.m_Points[(i + 11) % 12];
        const OutlinePoint& next = o.m_Points[(i + 1) % 12];
        float j = cur.collapseDistance;
        Vector2f a(prev.x + prev.normalX * j, prev.y + prev.normalY * j);
        Vector2f b(next.x + next.normalX * j, next.y + next.normalY * j);
        float side = (b.x - a.x) * (cur.y - a.y) - (b.y - a.y) * (cur.x - a.x);
        EXPECT_NEAR(side, 0.0f, 1e-3f);
    }

    // Neighbours whose normals face apart (a pentagon's) cannot be pushed.
    Outline pentagon = MakeTestOutline(Circle(5, 10));
    for (int32_t i = 0; i < 5; ++i)
        CalculateOutlineNormal(pentagon, i);
    CalculatePushCollapseCost(pentagon, 0);
    EXPECT_EQ(pentagon.m_Points[0].collapseCost, -1.0f);
    EXPECT_EQ(pentagon.m_Points[0].collapseDistance, 0.0f);
}

TEST(OutlineSimplification, SegmentCrossing)
{
    Outline square = MakeTestOutline({{0, 0}, {4, 0}, {4, 4}, {0, 4}});
    struct Case
    {
        Vector2f a, b;
        bool crosses;
    } cases[] = {
        {{2, -1}, {2, 5}, true},    // through two edges
        {{1, 1}, {3, 3}, false},    // inside
        {{2, 2}, {2, 4.5f}, true},  // out through the top
        {{2, 2}, {2, 4}, true},     // ends on an edge (not at a corner)
        {{0, 0}, {4, 4}, false},    // diagonal between corners: all its edges share an endpoint
        {{4, 0}, {2, 3.9f}, false}, // from a corner to the inside
        {{0, 0}, {5, 2}, true},     // from a corner out through the right edge (not at its ends)
        {{-1, 1}, {-1, 3}, false},  // parallel, outside
        {{0, 1}, {0, 3}, false},    // along an edge: parallel edges never cross
    };
    for (const Case& c : cases)
        EXPECT_EQ(SegmentCrossesOutline(square, c.a, c.b), c.crosses)
            << c.a.x << "," << c.a.y << " -> " << c.b.x << "," << c.b.y;
    Outline empty;
    EXPECT_FALSE(SegmentCrossesOutline(empty, Vector2f(0, 0), Vector2f(1, 1)));
}

TEST(OutlineSimplification, CheapestCollapseAndRefusal)
{
    // The chord of point 1 would cross the edge 3 -> 4.
    Outline o = MakeTestOutline({{0, 0}, {2, 1}, {4, 0}, {4, 4}, {2, -1}});
    for (int32_t i = 0; i < 5; ++i)
        SetCost(o, i, 5.0f, 1);
    SetCost(o, 1, 1.0f, 1);
    SetCost(o, 0, -1.0f, 1);
    o.m_Points[4].error = 0.5f;
    EXPECT_EQ(FindCheapestCollapse(o), 1);

    ASSERT_TRUE(CollapseCheapestPoint(o));
    // Point 1 was refused and keeps cost -1; point 2 (lowest of the tied costs) went.
    ASSERT_EQ(o.m_Points.size(), 4u);
    EXPECT_EQ(o.m_Points[1].x, 2.0f);
    EXPECT_EQ(o.m_Points[1].collapseCost, -1.0f);
    EXPECT_EQ(o.m_Points[2].x, 4.0f);
    EXPECT_EQ(o.m_Points[2].y, 4.0f);
    EXPECT_EQ(o.m_Points[1].error, 5.0f);
    EXPECT_EQ(o.m_Points[2].error, 5.0f);
    ASSERT_EQ(o.m_UpdateQueue.size(), 2u);
    EXPECT_EQ(o.m_UpdateQueue[0], 1);
    EXPECT_EQ(o.m_UpdateQueue[1], 2);

    // Fewer than five points, or nothing collapsible: no collapse.
    EXPECT_FALSE(CollapseCheapestPoint(o));
    Outline none = MakeTestOutline(Circle(6, 3));
    for (int32_t i = 0; i < 6; ++i)
        SetCost(none, i, -1.0f, 1);
    EXPECT_EQ(FindCheapestCollapse(none), -1);
    EXPECT_FALSE(CollapseCheapestPoint(none));
    EXPECT_EQ(none.m_Points.size(), 6u);
}

TEST(OutlineSimplification, SimplifyReachesItsTarget)
{
    struct Case
    {
        float simplification;
        size_t points;
    } cases[] = {
        {0.0f, 15},  // one collapse is always attempted
        {-3.0f, 15}, // clamped to 0
        {0.5f, 7},   // target 8, and the run ends one below it
        {1.0f, 7},   // target 5, but a 7-gon's neighbours' normals face apart: no push left
    };
    for (const Case& c : cases) {
        Outline o = MakeTestOutline(Circle(16, 20), '-');
        SimplifyOutline(o, c.simplification);
        EXPECT_EQ(o.m_Points.size(), c.points) << c.simplification;
        EXPECT_EQ(o.m_SourcePoints.size(), 16u);
        // The outline only grows: the original polygon's corners and edge middles stay inside.
        std::vector<std::pair<float, float>> corners = Circle(16, 19.98f);
        for (size_t k = 0; k < corners.size(); ++k) {
            const auto& a = corners[k];
            const auto& b = corners[(k + 1) % corners.size()];
            EXPECT_EQ(WindingNumber(o.m_Points, a.first, a.second), 1) << c.simplification;
            EXPECT_EQ(WindingNumber(o.m_Points, (a.first + b.first) / 2, (a.second + b.second) / 2), 1)
                << c.simplification;
        }
    }

    // Four points are never collapsed, but a '+' outline is still clipped.
    Outline small = MakeTestOutline({{-1, -1}, {3, -1}, {3, 3}, {-1, 3}}, '+', 0);
    small.m_MinX = 0;
    small.m_MinY = 0;
    small.m_MaxX = 2;
    small.m_MaxY = 2;
    SimplifyOutline(small, 1.0f);
    EXPECT_EQ(small.m_Points.size(), 4u);
    EXPECT_NEAR(SignedArea(small.m_Points), 4.0, 1e-6);
    for (const OutlinePoint& p : small.m_Points)
        EXPECT_TRUE(p.x >= 0 && p.x <= 2 && p.y >= 0 && p.y <= 2);
}

TEST(OutlineSimplification, ClipToBounds)
{
    // A triangle poking out of the right bound.
    Outline o = MakeTestOutline({{0, 0}, {4, 1}, {0, 2}}, '+', 0);
    o.m_MinX = 0;
    o.m_MinY = 0;
    o.m_MaxX = 2;
    o.m_MaxY = 2;
    o.m_Points[1].error = 9.0f;
    ClipOutlineToBounds(o);
    ASSERT_EQ(o.m_Points.size(), 4u);
    EXPECT_NEAR(SignedArea(o.m_Points), 3.0, 1e-6);
    for (const OutlinePoint& p : o.m_Points) {
        EXPECT_LE(p.x, 2.0f);
        EXPECT_EQ(p.error, 0.0f);
    }
    // A vertical edge crossing a y bound.
    Outline tall = MakeTestOutline({{0, -1}, {1, -1}, {1, 3}, {0, 3}}, '+', 0);
    tall.m_MaxX = 1;
    tall.m_MaxY = 2;
    ClipOutlineToBounds(tall);
    EXPECT_NEAR(SignedArea(tall.m_Points), 2.0, 1e-6);
}

TEST(OutlineSimplification, AutomaticAmount)
{
    OutlineSet set;
    Outline solid = MakeTestOutline(Circle(12, 5));
    Outline hole = MakeTestOutline(Circle(8, 2), '-');
    set.m_Outlines.push_back(solid);
    set.m_Outlines.push_back(hole);
    // T = (12 - 2) + 2 = 12.
    EXPECT_FLOAT_EQ(CalculateAutoSimplification(set, 1200.0f), 1.0f - 0.00040690103f * 1200.0f / 12.0f);
    EXPECT_EQ(CalculateAutoSimplification(set, 1e6f), 0.0f);
    EXPECT_EQ(CalculateAutoSimplification(set, -5.0f), 1.0f);
    OutlineSet empty;
    EXPECT_EQ(CalculateAutoSimplification(empty, 0.0f), 0.0f);
}
