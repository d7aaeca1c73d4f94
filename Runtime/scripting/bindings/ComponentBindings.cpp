// Internal calls of VorlaEngine.Component.
#include "Runtime/objects/gameobject/Component.h"
#include "Runtime/objects/gameobject/GameObject.h"
#include "Runtime/scripting/ManagedWrappers.h"
#include "Runtime/scripting/bindings/BindingSupport.h"
#include "Runtime/scripting/bindings/RegisterAllInternalCalls.h"

namespace {

ScriptingObjectPtr Component_get_transform(ScriptingObjectPtr self)
{
    Component& component = ManagedToNativeOrThrow<Component>(self);
    GameObject* gameObject = component.GetGameObjectPtr();
    if (gameObject == nullptr)
        ThrowVorlaException("The component is not attached to any game object!");
    // The Transform is always the first component.
    Component* transform = gameObject->GetComponentCount() != 0 ? gameObject->GetComponentAtIndex(0) : nullptr;
    return GetManagedWrapper(transform);
}

} // namespace

void RegisterComponentBindings()
{
    RegisterInternalCall("VorlaEngine.Component::get_transform",
                         reinterpret_cast<const void*>(&Component_get_transform));
}
