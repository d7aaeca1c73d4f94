#include "Scripting/VorlaEngine/math/Quaternion.h"

#include "Platform/tarnic/TarnicInternalCall.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Scripting/VorlaEngine/math/MathRegistration.h"
#include "Scripting/VorlaEngine/math/MathTexts.h"

namespace VorlaEngine {

Quaternion Quaternion::AngleAxis(float angle, Vector3 axis)
{
    Quaternion value = {};
    INTERNAL_CALL_AngleAxis(angle, axis, value);
    return value;
}

Quaternion Quaternion::FromToRotation(Vector3 fromDirection, Vector3 toDirection)
{
    Quaternion value = {};
    INTERNAL_CALL_FromToRotation(fromDirection, toDirection, value);
    return value;
}

Quaternion Quaternion::LookRotation(Vector3 forward, Vector3 upwards)
{
    Quaternion value = {};
    INTERNAL_CALL_LookRotation(forward, upwards, value);
    return value;
}

Quaternion Quaternion::Slerp(Quaternion a, Quaternion b, float t)
{
    Quaternion value = {};
    INTERNAL_CALL_Slerp(a, b, t, value);
    return value;
}

Quaternion Quaternion::SlerpUnclamped(Quaternion a, Quaternion b, float t)
{
    Quaternion value = {};
    INTERNAL_CALL_SlerpUnclamped(a, b, t, value);
    return value;
}

Quaternion Quaternion::Inverse(Quaternion rotation)
{
    Quaternion value = {};
    INTERNAL_CALL_Inverse(rotation, value);
    return value;
}

Vector3 Quaternion::Internal_ToEulerRad(Quaternion rotation)
{
    Vector3 value = {};
    INTERNAL_CALL_Internal_ToEulerRad(rotation, value);
    return value;
}

Quaternion Quaternion::Internal_FromEulerRad(Vector3 euler)
{
    Quaternion value = {};
    INTERNAL_CALL_Internal_FromEulerRad(euler, value);
    return value;
}

void Quaternion::INTERNAL_CALL_AngleAxis(float angle, Vector3& axis, Quaternion& value)
{
    typedef void (*Native)(float, Vector3*, Quaternion*);
    TARNIC_ICALL(Native, "VorlaEngine.Quaternion::INTERNAL_CALL_AngleAxis(System.Single,VorlaEngine.Vector3&,"
                         "VorlaEngine.Quaternion&)")
    (angle, &axis, &value);
}

void Quaternion::INTERNAL_CALL_FromToRotation(Vector3& fromDirection, Vector3& toDirection, Quaternion& value)
{
    typedef void (*Native)(Vector3*, Vector3*, Quaternion*);
    TARNIC_ICALL(Native, "VorlaEngine.Quaternion::INTERNAL_CALL_FromToRotation(VorlaEngine.Vector3&,VorlaEngine."
                         "Vector3&,VorlaEngine.Quaternion&)")
    (&fromDirection, &toDirection, &value);
}

void Quaternion::INTERNAL_CALL_LookRotation(Vector3& forward, Vector3& upwards, Quaternion& value)
{
    typedef void (*Native)(Vector3*, Vector3*, Quaternion*);
    TARNIC_ICALL(Native, "VorlaEngine.Quaternion::INTERNAL_CALL_LookRotation(VorlaEngine.Vector3&,VorlaEngine."
                         "Vector3&,VorlaEngine.Quaternion&)")
    (&forward, &upwards, &value);
}

void Quaternion::INTERNAL_CALL_Slerp(Quaternion& a, Quaternion& b, float t, Quaternion& value)
{
    typedef void (*Native)(Quaternion*, Quaternion*, float, Quaternion*);
    TARNIC_ICALL(Native, "VorlaEngine.Quaternion::INTERNAL_CALL_Slerp(VorlaEngine.Quaternion&,VorlaEngine."
                         "Quaternion&,System.Single,VorlaEngine.Quaternion&)")
    (&a, &b, t, &value);
}

void Quaternion::INTERNAL_CALL_SlerpUnclamped(Quaternion& a, Quaternion& b, float t, Quaternion& value)
{
    typedef void (*Native)(Quaternion*, Quaternion*, float, Quaternion*);
    TARNIC_ICALL(Native, "VorlaEngine.Quaternion::INTERNAL_CALL_SlerpUnclamped(VorlaEngine.Quaternion&,VorlaEngine."
                         "Quaternion&,System.Single,VorlaEngine.Quaternion&)")
    (&a, &b, t, &value);
}

void Quaternion::INTERNAL_CALL_Inverse(Quaternion& rotation, Quaternion& value)
{
    typedef void (*Native)(Quaternion*, Quaternion*);
    TARNIC_ICALL(Native, "VorlaEngine.Quaternion::INTERNAL_CALL_Inverse(VorlaEngine.Quaternion&,VorlaEngine."
                         "Quaternion&)")
    (&rotation, &value);
}

void Quaternion::INTERNAL_CALL_Internal_ToEulerRad(Quaternion& rotation, Vector3& value)
{
    typedef void (*Native)(Quaternion*, Vector3*);
    TARNIC_ICALL(Native, "VorlaEngine.Quaternion::INTERNAL_CALL_Internal_ToEulerRad(VorlaEngine.Quaternion&,"
                         "VorlaEngine.Vector3&)")
    (&rotation, &value);
}

void Quaternion::INTERNAL_CALL_Internal_FromEulerRad(Vector3& euler, Quaternion& value)
{
    typedef void (*Native)(Vector3*, Quaternion*);
    TARNIC_ICALL(Native, "VorlaEngine.Quaternion::INTERNAL_CALL_Internal_FromEulerRad(VorlaEngine.Vector3&,"
                         "VorlaEngine.Quaternion&)")
    (&euler, &value);
}

Ref<TarnicString> Quaternion::ToString() const
{
    const float values[4] = {x, y, z, w};
    return MathSupport::FormatFloats(MathTexts::kVector4Format, values, 4);
}

} // namespace VorlaEngine

