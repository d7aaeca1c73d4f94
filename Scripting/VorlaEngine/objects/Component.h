// VorlaEngine.Component: an engine object attached to a GameObject. Its members reach the
// GameObject through internal calls; a component without one throws the engine's
// "The component is not attached to any game object!" from the calls that need it.
#pragma once

#include "Scripting/VorlaEngine/objects/ComponentQueryForms.h"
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

class Component : public Object, public ComponentQueryForms<Component>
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
    VORLA_COMPONENT_QUERY_FORMS(Component)

    // Shared bodies of the generic forms that differ from the GameObject's: the array and
    // list forms go to the GameObject's (a component without GameObject raises
    // System.NullReferenceException), GetComponents into a list is a call of its own.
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
