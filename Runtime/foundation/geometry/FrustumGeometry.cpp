#include "Runtime/foundation/geometry/FrustumGeometry.h"

#include <cmath>

#include "Runtime/foundation/containers/dynamic_array.h"
#include "Runtime/foundation/geometry/Intersection.h"
#include "Runtime/foundation/geometry/Plane.h"
#include "Runtime/foundation/log/LogAssert.h"
#include "Runtime/foundation/math/Matrix4x4.h"
#include "Runtime/foundation/math/MinMaxAABB.h"

const uint8_t kFrustumFaceIndices[6][4] = {
    {0, 1, 2, 3}, // near
    {7, 6, 5, 4}, // far
    {0, 3, 7, 4}, // left
    {1, 5, 6, 2}, // right
    {4, 5, 1, 0}, // bottom
    {6, 7, 3, 2}, // top
};

namespace {
// Clip-space corner signs in frustum order.
const float kFrustumCornerSigns[8][3] = {
    {-1, -1, -1}, {1, -1, -1}, {1, 1, -1}, {-1, 1, -1}, {-1, -1, 1}, {1, -1, 1}, {1, 1, 1}, {-1, 1, 1},
};

// M * (p, 1) divided by its w; (0, 0, 0) when w is (nearly) 0.
Vector3f ProjectPoint(const Matrix4x4f& m, const Vector3f& p)
{
    const float w = m.Get(3, 0) * p.x + m.Get(3, 1) * p.y + m.Get(3, 2) * p.z + m.Get(3, 3);
    if (!(std::fabs(w) > 1e-7f))
        return Vector3f::zero;
    return m.MultiplyPoint3(p) * (1.0f / w);
}

Vector3f LerpPoints(const Vector3f& p, const Vector3f& q, float t)
{
    return q * t + p * (1.0f - t);
}
} // namespace

void GetFrustumPoints(const Matrix4x4f& clipToWorld, Vector3f* outPoints8)
{
    for (int i = 0; i < 8; ++i) {
        const float* s = kFrustumCornerSigns[i];
        outPoints8[i] = ProjectPoint(clipToWorld, Vector3f(s[0], s[1], s[2]));
    }
}

void GetFrustumSlicePoints(const Vector3f* points8, float nearFraction, float farFraction, Vector3f* outPoints8)
{
    // Read all inputs first so that the output may be the input array.
    Vector3f slice[8];
    for (int i = 0; i < 4; ++i) {
        slice[i] = LerpPoints(points8[i], points8[i + 4], nearFraction);
        slice[i + 4] = LerpPoints(points8[i], points8[i + 4], farFraction);
    }
    for (int i = 0; i < 8; ++i)
        outPoints8[i] = slice[i];
}

void CalculateFrustumBoundingSphere(const Vector3f* points8, Vector3f& outCenter, float& outRadius)
{
    const Vector3f p[4] = {points8[0], points8[3], points8[5], points8[7]};

    // The far diagonal's sphere, then the near one's, before the sphere through all four.
    const Vector3f farCenter = (p[2] + p[3]) * 0.5f;
    const float farSqrRadius = SqrMagnitude(p[2] - farCenter);
    if (SqrMagnitude(p[0] - farCenter) <= farSqrRadius && SqrMagnitude(p[1] - farCenter) <= farSqrRadius) {
        outCenter = farCenter;
        outRadius = std::sqrt(farSqrRadius);
        return;
    }
    const Vector3f nearCenter = (p[0] + p[1]) * 0.5f;
    const float nearSqrRadius = SqrMagnitude(p[0] - nearCenter);
    if (SqrMagnitude(p[2] - nearCenter) <= nearSqrRadius && SqrMagnitude(p[3] - nearCenter) <= nearSqrRadius) {
        outCenter = nearCenter;
        outRadius = std::sqrt(nearSqrRadius);
        return;
    }
    CalculateSphereFrom4Points(p, outCenter, outRadius);
}

namespace {
// Determinant of the 4x4 matrix whose row i is rows[i].
float Determinant4Rows(const float rows[4][4])
{
    Matrix4x4f m;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            m.Get(r, c) = rows[r][c];
    return m.Determinant();
}
} // namespace

