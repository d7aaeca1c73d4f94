#include "Runtime/foundation/math/Rect.h"
#include "Runtime/foundation/math/Vector2.h"
#include "Runtime/foundation/outline/OutlineTessellation.h"
#include "Runtime/foundation/outline/OutlineTracing.h"
#include "Runtime/foundation/outline/tests/OutlineTestUtils.h"
#include "Runtime/testing/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {
// An outline through the points, its bounds fitted to them.
Outline MakeFittedOutline(const std::vector<std::pair<float, float>>& xy, int32_t sign = '+')
{
    Outline o;
    o.m_Points = MakePoints(xy);
    o.m_Sign = sign;
    UpdateOutlineBounds(o);
    return o;
}

struct Mesh
{
    dynamic_array<Vector2f> vertices{kMemLabelDefault};
    dynamic_array<uint16_t> indices{kMemLabelDefault};

    double Area() const
    {
        double sum = 0;
        for (size_t t = 0; t + 2 < indices.size(); t += 3) {
            Vector2f a = vertices[indices[t]], b = vertices[indices[t + 1]], c = vertices[indices[t + 2]];
            sum += std::fabs((b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x)) * 0.5;
        }
        return sum;
    }
};

Mesh Tessellate(const OutlineSet& set, bool snap = false)
{
    Mesh mesh;
    TessellateOutlines(set, mesh.vertices, mesh.indices, snap);
    return mesh;
}

std::vector<std::pair<float, float>> Square(float x0, float y0, float x1, float y1, bool clockwise = false)
{
    if (clockwise)
        return {{x0, y0}, {x0, y1}, {x1, y1}, {x1, y0}};
    return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
}
} // namespace

TEST(OutlineTessellation, RemovesCollinearPoints)
{
    struct Case
    {
        const char* name;
        std::vector<std::pair<float, float>> points;
        size_t remaining;
    } cases[] = {
        {"all collinear", {{0, 0}, {1, 0}, {2, 0}, {3, 0}}, 2},
        {"square with edge middles", {{0, 0}, {1, 0}, {2, 0}, {2, 1}, {2, 2}, {0, 2}, {0, 1}}, 4},
        {"first point on the closing edge", {{1, 0}, {2, 0}, {2, 2}, {0, 2}, {0, 0}}, 4},
        {"last point on the closing edge", {{0, 0}, {2, 0}, {2, 2}, {0, 2}, {0, 1}}, 4},
        {"within 1e-4", {{0, 0}, {1, 0.00009f}, {2, 0}, {2, 2}}, 3},
        {"beyond 1e-4", {{0, 0}, {1, 0.0002f}, {2, 0}, {2, 2}}, 4},
        {"doubling back: only the closing point goes", {{0, 0}, {2, 0}, {1, 0}}, 2},
        {"doubling back with a corner", {{0, 0}, {2, 0}, {1, 0}, {1, 1}}, 4},
        {"two points", {{0, 0}, {0, 0}}, 2},
    };
    for (const Case& c : cases) {
        OutlinePointArray points = MakePoints(c.points);
        RemoveCollinearOutlinePoints(points);
        EXPECT_EQ(points.size(), c.remaining) << c.name;
    }
}

TEST(OutlineTessellation, HolesStayOpenAndVerticesAreShared)
{
    OutlineSet set;
    set.m_Outlines.push_back(MakeFittedOutline(Square(0, 0, 4, 4)));
    set.m_Outlines.push_back(MakeFittedOutline(Square(1, 1, 3, 3, true), '-'));
    Mesh frame = Tessellate(set);
    EXPECT_NEAR(frame.Area(), 12.0, 1e-5);
    EXPECT_EQ(frame.vertices.size(), 8u);
    for (size_t t = 0; t < frame.indices.size(); t += 3) {
        Vector2f c = (frame.vertices[frame.indices[t]] + frame.vertices[frame.indices[t + 1]] +
                      frame.vertices[frame.indices[t + 2]]) /
                     3.0f;
        EXPECT_FALSE(c.x > 1 && c.x < 3 && c.y > 1 && c.y < 3);
    }

    // Two outlines whose shared edge differs by less than 1e-5 share its vertices; an
    // all-collinear outline adds nothing.
    OutlineSet pair;
    pair.m_Outlines.push_back(MakeFittedOutline(Square(0, 0, 2, 2)));
    pair.m_Outlines.push_back(MakeFittedOutline(Square(2.000004f, 0, 4, 2)));
    pair.m_Outlines.push_back(MakeFittedOutline({{10, 10}, {11, 10}, {12, 10}}));
    Mesh shared = Tessellate(pair);
    EXPECT_EQ(shared.vertices.size(), 6u);
    EXPECT_EQ(shared.indices.size(), 12u);
    EXPECT_NEAR(shared.Area(), 8.0, 1e-4);
}

