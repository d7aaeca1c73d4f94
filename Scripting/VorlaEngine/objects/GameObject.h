// VorlaEngine.GameObject: the scene entity seen from scripts. `new GameObject()` creates the
// engine's GameObject with its Transform and attaches this object as its wrapper.
#pragma once

#include "Scripting/VorlaEngine/objects/ComponentList.h"
#include "Scripting/VorlaEngine/objects/Object.h"

namespace VorlaEngine {

class Component;
class Transform;

class GameObject final : public Object
{
    TARNIC_CLASS_WITH_CTORS(GameObject, Object)
    GameObject() { Internal_CreateGameObject(this, nullptr); }
    explicit GameObject(Ref<System::String> name) { Internal_CreateGameObject(this, name); }

    Ref<Transform> get_transform();
    int32_t get_layer();
    // Layers outside 0 to 31 are logged and ignored.
    void set_layer(int32_t value);
    void SetActive(bool value);
    bool get_activeSelf();
    bool get_activeInHierarchy();
    Ref<System::String> get_tag();
    void set_tag(Ref<System::String> value);
    static Ref<GameObject> FindGameObjectWithTag(Ref<System::String> tag);
    static Ref<GameObject> Find(Ref<System::String> name);

    void SendMessage(Ref<System::String> methodName, Ref<System::Object> value, int32_t options);
    void SendMessage(Ref<System::String> methodName, Ref<System::Object> value) { SendMessage(methodName, value, 0); }
    void SendMessage(Ref<System::String> methodName) { SendMessage(methodName, nullptr, 0); }
    void SendMessage(Ref<System::String> methodName, int32_t options) { SendMessage(methodName, nullptr, options); }

    Ref<Component> AddComponent(Ref<System::Type> componentType)
    {
        return Internal_AddComponentWithType(componentType);
    }

    // Component queries by type (an engine class, a script class or an interface).
    Ref<Component> GetComponent(Ref<System::Type> type);
    // Writes the found component (or null) into the word just before `oneFurthestFieldInStruct`.
    void GetComponentFastPath(Ref<System::Type> type, void* oneFurthestFieldInStruct);
    Ref<Component> GetComponentInChildren(Ref<System::Type> type, bool includeInactive);
    Ref<Component> GetComponentInChildren(Ref<System::Type> type) { return GetComponentInChildren(type, false); }
    // Skips inactive GameObjects on the way to the root.
    Ref<Component> GetComponentInParent(Ref<System::Type> type);
    Ref<Array<Ref<Component>>> GetComponents(Ref<System::Type> type);
    Ref<Array<Ref<Component>>> GetComponentsInChildren(Ref<System::Type> type, bool includeInactive);
    Ref<Array<Ref<Component>>> GetComponentsInChildren(Ref<System::Type> type)
    {
        return GetComponentsInChildren(type, false);
    }
    Ref<Array<Ref<Component>>> GetComponentsInParent(Ref<System::Type> type, bool includeInactive);
    Ref<Array<Ref<Component>>> GetComponentsInParent(Ref<System::Type> type)
    {
        return GetComponentsInParent(type, false);
    }
    // A new array (element class the type's when `useSearchTypeAsArrayReturnType`, else
    // Component), or null after filling `resultList`.
    Ref<System::Object> GetComponentsInternal(Ref<System::Type> type, bool useSearchTypeAsArrayReturnType,
                                              bool recursive, bool includeInactive, bool reverse,
                                              Ref<System::Object> resultList);

    // Generic forms (no method records): each passes T's generic data to one shared body.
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
            GetComponentsGeneric(TarnicGenericArrayDataOf<T>(), true, false, true, false, nullptr));
    }
    template <class T> Ref<Array<Ref<T>>> GetComponentsInChildren() { return GetComponentsInChildren<T>(false); }
    template <class T> Ref<Array<Ref<T>>> GetComponentsInChildren(bool includeInactive)
    {
        return TarnicGenericArrayResult<T>(
            GetComponentsGeneric(TarnicGenericArrayDataOf<T>(), true, true, includeInactive, false, nullptr));
    }
    template <class T> Ref<Array<Ref<T>>> GetComponentsInParent() { return GetComponentsInParent<T>(false); }
    template <class T> Ref<Array<Ref<T>>> GetComponentsInParent(bool includeInactive)
    {
        return TarnicGenericArrayResult<T>(
            GetComponentsGeneric(TarnicGenericArrayDataOf<T>(), true, true, includeInactive, true, nullptr));
    }
    // List forms: the list is filled in place (T may be an interface).
    template <class T> void GetComponents(Ref<ComponentList<T>> results)
    {
        GetComponentsGeneric(TarnicGenericDataOf<T>(), false, false, true, false, ComponentListObject(results));
        AdoptComponentList(results);
    }
    template <class T> void GetComponentsInChildren(bool includeInactive, Ref<ComponentList<T>> results)
    {
        GetComponentsGeneric(TarnicGenericDataOf<T>(), true, true, includeInactive, false,
                             ComponentListObject(results));
        AdoptComponentList(results);
    }
    template <class T> void GetComponentsInChildren(Ref<ComponentList<T>> results)
    {
        GetComponentsInChildren<T>(false, results);
    }
    template <class T> void GetComponentsInParent(bool includeInactive, Ref<ComponentList<T>> results)
    {
        GetComponentsGeneric(TarnicGenericDataOf<T>(), true, true, includeInactive, true, ComponentListObject(results));
        AdoptComponentList(results);
    }
    template <class T> Ref<T> AddComponent()
    {
        return TarnicGenericResult<T>(AddComponentGeneric(TarnicGenericDataOf<T>()));
    }

    // Shared bodies of the generic forms.
    TarnicObject* GetComponentGeneric(const TarnicGenericMethodData& data);
    TarnicObject* GetComponentInChildrenGeneric(const TarnicGenericMethodData& data, bool includeInactive);
    TarnicObject* GetComponentInParentGeneric(const TarnicGenericMethodData& data);
    // GetComponentsInternal with T's type; an array result is cast to T[] (`data` is T[]'s),
    // a filled list gives null.
    TarnicObject* GetComponentsGeneric(const TarnicGenericMethodData& data, bool typedArray, bool recursive,
                                       bool includeInactive, bool parents, TarnicObject* results);
    TarnicObject* AddComponentGeneric(const TarnicGenericMethodData& data);
    Ref<Component> Internal_AddComponentWithType(Ref<System::Type> componentType);
    static void Internal_CreateGameObject(Ref<GameObject> mono, Ref<System::String> name);
};

} // namespace VorlaEngine
