#include "Runtime/foundation/outline/OutlineSimplification.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>

#include "Runtime/foundation/math/Vector2.h"
#include "Runtime/foundation/outline/Outline.h"
#include "Runtime/foundation/outline/OutlineTracing.h"

namespace {
int32_t Wrap(int32_t index, int32_t n)
{
    return ((index % n) + n) % n;
}

Vector2f Position(const OutlinePoint& p)
{
    return Vector2f(p.x, p.y);
}

Vector2f Normal(const OutlinePoint& p)
{
    return Vector2f(p.normalX, p.normalY);
}

float Cross(const Vector2f& a, const Vector2f& b)
{
    return a.x * b.y - a.y * b.x;
}

// Distance in units in the last place between two floats, over the ordered integers.
int64_t UlpDistance(float a, float b)
{
    int32_t ia, ib;
    std::memcpy(&ia, &a, sizeof(ia));
    std::memcpy(&ib, &b, sizeof(ib));
    int64_t la = ia < 0 ? int64_t(INT32_MIN) - ia : ia;
    int64_t lb = ib < 0 ? int64_t(INT32_MIN) - ib : ib;
    return la > lb ? la - lb : lb - la;
}

// For a value that is not negative: negative zero and positive values within 10 ulps of
// zero count as zero.
bool IsZeroish(float v)
{
    return v >= 0.0f && UlpDistance(v, 0.0f) <= 10;
}

// The cross value of the triangle prev-cur-next around an index.
float TurnCross(const OutlinePointArray& p, int32_t index)
{
    const int32_t n = static_cast<int32_t>(p.size());
    const OutlinePoint& prev = p[Wrap(index - 1, n)];
    const OutlinePoint& cur = p[index];
    const OutlinePoint& next = p[Wrap(index + 1, n)];
    return (next.x - prev.x) * (cur.y - prev.y) - (next.y - prev.y) * (cur.x - prev.x);
}

void MarkNotCollapsible(OutlinePoint& p)
{
    p.collapseCost = -1.0f;
    p.collapseDistance = 0.0f;
}

void ClipPass(OutlinePointArray& points, int axis, bool keepAbove, float bound)
{
    const size_t n = points.size();
    if (n == 0)
        return;
    auto inside = [&](const OutlinePoint& p) {
        float c = axis == 0 ? p.x : p.y;
        return keepAbove ? c >= bound : c <= bound;
    };
    auto crossing = [&](const OutlinePoint& p1, const OutlinePoint& p2) {
        double k = (static_cast<double>(p2.y) - p1.y) / (static_cast<double>(p2.x) - p1.x);
        double e = p1.y - p1.x * k;
        if (axis == 0)
            return OutlinePoint(bound, static_cast<float>(e + k * bound));
        if (!std::isfinite(k))
            return OutlinePoint(p1.x, bound);
        return OutlinePoint(static_cast<float>((bound - e) / k), bound);
    };
    OutlinePointArray result(points.get_label());
    result.Reserve(n + n / 2 + 1);
    for (size_t j = 0; j < n; ++j) {
        const OutlinePoint& cur = points[j];
        const OutlinePoint& next = points[(j + 1) % n];
        bool curInside = inside(cur);
        if (inside(next)) {
            if (!curInside)
                result.push_back(crossing(next, cur));
            result.push_back(OutlinePoint(next.x, next.y));
        } else if (curInside)
            result.push_back(crossing(cur, next));
    }
    points.swap(result);
}

void QueueIndex(Outline& outline, int32_t index)
{
    outline.m_UpdateQueue.push_back(Wrap(index, static_cast<int32_t>(outline.m_Points.size())));
}
} // namespace

void CalculateOutlineTurn(Outline& outline, int32_t index)
{
    OutlinePointArray& p = outline.m_Points;
    const int32_t n = static_cast<int32_t>(p.size());
    if (n < 3)
        return;
    const OutlinePoint& prev = p[Wrap(index - 1, n)];
    const OutlinePoint& next = p[Wrap(index + 1, n)];
    float b = TurnCross(p, index);
    bool positive =
        b > 0.0f || (b == 0.0f && ((prev.y == next.y && next.x < prev.x) || (prev.y != next.y && prev.y < next.y)));
    p[index].turn = positive ? 1 : -1;
}

void CalculateDirectCollapseCost(Outline& outline, int32_t index)
{
    OutlinePointArray& p = outline.m_Points;
    if (p.size() < 3)
        return;
    float h = TurnCross(p, index);
    if (IsZeroish(h))
        p[index].collapseCost = 0.0f;
    else
        p[index].collapseCost = h >= 0.0f ? h : -1.0f;
    p[index].collapseDistance = 0.0f;
}

