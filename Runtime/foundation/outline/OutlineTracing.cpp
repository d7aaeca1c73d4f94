#include "Runtime/foundation/outline/OutlineTracing.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "Runtime/foundation/log/LogAssert.h"
#include "Runtime/foundation/math/Vector2.h"
#include "Runtime/foundation/outline/OutlineSimplification.h"

namespace {
// The eight neighbour steps, turning from west through (-1, -1) to (-1, 1).
const int32_t kStepX[8] = {-1, -1, 0, 1, 1, 1, 0, -1};
const int32_t kStepY[8] = {0, -1, -1, -1, 0, 1, 1, 1};

int Sign(float v)
{
    return v > 0.0f ? 1 : (v < 0.0f ? -1 : 0);
}

// Direction label of the step from a to b; neighbouring directions differ by 1 mod 8.
int DirectionLabel(const OutlinePoint& a, const OutlinePoint& b)
{
    return (OutlineStepNumber(a.x - b.x, a.y - b.y) + 1) % 8;
}

bool LabelsAdjacent(int a, int b)
{
    int d = (a - b + 8) % 8;
    return d <= 1 || d == 7;
}

Vector2f Normalized(float x, float y)
{
    float length = std::sqrt(x * x + y * y);
    if (length <= 1e-5f)
        return Vector2f(0.0f, 0.0f);
    return Vector2f(x / length, y / length);
}

// Appends the points of (a, b] that lie further than about half a pixel from the chord
// a-b, recursively splitting at the furthest one. Written with an explicit stack of
// right ends so that long outlines cannot exhaust the call stack.
void ReduceOutlineSegment(const OutlinePointArray& points, int32_t a, int32_t b, dynamic_array<int32_t>& kept)
{
    const int32_t n = static_cast<int32_t>(points.size());
    dynamic_array<int32_t> ends(kMemLabelTempAlloc);
    ends.push_back(b);
    while (!ends.empty()) {
        int32_t end = ends.back();
        bool done = end == a || end == (a + 1) % n;
        int32_t furthest = a;
        if (!done) {
            const OutlinePoint& pa = points[a];
            const OutlinePoint& pb = points[end];
            double lineA = static_cast<double>(pa.y) - pb.y;
            double lineB = static_cast<double>(pb.x) - pa.x;
            double lineC = -(pa.x * lineA) - pa.y * lineB;
            double best = -1.0;
            for (int32_t i = a;; i = (i + 1) % n) {
                double value = std::fabs(lineA * points[i].x + lineB * points[i].y + lineC);
                if (value > best) {
                    best = value;
                    furthest = i;
                }
                if (i == end)
                    break;
            }
            done = !(best > std::max(std::fabs(lineA), std::fabs(lineB)) * 0.5);
        }
        if (done) {
            kept.push_back(end);
            a = end;
            ends.pop_back();
        } else
            ends.push_back(furthest);
    }
}
} // namespace

int OutlineStepNumber(float dx, float dy)
{
    int sx = Sign(dx), sy = Sign(dy);
    for (int i = 0; i < 8; ++i)
        if (kStepX[i] == sx && kStepY[i] == sy)
            return i;
    return -1;
}

bool FindNextContourPoint(const OutlineSet& set, OutlineGridPoint previous, OutlineGridPoint current,
                          OutlineGridPoint& outNext)
{
    int k = OutlineStepNumber(static_cast<float>(previous.x - current.x), static_cast<float>(previous.y - current.y));
    if (k < 0)
        return false;
    for (int i = 0; i < 8; ++i) {
        int step = (k + 1 + i) % 8;
        OutlineGridPoint candidate{current.x + kStepX[step], current.y + kStepY[step]};
        if (TestGridPoint(set.m_WorkingGrid, candidate.x, candidate.y)) {
            outNext = candidate;
            return true;
        }
    }
    return false;
}

