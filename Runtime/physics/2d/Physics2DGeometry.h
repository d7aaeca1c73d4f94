// Small pose helpers of 2D physics: the angle about Z of a rotation and a rotation with its
// Z twist replaced.
#pragma once

#include <cmath>

#include "Runtime/foundation/math/Quaternion.h"

// Negated to w >= 0 first, so that the angle lies in [-pi, pi].
inline float ZTwistHalfAngle(const Quaternionf& rotation)
{
    const bool negate = rotation.w < 0.0f;
    return std::atan2(negate ? -rotation.z : rotation.z, negate ? -rotation.w : rotation.w);
}

inline float ZAngleOfRotation(const Quaternionf& rotation)
{
    return 2.0f * ZTwistHalfAngle(rotation);
}

inline Quaternionf ZRotation(float angle)
{
    return Quaternionf(0.0f, 0.0f, std::sin(0.5f * angle), std::cos(0.5f * angle));
}

// q_z(angle) x conjugate(twist of current) x current: current with its twist about Z
// replaced by the angle.
inline Quaternionf ReplaceZTwist(const Quaternionf& current, float angle)
{
    const float half = ZTwistHalfAngle(current);
    const Quaternionf twist(0.0f, 0.0f, std::sin(half), std::cos(half));
    return ZRotation(angle) * Conjugate(twist) * current;
}
