#include "Scripting/VorlaEngine/math/Vector3.h"

#include "Platform/tarnic/TarnicInternalCall.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Scripting/VorlaEngine/math/MathRegistration.h"
#include "Scripting/VorlaEngine/math/MathTexts.h"

namespace VorlaEngine {

Vector3 Vector3::Slerp(Vector3 a, Vector3 b, float t)
{
    Vector3 value = {};
    INTERNAL_CALL_Slerp(a, b, t, value);
    return value;
}

Vector3 Vector3::SlerpUnclamped(Vector3 a, Vector3 b, float t)
{
    Vector3 value = {};
    INTERNAL_CALL_SlerpUnclamped(a, b, t, value);
    return value;
}

void Vector3::INTERNAL_CALL_Slerp(Vector3& a, Vector3& b, float t, Vector3& value)
{
    typedef void (*Native)(Vector3*, Vector3*, float, Vector3*);
    TARNIC_ICALL(Native, "VorlaEngine.Vector3::INTERNAL_CALL_Slerp(VorlaEngine.Vector3&,VorlaEngine.Vector3&,System."
                         "Single,VorlaEngine.Vector3&)")
    (&a, &b, t, &value);
}

void Vector3::INTERNAL_CALL_SlerpUnclamped(Vector3& a, Vector3& b, float t, Vector3& value)
{
    typedef void (*Native)(Vector3*, Vector3*, float, Vector3*);
    TARNIC_ICALL(Native, "VorlaEngine.Vector3::INTERNAL_CALL_SlerpUnclamped(VorlaEngine.Vector3&,VorlaEngine.Vector3&,"
                         "System.Single,VorlaEngine.Vector3&)")
    (&a, &b, t, &value);
}

Ref<TarnicString> Vector3::ToString() const
{
    const float values[3] = {x, y, z};
    return MathSupport::FormatFloats(MathTexts::kVector3Format, values, 3);
}

} // namespace VorlaEngine

TARNIC_DEFINE_STRUCT(VorlaEngine::Vector3, "VorlaEngine", "Vector3", [](TarnicClassBuilder& b) {
    typedef VorlaEngine::Vector3 V;
    TARNIC_STRUCT_FIELD(b, VorlaEngine::Vector3, x);
    TARNIC_STRUCT_FIELD(b, VorlaEngine::Vector3, y);
    TARNIC_STRUCT_FIELD(b, VorlaEngine::Vector3, z);
    TARNIC_METHOD(b, V, get_Item);
    TARNIC_METHOD(b, V, set_Item);
    TARNIC_METHOD(b, V, Set);
    TARNIC_METHOD(b, V, get_zero);
    TARNIC_METHOD(b, V, get_one);
    TARNIC_METHOD(b, V, get_up);
    TARNIC_METHOD(b, V, get_down);
    TARNIC_METHOD(b, V, get_left);
    TARNIC_METHOD(b, V, get_right);
    TARNIC_METHOD(b, V, get_forward);
    TARNIC_METHOD(b, V, get_back);
    TARNIC_METHOD(b, V, Lerp);
    TARNIC_METHOD(b, V, Slerp);
    TARNIC_METHOD(b, V, SlerpUnclamped);
    TARNIC_METHOD(b, V, Cross);
    TARNIC_METHOD(b, V, Dot);
    TARNIC_METHOD(b, V, SqrMagnitude);
    TARNIC_METHOD(b, V, Magnitude);
    TARNIC_METHOD(b, V, get_magnitude);
    TARNIC_METHOD(b, V, get_sqrMagnitude);
    TARNIC_METHOD(b, V, get_normalized);
    TARNIC_METHOD(b, V, Distance);
    TARNIC_METHOD(b, V, Angle);
    TARNIC_METHOD(b, V, Min);
    TARNIC_METHOD(b, V, Max);
    TARNIC_METHOD(b, V, op_Addition);
    TARNIC_METHOD(b, V, op_Subtraction);
    TARNIC_METHOD(b, V, op_UnaryNegation);
    TARNIC_METHOD(b, V, op_Division);
    TARNIC_METHOD(b, V, op_Equality);
    TARNIC_METHOD(b, V, op_Inequality);
    TARNIC_METHOD(b, V, ToString);
    TARNIC_METHOD(b, V, GetHashCode);
    TARNIC_METHOD(b, V, Equals);
    VORLA_OVERLOAD(b, V, Normalize, V(*)(V));
    VORLA_OVERLOAD(b, V, Normalize, void(V::*)());
    VORLA_OVERLOAD(b, V, op_Multiply, V(*)(V, float));
    VORLA_OVERLOAD(b, V, op_Multiply, V(*)(float, V));
})
