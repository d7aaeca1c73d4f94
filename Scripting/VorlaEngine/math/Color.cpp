#include "Scripting/VorlaEngine/math/Color.h"

#include "Platform/tarnic/TarnicRegistration.h"
#include "Scripting/VorlaEngine/math/MathTexts.h"

namespace VorlaEngine {

Ref<TarnicString> Color::ToString() const
{
    const float values[4] = {r, g, b, a};
    return MathSupport::FormatFloats(MathTexts::kColorFormat, values, 4);
}

} // namespace VorlaEngine

TARNIC_DEFINE_STRUCT(VorlaEngine::Color, "VorlaEngine", "Color", [](TarnicClassBuilder& b) {
    TARNIC_STRUCT_FIELD(b, VorlaEngine::Color, r);
    TARNIC_STRUCT_FIELD(b, VorlaEngine::Color, g);
    TARNIC_STRUCT_FIELD(b, VorlaEngine::Color, b);
    TARNIC_STRUCT_FIELD(b, VorlaEngine::Color, a);
})
