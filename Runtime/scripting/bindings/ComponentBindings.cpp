// Internal calls of VorlaEngine.Component. The calls that need the GameObject throw the
// engine's exception when the component has none, as get_transform does (the fast path,
// like the other typed queries, throws System.NullReferenceException instead).
#include "Runtime/foundation/strings/EngineString.h"
#include "Runtime/objects/TypeRegistry.h"
#include "Runtime/objects/gameobject/Component.h"
#include "Runtime/objects/gameobject/GameObject.h"
#include "Runtime/scripting/ManagedWrappers.h"
#include "Runtime/scripting/ScriptAsset.h"
#include "Runtime/scripting/ScriptingManager.h"
#include "Runtime/scripting/behaviour/ComponentQueries.h"
#include "Runtime/scripting/behaviour/ScriptBehaviour.h"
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

// The script behaviours of the GameObject, in component order.
template <class F> void ForEachScriptBehaviour(GameObject& gameObject, F&& visit)
{
    for (size_t i = 0; i < gameObject.GetComponentCount(); ++i) {
        Component* component = gameObject.GetComponentAtIndex(i);
        if (component != nullptr && IsDerivedFrom(component, ScriptBehaviour::kClassID))
            visit(static_cast<ScriptBehaviour&>(*component));
    }
}

// The class a script name stands for: the script of that class name, else (for a name that
// is not empty) the behaviour whose full script class name it is, the last one counting.
ScriptingClassPtr ScriptClassForName(GameObject& gameObject, const char* name)
{
    ScriptingManager* manager = GetScriptingManager();
    if (ScriptAsset* script = manager != nullptr ? manager->FindScriptByClassName(name) : nullptr)
        return script->GetClass();
    ScriptingClassPtr klass = nullptr;
    if (*name != '\0') {
        ForEachScriptBehaviour(gameObject, [&](ScriptBehaviour& behaviour) {
            if (behaviour.GetFullScriptClassName() == name)
                klass = behaviour.GetClass();
        });
    }
    return klass;
}

// A native component class (or derived) by its name, else the first script behaviour whose
// instance's class derives from the class the name gives; null when none.
ScriptingObjectPtr GetComponentByNameForScript(GameObject& gameObject, const char* name)
{
    const int32_t classID = StringToClassID(name);
    if (classID != -1 && IsDerivedFrom(classID, Component::kClassID))
        return GetManagedWrapper(gameObject.FindComponentOfType(classID));
    ScriptingClassPtr klass = ScriptClassForName(gameObject, name);
    if (klass == nullptr)
        return nullptr;
    ScriptingObjectPtr found = nullptr;
    ForEachScriptBehaviour(gameObject, [&](ScriptBehaviour& behaviour) {
        ScriptingObjectPtr instance = behaviour.GetInstance();
        if (found == nullptr && instance != nullptr && ManagedClassIsSubclassOf(ManagedObjectGetClass(instance), klass))
            found = instance;
    });
    return found;
}

// Writes the result into the word just before `address` (the caller's result slot).
void StoreFastPathResult(void* address, ScriptingObjectPtr result)
{
    if (address != nullptr)
        static_cast<ScriptingObjectPtr*>(address)[-1] = result;
}

ScriptingObjectPtr Component_GetComponentFastPath(ScriptingObjectPtr self, ScriptingObjectPtr type, void* address)
{
    Component* component = static_cast<Component*>(ManagedObjectGetNativePtr(self));
    GameObject* gameObject = component != nullptr ? component->GetGameObjectPtr() : nullptr;
    if (gameObject == nullptr) {
        StoreFastPathResult(address, nullptr);
        ThrowManagedNullReferenceNoMessage();
    }
    ScriptingObjectPtr result = GetComponentOfManagedTypeFastPath(*gameObject, type);
    StoreFastPathResult(address, result);
    return result;
}

ScriptingObjectPtr Component_GetComponent(ScriptingObjectPtr self, ScriptingStringPtr name)
{
    GameObject& gameObject = AttachedGameObject(self);
    return GetComponentByNameForScript(gameObject, ManagedStringToUtf8(name).c_str());
}

void Component_GetComponentsForListInternal(ScriptingObjectPtr self, ScriptingObjectPtr type, ScriptingObjectPtr list)
{
    GetComponentsQuery query;
    query.gameObject = &AttachedGameObject(self);
    query.systemType = type;
    query.resultList = list;
    query.includeInactive = true;
    query.elementClassFromType = false;
    GetComponentsOfManagedType(query);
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
    RegisterBinding("VorlaEngine.Component::GetComponentFastPath", &Component_GetComponentFastPath);
    RegisterBinding("VorlaEngine.Component::GetComponent", &Component_GetComponent);
    RegisterBinding("VorlaEngine.Component::GetComponentsForListInternal", &Component_GetComponentsForListInternal);
    RegisterBinding("VorlaEngine.Component::CompareTag", &Component_CompareTag);
    RegisterBinding("VorlaEngine.Component::SendMessageUpwards", &Component_SendMessageUpwards);
    RegisterBinding("VorlaEngine.Component::SendMessage", &Component_SendMessage);
    RegisterBinding("VorlaEngine.Component::BroadcastMessage", &Component_BroadcastMessage);
}
