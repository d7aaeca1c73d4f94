#include "Scripting/VorlaEngine/math/Vector2.h"

#include "Platform/tarnic/TarnicRegistration.h"
#include "Scripting/VorlaEngine/math/MathRegistration.h"
#include "Scripting/VorlaEngine/math/MathTexts.h"

namespace VorlaEngine {

Ref<TarnicString> Vector2::ToString() const
{
    const float values[2] = {x, y};
    return MathSupport::FormatFloats(MathTexts::kVector2Format, values, 2);
}

} // namespace VorlaEngine

TARNIC_DEFINE_STRUCT(VorlaEngine::Vector2, "VorlaEngine", "Vector2", [](TarnicClassBuilder& b) {
    typedef VorlaEngine::Vector2 V;
    TARNIC_STRUCT_FIELD(b, VorlaEngine::Vector2, x);
    TARNIC_STRUCT_FIELD(b, VorlaEngine::Vector2, y);
    TARNIC_METHOD(b, V, Set);
    TARNIC_METHOD(b, V, get_Item);
    TARNIC_METHOD(b, V, set_Item);
    TARNIC_METHOD(b, V, get_zero);
    TARNIC_METHOD(b, V, get_one);
    TARNIC_METHOD(b, V, get_up);
    TARNIC_METHOD(b, V, get_down);
    TARNIC_METHOD(b, V, get_right);
    TARNIC_METHOD(b, V, Scale);
    TARNIC_METHOD(b, V, Dot);
    TARNIC_METHOD(b, V, SqrMagnitude);
    TARNIC_METHOD(b, V, get_magnitude);
    TARNIC_METHOD(b, V, get_sqrMagnitude);
    TARNIC_METHOD(b, V, Normalize);
    TARNIC_METHOD(b, V, get_normalized);
    TARNIC_METHOD(b, V, op_Addition);
    TARNIC_METHOD(b, V, op_Subtraction);
    TARNIC_METHOD(b, V, op_Multiply);
    TARNIC_METHOD(b, V, op_Division);
    TARNIC_METHOD(b, V, op_Equality);
    TARNIC_METHOD(b, V, op_Inequality);
    TARNIC_METHOD(b, V, ToString);
    TARNIC_METHOD(b, V, GetHashCode);
    TARNIC_METHOD(b, V, Equals);
    VORLA_OVERLOAD(b, V, op_Implicit, V(*)(VorlaEngine::Vector3));
    VORLA_OVERLOAD(b, V, op_Implicit, VorlaEngine::Vector3(*)(V));
})
