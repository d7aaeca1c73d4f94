// Internal calls of VorlaEngine.Component. The calls that need the GameObject throw the
// engine's exception when the component has none, as get_transform does.
#include "Runtime/foundation/strings/EngineString.h"
#include "Runtime/objects/gameobject/Component.h"
#include "Runtime/objects/gameobject/GameObject.h"
#include "Runtime/scripting/ManagedWrappers.h"
#include "Runtime/scripting/behaviour/ScriptMessages.h"
#include "Runtime/scripting/bindings/BindingSupport.h"
#include "Runtime/scripting/bindings/RegisterAllInternalCalls.h"

namespace {

GameObject& AttachedGameObject(ScriptingObjectPtr self)
{
    GameObject* gameObject = ManagedToNativeOrThrow<Component>(self).GetGameObjectPtr();
    if (gameObject == nullptr)
        ThrowVorlaException("The component is not attached to any game object!");
    return *gameObject;
}

ScriptingObjectPtr Component_get_transform(ScriptingObjectPtr self)
{
    GameObject& gameObject = AttachedGameObject(self);
    // The Transform is always the first component.
    Component* transform = gameObject.GetComponentCount() != 0 ? gameObject.GetComponentAtIndex(0) : nullptr;
    return GetManagedWrapper(transform);
}

ScriptingObjectPtr Component_get_gameObject(ScriptingObjectPtr self)
{
    return GetManagedWrapper(ManagedToNativeOrThrow<Component>(self).GetGameObjectPtr());
}

int32_t Component_CompareTag(ScriptingObjectPtr self, ScriptingStringPtr tag)
{
    GameObject& gameObject = AttachedGameObject(self);
    return StringToTagChecked(&tag) == gameObject.GetTag() ? 1 : 0;
}

void Component_SendMessage(ScriptingObjectPtr self, ScriptingStringPtr methodName, ScriptingObjectPtr value, int32_t)
{
    SendMessageToScripts(AttachedGameObject(self), ManagedStringToUtf8(methodName).c_str(), value);
}

void Component_SendMessageUpwards(ScriptingObjectPtr self, ScriptingStringPtr methodName, ScriptingObjectPtr value,
                                  int32_t)
{
    SendMessageUpwardsToScripts(AttachedGameObject(self), ManagedStringToUtf8(methodName).c_str(), value);
}

void Component_BroadcastMessage(ScriptingObjectPtr self, ScriptingStringPtr methodName, ScriptingObjectPtr value,
                                int32_t)
{
    BroadcastMessageToScripts(AttachedGameObject(self), ManagedStringToUtf8(methodName).c_str(), value);
}

} // namespace

void RegisterComponentBindings()
{
    RegisterBinding("VorlaEngine.Component::get_transform", &Component_get_transform);
    RegisterBinding("VorlaEngine.Component::get_gameObject", &Component_get_gameObject);
    RegisterBinding("VorlaEngine.Component::CompareTag", &Component_CompareTag);
    RegisterBinding("VorlaEngine.Component::SendMessageUpwards", &Component_SendMessageUpwards);
    RegisterBinding("VorlaEngine.Component::SendMessage", &Component_SendMessage);
    RegisterBinding("VorlaEngine.Component::BroadcastMessage", &Component_BroadcastMessage);
}
