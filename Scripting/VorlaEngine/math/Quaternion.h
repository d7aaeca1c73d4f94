// VorlaEngine.Quaternion: four singles, bit for bit the engine's Quaternionf. Products,
// rotation of points and comparisons are computed here; rotations built from angles,
// directions and interpolation are internal calls.
#pragma once

#include "Scripting/VorlaEngine/math/Vector3.h"

namespace VorlaEngine {

struct Quaternion
{
    TARNIC_STRUCT(Quaternion)

    float x;
    float y;
    float z;
    float w;

    Quaternion() = default;
    Quaternion(float inX, float inY, float inZ, float inW) : x(inX), y(inY), z(inZ), w(inW) {}

    static Quaternion get_identity() { return Quaternion(0.0f, 0.0f, 0.0f, 1.0f); }
    static float Dot(Quaternion a, Quaternion b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }

    // Angle in degrees.
    static Quaternion AngleAxis(float angle, Vector3 axis);
    static Quaternion FromToRotation(Vector3 fromDirection, Vector3 toDirection);
    static Quaternion LookRotation(Vector3 forward) { return LookRotation(forward, Vector3::get_up()); }
    static Quaternion LookRotation(Vector3 forward, Vector3 upwards);
    static Quaternion Slerp(Quaternion a, Quaternion b, float t);
    static Quaternion SlerpUnclamped(Quaternion a, Quaternion b, float t);
    // The conjugate (not divided by the squared length).
    static Quaternion Inverse(Quaternion rotation);

    // Degrees, each wrapped once into about [0, 360).
    Vector3 get_eulerAngles() const
    {
        return Internal_MakePositive(Vector3::op_Multiply(Internal_ToEulerRad(*this), Mathf::kRad2Deg));
    }
    // Degrees; z applies first, then x, then y.
    static Quaternion Euler(float ex, float ey, float ez) { return Euler(Vector3(ex, ey, ez)); }
    static Quaternion Euler(Vector3 euler)
    {
        return Internal_FromEulerRad(Vector3::op_Multiply(euler, Mathf::kDeg2Rad));
    }
    static Vector3 Internal_ToEulerRad(Quaternion rotation);
    static Quaternion Internal_FromEulerRad(Vector3 euler);
    static Vector3 Internal_MakePositive(Vector3 euler)
    {
        return Vector3(MakePositive(euler.x), MakePositive(euler.y), MakePositive(euler.z));
    }

    static void INTERNAL_CALL_AngleAxis(float angle, Vector3& axis, Quaternion& value);
    static void INTERNAL_CALL_FromToRotation(Vector3& fromDirection, Vector3& toDirection, Quaternion& value);
    static void INTERNAL_CALL_LookRotation(Vector3& forward, Vector3& upwards, Quaternion& value);
    static void INTERNAL_CALL_Slerp(Quaternion& a, Quaternion& b, float t, Quaternion& value);
    static void INTERNAL_CALL_SlerpUnclamped(Quaternion& a, Quaternion& b, float t, Quaternion& value);
    static void INTERNAL_CALL_Inverse(Quaternion& rotation, Quaternion& value);
    static void INTERNAL_CALL_Internal_ToEulerRad(Quaternion& rotation, Vector3& value);
    static void INTERNAL_CALL_Internal_FromEulerRad(Vector3& euler, Quaternion& value);

    // Hamilton product, not normalised: rhs applies first.
    static Quaternion op_Multiply(Quaternion lhs, Quaternion rhs)
    {
        return Quaternion(lhs.w * rhs.x + lhs.x * rhs.w + lhs.y * rhs.z - lhs.z * rhs.y,
                          lhs.w * rhs.y + lhs.y * rhs.w + lhs.z * rhs.x - lhs.x * rhs.z,
                          lhs.w * rhs.z + lhs.z * rhs.w + lhs.x * rhs.y - lhs.y * rhs.x,
                          lhs.w * rhs.w - lhs.x * rhs.x - lhs.y * rhs.y - lhs.z * rhs.z);
    }
    // The point rotated (and scaled by a quaternion that is not unit).
    static Vector3 op_Multiply(Quaternion rotation, Vector3 point)
    {
        const float x2 = rotation.x * 2.0f, y2 = rotation.y * 2.0f, z2 = rotation.z * 2.0f;
        const float xx = rotation.x * x2, yy = rotation.y * y2, zz = rotation.z * z2;
        const float xy = rotation.x * y2, xz = rotation.x * z2, yz = rotation.y * z2;
        const float wx = rotation.w * x2, wy = rotation.w * y2, wz = rotation.w * z2;
        return Vector3((1.0f - (yy + zz)) * point.x + (xy - wz) * point.y + (xz + wy) * point.z,
                       (xy + wz) * point.x + (1.0f - (xx + zz)) * point.y + (yz - wx) * point.z,
                       (xz - wy) * point.x + (yz + wx) * point.y + (1.0f - (xx + yy)) * point.z);
    }
    // q and -q are unequal (their dot product is -1) although they rotate alike.
    static bool op_Inequality(Quaternion a, Quaternion b) { return Dot(a, b) <= kSameRotation; }
    static bool op_Equality(Quaternion a, Quaternion b) { return Dot(a, b) > kSameRotation; }

    Ref<TarnicString> ToString() const;
    int32_t GetHashCode() const
    {
        return MathSupport::Hash(x) ^ (MathSupport::Hash(y) << 2) ^ (MathSupport::Hash(z) >> 2) ^
               (MathSupport::Hash(w) >> 1);
    }
    bool Equals(Ref<TarnicObject> other) const
    {
        const Quaternion* q = MathSupport::UnboxSame<Quaternion>(other);
        return q != nullptr && MathSupport::SameFloat(x, q->x) && MathSupport::SameFloat(y, q->y) &&
               MathSupport::SameFloat(z, q->z) && MathSupport::SameFloat(w, q->w);
    }

private:
    static constexpr float kSameRotation = 0.999999f; // bits 0x3F7FFFEF
    // One wrap with a margin of 0.0001 radians in degrees (bits 0xBBBBBF2F, 0x43B3FF44).
    static float MakePositive(float degrees)
    {
        if (degrees < -0.005729578f)
            return degrees + 360.0f;
        if (degrees > 359.99426f)
            return degrees - 360.0f;
        return degrees;
    }
};

inline Quaternion operator*(Quaternion lhs, Quaternion rhs)
{
    return Quaternion::op_Multiply(lhs, rhs);
}
inline Vector3 operator*(Quaternion rotation, Vector3 point)
{
    return Quaternion::op_Multiply(rotation, point);
}
inline bool operator==(Quaternion a, Quaternion b)
{
    return Quaternion::op_Equality(a, b);
}
inline bool operator!=(Quaternion a, Quaternion b)
{
    return Quaternion::op_Inequality(a, b);
}

} // namespace VorlaEngine
