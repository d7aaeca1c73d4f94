#include "Scripting/VorlaEngine/math/Rect.h"

#include "Platform/tarnic/TarnicRegistration.h"
#include "Scripting/VorlaEngine/math/MathRegistration.h"
#include "Scripting/VorlaEngine/math/MathTexts.h"

namespace VorlaEngine {

Ref<TarnicString> Rect::ToString() const
{
    const float values[4] = {x, y, width, height};
    return MathSupport::FormatFloats(MathTexts::kRectFormat, values, 4);
}

} // namespace VorlaEngine

TARNIC_DEFINE_STRUCT(VorlaEngine::Rect, "VorlaEngine", "Rect", [](TarnicClassBuilder& b) {
    typedef VorlaEngine::Rect V;
    TARNIC_STRUCT_FIELD(b, VorlaEngine::Rect, x);
    TARNIC_STRUCT_FIELD(b, VorlaEngine::Rect, y);
    TARNIC_STRUCT_FIELD(b, VorlaEngine::Rect, width);
    TARNIC_STRUCT_FIELD(b, VorlaEngine::Rect, height);
    TARNIC_METHOD(b, V, get_x);
    TARNIC_METHOD(b, V, set_x);
    TARNIC_METHOD(b, V, get_y);
    TARNIC_METHOD(b, V, set_y);
    TARNIC_METHOD(b, V, get_width);
    TARNIC_METHOD(b, V, set_width);
    TARNIC_METHOD(b, V, get_height);
    TARNIC_METHOD(b, V, set_height);
    TARNIC_METHOD(b, V, get_position);
    TARNIC_METHOD(b, V, get_min);
    TARNIC_METHOD(b, V, get_size);
    TARNIC_METHOD(b, V, get_center);
    TARNIC_METHOD(b, V, get_xMin);
    TARNIC_METHOD(b, V, get_yMin);
    TARNIC_METHOD(b, V, get_xMax);
    TARNIC_METHOD(b, V, get_yMax);
    TARNIC_METHOD(b, V, get_max);
    TARNIC_METHOD(b, V, set_xMin);
    TARNIC_METHOD(b, V, set_yMin);
    TARNIC_METHOD(b, V, set_xMax);
    TARNIC_METHOD(b, V, set_yMax);
    TARNIC_METHOD(b, V, OrderMinMax);
    TARNIC_METHOD(b, V, op_Equality);
    TARNIC_METHOD(b, V, op_Inequality);
    TARNIC_METHOD(b, V, ToString);
    TARNIC_METHOD(b, V, GetHashCode);
    TARNIC_METHOD(b, V, Equals);
    VORLA_OVERLOAD(b, V, Contains, bool(V::*)(VorlaEngine::Vector2) const);
    VORLA_OVERLOAD(b, V, Contains, bool(V::*)(VorlaEngine::Vector3) const);
    VORLA_OVERLOAD(b, V, Contains, bool(V::*)(VorlaEngine::Vector3, bool) const);
    VORLA_OVERLOAD(b, V, Overlaps, bool(V::*)(V) const);
    VORLA_OVERLOAD(b, V, Overlaps, bool(V::*)(V, bool) const);
})
