#include "Scripting/VorlaEngine/math/StoredValueAttribute.h"

#include "Platform/tarnic/TarnicRegistration.h"

namespace VorlaEngine {

bool StoredValueAttribute::Equals(Ref<TarnicObject> other)
{
    StoredValueAttribute* attribute = TarnicIsInst<StoredValueAttribute>(other.Get());
    if (attribute == nullptr)
        return false;
    if (!m_Value)
        return !attribute->m_Value;
    return m_Value->Equals(attribute->m_Value);
}

int32_t StoredValueAttribute::GetHashCode()
{
    if (!m_Value)
        return TarnicObject::GetHashCode();
    return m_Value->GetHashCode();
}

} // namespace VorlaEngine

TARNIC_DEFINE_CLASS(VorlaEngine::StoredValueAttribute, "VorlaEngine", "StoredValueAttribute",
                    [](TarnicClassBuilder& b) {
                        TARNIC_FIELD(b, VorlaEngine::StoredValueAttribute, m_Value);
                        TARNIC_METHOD(b, VorlaEngine::StoredValueAttribute, get_value);
                        TARNIC_VIRTUAL_METHOD(b, VorlaEngine::StoredValueAttribute, Equals);
                        TARNIC_VIRTUAL_METHOD(b, VorlaEngine::StoredValueAttribute, GetHashCode);
                    })
