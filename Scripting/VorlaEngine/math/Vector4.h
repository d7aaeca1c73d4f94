// VorlaEngine.Vector4: four singles, computed entirely here.
#pragma once

#include "Scripting/VorlaEngine/math/Vector2.h"

namespace VorlaEngine {

struct Vector4
{
    TARNIC_STRUCT(Vector4)

    float x;
    float y;
    float z;
    float w;

    Vector4() = default;
    Vector4(float inX, float inY, float inZ, float inW) : x(inX), y(inY), z(inZ), w(inW) {}
    Vector4(float inX, float inY) : x(inX), y(inY), z(0.0f), w(0.0f) {}

    float get_Item(int32_t index) const
    {
        return MathSupport::Component(const_cast<float*>(&x), 4, index, MathTexts::kVector4Index);
    }
    void set_Item(int32_t index, float value)
    {
        MathSupport::Component(&x, 4, index, MathTexts::kVector4Index) = value;
    }

    static Vector4 get_zero() { return Vector4(0.0f, 0.0f, 0.0f, 0.0f); }
    static float Dot(Vector4 a, Vector4 b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }
    static float SqrMagnitude(Vector4 a) { return Dot(a, a); }
    float get_sqrMagnitude() const { return Dot(*this, *this); }

    static Vector4 op_Subtraction(Vector4 a, Vector4 b) { return Vector4(a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w); }
    static Vector4 op_Multiply(Vector4 a, float d) { return Vector4(a.x * d, a.y * d, a.z * d, a.w * d); }
    static Vector4 op_Division(Vector4 a, float d) { return Vector4(a.x / d, a.y / d, a.z / d, a.w / d); }
    static bool op_Equality(Vector4 a, Vector4 b)
    {
        return SqrMagnitude(op_Subtraction(a, b)) < Vector3::kEqualityTolerance;
    }
    static Vector4 op_Implicit(Vector3 v) { return Vector4(v.x, v.y, v.z, 0.0f); }
    static Vector4 op_Implicit(Vector2 v) { return Vector4(v.x, v.y, 0.0f, 0.0f); }

    Ref<TarnicString> ToString() const;
    int32_t GetHashCode() const
    {
        return MathSupport::Hash(x) ^ (MathSupport::Hash(y) << 2) ^ (MathSupport::Hash(z) >> 2) ^
               (MathSupport::Hash(w) >> 1);
    }
    bool Equals(Ref<TarnicObject> other) const
    {
        const Vector4* v = MathSupport::UnboxSame<Vector4>(other);
        return v != nullptr && MathSupport::SameFloat(x, v->x) && MathSupport::SameFloat(y, v->y) &&
               MathSupport::SameFloat(z, v->z) && MathSupport::SameFloat(w, v->w);
    }
};

inline Vector4 operator-(Vector4 a, Vector4 b)
{
    return Vector4::op_Subtraction(a, b);
}
inline Vector4 operator*(Vector4 a, float d)
{
    return Vector4::op_Multiply(a, d);
}
inline bool operator==(Vector4 a, Vector4 b)
{
    return Vector4::op_Equality(a, b);
}

} // namespace VorlaEngine
