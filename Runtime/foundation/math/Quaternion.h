// Quaternion (x, y, z, w); rotations are unit quaternions. q1 * q2 applies q2 first.
#pragma once

// No <cmath>, as in Vector3.h: the two functions needing it use the builtins that
// std::sqrt(float) and std::fabs(float) stand for.
#include "Runtime/foundation/math/Vector3.h"

class Matrix3x3f;
class Matrix4x4f;

// Euler orders: the name lists the order in which the rotations are applied. The engine
// uses kEulerOrderZXY (z, then x, then y) everywhere.
enum EulerOrder
{
    kEulerOrderXYZ = 0,
    kEulerOrderXZY = 1,
    kEulerOrderYZX = 2,
    kEulerOrderYXZ = 3,
    kEulerOrderZXY = 4,
    kEulerOrderZYX = 5,
    kEulerOrderDefault = kEulerOrderZXY,
};

struct Quaternionf
{
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float w = 1.0f;

    // Identity.
    constexpr Quaternionf() = default;
    constexpr Quaternionf(float inX, float inY, float inZ, float inW) : x(inX), y(inY), z(inZ), w(inW) {}

    float& operator[](int i) { return (&x)[i]; }
    const float& operator[](int i) const { return (&x)[i]; }

    bool operator==(const Quaternionf& q) const { return x == q.x && y == q.y && z == q.z && w == q.w; }
    bool operator!=(const Quaternionf& q) const { return !(*this == q); }

    static Quaternionf identity() { return Quaternionf(); }

    // Spherical interpolation along the shorter arc; t is not clamped.
    static Quaternionf Slerp(const Quaternionf& a, const Quaternionf& b, float t);
    // Rotation turning from into to (neither needs to be unit); the identity when either
    // is shorter than 0.00001.
    static Quaternionf FromToRotation(const Vector3f& from, const Vector3f& to);
    // Quaternion of the look-rotation basis (Matrix3x3f LookRotation); q is left
    // unchanged on failure.
    static bool LookRotation(const Vector3f& view, const Vector3f& up, Quaternionf& q);

    static const char* GetTypeString() { return "Quaternionf"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(x, "x");
        transfer.Transfer(y, "y");
        transfer.Transfer(z, "z");
        transfer.Transfer(w, "w");
    }
};

inline Quaternionf operator*(const Quaternionf& a, const Quaternionf& b)
{
    return Quaternionf(a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y + a.y * b.w + a.z * b.x - a.x * b.z,
                       a.w * b.z + a.z * b.w + a.x * b.y - a.y * b.x, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z);
}
inline float Dot(const Quaternionf& a, const Quaternionf& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
}
inline float Magnitude(const Quaternionf& q)
{
    return __builtin_sqrtf(Dot(q, q));
}
inline Quaternionf Normalize(const Quaternionf& q)
{
    const float m = Magnitude(q);
    return Quaternionf(q.x / m, q.y / m, q.z / m, q.w / m);
}
inline Quaternionf Conjugate(const Quaternionf& q)
{
    return Quaternionf(-q.x, -q.y, -q.z, q.w);
}
// Inverse of a unit quaternion.
inline Quaternionf Inverse(const Quaternionf& q)
{
    return Conjugate(q);
}
// Equal as rotations: q and -q are the same rotation.
inline bool CompareApproximately(const Quaternionf& a, const Quaternionf& b, float epsilon = 0.00001f)
{
    return __builtin_fabsf(Dot(a, b)) >= 1.0f - epsilon;
}

// Rotates v by the unit quaternion q.
Vector3f RotateVectorByQuat(const Quaternionf& q, const Vector3f& v);

// Rotation matrix of q (not normalised first); row and column 3 of the 4x4 form are
// those of the identity.
void MatrixFromQuaternion(const Quaternionf& q, Matrix3x3f& m);
void MatrixFromQuaternion(const Quaternionf& q, Matrix4x4f& m);

// Rotation of angle radians about the unit axis.
Quaternionf AxisAngleToQuaternion(const Vector3f& axis, float angle);

// Euler angles in radians.
Quaternionf EulerToQuaternion(const Vector3f& euler, EulerOrder order = kEulerOrderDefault);
Vector3f QuaternionToEuler(const Quaternionf& q, EulerOrder order = kEulerOrderDefault);
