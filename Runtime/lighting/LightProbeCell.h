// One-cell tetrahedralizations made by hand, for probe sets written by the data builder and
// built by tests: the barycentric rows of a cell and a set whose probes hold one coefficient set.
#pragma once

#include "Runtime/foundation/math/SphericalHarmonicsL2.h"
#include "Runtime/foundation/math/Vector3.h"
#include "Runtime/lighting/LightProbes.h"

// The inverse of the 3 x 3 matrix of columns (a, b, c), as the barycentric rows.
inline void SetBarycentricRows(Matrix3x4f& m, const Vector3f& a, const Vector3f& b, const Vector3f& c)
{
    const Vector3f r0 = Cross(b, c), r1 = Cross(c, a), r2 = Cross(a, b);
    const float det = Dot(a, r0);
    const Vector3f rows[3] = {r0 / det, r1 / det, r2 / det};
    for (int r = 0; r < 3; ++r) {
        for (int k = 0; k < 3; ++k)
            m.Get(r, k) = rows[r][k];
        m.Get(r, 3) = 0.0f;
    }
}

// Four probes at p, one tetrahedron without neighbours, every probe with the coefficients.
inline void MakeOneCellProbes(LightProbes& probes, const Vector3f (&p)[4], const SphericalHarmonicsL2& sh)
{
    Tetrahedron cell;
    for (int k = 0; k < 4; ++k) {
        probes.m_Data.m_Positions.push_back(p[k]);
        probes.m_Data.m_Tetrahedralization.m_HullRays.push_back(Vector3f(0, 0, 0));
        probes.m_BakedCoefficients.push_back(sh);
        cell.indices[k] = k;
    }
    SetBarycentricRows(cell.matrix, p[0] - p[3], p[1] - p[3], p[2] - p[3]);
    probes.m_Data.m_Tetrahedralization.m_Tetrahedra.push_back(cell);
}
