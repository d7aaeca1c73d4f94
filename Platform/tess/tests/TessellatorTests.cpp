#include "Platform/tess/Tessellator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {
struct Pt
{
    float x, y;
};

// Points padded to 32 bytes, the layout the engine's outlines hand over.
struct WidePoint
{
    float x, y;
    float padding[6];
};

struct Result
{
    int ok = 0;
    std::vector<int> elements;
    std::vector<float> vertices;

    double Area() const
    {
        double sum = 0;
        for (size_t t = 0; t + 2 < elements.size(); t += 3) {
            const float* a = &vertices[elements[t] * 2];
            const float* b = &vertices[elements[t + 1] * 2];
            const float* c = &vertices[elements[t + 2] * 2];
            sum += std::fabs((b[0] - a[0]) * (c[1] - a[1]) - (b[1] - a[1]) * (c[0] - a[0])) * 0.5;
        }
        return sum;
    }
};

Result Tessellate(const std::vector<std::vector<Pt>>& contours, int rule = kTessWindingNonZero, int polySize = 3,
                  int vertexSize = 2)
{
    Tessellator* tess = TessNewTessellator();
    EXPECT_NE(tess, nullptr);
    for (const std::vector<Pt>& c : contours)
        TessAddContour(tess, 2, c.data(), sizeof(Pt), static_cast<int>(c.size()));
    Result r;
    r.ok = TessTessellate(tess, rule, kTessElementPolygons, polySize, vertexSize, nullptr);
    const int* e = TessGetElements(tess);
    r.elements.assign(e, e + TessGetElementCount(tess) * 3);
    const float* v = TessGetVertices(tess);
    r.vertices.assign(v, v + TessGetVertexCount(tess) * 2);
    TessDeleteTessellator(tess);
    return r;
}

const std::vector<Pt> kOuterCcw = {{0, 0}, {4, 0}, {4, 4}, {0, 4}};
const std::vector<Pt> kInnerCw = {{1, 1}, {1, 3}, {3, 3}, {3, 1}};
const std::vector<Pt> kInnerCcw = {{1, 1}, {3, 1}, {3, 3}, {1, 3}};
} // namespace

TEST(Tessellator, WindingRulesDecideWhatIsFilled)
{
    struct Case
    {
        const char* name;
        std::vector<std::vector<Pt>> contours;
        int rule;
        double area;
    } cases[] = {
        {"square", {kOuterCcw}, kTessWindingNonZero, 16},
        {"hole against outer", {kOuterCcw, kInnerCw}, kTessWindingNonZero, 12},
        {"nested same way, non-zero", {kOuterCcw, kInnerCcw}, kTessWindingNonZero, 16},
        {"nested same way, odd", {kOuterCcw, kInnerCcw}, kTessWindingOdd, 12},
        {"nested same way, abs >= 2", {kOuterCcw, kInnerCcw}, kTessWindingAbsGeqTwo, 4},
        {"clockwise square, positive", {{{0, 0}, {0, 2}, {2, 2}, {2, 0}}}, kTessWindingPositive, 0},
        {"clockwise square, negative", {{{0, 0}, {0, 2}, {2, 2}, {2, 0}}}, kTessWindingNegative, 4},
        // A bow tie crosses itself: GLU adds the crossing point as a new vertex.
        {"bow tie", {{{0, 0}, {2, 2}, {2, 0}, {0, 2}}}, kTessWindingNonZero, 2},
        {"collinear only", {{{0, 0}, {1, 0}, {2, 0}}}, kTessWindingNonZero, 0},
        {"single point", {{{5, 5}}}, kTessWindingNonZero, 0},
        {"no contours", {}, kTessWindingNonZero, 0},
    };
    for (const Case& c : cases) {
        Result r = Tessellate(c.contours, c.rule);
        EXPECT_EQ(r.ok, 1) << c.name;
        EXPECT_NEAR(r.Area(), c.area, 1e-4) << c.name;
        EXPECT_EQ(r.elements.size() % 3, 0u) << c.name;
    }
}

TEST(Tessellator, VerticesAreUsedOnceInFirstUseOrder)
{
    Result r = Tessellate({kOuterCcw, kInnerCw});
    ASSERT_EQ(r.ok, 1);
    EXPECT_EQ(r.vertices.size(), 16u); // the eight input corners, each once
    int next = 0;
    for (int e : r.elements) {
        ASSERT_LE(e, next);
        if (e == next)
            ++next;
    }
    EXPECT_EQ(next, 8);
    // Nothing is drawn inside the hole.
    for (size_t t = 0; t < r.elements.size(); t += 3) {
        float cx = 0, cy = 0;
        for (int k = 0; k < 3; ++k) {
            cx += r.vertices[r.elements[t + k] * 2] / 3;
            cy += r.vertices[r.elements[t + k] * 2 + 1] / 3;
        }
        EXPECT_FALSE(cx > 1 && cx < 3 && cy > 1 && cy < 3);
    }
}

TEST(Tessellator, ReadsVerticesWithAStride)
{
    WidePoint square[4] = {{0, 0, {9, 9}}, {3, 0, {9, 9}}, {3, 3, {9, 9}}, {0, 3, {9, 9}}};
    Tessellator* tess = TessNewTessellator();
    TessAddContour(tess, 2, square, sizeof(WidePoint), 4);
    ASSERT_EQ(TessTessellate(tess, kTessWindingNonZero, kTessElementPolygons, 3, 2, nullptr), 1);
    EXPECT_EQ(TessGetElementCount(tess), 2);
    EXPECT_EQ(TessGetVertexCount(tess), 4);
    for (int i = 0; i < TessGetVertexCount(tess) * 2; ++i)
        EXPECT_TRUE(TessGetVertices(tess)[i] == 0 || TessGetVertices(tess)[i] == 3);
    // The contours were consumed: a second run has nothing to do.
    ASSERT_EQ(TessTessellate(tess, kTessWindingNonZero, kTessElementPolygons, 3, 2, nullptr), 1);
    EXPECT_EQ(TessGetElementCount(tess), 0);
    TessDeleteTessellator(tess);
}

TEST(Tessellator, RefusesWhatItCannotDo)
{
    EXPECT_EQ(Tessellate({kOuterCcw}, 42).ok, 0);
    EXPECT_EQ(Tessellate({kOuterCcw}, kTessWindingNonZero, 4).ok, 0);
    EXPECT_EQ(Tessellate({kOuterCcw}, kTessWindingNonZero, 3, 3).ok, 0);
    Result nan = Tessellate({{{0, 0}, {NAN, 0}, {1, 1}}});
    EXPECT_EQ(nan.ok, 0);
    EXPECT_TRUE(nan.elements.empty());
    EXPECT_EQ(TessTessellate(nullptr, kTessWindingNonZero, kTessElementPolygons, 3, 2, nullptr), 0);
    EXPECT_EQ(TessGetElementCount(nullptr), 0);
    TessDeleteTessellator(nullptr);
}
