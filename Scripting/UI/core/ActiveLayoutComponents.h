// The layout code's component query: a rectangle's components of interface T, taken into a
// pooled list, without the behaviours that are not active and enabled. The caller gives the
// list back with ListPool<Ref<T>>::Release.
#pragma once

#include <cstddef>
#include <type_traits>

#include "Scripting/UI/core/ListPool.h"
#include "Scripting/VorlaEngine/objects/Behaviour.h"
#include "Scripting/VorlaEngine/objects/RectTransform.h"

namespace VorlaEngine::UI {

// The C++ view of an object as T (what dynamic_cast<T*> gives), remembered per dynamic C++
// type: the layout pass asks for the same few classes' views thousands of times a frame, and
// a cross cast to an interface compares type names on every call. A complete object's
// virtual-table pointer names its dynamic type, so the view's offset from the object is the
// same for every object that has it.
template <class T> T* LayoutViewAs(TarnicObject* object)
{
    if (object == nullptr)
        return nullptr;
    // An array seen as a collection interface is a new view object each time: not cached.
    if ((object->GetClass()->m_RuntimeFlags & kTarnicClassArray) != 0)
        return TarnicViewAs<T>(object);
    struct Entry
    {
        const void* table;
        std::ptrdiff_t offset; // -1: the type has no T
    };
    constexpr int kEntries = 16;
    thread_local Entry entries[kEntries];
    thread_local int used = 0;
    const void* table = *reinterpret_cast<const void* const*>(object);
    for (int i = 0; i < used; ++i) {
        if (entries[i].table == table)
            return entries[i].offset < 0 ? nullptr
                                         : reinterpret_cast<T*>(reinterpret_cast<char*>(object) + entries[i].offset);
    }
    T* view = TarnicViewAs<T>(object);
    if (used < kEntries) {
        entries[used].table = table;
        entries[used].offset = view == nullptr ? -1 : reinterpret_cast<char*>(view) - reinterpret_cast<char*>(object);
        ++used;
    }
    return view;
}

// The object behind an interface view: a managed object's TarnicObject base sits at the start
// of the complete object, which dynamic_cast<void*> reaches without a type search.
template <class T> TarnicObject* LayoutObjectOf(T* view)
{
    if constexpr (std::is_base_of_v<TarnicObject, T>)
        return view;
    else
        return view != nullptr ? static_cast<TarnicObject*>(dynamic_cast<void*>(view)) : nullptr;
}

// Fills `list` with the rectangle's components of T as the generic list query does (the
// engine writes the objects themselves, each slot then gets T's view), leaving out the
// behaviours that are not active and enabled when `activeOnly` is set.
template <class T>
void FillLayoutComponents(const Ref<RectTransform>& rect, const Ref<System::Collections::Generic::List<Ref<T>>>& list,
                          bool activeOnly)
{
    // T's System.Type is made once: the runtime keeps type objects for the process.
    static System::Type* const type = tarnic_generic_type_object(TarnicGenericDataOf<T>());
    rect->GetComponentsForListInternal(type, ComponentListObject(list));
    if (list->get_Count() == 0)
        return;
    void** slots = reinterpret_cast<void**>(list->m_Items->GetData());
    for (int32_t i = list->get_Count() - 1; i >= 0; --i) {
        TarnicObject* object = static_cast<TarnicObject*>(slots[i]);
        if (activeOnly) {
            Behaviour* behaviour = TarnicIsInst<Behaviour>(object);
            if (behaviour != nullptr && !behaviour->get_isActiveAndEnabled()) {
                list->RemoveAt(i);
                continue;
            }
        }
        slots[i] = LayoutViewAs<T>(object);
    }
}

template <class T> Ref<System::Collections::Generic::List<Ref<T>>> TakeActiveComponents(Ref<RectTransform> rect)
{
    Ref<System::Collections::Generic::List<Ref<T>>> list = ListPool<Ref<T>>::Get();
    FillLayoutComponents<T>(rect, list, true);
    return list;
}

template <class T> bool HasActiveComponent(Ref<RectTransform> rect)
{
    if (!rect)
        return false;
    Ref<System::Collections::Generic::List<Ref<T>>> list = TakeActiveComponents<T>(rect);
    const bool any = list->get_Count() > 0;
    ListPool<Ref<T>>::Release(list);
    return any;
}

} // namespace VorlaEngine::UI
