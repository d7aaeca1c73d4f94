// Plane as normal and distance: the signed distance of p is dot(normal, p) + distance, and a
// point is inside when that distance is not negative.
#pragma once

#include "Runtime/foundation/math/Vector3.h"

struct Plane
{
    Vector3f m_Normal;
    float m_Distance = 0.0f;

    constexpr Plane() = default;
    constexpr Plane(const Vector3f& normal, float distance) : m_Normal(normal), m_Distance(distance) {}
    constexpr Plane(float nx, float ny, float nz, float distance) : m_Normal(nx, ny, nz), m_Distance(distance) {}

    float GetDistanceToPoint(const Vector3f& p) const { return Dot(m_Normal, p) + m_Distance; }
};
