#include "Runtime/foundation/math/Color.h"
#include "Runtime/foundation/outline/OutlineGrid.h"
#include "Runtime/foundation/outline/OutlineTracing.h"
#include "Runtime/foundation/outline/tests/OutlineTestUtils.h"
#include "Runtime/testing/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {
std::string GridText(const OutlineGrid& grid)
{
    std::string text;
    for (int y = 0; y < grid.m_Height; ++y) {
        for (int x = 0; x < grid.m_Width; ++x)
            text += TestGridPoint(grid, x, y) ? '#' : '.';
        text += '\n';
    }
    return text;
}

std::string Signs(const OutlineSet& set)
{
    std::string signs;
    for (const Outline& o : set.m_Outlines)
        signs += static_cast<char>(o.m_Sign);
    return signs;
}

// A ring 2 pixels thick round a square hole, optionally with a 2x2 island in its middle.
std::vector<std::string> Ring(int size, bool island)
{
    std::vector<std::string> rows(size, std::string(size, '#'));
    for (int y = 2; y < size - 2; ++y)
        for (int x = 2; x < size - 2; ++x)
            rows[y][x] = '.';
    if (island)
        for (int y = size / 2 - 1; y <= size / 2; ++y)
            for (int x = size / 2 - 1; x <= size / 2; ++x)
                rows[y][x] = '#';
    return rows;
}
} // namespace

TEST(OutlineGrid, PointsOutsideReadClearAndIgnoreWrites)
{
    OutlineGrid grid;
    grid.Reset(33, 2); // crosses a word boundary
    EXPECT_EQ(FindFirstGridPoint(grid), -1);
    ToggleGridPoint(grid, 33, 0);
    ToggleGridPoint(grid, -1, 1);
    ClearGridPoint(grid, 0, 2);
    EXPECT_EQ(FindFirstGridPoint(grid), -1);
    EXPECT_FALSE(TestGridPoint(grid, -1, 0));
    ToggleGridPoint(grid, 0, 1);
    ToggleGridPoint(grid, 32, 0);
    EXPECT_EQ(FindFirstGridPoint(grid), 32);
    ToggleGridPoint(grid, 32, 0);
    EXPECT_EQ(FindFirstGridPoint(grid), 33);
    ClearGridPoint(grid, 0, 1);
    EXPECT_EQ(FindFirstGridPoint(grid), -1);
}

TEST(OutlineGrid, GrowsByCityBlockDistanceAndSetsCorners)
{
    PixelBlock one = MakePixels({".....", ".....", "..#..", ".....", "....."});
    OutlineGrid grid;
    BuildOutlineGrid(one.pixels.data(), 5, 5, 0, grid);
    EXPECT_EQ(GridText(grid), "......\n......\n..##..\n..##..\n......\n......\n");
    // One pixel grows to a plus of five pixels, then to a diamond.
    BuildOutlineGrid(one.pixels.data(), 5, 5, 1, grid);
    EXPECT_EQ(GridText(grid), "......\n..##..\n.####.\n.####.\n..##..\n......\n");
    BuildOutlineGrid(one.pixels.data(), 5, 5, 2, grid);
    EXPECT_EQ(GridText(grid), "..##..\n.####.\n######\n######\n.####.\n..##..\n");

    // A transparent block stays empty whatever the extrude, even one smaller than it.
    PixelBlock clear = MakePixels({"..", ".."});
    BuildOutlineGrid(clear.pixels.data(), 2, 2, 32, grid);
    EXPECT_EQ(FindFirstGridPoint(grid), -1);
    EXPECT_EQ(grid.m_Width, 3);

    LogCapture log(LogCapture::kConsoleSilenced);
    BuildOutlineGrid(nullptr, 4, 4, 1, grid);
    BuildOutlineGrid(one.pixels.data(), -3, 5, 1, grid);
    EXPECT_EQ(log.messages.size(), 2u);
    EXPECT_EQ(grid.m_Width, 0);
}

TEST(OutlineTracing, StepNumbersFollowTheNeighbourTable)
{
    const int dx[8] = {-1, -1, 0, 1, 1, 1, 0, -1};
    const int dy[8] = {0, -1, -1, -1, 0, 1, 1, 1};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(OutlineStepNumber(dx[i] * 3.0f, dy[i] * 0.5f), i);
    EXPECT_EQ(OutlineStepNumber(0, 0), -1);
}

