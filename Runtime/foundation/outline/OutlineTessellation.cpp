#include "Runtime/foundation/outline/OutlineTessellation.h"

#include <algorithm>
#include <cmath>

#include "Platform/tess/Tessellator.h"
#include "Runtime/foundation/log/LogAssert.h"
#include "Runtime/foundation/math/Rect.h"
#include "Runtime/foundation/math/Vector2.h"

namespace {
const float kCollinearDistance = 1e-4f;
const float kMergeDistance = 1e-5f;
const size_t kMaxVertices = 65535;

float DistanceToSegment(const OutlinePoint& p, const OutlinePoint& a, const OutlinePoint& b)
{
    Vector2f ab(b.x - a.x, b.y - a.y);
    Vector2f ap(p.x - a.x, p.y - a.y);
    float t = Dot(ab, ap);
    if (t <= 0.0f)
        return Magnitude(ap);
    float lengthSq = SqrMagnitude(ab);
    if (t >= lengthSq)
        return Magnitude(Vector2f(p.x - b.x, p.y - b.y));
    Vector2f projected(a.x + ab.x * (t / lengthSq), a.y + ab.y * (t / lengthSq));
    return Magnitude(Vector2f(p.x - projected.x, p.y - projected.y));
}

bool OnSegment(const OutlinePoint& p, const OutlinePoint& a, const OutlinePoint& b)
{
    return DistanceToSegment(p, a, b) <= kCollinearDistance;
}

template <class T> void FreeStorage(dynamic_array<T>& array)
{
    dynamic_array<T> empty(array.get_label());
    array.swap(empty);
}

// Appends (x, y) as an index into vertices, reusing a vertex within the merge distance.
bool AppendVertex(float x, float y, dynamic_array<Vector2f>& vertices, dynamic_array<uint16_t>& indices)
{
    for (size_t v = 0; v < vertices.size(); ++v)
        if (std::fabs(vertices[v].x - x) <= kMergeDistance && std::fabs(vertices[v].y - y) <= kMergeDistance) {
            indices.push_back(static_cast<uint16_t>(v));
            return true;
        }
    if (vertices.size() >= kMaxVertices)
        return false;
    indices.push_back(static_cast<uint16_t>(vertices.size()));
    vertices.push_back(Vector2f(x, y));
    return true;
}
} // namespace

void RemoveCollinearOutlinePoints(OutlinePointArray& points)
{
    for (size_t q = 0; q + 2 < points.size(); ++q)
        while (q + 2 < points.size() && OnSegment(points[q + 1], points[q], points[q + 2]))
            points.erase(points.begin() + q + 1);
    if (points.size() >= 3 && OnSegment(points[0], points[points.size() - 1], points[1]))
        points.erase(points.begin());
    if (points.size() >= 3 && OnSegment(points[points.size() - 1], points[points.size() - 2], points[0]))
        points.erase(points.begin() + (points.size() - 1));
}

Outline CopyOutline(const OutlineSet& set, int32_t outlineIndex)
{
    if (outlineIndex < 0 || static_cast<size_t>(outlineIndex) >= set.m_Outlines.size()) {
        ErrorFormat("Sprite outline: outline index %d out of range (%d outlines)", outlineIndex,
                    static_cast<int>(set.m_Outlines.size()));
        return Outline();
    }
    Outline copy = set.m_Outlines[outlineIndex];
    RemoveCollinearOutlinePoints(copy.m_Points);
    return copy;
}

bool GetOutlineBounds(const OutlineSet& set, Rectf& outRect)
{
    if (set.m_Outlines.empty())
        return false;
    float minX = set.m_Outlines[0].m_MinX, minY = set.m_Outlines[0].m_MinY;
    float maxX = set.m_Outlines[0].m_MaxX, maxY = set.m_Outlines[0].m_MaxY;
    for (const Outline& outline : set.m_Outlines) {
        minX = std::min(minX, outline.m_MinX);
        minY = std::min(minY, outline.m_MinY);
        maxX = std::max(maxX, outline.m_MaxX);
        maxY = std::max(maxY, outline.m_MaxY);
    }
    outRect = Rectf(minX, minY, maxX - minX, maxY - minY);
    return true;
}

void TessellateOutlines(const OutlineSet& set, dynamic_array<Vector2f>& outVertices,
                        dynamic_array<uint16_t>& outIndices, bool snapToPixels)
{
    if (set.m_Outlines.empty())
        return;
    FreeStorage(outVertices);
    FreeStorage(outIndices);

    Tessellator* tess = TessNewTessellator();
    if (tess == nullptr) {
        ErrorString("Sprite outline: could not create a tessellator");
        return;
    }
    // The tessellator copies each contour as it is added.
    OutlinePointArray points(kMemLabelTempAlloc);
    for (const Outline& outline : set.m_Outlines) {
        points = outline.m_Points;
        RemoveCollinearOutlinePoints(points);
        if (!points.empty())
            TessAddContour(tess, 2, points.data(), sizeof(OutlinePoint), static_cast<int>(points.size()));
    }

    bool ok = TessTessellate(tess, kTessWindingNonZero, kTessElementPolygons, 3, 2, nullptr) != 0;
    if (!ok)
        ErrorString("Sprite outline: tessellation failed");
    const int elementCount = TessGetElementCount(tess);
    const int vertexCount = TessGetVertexCount(tess);
    const int* elements = TessGetElements(tess);
    const float* vertices = TessGetVertices(tess);
    for (int e = 0; ok && e < elementCount * 3; ++e) {
        int m = elements[e];
        if (m < 0 || m >= vertexCount) {
            ErrorString("Sprite outline: the tessellator returned an invalid vertex");
            ok = false;
        } else if (!AppendVertex(vertices[m * 2], vertices[m * 2 + 1], outVertices, outIndices)) {
            ErrorFormat("Sprite outline: the mesh needs more than %d vertices", static_cast<int>(kMaxVertices));
            ok = false;
        }
    }
    TessDeleteTessellator(tess);

    if (!ok) {
        FreeStorage(outVertices);
        FreeStorage(outIndices);
        return;
    }
    if (snapToPixels)
        for (Vector2f& v : outVertices) {
            v.x = std::floor(v.x + 0.5f);
            v.y = std::floor(v.y + 0.5f);
        }
}
