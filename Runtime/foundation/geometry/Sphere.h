// Sphere as centre and radius, four consecutive floats.
#pragma once

#include "Runtime/foundation/math/Vector3.h"

struct Sphere
{
    Vector3f m_Center;
    float m_Radius = 0.0f;

    constexpr Sphere() = default;
    constexpr Sphere(const Vector3f& center, float radius) : m_Center(center), m_Radius(radius) {}
};

static_assert(sizeof(Sphere) == 4 * sizeof(float), "Sphere is stored as four floats");