void CalculateSphereFrom4Points(const Vector3f* points4, Vector3f& outCenter, float& outRadius)
{
    float rowsA[4][4], rowsX[4][4], rowsY[4][4], rowsZ[4][4], rowsC[4][4];
    for (int i = 0; i < 4; ++i) {
        const Vector3f& p = points4[i];
        const float sqr = p.x * p.x + p.y * p.y + p.z * p.z;
        const float a[4] = {p.x, p.y, p.z, 1.0f};
        const float x[4] = {sqr, p.y, p.z, 1.0f};
        const float y[4] = {p.x, sqr, p.z, 1.0f};
        const float z[4] = {p.x, p.y, sqr, 1.0f};
        const float c[4] = {sqr, p.x, p.y, p.z};
        for (int k = 0; k < 4; ++k) {
            rowsA[i][k] = a[k];
            rowsX[i][k] = x[k];
            rowsY[i][k] = y[k];
            rowsZ[i][k] = z[k];
            rowsC[i][k] = c[k];
        }
    }
    const float a = Determinant4Rows(rowsA);
    const float dx = Determinant4Rows(rowsX);
    const float dy = Determinant4Rows(rowsY);
    const float dz = Determinant4Rows(rowsZ);
    const float c = Determinant4Rows(rowsC);

    if (a != 0.0f) {
        const Vector3f center(static_cast<float>(dx * 0.5 / a), static_cast<float>(dy * 0.5 / a),
                              static_cast<float>(dz * 0.5 / a));
        const float radius = std::sqrt(SqrMagnitude(center) - c / a);
        if (std::isfinite(center.x) && std::isfinite(center.y) && std::isfinite(center.z) && std::isfinite(radius)) {
            outCenter = center;
            outRadius = radius;
            return;
        }
    }

    // Coplanar points have no sphere through them: take the sphere around their bounding box's
    // centre that reaches the farthest point.
    MinMaxAABB bounds;
    for (int i = 0; i < 4; ++i)
        bounds.Encapsulate(points4[i]);
    const Vector3f center = bounds.GetCenter();
    float sqrRadius = 0.0f;
    for (int i = 0; i < 4; ++i) {
        const float d = SqrMagnitude(points4[i] - center);
        sqrRadius = d > sqrRadius ? d : sqrRadius;
    }
    outCenter = center;
    outRadius = std::sqrt(sqrRadius);
}

void CalculatePyramidPoints(const Matrix4x4f& m, float distance, float divisor, Vector3f* outPoints5)
{
    const float h = distance / divisor;
    outPoints5[0] = m.GetPosition();
    outPoints5[1] = m.MultiplyPoint3(Vector3f(-h, -h, distance));
    outPoints5[2] = m.MultiplyPoint3(Vector3f(h, -h, distance));
    outPoints5[3] = m.MultiplyPoint3(Vector3f(h, h, distance));
    outPoints5[4] = m.MultiplyPoint3(Vector3f(-h, h, distance));
}

void CalculateProjectedBounds(const Vector3f* faceVertices, const uint8_t* faceVertexCounts, uint8_t faceCount,
                              const Plane& clipPlane, const Matrix4x4f& m, MinMaxAABB& bounds)
{
    const int kMaxFaceVertices = 64;
    Vector3f clipped[2 * kMaxFaceVertices];
    Vector3f cuts[2 * kMaxFaceVertices];

    const Vector3f* face = faceVertices;
    for (int f = 0; f < faceCount; face += faceVertexCounts[f], ++f) {
        const uint8_t count = faceVertexCounts[f];
        if (count > kMaxFaceVertices) {
            ErrorFormat("CalculateProjectedBounds: face %d has %d vertices, at most %d are supported", f, count,
                        kMaxFaceVertices);
            continue;
        }
        // The cut points are not needed here: restart their list for every face.
        uint8_t cutCount = 0;
        uint8_t clippedCount = 0;
        if (!ClipPolygonByPlane(count, face, clipPlane, clippedCount, clipped, cutCount, cuts))
            continue;
        for (int i = 0; i < clippedCount; ++i)
            bounds.Encapsulate(ProjectPoint(m, clipped[i]));
    }

    for (int i = 0; i < 2; ++i) {
        if (bounds.m_Min[i] < -1.0f)
            bounds.m_Min[i] = -1.0f;
        if (bounds.m_Max[i] > 1.0f)
            bounds.m_Max[i] = 1.0f;
    }
}

namespace {
// A list of polygons in fixed storage: vertices back to back, one count per polygon.
struct PolygonList
{
    static const int kMaxPolygons = 128;
    static const int kMaxVertices = 256;

    Vector3f m_Vertices[kMaxVertices];
    uint8_t m_Counts[kMaxPolygons];
    int m_PolygonCount = 0;
    int m_VertexCount = 0;