TARNIC_DEFINE_STRUCT(VorlaEngine::Quaternion, "VorlaEngine", "Quaternion", [](TarnicClassBuilder& b) {
    typedef VorlaEngine::Quaternion V;
    TARNIC_STRUCT_FIELD(b, VorlaEngine::Quaternion, x);
    TARNIC_STRUCT_FIELD(b, VorlaEngine::Quaternion, y);
    TARNIC_STRUCT_FIELD(b, VorlaEngine::Quaternion, z);
    TARNIC_STRUCT_FIELD(b, VorlaEngine::Quaternion, w);
    TARNIC_METHOD(b, V, get_identity);
    TARNIC_METHOD(b, V, Dot);
    TARNIC_METHOD(b, V, AngleAxis);
    TARNIC_METHOD(b, V, FromToRotation);
    TARNIC_METHOD(b, V, Slerp);
    TARNIC_METHOD(b, V, SlerpUnclamped);
    TARNIC_METHOD(b, V, Inverse);
    TARNIC_METHOD(b, V, get_eulerAngles);
    TARNIC_METHOD(b, V, Internal_ToEulerRad);
    TARNIC_METHOD(b, V, Internal_FromEulerRad);
    TARNIC_METHOD(b, V, Internal_MakePositive);
    TARNIC_METHOD(b, V, op_Inequality);
    TARNIC_METHOD(b, V, op_Equality);
    TARNIC_METHOD(b, V, ToString);
    TARNIC_METHOD(b, V, GetHashCode);
    TARNIC_METHOD(b, V, Equals);
    VORLA_OVERLOAD(b, V, LookRotation, V(*)(VorlaEngine::Vector3));
    VORLA_OVERLOAD(b, V, LookRotation, V(*)(VorlaEngine::Vector3, VorlaEngine::Vector3));
    VORLA_OVERLOAD(b, V, Euler, V(*)(float, float, float));
    VORLA_OVERLOAD(b, V, Euler, V(*)(VorlaEngine::Vector3));
    VORLA_OVERLOAD(b, V, op_Multiply, V(*)(V, V));
    VORLA_OVERLOAD(b, V, op_Multiply, VorlaEngine::Vector3(*)(V, VorlaEngine::Vector3));
})
