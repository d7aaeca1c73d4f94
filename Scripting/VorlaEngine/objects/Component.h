// VorlaEngine.Component: an engine object attached to a GameObject. Its members reach the
// GameObject through internal calls; a component without one throws the engine's
// "The component is not attached to any game object!" from the calls that need it.
#pragma once

#include "Scripting/VorlaEngine/objects/ComponentList.h"
#include "Scripting/VorlaEngine/objects/Object.h"

namespace VorlaEngine {

class GameObject;
class Transform;

// SendMessage's options: 0 asks for a receiver, 1 does not; the engine acts on neither.
enum SendMessageOptions : int32_t
{
    kSendMessageRequireReceiver = 0,
    kSendMessageDontRequireReceiver = 1,
};

class Component : public Object
{
    TARNIC_CLASS(Component, Object)

    Ref<Transform> get_transform();
    Ref<GameObject> get_gameObject();
    bool CompareTag(Ref<System::String> tag);
    Ref<System::String> get_tag();
    void set_tag(Ref<System::String> value);

    // Component queries. The type forms go to the GameObject's; GetComponent (name) and
    // the list form are internal calls of their own.
    Ref<Component> GetComponent(Ref<System::Type> type);
    // A native component class name, else a script class name, else a full script class
    // name ("Game.Ship"); "" gives null.
    Ref<Component> GetComponent(Ref<System::String> name);
    // Writes the found component (or null) into the word just before `oneFurthestFieldInStruct`.
    void GetComponentFastPath(Ref<System::Type> type, void* oneFurthestFieldInStruct);
    Ref<Component> GetComponentInChildren(Ref<System::Type> type, bool includeInactive);
    Ref<Component> GetComponentInChildren(Ref<System::Type> type) { return GetComponentInChildren(type, false); }
    Ref<Component> GetComponentInParent(Ref<System::Type> type);
    Ref<Array<Ref<Component>>> GetComponents(Ref<System::Type> type);
    void GetComponents(Ref<System::Type> type, Ref<ComponentList<Component>> results)
    {
        GetComponentsForListInternal(type, ComponentListObject(results));
    }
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
    void GetComponentsForListInternal(Ref<System::Type> searchType, Ref<System::Object> resultList);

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
        GetComponentsForListGeneric(TarnicGenericDataOf<T>(), ComponentListObject(results));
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

    // Shared bodies of the generic forms.
    TarnicObject* GetComponentGeneric(const TarnicGenericMethodData& data);
    TarnicObject* GetComponentInChildrenGeneric(const TarnicGenericMethodData& data, bool includeInactive);
    TarnicObject* GetComponentInParentGeneric(const TarnicGenericMethodData& data);
    // The GameObject's shared body (a component without GameObject raises
    // System.NullReferenceException).
    TarnicObject* GetComponentsGeneric(const TarnicGenericMethodData& data, bool typedArray, bool recursive,
                                       bool includeInactive, bool parents, TarnicObject* results);
    void GetComponentsForListGeneric(const TarnicGenericMethodData& data, TarnicObject* results);

    void SendMessage(Ref<System::String> methodName, Ref<System::Object> value, int32_t options);
    void SendMessage(Ref<System::String> methodName, Ref<System::Object> value) { SendMessage(methodName, value, 0); }
    void SendMessage(Ref<System::String> methodName) { SendMessage(methodName, nullptr, 0); }
    void SendMessage(Ref<System::String> methodName, int32_t options) { SendMessage(methodName, nullptr, options); }
    void SendMessageUpwards(Ref<System::String> methodName, Ref<System::Object> value, int32_t options);
    void SendMessageUpwards(Ref<System::String> methodName, Ref<System::Object> value)
    {
        SendMessageUpwards(methodName, value, 0);
    }
    void SendMessageUpwards(Ref<System::String> methodName) { SendMessageUpwards(methodName, nullptr, 0); }
    void SendMessageUpwards(Ref<System::String> methodName, int32_t options)
    {
        SendMessageUpwards(methodName, nullptr, options);
    }
    void BroadcastMessage(Ref<System::String> methodName, Ref<System::Object> value, int32_t options);
    void BroadcastMessage(Ref<System::String> methodName, Ref<System::Object> value)
    {
        BroadcastMessage(methodName, value, 0);
    }
    void BroadcastMessage(Ref<System::String> methodName) { BroadcastMessage(methodName, nullptr, 0); }
    void BroadcastMessage(Ref<System::String> methodName, int32_t options)
    {
        BroadcastMessage(methodName, nullptr, options);
    }
};

} // namespace VorlaEngine
