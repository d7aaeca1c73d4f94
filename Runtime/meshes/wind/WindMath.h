#pragma once

#include "Runtime/foundation/math/Vector3.h"

// The unit vector along v; zero stays zero.
inline Vector3f NormalizeSafe(const Vector3f& v)
{
    const float length = Magnitude(v);
    return length > 0.0f ? v / length : Vector3f(0.0f, 0.0f, 0.0f);
}
