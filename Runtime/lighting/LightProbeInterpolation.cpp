// The walk through the probe tetrahedralization and the weights of inner tetrahedra and of
// the outer cells beyond the hull, whose triangles are pushed out along the hull rays.
#include <cmath>

#include "Runtime/foundation/log/LogAssert.h"
#include "Runtime/foundation/utility/StringUtility.h"
#include "Runtime/lighting/LightProbes.h"

namespace {

// The real root of t^3 + A t^2 + B t + C, in double precision.
double SolveCubic(double a, double b, double c)
{
    const double k = a / 3.0;
    const double p = b / 3.0 - k * k;
    const double q = k * k * k - k * b / 2.0 + c / 2.0;
    const double d = p * p * p + q * q;
    if (d >= 0.0) {
        const double u = std::sqrt(d) - q;
        const double r = u <= 0.0 ? -std::cbrt(-u) : std::cbrt(u);
        // p = q = 0 gives r = 0: the root is -k.
        if (r == 0.0)
            return -k;
        return r - p / r - k;
    }
    const double m = std::sqrt(-p * p * p);
    const double phi = std::acos(-q / m);
    const double r = std::cbrt(m);
    return (r - p / r) * std::cos(phi / 3.0) - k;
}

double SolveQuadratic(double a, double b, double c)
{
    if (std::fabs(a) < 1e-5)
        return std::fabs(b) > 1e-5 ? -c / b : 0.0;
    const double discriminant = b * b - 4.0 * a * c;
    if (discriminant < 0.0)
        return 0.0;
    return (std::sqrt(discriminant) - b) * 0.5 / a;
}

float Row(const Matrix3x4f& m, int row, const Vector3f& v, float w)
{
    return m.Get(row, 0) * v.x + m.Get(row, 1) * v.y + m.Get(row, 2) * v.z + m.Get(row, 3) * w;
}

// Barycentric coordinates of p in (a, b, c), in the coordinate plane where the triangle's
// normal is largest.
void PlanarBarycentric(const Vector3f& p, const Vector3f& a, const Vector3f& b, const Vector3f& c, float weights[4])
{
    const Vector3f n = Cross(b - a, c - a);
    const float ax = std::fabs(n.x), ay = std::fabs(n.y), az = std::fabs(n.z);
    int u = 1, v = 2; // drop x
    if (ay > ax && ay >= az) {
        u = 0;
        v = 2;
    } else if (az > ax && az > ay) {
        u = 0;
        v = 1;
    }
    auto cross2 = [u, v](const Vector3f& e, const Vector3f& f) { return e[u] * f[v] - e[v] * f[u]; };
    const float area = cross2(b - a, c - a);
    if (area == 0.0f) {
        weights[0] = 1.0f;
        weights[1] = weights[2] = weights[3] = 0.0f;
        return;
    }
    weights[0] = cross2(b - p, c - p) / area;
    weights[1] = cross2(c - p, a - p) / area;
    weights[2] = 1.0f - weights[0] - weights[1];
    weights[3] = 0.0f;
}

} // namespace

bool LightProbeData::IsValidTetrahedron(int32_t index) const
{
    const int32_t cells = static_cast<int32_t>(m_Tetrahedralization.m_Tetrahedra.size());
    if (index < 0 || index >= cells)
        return false;
    const Tetrahedron& t = m_Tetrahedralization.m_Tetrahedra[static_cast<size_t>(index)];
    const int32_t probes = GetProbeCount();
    const bool outer = t.indices[3] < 0;
    if (outer && t.indices[3] != -1 && t.indices[3] != -2)
        return false;
    for (int k = 0; k < (outer ? 3 : 4); ++k)
        if (t.indices[k] < 0 || t.indices[k] >= probes)
            return false;
    if (outer)
        for (int k = 0; k < 3; ++k)
            if (static_cast<size_t>(t.indices[k]) >= m_Tetrahedralization.m_HullRays.size())
                return false;
    for (int k = 0; k < 4; ++k)
        if (t.neighbors[k] < -1 || t.neighbors[k] >= cells)
            return false;
    return true;
}

