// VorlaEngine.Component: an engine object attached to a GameObject. Its members reach the
// GameObject through internal calls; a component without one throws the engine's
// "The component is not attached to any game object!" from the calls that need it.
#pragma once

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