    void Clear()
    {
        m_PolygonCount = 0;
        m_VertexCount = 0;
    }
    bool HasRoom(int vertexCount) const
    {
        return m_PolygonCount < kMaxPolygons && m_VertexCount + vertexCount <= kMaxVertices;
    }
    void Add(const Vector3f* vertices, int count)
    {
        for (int i = 0; i < count; ++i)
            m_Vertices[m_VertexCount + i] = vertices[i];
        Commit(count);
    }
    void Commit(int count)
    {
        m_Counts[m_PolygonCount++] = static_cast<uint8_t>(count);
        m_VertexCount += count;
    }
};

// Exit parameter of the ray origin + t * rayDirection, t in [0, 1e30], from the box, by slabs
// z, y, x. False when the ray misses the box.
bool RayExitFromBox(const Vector3f& origin, const Vector3f& rayDirection, const MinMaxAABB& box, float& outTMax)
{
    float tMin = 0.0f;
    float tMax = 1e30f;
    for (int axis = 2; axis >= 0; --axis) {
        const float d = rayDirection[axis];
        const float o = origin[axis];
        if (std::fabs(d) <= 1e-10f) {
            if (o < box.m_Min[axis] || o > box.m_Max[axis])
                return false;
            continue;
        }
        float t0 = (box.m_Min[axis] - o) / d;
        float t1 = (box.m_Max[axis] - o) / d;
        if (t0 > t1) {
            const float t = t0;
            t0 = t1;
            t1 = t;
        }
        tMin = t0 > tMin ? t0 : tMin;
        tMax = t1 < tMax ? t1 : tMax;
        if (tMin > tMax)
            return false;
    }
    outTMax = tMax;
    return true;
}
} // namespace

void ClipFrustumToBoxAndExtrude(const Vector3f* points8, const Vector3f& direction, const MinMaxAABB& box,
                                dynamic_array<Vector3f>& outPoints)
{
    PolygonList lists[2];
    Vector3f cuts[256];

    PolygonList* src = &lists[0];
    PolygonList* dst = &lists[1];
    for (const uint8_t* face : kFrustumFaceIndices) {
        const Vector3f quad[4] = {points8[face[0]], points8[face[1]], points8[face[2]], points8[face[3]]};
        src->Add(quad, 4);
    }

    const Plane boxPlanes[6] = {
        Plane(0, 1, 0, -box.m_Min.y), Plane(0, -1, 0, box.m_Max.y), Plane(1, 0, 0, -box.m_Min.x),
        Plane(-1, 0, 0, box.m_Max.x), Plane(0, 0, 1, -box.m_Min.z), Plane(0, 0, -1, box.m_Max.z),
    };

    bool overflow = false;
    for (int t = 0; t < 6; ++t) {
        dst->Clear();
        uint8_t cutCount = 0;
        const Vector3f* polygon = src->m_Vertices;
        for (int p = 0; p < src->m_PolygonCount; polygon += src->m_Counts[p], ++p) {
            const int count = src->m_Counts[p];
            // A clip emits at most two vertices and one cut point per input edge; keep one
            // polygon slot free for the cap.
            if (!dst->HasRoom(2 * count) || dst->m_PolygonCount + 1 >= PolygonList::kMaxPolygons ||
                cutCount + count > 255) {
                overflow = true;
                continue;
            }
            uint8_t clippedCount = 0;
            if (ClipPolygonByPlane(static_cast<uint8_t>(count), polygon, boxPlanes[t], clippedCount,
                                   dst->m_Vertices + dst->m_VertexCount, cutCount, cuts))
                dst->Commit(clippedCount);
        }
        // The cut points close the solid on this plane; the last plane needs no cap.
        if (t < 5 && cutCount > 0) {
            if (dst->HasRoom(cutCount))
                dst->Add(cuts, cutCount);
            else
                overflow = true;
        }
        PolygonList* swap = src;
        src = dst;
        dst = swap;
    }
    if (overflow)
        ErrorString("ClipFrustumToBoxAndExtrude: clip scratch space exhausted, the volume is incomplete");

    if (src->m_VertexCount == 0)
        return;

    outPoints.Reserve(outPoints.size() + 2 * static_cast<size_t>(src->m_VertexCount));
    const Vector3f rayDirection = -direction;
    for (int i = 0; i < src->m_VertexCount; ++i) {
        const Vector3f& v = src->m_Vertices[i];
        outPoints.push_back(v);
        float tMax;
        if (RayExitFromBox(v, rayDirection, box, tMax) && tMax >= 0.0f)
            outPoints.push_back(v - direction * tMax);
    }
}
