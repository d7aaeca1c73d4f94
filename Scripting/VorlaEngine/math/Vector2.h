// VorlaEngine.Vector2: two singles, computed entirely here.
#pragma once

#include "Scripting/VorlaEngine/math/Vector3.h"

namespace VorlaEngine {

struct Vector2
{
    TARNIC_STRUCT(Vector2)

    float x;
    float y;

    Vector2() = default;
    Vector2(float inX, float inY) : x(inX), y(inY) {}

    void Set(float inX, float inY)
    {
        x = inX;
        y = inY;
    }
    float get_Item(int32_t index) const
    {
        return MathSupport::Component(const_cast<float*>(&x), 2, index, MathTexts::kVector2Index);
    }
    void set_Item(int32_t index, float value)
    {
        MathSupport::Component(&x, 2, index, MathTexts::kVector2Index) = value;
    }

    static Vector2 get_zero() { return Vector2(0.0f, 0.0f); }
    static Vector2 get_one() { return Vector2(1.0f, 1.0f); }
    static Vector2 get_up() { return Vector2(0.0f, 1.0f); }
    static Vector2 get_down() { return Vector2(0.0f, -1.0f); }
    static Vector2 get_right() { return Vector2(1.0f, 0.0f); }

    static Vector2 Scale(Vector2 a, Vector2 b) { return Vector2(a.x * b.x, a.y * b.y); }
    static float Dot(Vector2 a, Vector2 b) { return a.x * b.x + a.y * b.y; }
    static float SqrMagnitude(Vector2 a) { return a.x * a.x + a.y * a.y; }
    float get_magnitude() const { return Mathf::Sqrt(x * x + y * y); }
    float get_sqrMagnitude() const { return x * x + y * y; }
    void Normalize()
    {
        const float m = get_magnitude();
        if (m > Vector3::kNormalizeThreshold) {
            x /= m;
            y /= m;
        } else {
            x = 0.0f;
            y = 0.0f;
        }
    }
    Vector2 get_normalized() const
    {
        Vector2 copy = *this;
        copy.Normalize();
        return copy;
    }

    static Vector2 op_Addition(Vector2 a, Vector2 b) { return Vector2(a.x + b.x, a.y + b.y); }
    static Vector2 op_Subtraction(Vector2 a, Vector2 b) { return Vector2(a.x - b.x, a.y - b.y); }
    static Vector2 op_Multiply(Vector2 a, float d) { return Vector2(a.x * d, a.y * d); }
    static Vector2 op_Division(Vector2 a, float d) { return Vector2(a.x / d, a.y / d); }
    static bool op_Equality(Vector2 a, Vector2 b)
    {
        return SqrMagnitude(op_Subtraction(a, b)) < Vector3::kEqualityTolerance;
    }
    static bool op_Inequality(Vector2 a, Vector2 b)
    {
        return SqrMagnitude(op_Subtraction(a, b)) >= Vector3::kEqualityTolerance;
    }
    // z is dropped, or 0.
    static Vector2 op_Implicit(Vector3 v) { return Vector2(v.x, v.y); }
    static Vector3 op_Implicit(Vector2 v) { return Vector3(v.x, v.y, 0.0f); }

    Ref<TarnicString> ToString() const;
    int32_t GetHashCode() const { return MathSupport::Hash(x) ^ (MathSupport::Hash(y) << 2); }
    bool Equals(Ref<TarnicObject> other) const
    {
        const Vector2* v = MathSupport::UnboxSame<Vector2>(other);
        return v != nullptr && MathSupport::SameFloat(x, v->x) && MathSupport::SameFloat(y, v->y);
    }
};

inline Vector2 operator+(Vector2 a, Vector2 b)
{
    return Vector2::op_Addition(a, b);
}
inline Vector2 operator-(Vector2 a, Vector2 b)
{
    return Vector2::op_Subtraction(a, b);
}
inline Vector2 operator*(Vector2 a, float d)
{
    return Vector2::op_Multiply(a, d);
}
inline Vector2 operator/(Vector2 a, float d)
{
    return Vector2::op_Division(a, d);
}
inline bool operator==(Vector2 a, Vector2 b)
{
    return Vector2::op_Equality(a, b);
}
inline bool operator!=(Vector2 a, Vector2 b)
{
    return Vector2::op_Inequality(a, b);
}

} // namespace VorlaEngine