TEST(OutlineTracing, TracesASquareAndSkipsSmallContours)
{
    OutlineSet set;
    set.m_TracedGrid.Reset(8, 8);
    // A unit square of corners (area 1) first, then a 2x2 one (area 4).
    for (int y = 0; y <= 1; ++y)
        for (int x = 0; x <= 1; ++x)
            SetGridPoint(set.m_TracedGrid, x, y);
    for (int y = 4; y <= 6; ++y)
        for (int x = 4; x <= 6; ++x)
            SetGridPoint(set.m_TracedGrid, x, y);
    set.m_WorkingGrid = set.m_TracedGrid;

    OutlinePointArray points(kMemLabelDefault);
    int32_t sign = 0;
    float area = 0;
    ASSERT_TRUE(TraceNextContour(set, points, sign, area));
    EXPECT_EQ(sign, '+');
    EXPECT_EQ(area, 4.0f);
    ASSERT_EQ(points.size(), 8u);
    EXPECT_EQ(points[0].x, 4.0f);
    EXPECT_EQ(points[0].y, 4.0f);
    EXPECT_EQ(SignedArea(points), 4.0);
    EXPECT_FALSE(TraceNextContour(set, points, sign, area));
    EXPECT_EQ(FindFirstGridPoint(set.m_WorkingGrid), -1); // inside and contour erased
    EXPECT_EQ(FindFirstGridPoint(set.m_TracedGrid), 0);   // unchanged

    OutlineGridPoint next;
    EXPECT_FALSE(FindNextContourPoint(set, OutlineGridPoint{1, 1}, OutlineGridPoint{1, 1}, next));
}

