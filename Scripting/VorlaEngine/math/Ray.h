// VorlaEngine.Ray: a half-line by origin and direction, unit length when constructed.
#pragma once

#include "Scripting/VorlaEngine/math/Vector3.h"

namespace VorlaEngine {

struct Ray
{
    TARNIC_STRUCT(Ray)

    Vector3 origin;
    Vector3 direction;

    Ray() = default;
    // A direction not longer than 1e-5 becomes zero.
    Ray(Vector3 inOrigin, Vector3 inDirection) : origin(inOrigin), direction(inDirection.get_normalized()) {}

    Vector3 get_origin() const { return origin; }
    Vector3 get_direction() const { return direction; }
    Vector3 GetPoint(float distance) const { return origin + direction * distance; }

    Ref<TarnicString> ToString() const;
};

} // namespace VorlaEngine
