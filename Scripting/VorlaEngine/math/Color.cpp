#include "Scripting/VorlaEngine/math/Color.h"

#include "Platform/tarnic/TarnicRegistration.h"
#include "Scripting/VorlaEngine/math/MathRegistration.h"
#include "Scripting/VorlaEngine/math/MathTexts.h"

namespace VorlaEngine {

Ref<TarnicString> Color::ToString() const
{
    const float values[4] = {r, g, b, a};
    return MathSupport::FormatFloats(MathTexts::kColorFormat, values, 4);
}

} // namespace VorlaEngine

TARNIC_DEFINE_STRUCT(VorlaEngine::Color, "VorlaEngine", "Color", [](TarnicClassBuilder& b) {
    typedef VorlaEngine::Color V;
    TARNIC_STRUCT_FIELD(b, VorlaEngine::Color, r);
    TARNIC_STRUCT_FIELD(b, VorlaEngine::Color, g);
    TARNIC_STRUCT_FIELD(b, VorlaEngine::Color, b);
    TARNIC_STRUCT_FIELD(b, VorlaEngine::Color, a);
    TARNIC_METHOD(b, V, get_red);
    TARNIC_METHOD(b, V, get_white);
    TARNIC_METHOD(b, V, get_black);
    TARNIC_METHOD(b, V, get_gray);
    TARNIC_METHOD(b, V, get_grey);
    TARNIC_METHOD(b, V, get_clear);
    TARNIC_METHOD(b, V, Lerp);
    TARNIC_METHOD(b, V, op_Implicit);
    TARNIC_METHOD(b, V, op_Equality);
    TARNIC_METHOD(b, V, op_Inequality);
    TARNIC_METHOD(b, V, ToString);
    TARNIC_METHOD(b, V, GetHashCode);
    TARNIC_METHOD(b, V, Equals);
    VORLA_OVERLOAD(b, V, op_Multiply, V(*)(V, V));
    VORLA_OVERLOAD(b, V, op_Multiply, V(*)(V, float));
})