bool LightProbeData::FindTetrahedron(const Vector3f& point, int32_t& hint, float weights[4], float& t) const
{
    const int32_t cells = static_cast<int32_t>(m_Tetrahedralization.m_Tetrahedra.size());
    if (cells == 0) {
        hint = -1;
        return false;
    }
    if (hint < 0 || hint >= cells)
        hint = 0;
    int32_t previous = -1, beforePrevious = -1;
    for (int32_t step = 0; step < cells; ++step) {
        const int32_t current = hint;
        if (!IsValidTetrahedron(current)) {
            weights[0] = weights[1] = weights[2] = weights[3] = 0.0f;
            t = 0.0f;
            hint = -1;
            return false;
        }
        const Tetrahedron& cell = m_Tetrahedralization.m_Tetrahedra[static_cast<size_t>(current)];
        if (cell.indices[3] >= 0) {
            const Vector3f d = point - m_Positions[static_cast<size_t>(cell.indices[3])];
            for (int r = 0; r < 3; ++r)
                weights[r] = Row(cell.matrix, r, d, 0.0f);
            weights[3] = 1.0f - weights[0] - weights[1] - weights[2];
        } else {
            const Vector3f& a = m_Positions[static_cast<size_t>(cell.indices[0])];
            const Vector3f& b = m_Positions[static_cast<size_t>(cell.indices[1])];
            const Vector3f& c = m_Positions[static_cast<size_t>(cell.indices[2])];
            const float s = Dot(point - a, Cross(c - a, b - a));
            t = s;
            if (s < 0.0f) {
                weights[0] = weights[1] = weights[2] = 0.0f;
                weights[3] = -1.0f;
            } else {
                const double ca = Row(cell.matrix, 0, point, 1.0f), cb = Row(cell.matrix, 1, point, 1.0f),
                             cc = Row(cell.matrix, 2, point, 1.0f);
                t = static_cast<float>(cell.indices[3] == -1 ? SolveCubic(ca, cb, cc) : SolveQuadratic(ca, cb, cc));
                const dynamic_array<Vector3f>& rays = m_Tetrahedralization.m_HullRays;
                PlanarBarycentric(point, a + rays[static_cast<size_t>(cell.indices[0])] * t,
                                  b + rays[static_cast<size_t>(cell.indices[1])] * t,
                                  c + rays[static_cast<size_t>(cell.indices[2])] * t, weights);
            }
        }
        if (weights[0] >= 0.0f && weights[1] >= 0.0f && weights[2] >= 0.0f && weights[3] >= 0.0f)
            return true;
        // Two cells handing the point back and forth: take this one.
        if (current == beforePrevious || step == cells - 1)
            return true;
        int face = 3;
        if (weights[0] < weights[1] && weights[0] < weights[2] && weights[0] < weights[3])
            face = 0;
        else if (weights[1] < weights[2] && weights[1] < weights[3])
            face = 1;
        else if (weights[2] < weights[3])
            face = 2;
        const int32_t next = cell.neighbors[face];
        if (next < 0 || next >= cells)
            return true;
        beforePrevious = previous;
        previous = current;
        hint = next;
    }
    return true;
}

void LightProbes::InterpolateCoefficients(int32_t tetrahedron, const float weights[4], float indirectScale,
                                          SphericalHarmonicsL2& out) const
{
    out = SphericalHarmonicsL2();
    if (!m_Data.IsValidTetrahedron(tetrahedron))
        return;
    const Tetrahedron& cell = m_Data.m_Tetrahedralization.m_Tetrahedra[static_cast<size_t>(tetrahedron)];
    const int count = cell.indices[3] >= 0 ? 4 : 3;
    for (int k = 0; k < count; ++k) {
        SphericalHarmonicsL2 probe;
        GetCoefficients(cell.indices[k], indirectScale, probe);
        for (int i = 0; i < SphericalHarmonicsL2::kFloatCount; ++i)
            out.sh[i] += probe.sh[i] * weights[k];
    }
}

float LightProbes::InterpolateOcclusion(int32_t tetrahedron, const float weights[4], int32_t bakedLightIndex) const
{
    if (!m_Data.IsValidTetrahedron(tetrahedron))
        return 1.0f;
    const Tetrahedron& cell = m_Data.m_Tetrahedralization.m_Tetrahedra[static_cast<size_t>(tetrahedron)];
    const int count = cell.indices[3] >= 0 ? 4 : 3;
    float occlusion = 0.0f;
    for (int k = 0; k < count; ++k)
        occlusion += GetOcclusion(cell.indices[k], bakedLightIndex) * weights[k];
    return occlusion;
}

void LightProbes::AwakeAfterLoad(int mode)
{
    NamedObject::AwakeAfterLoad(mode);
    const int32_t cells = GetTetrahedronCount();
    for (int32_t i = 0; i < cells; ++i)
        if (!m_Data.IsValidTetrahedron(i)) {
            ErrorStringObject(FormatString("Light probes '%s' have damaged tetrahedra (cell %d refers outside the "
                                           "probes); those cells give no lighting",
                                           GetName(), i)
                                  .c_str(),
                              GetInstanceID());
            return;
        }
}
