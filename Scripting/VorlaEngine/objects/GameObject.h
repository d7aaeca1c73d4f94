// VorlaEngine.GameObject: the scene entity seen from scripts. `new GameObject()` creates the
// engine's GameObject with its Transform and attaches this object as its wrapper.
#pragma once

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
    Ref<Component> Internal_AddComponentWithType(Ref<System::Type> componentType);
    static void Internal_CreateGameObject(Ref<GameObject> mono, Ref<System::String> name);
};

} // namespace VorlaEngine
