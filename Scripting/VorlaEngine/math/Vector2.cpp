#include "Scripting/VorlaEngine/math/Vector2.h"

#include "Platform/tarnic/TarnicRegistration.h"
#include "Scripting/VorlaEngine/math/MathTexts.h"

namespace VorlaEngine {

Ref<TarnicString> Vector2::ToString() const
{
    const float values[2] = {x, y};
    return MathSupport::FormatFloats(MathTexts::kVector2Format, values, 2);
}

} // namespace VorlaEngine

TARNIC_DEFINE_STRUCT(VorlaEngine::Vector2, "VorlaEngine", "Vector2", [](TarnicClassBuilder& b) {
    TARNIC_STRUCT_FIELD(b, VorlaEngine::Vector2, x);
    TARNIC_STRUCT_FIELD(b, VorlaEngine::Vector2, y);
})
