// The layout code's component query: a rectangle's components of interface T, taken into a
// pooled list, without the behaviours that are not active and enabled. The caller gives the
// list back with ListPool<Ref<T>>::Release.
#pragma once

#include "Scripting/UI/core/ListPool.h"
#include "Scripting/VorlaEngine/objects/Behaviour.h"
#include "Scripting/VorlaEngine/objects/RectTransform.h"

namespace VorlaEngine::UI {

template <class T> Ref<System::Collections::Generic::List<Ref<T>>> TakeActiveComponents(Ref<RectTransform> rect)
{
    Ref<System::Collections::Generic::List<Ref<T>>> list = ListPool<Ref<T>>::Get();
    rect->template GetComponents<T>(list);
    for (int32_t i = list->get_Count() - 1; i >= 0; --i) {
        Behaviour* behaviour = TarnicIsInst<Behaviour>(TarnicAsObject(list->get_Item(i).Get()));
        if (behaviour != nullptr && !behaviour->get_isActiveAndEnabled())
            list->RemoveAt(i);
    }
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
