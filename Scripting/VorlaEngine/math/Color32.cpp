#include "Scripting/VorlaEngine/math/Color32.h"

#include "Platform/tarnic/TarnicRegistration.h"
#include "Scripting/VorlaEngine/math/MathRegistration.h"
#include "Scripting/VorlaEngine/math/MathTexts.h"

namespace VorlaEngine {

Ref<TarnicString> Color32::ToString() const
{
    TarnicObject* const values[4] = {TarnicBox(r), TarnicBox(g), TarnicBox(b), TarnicBox(a)};
    return MathSupport::FormatObjects(MathTexts::kColor32Format, values, 4);
}

} // namespace VorlaEngine

TARNIC_DEFINE_STRUCT(VorlaEngine::Color32, "VorlaEngine", "Color32", [](TarnicClassBuilder& b) {
    typedef VorlaEngine::Color32 V;
    TARNIC_STRUCT_FIELD(b, VorlaEngine::Color32, r);
    TARNIC_STRUCT_FIELD(b, VorlaEngine::Color32, g);
    TARNIC_STRUCT_FIELD(b, VorlaEngine::Color32, b);
    TARNIC_STRUCT_FIELD(b, VorlaEngine::Color32, a);
    TARNIC_METHOD(b, V, ToString);
    VORLA_OVERLOAD(b, V, op_Implicit, V(*)(VorlaEngine::Color));
    VORLA_OVERLOAD(b, V, op_Implicit, VorlaEngine::Color(*)(V));
})
