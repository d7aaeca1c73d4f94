#include "Scripting/VorlaEngine/math/Bounds.h"

#include "Platform/tarnic/TarnicRegistration.h"
#include "Scripting/VorlaEngine/math/MathRegistration.h"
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
    typedef VorlaEngine::Bounds V;
    TARNIC_STRUCT_FIELD(b, VorlaEngine::Bounds, center);
    TARNIC_STRUCT_FIELD(b, VorlaEngine::Bounds, extents);
    TARNIC_METHOD(b, V, get_center);
    TARNIC_METHOD(b, V, set_center);
    TARNIC_METHOD(b, V, get_extents);
    TARNIC_METHOD(b, V, set_extents);
    TARNIC_METHOD(b, V, get_size);
    TARNIC_METHOD(b, V, set_size);
    TARNIC_METHOD(b, V, get_min);
    TARNIC_METHOD(b, V, get_max);
    TARNIC_METHOD(b, V, SetMinMax);
    TARNIC_METHOD(b, V, Encapsulate);
    TARNIC_METHOD(b, V, op_Equality);
    TARNIC_METHOD(b, V, op_Inequality);
    TARNIC_METHOD(b, V, ToString);
    TARNIC_METHOD(b, V, GetHashCode);
    TARNIC_METHOD(b, V, Equals);
})
