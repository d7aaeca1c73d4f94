#include "Scripting/VorlaEngine/math/Rect.h"

#include "Platform/tarnic/TarnicRegistration.h"
#include "Scripting/VorlaEngine/math/MathTexts.h"

namespace VorlaEngine {

Ref<TarnicString> Rect::ToString() const
{
    const float values[4] = {x, y, width, height};
    return MathSupport::FormatFloats(MathTexts::kRectFormat, values, 4);
}

} // namespace VorlaEngine

TARNIC_DEFINE_STRUCT(VorlaEngine::Rect, "VorlaEngine", "Rect", [](TarnicClassBuilder& b) {
    TARNIC_STRUCT_FIELD(b, VorlaEngine::Rect, x);
    TARNIC_STRUCT_FIELD(b, VorlaEngine::Rect, y);
    TARNIC_STRUCT_FIELD(b, VorlaEngine::Rect, width);
    TARNIC_STRUCT_FIELD(b, VorlaEngine::Rect, height);
})
