#include "Runtime/scripting/behaviour/ScriptMessages.h"

#include "Runtime/foundation/containers/dynamic_array.h"
#include "Runtime/objects/gameobject/GameObject.h"
#include "Runtime/objects/references/LiveObject.h"
#include "Runtime/objects/transform/Transform.h"
#include "Runtime/scripting/ScriptMethodNameCache.h"
#include "Runtime/scripting/behaviour/ScriptBehaviour.h"

namespace {

const int32_t kScriptBehaviourClassID = 114;

// False when the GameObject was destroyed during the delivery.
bool DeliverToScripts(GameObject& gameObject, const char* methodName, ScriptingObjectPtr value)
{
    if (!gameObject.IsActive())
        return true;
    const LiveObject<GameObject> live(gameObject);
    for (size_t i = 0; i < gameObject.GetComponentCount(); ++i) {
        if (gameObject.GetComponentClassIDAtIndex(i) != kScriptBehaviourClassID)
            continue;
        ScriptBehaviour& behaviour = static_cast<ScriptBehaviour&>(*gameObject.GetComponentAtIndex(i));
        if (behaviour.GetInstance() == nullptr)
            continue;
        ScriptingMethodPtr method = GetMethodByNameCached(behaviour.GetClass(), methodName);
        if (method == nullptr)
            continue;
        behaviour.CallMethodAndStartCoroutine(method, value);
        if (!live.Alive())
            return false;
    }
    return true;
}

} // namespace

void SendMessageToScripts(GameObject& gameObject, const char* methodName, ScriptingObjectPtr value)
{
    DeliverToScripts(gameObject, methodName, value);
}

void SendMessageUpwardsToScripts(GameObject& gameObject, const char* methodName, ScriptingObjectPtr value)
{
    int32_t nextID = gameObject.GetInstanceID();
    while (GameObject* current = static_cast<GameObject*>(Object::IDToPointer(nextID))) {
        Transform* transform = current->GetTransform();
        Transform* parent = transform != nullptr ? transform->GetParent() : nullptr;
        const int32_t parentID = parent != nullptr && parent->GetGameObjectPtr() != nullptr
                                     ? parent->GetGameObjectPtr()->GetInstanceID()
                                     : 0;
        DeliverToScripts(*current, methodName, value);
        if (parentID == 0)
            return;
        nextID = parentID;
    }
}

void BroadcastMessageToScripts(GameObject& gameObject, const char* methodName, ScriptingObjectPtr value)
{
    if (!gameObject.IsActive())
        return;
    if (!DeliverToScripts(gameObject, methodName, value))
        return;
    Transform* transform = gameObject.GetTransform();
    if (transform == nullptr)
        return;
    dynamic_array<int32_t> children(kMemLabelTempAlloc);
    for (size_t i = 0; i < transform->GetChildCount(); ++i) {
        if (GameObject* child = transform->GetChild(i)->GetGameObjectPtr())
            children.push_back(child->GetInstanceID());
    }
    for (int32_t id : children) {
        if (GameObject* child = static_cast<GameObject*>(Object::IDToPointer(id)))
            BroadcastMessageToScripts(*child, methodName, value);
    }
}
