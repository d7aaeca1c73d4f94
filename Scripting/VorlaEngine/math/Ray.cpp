#include "Scripting/VorlaEngine/math/Ray.h"

#include "Platform/tarnic/TarnicRegistration.h"
#include "Scripting/VorlaEngine/math/MathRegistration.h"
#include "Scripting/VorlaEngine/math/MathTexts.h"

namespace VorlaEngine {

Ref<TarnicString> Ray::ToString() const
{
    TarnicObject* const values[2] = {TarnicBox(origin), TarnicBox(direction)};
    return MathSupport::FormatObjects(MathTexts::kRayFormat, values, 2);
}

} // namespace VorlaEngine

TARNIC_DEFINE_STRUCT(VorlaEngine::Ray, "VorlaEngine", "Ray", [](TarnicClassBuilder& b) {
    typedef VorlaEngine::Ray V;
    TARNIC_STRUCT_FIELD(b, VorlaEngine::Ray, origin);
    TARNIC_STRUCT_FIELD(b, VorlaEngine::Ray, direction);
    TARNIC_METHOD(b, V, get_origin);
    TARNIC_METHOD(b, V, get_direction);
    TARNIC_METHOD(b, V, GetPoint);
    TARNIC_METHOD(b, V, ToString);
})
