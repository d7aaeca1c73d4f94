// VorlaEngine.GameObject: the scene entity seen from scripts. `new GameObject()` creates the
// engine's GameObject with its Transform and attaches this object as its wrapper.
#pragma once

#include "Scripting/VorlaEngine/objects/ComponentQueryForms.h"
#include "Scripting/VorlaEngine/objects/Object.h"

namespace VorlaEngine {

class Component;
class Transform;

class GameObject final : public Object, public ComponentQueryForms<GameObject>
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
    VORLA_COMPONENT_QUERY_FORMS(GameObject)
    template <class T> Ref<T> AddComponent()
    {
        return TarnicGenericResult<T>(AddComponentGeneric(TarnicGenericDataOf<T>()));
    }

    // Shared bodies: GetComponentsInternal with T's type; an array result is cast to T[]
    // (`data` is T[]'s), a filled list gives null.
    TarnicObject* GetComponentsGeneric(const TarnicGenericMethodData& data, bool typedArray, bool recursive,
                                       bool includeInactive, bool parents, TarnicObject* results);
    void GetComponentsForListGeneric(const TarnicGenericMethodData& data, TarnicObject* results)
    {
        GetComponentsGeneric(data, false, false, true, false, results);
    }
    TarnicObject* AddComponentGeneric(const TarnicGenericMethodData& data);
    Ref<Component> Internal_AddComponentWithType(Ref<System::Type> componentType);
    static void Internal_CreateGameObject(Ref<GameObject> mono, Ref<System::String> name);
};

} // namespace VorlaEngine