void CalculatePushCollapseCost(Outline& outline, int32_t index)
{
    OutlinePointArray& p = outline.m_Points;
    const int32_t n = static_cast<int32_t>(p.size());
    if (n < 5)
        return;
    OutlinePoint& point = p[index];
    const Vector2f prev = Position(p[Wrap(index - 1, n)]);
    const Vector2f cur = Position(point);
    const Vector2f next = Position(p[Wrap(index + 1, n)]);
    const Vector2f np = Normal(p[Wrap(index - 1, n)]);
    const Vector2f nn = Normal(p[Wrap(index + 1, n)]);

    float d = Dot(np, nn);
    if (d < 0.0f || IsZeroish(d) || UlpDistance(d, 1.0f) <= 10) {
        MarkNotCollapsible(point);
        return;
    }

    // J such that the segment prev + J np -> next + J nn passes through cur:
    // F J^2 - G J + H = 0.
    float f = np.y * nn.x - nn.y * np.x;
    float g = (nn.x - np.x) * (cur.y - prev.y) - (nn.y - np.y) * (cur.x - prev.x) + np.y * (prev.x - next.x) -
              np.x * (prev.y - next.y);
    float h = (prev.x - next.x) * (cur.y - prev.y) - (prev.y - next.y) * (cur.x - prev.x);
    float j;
    if (std::fabs(f) < 1e-5f) {
        if (std::fabs(g) <= 1e-5f) {
            MarkNotCollapsible(point);
            return;
        }
        j = h / g;
    } else {
        float disc = g * g - 4.0f * f * h;
        if (disc < 0.0f) {
            MarkNotCollapsible(point);
            return;
        }
        float root = std::sqrt(disc);
        float r1 = (g + root) * 0.5f / f;
        float r2 = (g - root) * 0.5f / f;
        j = r1 > 0.0f && r2 > 0.0f ? std::min(r1, r2) : std::max(r1, r2);
    }
    if (!(j >= 0.0f)) // also refuses NaN
    {
        MarkNotCollapsible(point);
        return;
    }
    if (IsZeroish(j))
        j = 0.0f;

    const Vector2f prevMoved = prev + np * j;
    const Vector2f nextMoved = next + nn * j;
    const Vector2f pm2 = Position(p[Wrap(index - 2, n)]);
    const Vector2f pp2 = Position(p[Wrap(index + 2, n)]);
    point.collapseCost = Cross(prevMoved - pm2, prev - pm2) + Cross(cur - prevMoved, prev - prevMoved) +
                         Cross(nextMoved - cur, next - cur) + Cross(pp2 - nextMoved, next - nextMoved);
    point.collapseDistance = j;
}

int32_t FindCheapestCollapse(const Outline& outline)
{
    int32_t best = -1;
    float bestValue = FLT_MAX;
    const OutlinePointArray& p = outline.m_Points;
    for (size_t i = 0; i < p.size(); ++i) {
        if (!(p[i].collapseCost >= 0.0f))
            continue;
        float value = p[i].collapseCost + p[i].error;
        if (value < bestValue) {
            bestValue = value;
            best = static_cast<int32_t>(i);
        }
    }
    return best;
}

namespace {
// skipPoint: edges ending or starting at this point index are not tested (-1: none).
bool SegmentCrossesOutlineExcept(const Outline& outline, const Vector2f& a, const Vector2f& b, int32_t skipPoint)
{
    const OutlinePointArray& p = outline.m_Points;
    const size_t n = p.size();
    for (size_t k = 1; k <= n; ++k) {
        if (static_cast<int32_t>(k - 1) == skipPoint || static_cast<int32_t>(k % n) == skipPoint)
            continue;
        const Vector2f e0 = Position(p[k - 1]);
        const Vector2f e1 = Position(p[k % n]);
        if (a == e0 || a == e1 || b == e0 || b == e1)
            continue;
        double c = (static_cast<double>(e1.y) - e0.y) * (static_cast<double>(b.x) - a.x) -
                   (static_cast<double>(e1.x) - e0.x) * (static_cast<double>(b.y) - a.y);
        if (std::fabs(c) < 1e-5)
            continue;
        double m = ((static_cast<double>(a.y) - e0.y) * (static_cast<double>(b.x) - a.x) -
                    (static_cast<double>(a.x) - e0.x) * (static_cast<double>(b.y) - a.y)) /
                   c;
        double o = ((static_cast<double>(e1.x) - e0.x) * (static_cast<double>(a.y) - e0.y) -
                    (static_cast<double>(e1.y) - e0.y) * (static_cast<double>(a.x) - e0.x)) /
                   c;
        if (m >= 0.0 && m <= 1.0 && o >= 0.0 && o <= 1.0)
            return true;
    }
    return false;
}
} // namespace

