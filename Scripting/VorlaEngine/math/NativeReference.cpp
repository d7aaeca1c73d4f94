#include "Scripting/VorlaEngine/math/NativeReference.h"

#include "Platform/tarnic/TarnicRegistration.h"

namespace VorlaEngine {

bool NativeReference::Equals(Ref<TarnicObject> other)
{
    return op_Equality(this, TarnicIsInst<NativeReference>(other.Get()));
}

int32_t NativeReference::GetHashCode()
{
    return tarnic_value_hash(TarnicClassOf<void*>::Get(), &m_Ptr);
}

} // namespace VorlaEngine

TARNIC_DEFINE_CLASS(VorlaEngine::NativeReference, "VorlaEngine", "NativeReference", [](TarnicClassBuilder& b) {
    TARNIC_FIELD(b, VorlaEngine::NativeReference, m_Ptr);
    TARNIC_VIRTUAL_METHOD(b, VorlaEngine::NativeReference, Equals);
    TARNIC_VIRTUAL_METHOD(b, VorlaEngine::NativeReference, GetHashCode);
})
