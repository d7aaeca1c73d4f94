// The result list of the list forms of the component queries: the engine fills it in place
// (it reuses the item array when long enough, sets the count, bumps the version).
#pragma once

#include "Platform/tarnic/TarnicGenericMethod.h"
#include "Platform/tarnic/collections/TarnicList.h"

namespace VorlaEngine {

template <class T> using ComponentList = System::Collections::Generic::List<Ref<T>>;

// The list as the object the internal call receives (null for null).
template <class T> TarnicObject* ComponentListObject(const Ref<ComponentList<T>>& list)
{
    return static_cast<System::Object*>(list.Get());
}

// After the engine filled the list with objects: the C++ view of its items (see
// TarnicAdoptSlots).
template <class T> void AdoptComponentList(const Ref<ComponentList<T>>& list)
{
    if (list)
        TarnicAdoptSlots<T>(list->m_Items.Get(), list->m_Size);
}

} // namespace VorlaEngine
