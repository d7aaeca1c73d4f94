#include "Scripting/VorlaEngine/math/Bounds.h"

#include "Platform/tarnic/TarnicRegistration.h"
#include "Scripting/VorlaEngine/math/MathTexts.h"

namespace VorlaEngine {

bool Bounds::Equals(Ref<TarnicObject> other) const
{
    const Bounds* bounds = MathSupport::UnboxSame<Bounds>(other);
    return bounds != nullptr && center.Equals(TarnicBox(bounds->center)) && extents.Equals(TarnicBox(bounds->extents));
}

Ref<TarnicString> Bounds::ToString() const
{
    TarnicObject* const values[2] = {TarnicBox(center), TarnicBox(extents)};
    return MathSupport::FormatObjects(MathTexts::kBoundsFormat, values, 2);
}

} // namespace VorlaEngine

TARNIC_DEFINE_STRUCT(VorlaEngine::Bounds, "VorlaEngine", "Bounds", [](TarnicClassBuilder& b) {
    TARNIC_STRUCT_FIELD(b, VorlaEngine::Bounds, center);
    TARNIC_STRUCT_FIELD(b, VorlaEngine::Bounds, extents);
})