bool SegmentCrossesOutline(const Outline& outline, const Vector2f& a, const Vector2f& b)
{
    return SegmentCrossesOutlineExcept(outline, a, b, -1);
}

bool CollapseCheapestPoint(Outline& outline)
{
    OutlinePointArray& p = outline.m_Points;
    const int32_t n = static_cast<int32_t>(p.size());
    if (n < 5)
        return false;
    int32_t chosen = -1;
    for (int32_t attempt = 0; attempt < n && chosen < 0; ++attempt) {
        int32_t i = FindCheapestCollapse(outline);
        if (i < 0)
            return false;
        OutlinePoint& point = p[i];
        OutlinePoint& prev = p[Wrap(i - 1, n)];
        OutlinePoint& next = p[Wrap(i + 1, n)];
        if (point.turn < 1) {
            const float t = point.collapseDistance;
            const Vector2f prevMoved = Position(prev) + Normal(prev) * t;
            const Vector2f nextMoved = Position(next) + Normal(next) * t;
            const Vector2f pm2 = Position(p[Wrap(i - 2, n)]);
            const Vector2f pp2 = Position(p[Wrap(i + 2, n)]);
            // The two edges at the collapsing point go away with it; the new edge passes
            // through that point, so testing them would only decide by rounding.
            if (SegmentCrossesOutlineExcept(outline, pm2, prevMoved, i) ||
                SegmentCrossesOutlineExcept(outline, prevMoved, nextMoved, i) ||
                SegmentCrossesOutlineExcept(outline, nextMoved, pp2, i)) {
                point.collapseCost = -1.0f;
                continue;
            }
            prev.x = prevMoved.x;
            prev.y = prevMoved.y;
            next.x = nextMoved.x;
            next.y = nextMoved.y;
            prev.error += point.collapseCost;
            next.error += point.collapseCost;
            QueueIndex(outline, i - 2);
            QueueIndex(outline, i - 1);
            QueueIndex(outline, i + 1);
            QueueIndex(outline, i + 2);
        } else {
            if (SegmentCrossesOutline(outline, Position(prev), Position(next))) {
                point.collapseCost = -1.0f;
                continue;
            }
            prev.error += point.collapseCost;
            next.error += point.collapseCost;
            QueueIndex(outline, i - 1);
            QueueIndex(outline, i + 1);
        }
        chosen = i;
    }
    if (chosen < 0)
        return false;
    p.erase(p.begin() + chosen);
    for (int32_t& queued : outline.m_UpdateQueue)
        if (queued > chosen)
            --queued;
    return true;
}

void ClipOutlineToBounds(Outline& outline)
{
    ClipPass(outline.m_Points, 0, true, outline.m_MinX);
    ClipPass(outline.m_Points, 0, false, outline.m_MaxX);
    ClipPass(outline.m_Points, 1, true, outline.m_MinY);
    ClipPass(outline.m_Points, 1, false, outline.m_MaxY);
}

void SimplifyOutline(Outline& outline, float simplification)
{
    outline.m_Points = outline.m_SourcePoints;
    outline.m_UpdateQueue.clear();
    const int32_t n = static_cast<int32_t>(outline.m_Points.size());
    if (n >= 5) {
        float s = simplification >= 0.0f ? std::min(simplification, 1.0f) : 0.0f;
        int32_t target = std::max(5, static_cast<int32_t>(static_cast<float>(n) * (1.0f - s)));
        for (int32_t i = 0; i < n; ++i)
            outline.m_UpdateQueue.push_back(i);
        for (;;) {
            const int32_t count = static_cast<int32_t>(outline.m_Points.size());
            for (int32_t index : outline.m_UpdateQueue) {
                CalculateOutlineNormal(outline, index);
                CalculateOutlineTurn(outline, index);
            }
            for (int32_t index : outline.m_UpdateQueue) {
                if (outline.m_Points[index].turn < 1)
                    CalculatePushCollapseCost(outline, index);
                else
                    CalculateDirectCollapseCost(outline, index);
            }
            outline.m_UpdateQueue.clear();
            if (!CollapseCheapestPoint(outline) || count <= target)
                break;
        }
    }
    if (outline.m_Sign == kOutlineSignSolid)
        ClipOutlineToBounds(outline);
}

float CalculateAutoSimplification(const OutlineSet& set, float netArea)
{
    float total = 0.0f;
    for (const Outline& outline : set.m_Outlines)
        total += outline.m_Sign == kOutlineSignHole ? 2.0f : static_cast<float>(outline.m_Points.size()) - 2.0f;
    float result = 1.0f - 0.00040690103f * netArea / total;
    if (!(result >= 0.0f)) // also 0/0 when nothing was traced
        return 0.0f;
    return std::min(result, 1.0f);
}
