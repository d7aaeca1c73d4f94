// VorlaEngine.Vector3: three singles, bit for bit the engine's Vector3f. Computed here
// except Slerp and SlerpUnclamped, which are internal calls.
#pragma once

#include "Platform/tarnic/TarnicObject.h"
#include "Scripting/VorlaEngine/math/Mathf.h"

class TarnicString;

namespace VorlaEngine {

struct Vector3
{
    TARNIC_STRUCT(Vector3)

    // A vector not longer than this normalises to zero (bits 0x3727C5AC).
    static constexpr float kNormalizeThreshold = 1e-05f;
    // Vectors closer than this squared distance compare equal (bits 0x2EDBE6FE).
    static constexpr float kEqualityTolerance = 9.99999944e-11f;

    float x;
    float y;
    float z;

    Vector3() = default;
    Vector3(float inX, float inY, float inZ) : x(inX), y(inY), z(inZ) {}
    Vector3(float inX, float inY) : x(inX), y(inY), z(0.0f) {}

    float get_Item(int32_t index) const
    {
        return MathSupport::Component(const_cast<float*>(&x), 3, index, MathTexts::kVector3Index);
    }
    void set_Item(int32_t index, float value)
    {
        MathSupport::Component(&x, 3, index, MathTexts::kVector3Index) = value;
    }
    void Set(float inX, float inY, float inZ)
    {
        x = inX;
        y = inY;
        z = inZ;
    }

    static Vector3 get_zero() { return Vector3(0.0f, 0.0f, 0.0f); }
    static Vector3 get_one() { return Vector3(1.0f, 1.0f, 1.0f); }
    static Vector3 get_up() { return Vector3(0.0f, 1.0f, 0.0f); }
    static Vector3 get_down() { return Vector3(0.0f, -1.0f, 0.0f); }
    static Vector3 get_left() { return Vector3(-1.0f, 0.0f, 0.0f); }
    static Vector3 get_right() { return Vector3(1.0f, 0.0f, 0.0f); }
    static Vector3 get_forward() { return Vector3(0.0f, 0.0f, 1.0f); }
    static Vector3 get_back() { return Vector3(0.0f, 0.0f, -1.0f); }

    static Vector3 Lerp(Vector3 a, Vector3 b, float t)
    {
        t = Mathf::Clamp01(t);
        return Vector3(a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t);
    }
    static Vector3 Slerp(Vector3 a, Vector3 b, float t);
    static Vector3 SlerpUnclamped(Vector3 a, Vector3 b, float t);
    static void INTERNAL_CALL_Slerp(Vector3& a, Vector3& b, float t, Vector3& value);
    static void INTERNAL_CALL_SlerpUnclamped(Vector3& a, Vector3& b, float t, Vector3& value);

    static Vector3 Cross(Vector3 a, Vector3 b)
    {
        return Vector3(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
    }
    static float Dot(Vector3 a, Vector3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
    static float SqrMagnitude(Vector3 v) { return v.x * v.x + v.y * v.y + v.z * v.z; }
    static float Magnitude(Vector3 v) { return Mathf::Sqrt(SqrMagnitude(v)); }
    float get_magnitude() const { return Magnitude(*this); }
    float get_sqrMagnitude() const { return SqrMagnitude(*this); }
    static Vector3 Normalize(Vector3 v)
    {
        const float m = Magnitude(v);
        if (m > kNormalizeThreshold)
            return Vector3(v.x / m, v.y / m, v.z / m);
        return get_zero();
    }
    void Normalize() { *this = Normalize(*this); }
    Vector3 get_normalized() const { return Normalize(*this); }
    static float Distance(Vector3 a, Vector3 b) { return Magnitude(op_Subtraction(a, b)); }
    // Degrees between the directions; exactly 90 when either is (near) zero.
    static float Angle(Vector3 from, Vector3 to)
    {
        const float d = Mathf::Clamp(Dot(Normalize(from), Normalize(to)), -1.0f, 1.0f);
        return Mathf::Acos(d) * Mathf::kRad2Deg;
    }
    static Vector3 Min(Vector3 a, Vector3 b)
    {
        return Vector3(Mathf::Min(a.x, b.x), Mathf::Min(a.y, b.y), Mathf::Min(a.z, b.z));
    }
    static Vector3 Max(Vector3 a, Vector3 b)
    {
        return Vector3(Mathf::Max(a.x, b.x), Mathf::Max(a.y, b.y), Mathf::Max(a.z, b.z));
    }

    static Vector3 op_Addition(Vector3 a, Vector3 b) { return Vector3(a.x + b.x, a.y + b.y, a.z + b.z); }
    static Vector3 op_Subtraction(Vector3 a, Vector3 b) { return Vector3(a.x - b.x, a.y - b.y, a.z - b.z); }
    static Vector3 op_UnaryNegation(Vector3 a) { return Vector3(-a.x, -a.y, -a.z); }
    static Vector3 op_Multiply(Vector3 a, float d) { return Vector3(a.x * d, a.y * d, a.z * d); }
    static Vector3 op_Multiply(float d, Vector3 a) { return Vector3(a.x * d, a.y * d, a.z * d); }
    static Vector3 op_Division(Vector3 a, float d) { return Vector3(a.x / d, a.y / d, a.z / d); }
    // Approximate: false for NaN components, both ways.
    static bool op_Equality(Vector3 a, Vector3 b) { return SqrMagnitude(op_Subtraction(a, b)) < kEqualityTolerance; }
    static bool op_Inequality(Vector3 a, Vector3 b) { return SqrMagnitude(op_Subtraction(a, b)) >= kEqualityTolerance; }

    Ref<TarnicString> ToString() const;
    int32_t GetHashCode() const
    {
        return MathSupport::Hash(x) ^ (MathSupport::Hash(y) << 2) ^ (MathSupport::Hash(z) >> 2);
    }
    // Exact and NaN-tolerant, against a boxed Vector3 only.
    bool Equals(Ref<TarnicObject> other) const
    {
        const Vector3* v = MathSupport::UnboxSame<Vector3>(other);
        return v != nullptr && MathSupport::SameFloat(x, v->x) && MathSupport::SameFloat(y, v->y) &&
               MathSupport::SameFloat(z, v->z);
    }
};

inline Vector3 operator+(Vector3 a, Vector3 b)
{
    return Vector3::op_Addition(a, b);
}
inline Vector3 operator-(Vector3 a, Vector3 b)
{
    return Vector3::op_Subtraction(a, b);
}
inline Vector3 operator-(Vector3 a)
{
    return Vector3::op_UnaryNegation(a);
}
inline Vector3 operator*(Vector3 a, float d)
{
    return Vector3::op_Multiply(a, d);
}
inline Vector3 operator*(float d, Vector3 a)
{
    return Vector3::op_Multiply(d, a);
}
inline Vector3 operator/(Vector3 a, float d)
{
    return Vector3::op_Division(a, d);
}
inline bool operator==(Vector3 a, Vector3 b)
{
    return Vector3::op_Equality(a, b);
}
inline bool operator!=(Vector3 a, Vector3 b)
{
    return Vector3::op_Inequality(a, b);
}

} // namespace VorlaEngine
