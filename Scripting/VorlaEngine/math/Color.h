// VorlaEngine.Color: four single channels (the engine's ColorRGBAf), computed here.
#pragma once

#include "Scripting/VorlaEngine/math/Vector4.h"

namespace VorlaEngine {

struct Color
{
    TARNIC_STRUCT(Color)

    float r;
    float g;
    float b;
    float a;

    Color() = default;
    Color(float inR, float inG, float inB, float inA) : r(inR), g(inG), b(inB), a(inA) {}
    Color(float inR, float inG, float inB) : r(inR), g(inG), b(inB), a(1.0f) {}

    static Color get_red() { return Color(1.0f, 0.0f, 0.0f, 1.0f); }
    static Color get_white() { return Color(1.0f, 1.0f, 1.0f, 1.0f); }
    static Color get_black() { return Color(0.0f, 0.0f, 0.0f, 1.0f); }
    static Color get_gray() { return Color(0.5f, 0.5f, 0.5f, 1.0f); }
    static Color get_grey() { return Color(0.5f, 0.5f, 0.5f, 1.0f); }
    static Color get_clear() { return Color(0.0f, 0.0f, 0.0f, 0.0f); }

    static Color Lerp(Color from, Color to, float t)
    {
        t = Mathf::Clamp01(t);
        return Color(from.r + (to.r - from.r) * t, from.g + (to.g - from.g) * t, from.b + (to.b - from.b) * t,
                     from.a + (to.a - from.a) * t);
    }
    static Color op_Multiply(Color x, Color y) { return Color(x.r * y.r, x.g * y.g, x.b * y.b, x.a * y.a); }
    static Color op_Multiply(Color x, float d) { return Color(x.r * d, x.g * d, x.b * d, x.a * d); }
    static Vector4 op_Implicit(Color c) { return Vector4(c.r, c.g, c.b, c.a); }
    static bool op_Equality(Color lhs, Color rhs) { return Vector4::op_Equality(op_Implicit(lhs), op_Implicit(rhs)); }
    static bool op_Inequality(Color lhs, Color rhs) { return !op_Equality(lhs, rhs); }

    Ref<TarnicString> ToString() const;
    int32_t GetHashCode() const { return op_Implicit(*this).GetHashCode(); }
    bool Equals(Ref<TarnicObject> other) const
    {
        const Color* c = MathSupport::UnboxSame<Color>(other);
        return c != nullptr && MathSupport::SameFloat(r, c->r) && MathSupport::SameFloat(g, c->g) &&
               MathSupport::SameFloat(b, c->b) && MathSupport::SameFloat(a, c->a);
    }
};

inline Color operator*(Color x, Color y)
{
    return Color::op_Multiply(x, y);
}
inline Color operator*(Color x, float d)
{
    return Color::op_Multiply(x, d);
}
inline bool operator==(Color lhs, Color rhs)
{
    return Color::op_Equality(lhs, rhs);
}

} // namespace VorlaEngine
