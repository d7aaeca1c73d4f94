#include "Scripting/VorlaEngine/objects/ComponentQueryForms.h"

#include "Scripting/VorlaEngine/objects/Component.h"
#include "Scripting/VorlaEngine/objects/GameObject.h"

namespace VorlaEngine {

template <class Self> TarnicObject* ComponentQueryForms<Self>::GetComponentGeneric(const TarnicGenericMethodData& data)
{
    // No cast: the native search finds only T's.
    TarnicFastPathSlot slot;
    AsSelf()->GetComponentFastPath(tarnic_generic_type_object(data), slot.WordAddress());
    return slot.m_Result;
}

template <class Self>
TarnicObject* ComponentQueryForms<Self>::GetComponentInChildrenGeneric(const TarnicGenericMethodData& data,
                                                                       bool includeInactive)
{
    Ref<Component> found = AsSelf()->GetComponentInChildren(tarnic_generic_type_object(data), includeInactive);
    return tarnic_generic_cast_result(found.Get(), data);
}

template <class Self>
TarnicObject* ComponentQueryForms<Self>::GetComponentInParentGeneric(const TarnicGenericMethodData& data)
{
    Ref<Component> found = AsSelf()->GetComponentInParent(tarnic_generic_type_object(data));
    return tarnic_generic_cast_result(found.Get(), data);
}

template class ComponentQueryForms<Component>;
template class ComponentQueryForms<GameObject>;

} // namespace VorlaEngine
