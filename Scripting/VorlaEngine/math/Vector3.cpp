#include "Scripting/VorlaEngine/math/Vector3.h"

#include "Platform/tarnic/TarnicInternalCall.h"
#include "Platform/tarnic/TarnicRegistration.h"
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
    TARNIC_STRUCT_FIELD(b, VorlaEngine::Vector3, x);
    TARNIC_STRUCT_FIELD(b, VorlaEngine::Vector3, y);
    TARNIC_STRUCT_FIELD(b, VorlaEngine::Vector3, z);
})