void EraseContourFromGrid(OutlineSet& set, const OutlinePointArray& points)
{
    OutlineGrid& grid = set.m_WorkingGrid;
    const size_t n = points.size();
    if (n == 0)
        return;
    const int32_t x0 = static_cast<int32_t>(points[0].x);
    int32_t prevY = static_cast<int32_t>(points[n - 1].y);
    size_t i = 0;
    while (i < n) {
        int32_t cx = static_cast<int32_t>(points[i].x);
        int32_t cy = static_cast<int32_t>(points[i].y);
        ++i;
        // Over the run of points on this row: the crossing is its right end when the
        // outline came from the row above, its left end when it came from below.
        for (; i < n && static_cast<int32_t>(points[i].y) == cy; ++i) {
            int32_t x = static_cast<int32_t>(points[i].x);
            if ((x > cx && prevY < cy) || (x < cx && prevY > cy))
                cx = x;
        }
        // A run that turns back to the row it came from is no crossing.
        bool turnsBack = i < n && prevY != cy && static_cast<int32_t>(points[i].y) == prevY;
        if (!turnsBack)
            for (int32_t x = std::min(cx, x0); x < std::max(cx, x0); ++x)
                ToggleGridPoint(grid, x, cy);
        prevY = cy;
    }
    for (size_t k = 0; k < n; ++k)
        ClearGridPoint(grid, static_cast<int32_t>(points[k].x), static_cast<int32_t>(points[k].y));
}

bool TraceNextContour(OutlineSet& set, OutlinePointArray& outPoints, int32_t& outSign, float& outArea)
{
    const OutlineGrid& grid = set.m_WorkingGrid;
    // A trace cannot take more steps than there are (point, direction) states.
    const size_t maxSteps = 8 * static_cast<size_t>(grid.m_Width) * static_cast<size_t>(grid.m_Height) + 8;
    for (;;) {
        int64_t first = FindFirstGridPoint(grid);
        if (first < 0)
            return false;
        OutlineGridPoint start{static_cast<int32_t>(first % grid.m_Width), static_cast<int32_t>(first / grid.m_Width)};
        // A set working point that the traced grid lacks was set by erasing an
        // enclosing outline: it lies in a hole.
        int32_t sign = TestGridPoint(set.m_TracedGrid, start.x, start.y) ? kOutlineSignSolid : kOutlineSignHole;

        outPoints.clear();
        OutlineGridPoint previous{start.x - 1, start.y};
        OutlineGridPoint current = start;
        int64_t twiceArea = 0; // exact in integers
        for (;;) {
            outPoints.emplace_back(static_cast<float>(current.x), static_cast<float>(current.y));
            OutlineGridPoint next;
            if (!FindNextContourPoint(set, previous, current, next))
                break;
            twiceArea += static_cast<int64_t>(current.x) * next.y - static_cast<int64_t>(current.y) * next.x;
            if (next == start)
                break;
            if (outPoints.size() >= maxSteps) {
                ErrorString("Sprite outline: contour does not close; tracing stopped");
                break;
            }
            previous = current;
            current = next;
        }
        EraseContourFromGrid(set, outPoints);

        float area = static_cast<float>(static_cast<double>(twiceArea) * 0.5);
        if (std::fabs(area) < 4.0f)
            continue;
        if ((area < 0.0f && sign == kOutlineSignSolid) || (area > 0.0f && sign == kOutlineSignHole))
            std::reverse(outPoints.begin(), outPoints.end());
        outSign = sign;
        outArea = std::fabs(area);
        return true;
    }
}

void CalculateOutlineNormal(Outline& outline, int32_t index)
{
    OutlinePointArray& p = outline.m_Points;
    const int32_t n = static_cast<int32_t>(p.size());
    if (n < 3)
        return;
    const OutlinePoint& prev = p[(index + n - 1) % n];
    OutlinePoint& cur = p[index];
    const OutlinePoint& next = p[(index + 1) % n];
    // perp(x, y) = (-y, x)
    Vector2f na = Normalized(-(prev.y - cur.y), prev.x - cur.x);
    Vector2f nb = Normalized(-(cur.y - next.y), cur.x - next.x);
    Vector2f normal = Normalized(na.x + nb.x, na.y + nb.y);
    cur.normalX = normal.x;
    cur.normalY = normal.y;
}

