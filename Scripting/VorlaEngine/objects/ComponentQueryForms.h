// The generic forms of the component queries that Component and GameObject share. Each
// passes T's generic data to one shared body (no method records: nothing looks them up by
// name). Self provides the non-generic queries, GetComponentFastPath, and the two bodies
// that differ: GetComponentsGeneric (into a new array or a list) and
// GetComponentsForListGeneric (the list form of GetComponents).
#pragma once

#include "Platform/tarnic/TarnicGenericMethod.h"
#include "Platform/tarnic/collections/TarnicList.h"

namespace VorlaEngine {

// The result list of the list forms: the engine fills it in place (it reuses the item
// array when long enough, sets the count, bumps the version).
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

template <class Self> class ComponentQueryForms
{
public:
    // Fast path: no cast, no allocation.
    template <class T> Ref<T> GetComponent()
    {
        return TarnicGenericResult<T>(GetComponentGeneric(TarnicGenericDataOf<T>()));
    }
    template <class T> Ref<T> GetComponentInChildren() { return GetComponentInChildren<T>(false); }
    template <class T> Ref<T> GetComponentInChildren(bool includeInactive)
    {
        return TarnicGenericResult<T>(GetComponentInChildrenGeneric(TarnicGenericDataOf<T>(), includeInactive));
    }
    template <class T> Ref<T> GetComponentInParent()
    {
        return TarnicGenericResult<T>(GetComponentInParentGeneric(TarnicGenericDataOf<T>()));
    }
    template <class T> Ref<Array<Ref<T>>> GetComponents()
    {
        return TarnicGenericArrayResult<T>(
            AsSelf()->GetComponentsGeneric(TarnicGenericArrayDataOf<T>(), true, false, true, false, nullptr));
    }
    template <class T> Ref<Array<Ref<T>>> GetComponentsInChildren() { return GetComponentsInChildren<T>(false); }
    template <class T> Ref<Array<Ref<T>>> GetComponentsInChildren(bool includeInactive)
    {
        return TarnicGenericArrayResult<T>(
            AsSelf()->GetComponentsGeneric(TarnicGenericArrayDataOf<T>(), true, true, includeInactive, false, nullptr));
    }
    template <class T> Ref<Array<Ref<T>>> GetComponentsInParent() { return GetComponentsInParent<T>(false); }
    template <class T> Ref<Array<Ref<T>>> GetComponentsInParent(bool includeInactive)
    {
        return TarnicGenericArrayResult<T>(
            AsSelf()->GetComponentsGeneric(TarnicGenericArrayDataOf<T>(), true, true, includeInactive, true, nullptr));
    }

    // List forms: the list is filled in place (T may be an interface).
    template <class T> void GetComponents(Ref<ComponentList<T>> results)
    {
        AsSelf()->GetComponentsForListGeneric(TarnicGenericDataOf<T>(), ComponentListObject(results));
        AdoptComponentList(results);
    }
    template <class T> void GetComponentsInChildren(bool includeInactive, Ref<ComponentList<T>> results)
    {
        AsSelf()->GetComponentsGeneric(TarnicGenericDataOf<T>(), true, true, includeInactive, false,
                                       ComponentListObject(results));
        AdoptComponentList(results);
    }
    template <class T> void GetComponentsInChildren(Ref<ComponentList<T>> results)
    {
        GetComponentsInChildren<T>(false, results);
    }
    template <class T> void GetComponentsInParent(bool includeInactive, Ref<ComponentList<T>> results)
    {
        AsSelf()->GetComponentsGeneric(TarnicGenericDataOf<T>(), true, true, includeInactive, true,
                                       ComponentListObject(results));
        AdoptComponentList(results);
    }

    // Shared bodies (compiled once per Self, in ComponentQueryForms.cpp).
    TarnicObject* GetComponentGeneric(const TarnicGenericMethodData& data);
    TarnicObject* GetComponentInChildrenGeneric(const TarnicGenericMethodData& data, bool includeInactive);
    TarnicObject* GetComponentInParentGeneric(const TarnicGenericMethodData& data);

private:
    Self* AsSelf() { return static_cast<Self*>(this); }
};

// Brings the generic forms beside Self's non-generic members of the same names.
#define VORLA_COMPONENT_QUERY_FORMS(Self)                                                                              \
    using ComponentQueryForms<Self>::GetComponent;                                                                     \
    using ComponentQueryForms<Self>::GetComponentInChildren;                                                           \
    using ComponentQueryForms<Self>::GetComponentInParent;                                                             \
    using ComponentQueryForms<Self>::GetComponents;                                                                    \
    using ComponentQueryForms<Self>::GetComponentsInChildren;                                                          \
    using ComponentQueryForms<Self>::GetComponentsInParent;

} // namespace VorlaEngine
