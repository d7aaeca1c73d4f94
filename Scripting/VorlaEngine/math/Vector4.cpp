#include "Scripting/VorlaEngine/math/Vector4.h"

#include "Platform/tarnic/TarnicRegistration.h"
#include "Scripting/VorlaEngine/math/MathRegistration.h"
#include "Scripting/VorlaEngine/math/MathTexts.h"

namespace VorlaEngine {

Ref<TarnicString> Vector4::ToString() const
{
    const float values[4] = {x, y, z, w};
    return MathSupport::FormatFloats(MathTexts::kVector4Format, values, 4);
}

} // namespace VorlaEngine

TARNIC_DEFINE_STRUCT(VorlaEngine::Vector4, "VorlaEngine", "Vector4", [](TarnicClassBuilder& b) {
    typedef VorlaEngine::Vector4 V;
    TARNIC_STRUCT_FIELD(b, VorlaEngine::Vector4, x);
    TARNIC_STRUCT_FIELD(b, VorlaEngine::Vector4, y);
    TARNIC_STRUCT_FIELD(b, VorlaEngine::Vector4, z);
    TARNIC_STRUCT_FIELD(b, VorlaEngine::Vector4, w);
    TARNIC_METHOD(b, V, get_Item);
    TARNIC_METHOD(b, V, set_Item);
    TARNIC_METHOD(b, V, get_zero);
    TARNIC_METHOD(b, V, Dot);
    TARNIC_METHOD(b, V, SqrMagnitude);
    TARNIC_METHOD(b, V, get_sqrMagnitude);
    TARNIC_METHOD(b, V, op_Subtraction);
    TARNIC_METHOD(b, V, op_Multiply);
    TARNIC_METHOD(b, V, op_Division);
    TARNIC_METHOD(b, V, op_Equality);
    TARNIC_METHOD(b, V, ToString);
    TARNIC_METHOD(b, V, GetHashCode);
    TARNIC_METHOD(b, V, Equals);
    VORLA_OVERLOAD(b, V, op_Implicit, V(*)(VorlaEngine::Vector3));
    VORLA_OVERLOAD(b, V, op_Implicit, V(*)(VorlaEngine::Vector2));
})