void ReduceOutline(Outline& outline)
{
    OutlinePointArray& p = outline.m_Points;
    const int32_t n = static_cast<int32_t>(p.size());
    if (n < 3)
        return;

    // Corners: where the steps leave the run of directions opened after the previous one.
    dynamic_array<int32_t> corners(kMemLabelTempAlloc);
    corners.push_back(0);
    bool seen[8] = {};
    int seenCount = 0;
    int runLabel = -1;
    for (int32_t i = 0; i < n; ++i) {
        const OutlinePoint& a = p[i];
        const OutlinePoint& b = p[(i + 1) % n];
        if (a.x == b.x && a.y == b.y)
            continue;
        int label = DirectionLabel(a, b);
        if (!seen[label]) {
            seen[label] = true;
            ++seenCount;
        }
        if (runLabel < 0)
            runLabel = label;
        else if (!LabelsAdjacent(label, runLabel) || seenCount >= 3) {
            corners.push_back(i);
            std::fill(seen, seen + 8, false);
            seenCount = 0;
            runLabel = -1;
        }
    }

    dynamic_array<int32_t> kept(kMemLabelTempAlloc);
    for (size_t c = 0; c < corners.size(); ++c)
        ReduceOutlineSegment(p, corners[c], corners[(c + 1) % corners.size()], kept);

    OutlinePointArray reduced(p.get_label());
    reduced.Reserve(kept.size());
    for (int32_t index : kept)
        reduced.push_back(p[index]);
    p.swap(reduced);
}

void UpdateOutlineBounds(Outline& outline)
{
    float minX = FLT_MAX, minY = FLT_MAX, maxX = FLT_MIN, maxY = FLT_MIN;
    for (const OutlinePoint& q : outline.m_Points) {
        minX = std::min(minX, q.x);
        minY = std::min(minY, q.y);
        maxX = std::max(maxX, q.x);
        maxY = std::max(maxY, q.y);
    }
    const float w = static_cast<float>(outline.m_Width), h = static_cast<float>(outline.m_Height);
    outline.m_MinX = minX < 0.0f ? 0.0f : std::min(minX, w);
    outline.m_MinY = minY < 0.0f ? 0.0f : std::min(minY, h);
    outline.m_MaxX = maxX < 0.0f ? 0.0f : std::min(maxX, w);
    outline.m_MaxY = maxY < 0.0f ? 0.0f : std::min(maxY, h);
}

void SetOutlineSize(Outline& outline, int32_t width, int32_t height)
{
    outline.m_Width = width;
    outline.m_Height = height;
    UpdateOutlineBounds(outline);
}

Outline MakeOutline(const OutlinePointArray& points, int32_t width, int32_t height, int32_t sign, float area)
{
    Outline outline;
    outline.m_Points = points;
    outline.m_Width = width;
    outline.m_Height = height;
    outline.m_Sign = sign;
    outline.m_Area = area;
    ReduceOutline(outline);
    const int32_t n = static_cast<int32_t>(outline.m_Points.size());
    if (n >= 3) {
        // All normals first, from the unmoved points; then grow by one pixel along them.
        for (int32_t i = 0; i < n; ++i)
            CalculateOutlineNormal(outline, i);
        for (OutlinePoint& q : outline.m_Points) {
            q.x += q.normalX * 1.0f;
            q.y += q.normalY * 1.0f;
        }
    }
    UpdateOutlineBounds(outline);
    outline.m_SourcePoints = outline.m_Points;
    return outline;
}

void GenerateOutlines(OutlineSet& set, const ColorRGBA32* pixels, int32_t width, int32_t height, int32_t extrude,
                      float simplification)
{
    set.m_Outlines.clear();
    BuildOutlineGrid(pixels, width, height, extrude, set.m_TracedGrid);
    set.m_WorkingGrid = set.m_TracedGrid;

    OutlinePointArray points(kMemLabelDefault);
    int32_t sign = 0;
    float area = 0.0f;
    float netArea = 0.0f;
    const float smallHole = static_cast<float>(width) * static_cast<float>(height) * 0.25f;
    while (TraceNextContour(set, points, sign, area)) {
        if (simplification < 0.0f && sign == kOutlineSignHole && area < smallHole)
            continue;
        set.m_Outlines.push_back(MakeOutline(points, width, height, sign, area));
        netArea += sign == kOutlineSignSolid ? area : -area;
    }

    if (simplification < 0.0f)
        simplification = CalculateAutoSimplification(set, netArea);
    for (Outline& outline : set.m_Outlines)
        SimplifyOutline(outline, simplification);

    for (Outline& outline : set.m_Outlines)
        for (OutlinePoint& q : outline.m_Points) {
            q.x = std::floor(q.x + 0.5f);
            q.y = std::floor(q.y + 0.5f);
        }
}