TEST(OutlineTracing, ReduceKeepsCornersAndGrowthMovesOutward)
{
    // The twelve corner points round a 3x3 pixel square.
    OutlinePointArray square =
        MakePoints({{0, 0}, {1, 0}, {2, 0}, {3, 0}, {3, 1}, {3, 2}, {3, 3}, {2, 3}, {1, 3}, {0, 3}, {0, 2}, {0, 1}});
    Outline reduced;
    reduced.m_Points = square;
    ReduceOutline(reduced);
    ASSERT_EQ(reduced.m_Points.size(), 4u);
    const float expected[4][2] = {{3, 0}, {3, 3}, {0, 3}, {0, 0}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(reduced.m_Points[i].x, expected[i][0]);
        EXPECT_EQ(reduced.m_Points[i].y, expected[i][1]);
    }

    // Between corners a 1:2 staircase within half a pixel of its chord is dropped; a point
    // a pixel off the chord is kept.
    struct Case
    {
        std::vector<std::pair<float, float>> points;
        size_t kept;
    } cases[] = {
        {{{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {4, 1}, {4, 2}, {3, 2}, {2, 1}, {1, 1}}, 3},
        {{{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {4, 1}, {4, 2}, {3, 2}, {2, 2}, {1, 1}}, 4},
    };
    for (const Case& c : cases) {
        Outline stairs;
        stairs.m_Points = MakePoints(c.points);
        ReduceOutline(stairs);
        EXPECT_EQ(stairs.m_Points.size(), c.kept);
    }

    Outline grown = MakeOutline(square, 3, 3, '+', 9.0f);
    ASSERT_EQ(grown.m_Points.size(), 4u);
    const float d = 1.0f / std::sqrt(2.0f);
    EXPECT_NEAR(grown.m_Points[0].x, 3 + d, 1e-6);
    EXPECT_NEAR(grown.m_Points[0].y, -d, 1e-6);
    EXPECT_NEAR(grown.m_Points[0].normalX, d, 1e-6);
    EXPECT_NEAR(SignedArea(grown.m_Points), (3 + 2 * d) * (3 + 2 * d), 1e-4);
    // Bounds are limited to the block.
    EXPECT_EQ(grown.m_MinX, 0.0f);
    EXPECT_EQ(grown.m_MinY, 0.0f);
    EXPECT_EQ(grown.m_MaxX, 3.0f);
    EXPECT_EQ(grown.m_MaxY, 3.0f);
    EXPECT_EQ(grown.m_SourcePoints.size(), 4u);
    EXPECT_EQ(grown.m_Sign, '+');
    EXPECT_EQ(grown.m_Area, 9.0f);

    SetOutlineSize(grown, 10, 2);
    EXPECT_NEAR(grown.m_MaxX, 3 + d, 1e-6);
    EXPECT_EQ(grown.m_MaxY, 2.0f);
}

TEST(OutlineTracing, GeneratesOutlinesForShapes)
{
    struct Case
    {
        const char* name;
        std::vector<std::string> rows;
        float simplification;
        const char* signs;
    } cases[] = {
        {"transparent", {"....", "....", "...."}, 0.5f, ""},
        {"one pixel", {".....", ".....", "..#..", ".....", "....."}, 0.0f, "+"},
        {"one pixel, automatic", {".....", ".....", "..#..", ".....", "....."}, -1.0f, "+"},
        {"two islands", {"##......", "##......", "........", "........", "......##", "......##"}, 1.0f, "++"},
        {"corner pixel too small to keep", {"#...", "....", "...."}, 0.0f, ""},
        {"ring", Ring(14, false), 0.0f, "+-"},
        {"ring, automatic drops the small hole", Ring(14, false), -1.0f, "+"},
        {"island in a hole", Ring(20, true), 0.2f, "+-+"},
    };
    for (const Case& c : cases) {
        PixelBlock block = MakePixels(c.rows);
        OutlineSet set;
        GenerateOutlines(set, block.pixels.data(), block.width, block.height, 1, c.simplification);
        EXPECT_EQ(Signs(set), c.signs) << c.name;
        for (const Outline& o : set.m_Outlines) {
            EXPECT_GE(o.m_Points.size(), 3u) << c.name;
            double area = SignedArea(o.m_Points);
            EXPECT_TRUE(o.m_Sign == '+' ? area > 0 : area < 0) << c.name;
            for (const OutlinePoint& p : o.m_Points) {
                EXPECT_EQ(p.x, std::floor(p.x)) << c.name;
                EXPECT_EQ(p.y, std::floor(p.y)) << c.name;
            }
        }
        // Every opaque pixel's centre is covered by the outlines (non-zero winding), and
        // the pixels far inside a hole are not.
        for (int y = 0; y < block.height; ++y)
            for (int x = 0; x < block.width; ++x) {
                int winding = 0;
                for (const Outline& o : set.m_Outlines)
                    winding += WindingNumber(o.m_Points, x + 0.5, y + 0.5);
                if (block.pixels[x + y * block.width].a > 0 && c.signs[0] != '\0') {
                    EXPECT_NE(winding, 0) << c.name << " at " << x << "," << y;
                }
            }
        if (std::string(c.signs) == "+-" || std::string(c.signs) == "+-+") {
            int centre = block.width / 2;
            int winding = 0;
            for (const Outline& o : set.m_Outlines)
                winding += WindingNumber(o.m_Points, 5.5, centre + 0.5);
            EXPECT_EQ(winding, 0) << c.name;
        }
    }
}

TEST(OutlineTracing, OnePixelGrowsToAPlusWithOneOutline)
{
    PixelBlock block = MakePixels({".....", ".....", "..#..", ".....", "....."});
    OutlineSet set;
    GenerateOutlines(set, block.pixels.data(), 5, 5, 1, 0.0f);
    ASSERT_EQ(set.m_Outlines.size(), 1u);
    const Outline& plus = set.m_Outlines[0];
    // The corner points of the plus form an octagon of 3 x 3 minus four half-pixel corners.
    EXPECT_EQ(plus.m_Area, 7.0f);
    EXPECT_EQ(plus.m_Width, 5);
    const int centres[5][2] = {{2, 1}, {1, 2}, {2, 2}, {3, 2}, {2, 3}};
    for (const auto& c : centres)
        EXPECT_EQ(WindingNumber(plus.m_Points, c[0] + 0.5, c[1] + 0.5), 1);
    EXPECT_GE(plus.m_MinX, 0.0f);
    EXPECT_LE(plus.m_MaxY, 5.0f);
}