TEST(OutlineTessellation, SnapsToPixels)
{
    OutlineSet set;
    set.m_Outlines.push_back(MakeFittedOutline({{0, 0}, {6, 0}, {3.5f, 2.49f}}));
    Mesh exact = Tessellate(set, false);
    Mesh snapped = Tessellate(set, true);
    ASSERT_EQ(snapped.vertices.size(), 3u);
    bool found = false;
    for (const Vector2f& v : snapped.vertices)
        found |= v == Vector2f(4, 2);
    EXPECT_TRUE(found);
    for (const Vector2f& v : exact.vertices)
        EXPECT_TRUE(v == Vector2f(0, 0) || v == Vector2f(6, 0) || v == Vector2f(3.5f, 2.49f));
}

TEST(OutlineTessellation, EmptySetsAndFailures)
{
    OutlineSet empty;
    Mesh mesh;
    mesh.vertices.push_back(Vector2f(7, 7));
    mesh.indices.push_back(3);
    TessellateOutlines(empty, mesh.vertices, mesh.indices, false);
    EXPECT_EQ(mesh.vertices.size(), 1u); // untouched
    EXPECT_EQ(mesh.indices.size(), 1u);
    Rectf rect(1, 2, 3, 4);
    EXPECT_FALSE(GetOutlineBounds(empty, rect));
    EXPECT_EQ(rect, Rectf(1, 2, 3, 4));

    LogCapture log(LogCapture::kConsoleSilenced);
    OutlineSet broken;
    broken.m_Outlines.push_back(MakeFittedOutline({{0, 0}, {NAN, 1}, {1, 1}}));
    TessellateOutlines(broken, mesh.vertices, mesh.indices, false);
    EXPECT_TRUE(mesh.vertices.empty());
    EXPECT_TRUE(mesh.indices.empty());
    EXPECT_EQ(mesh.vertices.capacity(), 0u);
    EXPECT_EQ(log.messages.size(), 1u);

    Outline none = CopyOutline(empty, 0);
    EXPECT_TRUE(none.m_Points.empty());
    EXPECT_EQ(log.messages.size(), 2u);
}

TEST(OutlineTessellation, CopyAndBounds)
{
    OutlineSet set;
    Outline a = MakeFittedOutline({{1, 1}, {2, 1}, {3, 1}, {3, 3}, {1, 3}});
    a.m_SourcePoints = a.m_Points;
    a.m_Area = 4;
    set.m_Outlines.push_back(a);
    set.m_Outlines.push_back(MakeFittedOutline(Square(5, 0.5f, 6, 2)));

    Outline copy = CopyOutline(set, 0);
    EXPECT_EQ(copy.m_Points.size(), 4u);
    EXPECT_EQ(copy.m_SourcePoints.size(), 5u);
    EXPECT_EQ(copy.m_Area, 4.0f);
    EXPECT_EQ(set.m_Outlines[0].m_Points.size(), 5u);

    Rectf rect;
    // The outlines' bounds are limited to their (zero) block size; give them one.
    for (Outline& o : set.m_Outlines)
        SetOutlineSize(o, 10, 10);
    ASSERT_TRUE(GetOutlineBounds(set, rect));
    EXPECT_EQ(rect, Rectf(1, 0.5f, 5, 2.5f));
}

TEST(OutlineTessellation, TracedRingBecomesAFrameMesh)
{
    std::vector<std::string> rows(14, std::string(14, '#'));
    for (int y = 2; y < 12; ++y)
        for (int x = 2; x < 12; ++x)
            rows[y][x] = '.';
    PixelBlock block = MakePixels(rows);
    OutlineSet set;
    GenerateOutlines(set, block.pixels.data(), 14, 14, 1, 0.0f);
    ASSERT_EQ(set.m_Outlines.size(), 2u);
    Mesh mesh = Tessellate(set, true);
    ASSERT_FALSE(mesh.indices.empty());
    // Whole-pixel vertices; the middle of the hole is not covered.
    for (const Vector2f& v : mesh.vertices)
        EXPECT_TRUE(v.x == std::floor(v.x) && v.y == std::floor(v.y));
    for (size_t t = 0; t < mesh.indices.size(); t += 3) {
        Vector2f c =
            (mesh.vertices[mesh.indices[t]] + mesh.vertices[mesh.indices[t + 1]] + mesh.vertices[mesh.indices[t + 2]]) /
            3.0f;
        EXPECT_FALSE(c.x > 6 && c.x < 8 && c.y > 6 && c.y < 8);
    }
    double outer = SignedArea(set.m_Outlines[0].m_Points), hole = -SignedArea(set.m_Outlines[1].m_Points);
    EXPECT_NEAR(mesh.Area(), outer - hole, 1e-3);
}
