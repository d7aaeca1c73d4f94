#include "Scripting/VorlaEngine/math/Vector4.h"

#include "Platform/tarnic/TarnicRegistration.h"
#include "Scripting/VorlaEngine/math/MathTexts.h"

namespace VorlaEngine {

Ref<TarnicString> Vector4::ToString() const
{
    const float values[4] = {x, y, z, w};
    return MathSupport::FormatFloats(MathTexts::kVector4Format, values, 4);
}

} // namespace VorlaEngine

TARNIC_DEFINE_STRUCT(VorlaEngine::Vector4, "VorlaEngine", "Vector4", [](TarnicClassBuilder& b) {
    TARNIC_STRUCT_FIELD(b, VorlaEngine::Vector4, x);
    TARNIC_STRUCT_FIELD(b, VorlaEngine::Vector4, y);
    TARNIC_STRUCT_FIELD(b, VorlaEngine::Vector4, z);
    TARNIC_STRUCT_FIELD(b, VorlaEngine::Vector4, w);
})
