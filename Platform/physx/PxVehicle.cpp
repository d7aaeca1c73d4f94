#include "Platform/physx/PxVehicle.h"

#include <cmath>

namespace physx {

void PxVehicleComputeSprungMasses(uint32_t wheelCount, const PxVec3* offsets, const PxVec3& centreOfMass,
                                  float totalMass, uint32_t gravityDirection, float* sprungMasses)
{
    if (wheelCount == 0)
        return;
    // The two plane axes across gravity.
    const int a = gravityDirection == 0 ? 1 : 0;
    const int b = gravityDirection == 2 ? 1 : 2;
    auto coordinate = [](const PxVec3& v, int axis) { return axis == 0 ? v.x : (axis == 1 ? v.y : v.z); };
    // Least change from an even split m0 meeting A m = r: the total and the two moments.
    // m = m0 + A^T (A A^T)^-1 (r - A m0).
    const float even = totalMass / static_cast<float>(wheelCount);
    double rows[3][64];
    const uint32_t count = wheelCount < 64 ? wheelCount : 64;
    for (uint32_t i = 0; i < count; ++i) {
        rows[0][i] = 1.0;
        rows[1][i] = coordinate(offsets[i], a) - coordinate(centreOfMass, a);
        rows[2][i] = coordinate(offsets[i], b) - coordinate(centreOfMass, b);
    }
    double gram[3][3] = {};
    double residual[3] = {totalMass, 0.0, 0.0};
    for (int r = 0; r < 3; ++r) {
        for (uint32_t i = 0; i < count; ++i)
            residual[r] -= rows[r][i] * even;
        for (int c = 0; c < 3; ++c)
            for (uint32_t i = 0; i < count; ++i)
                gram[r][c] += rows[r][i] * rows[c][i];
    }
    // Solves gram y = residual (Gauss-Jordan; degenerate rows are skipped).
    double y[3] = {0.0, 0.0, 0.0};
    double m[3][4];
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c)
            m[r][c] = gram[r][c];
        m[r][3] = residual[r];
    }
    bool used[3] = {false, false, false};
    int pivotOf[3] = {-1, -1, -1};
    for (int col = 0; col < 3; ++col) {
        int pivot = -1;
        for (int r = 0; r < 3; ++r)
            if (!used[r] && (pivot < 0 || std::fabs(m[r][col]) > std::fabs(m[pivot][col])))
                pivot = r;
        if (pivot < 0 || std::fabs(m[pivot][col]) < 1e-9)
            continue;
        used[pivot] = true;
        pivotOf[col] = pivot;
        for (int r = 0; r < 3; ++r) {
            if (r == pivot)
                continue;
            const double f = m[r][col] / m[pivot][col];
            for (int c = 0; c < 4; ++c)
                m[r][c] -= f * m[pivot][c];
        }
    }
    for (int col = 0; col < 3; ++col)
        if (pivotOf[col] >= 0)
            y[col] = m[pivotOf[col]][3] / m[pivotOf[col]][col];
    for (uint32_t i = 0; i < wheelCount; ++i) {
        double value = even;
        if (i < count)
            for (int r = 0; r < 3; ++r)
                value += rows[r][i] * y[r];
        sprungMasses[i] = static_cast<float>(value);
    }
}

} // namespace physx
