// VorlaEngine.Plane: the points p with normal . p + distance = 0.
#pragma once

#include "Scripting/VorlaEngine/math/Ray.h"

namespace VorlaEngine {

struct Plane
{
    TARNIC_STRUCT(Plane)

    Vector3 normal;
    float distance;

    Plane() = default;
    // The distance comes from the normalised normal, so that inPoint lies on the plane
    // whatever the normal's length.
    Plane(Vector3 inNormal, Vector3 inPoint)
        : normal(Vector3::Normalize(inNormal)), distance(-Vector3::Dot(normal, inPoint))
    {
    }

    Vector3 get_normal() const { return normal; }
    float get_distance() const { return distance; }
    // Where the ray enters the plane: false (enter 0) for a parallel ray, false with a
    // negative enter for a plane behind the origin.
    bool Raycast(Ray ray, float& enter) const
    {
        const float a = Vector3::Dot(ray.direction, normal);
        const float b = -Vector3::Dot(ray.origin, normal) - distance;
        if (Mathf::Approximately(a, 0.0f)) {
            enter = 0.0f;
            return false;
        }
        enter = b / a;
        return enter > 0.0f;
    }
};

} // namespace VorlaEngine
