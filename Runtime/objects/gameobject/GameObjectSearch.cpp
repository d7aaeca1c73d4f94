#include "Runtime/objects/gameobject/GameObjectSearch.h"

#include <limits>

#include "Runtime/foundation/containers/dynamic_array.h"
#include "Runtime/foundation/strings/EngineString.h"
#include "Runtime/foundation/utility/StringUtility.h"
#include "Runtime/objects/TypeRegistry.h"
#include "Runtime/objects/behaviour/Behaviour.h"
#include "Runtime/objects/behaviour/ScriptingHooks.h"
#include "Runtime/objects/gameobject/BuiltinClassIDs.h"
#include "Runtime/objects/gameobject/GameObject.h"
#include "Runtime/objects/managers/TagManager.h"
#include "Runtime/objects/time/RealClock.h"
#include "Runtime/objects/transform/Transform.h"

namespace {

const int32_t kCameraClassID = 20;

// Calls visit for each object of the tagged list, earliest first, until it returns true.
template <class Visit> void WalkTaggedList(Visit visit)
{
    ActiveGameObjectLists* lists = GetActiveGameObjectLists();
    if (lists == nullptr)
        return;
    GameObjectListNode* head = &lists->heads[kTaggedActiveList];
    for (GameObjectListNode* node = head->prev; node != head; node = node->prev) {
        if (visit(*node->owner))
            return;
    }
}

} // namespace

GameObject* FindGameObjectWithTag(int32_t tag)
{
    GameObject* found = nullptr;
    WalkTaggedList([&](GameObject& gameObject) {
        if (gameObject.GetTag() != tag)
            return false;
        found = &gameObject;
        return true;
    });
    return found;
}

void FindGameObjectsWithTag(int32_t tag, dynamic_array<GameObject*>& result)
{
    WalkTaggedList([&](GameObject& gameObject) {
        if (gameObject.GetTag() == tag)
            result.push_back(&gameObject);
        return false;
    });
}

Behaviour* FindMainCamera()
{
    dynamic_array<GameObject*> cameras(kMemLabelTempAlloc);
    FindGameObjectsWithTag(kMainCameraTag, cameras);
    for (GameObject* gameObject : cameras) {
        Component* camera = gameObject->FindComponentExact(kCameraClassID);
        if (camera != nullptr && static_cast<Behaviour*>(camera)->GetEnabled())
            return static_cast<Behaviour*>(camera);
    }
    return nullptr;
}

void SendMessageToAllActiveGameObjects(const EngineMessage& message, MessagePayload* data)
{
    dynamic_array<int32_t> ids(kMemLabelTempAlloc);
    FindInstanceIDsOfType(GameObject::kClassID, ids, false);
    for (int32_t id : ids) {
        // A receiver may destroy others: each one is looked up again.
        Object* object = Object::IDToPointer(id);
        if (object == nullptr || !IsDerivedFrom(object, GameObject::kClassID))
            continue;
        GameObject* gameObject = static_cast<GameObject*>(object);
        if (gameObject->IsActive())
            gameObject->SendMessage(message, data);
    }
}

Component* FindComponentExactInParents(GameObject& gameObject, int32_t classID)
{
    for (Transform* transform = gameObject.GetTransform(); transform != nullptr; transform = transform->GetParent()) {
        GameObject* owner = transform->GetGameObjectPtr();
        if (owner == nullptr)
            continue;
        if (Component* found = owner->FindComponentExact(classID))
            return found;
    }
    return nullptr;
}

Component* FindComponentOrScript(GameObject& gameObject, int32_t classID, Object* script)
{
    if (classID != kScriptBehaviourClassID)
        return gameObject.FindComponentOfType(classID);
    const ScriptingHooks& hooks = GetScriptingHooks();
    if (script == nullptr || hooks.scriptGetClass == nullptr || hooks.behaviourInstanceClass == nullptr ||
        hooks.classDerivesFrom == nullptr)
        return nullptr;
    ScriptingClassPtr scriptClass = hooks.scriptGetClass(script);
    if (scriptClass == nullptr)
        return nullptr;
    for (size_t i = 0; i < gameObject.GetComponentCount(); ++i) {
        if (!IsDerivedFrom(gameObject.GetComponentClassIDAtIndex(i), kScriptBehaviourClassID))
            continue;
        Component* component = gameObject.GetComponentAtIndex(i);
        ScriptingClassPtr instanceClass = hooks.behaviourInstanceClass(component);
        if (instanceClass != nullptr && hooks.classDerivesFrom(instanceClass, scriptClass))
            return component;
    }
    return nullptr;
}

Transform* GetTransformOfObject(Object* object)
{
    if (object == nullptr)
        return nullptr;
    if (IsDerivedFrom(object, GameObject::kClassID))
        return static_cast<GameObject*>(object)->GetTransform();
    if (IsDerivedFrom(object, Component::kClassID)) {
        GameObject* owner = static_cast<Component*>(object)->GetGameObjectPtr();
        return owner != nullptr ? owner->GetTransform() : nullptr;
    }
    return nullptr;
}

EngineString GetTransformPath(Object* object)
{
    EngineString path;
    for (Transform* transform = GetTransformOfObject(object); transform != nullptr;
         transform = transform->GetParent()) {
        EngineString joined(transform->GetName());
        if (!path.empty()) {
            joined += '/';
            joined += path;
        }
        path = joined;
    }
    return path;
}

EngineString GetSceneHierarchyPathText(Object* object)
{
    const EngineString path = GetTransformPath(object);
    if (path.empty())
        return EngineString();
    return FormatString("Scene hierarchy path \"%s\"", path.c_str());
}

EngineString ObjectToString(Object* object)
{
    if (object == nullptr)
        return EngineString("null");
    if (object->GetClassID() == kScriptBehaviourClassID) {
        const ScriptingHooks& hooks = GetScriptingHooks();
        const char* qualified = hooks.behaviourQualifiedClassName != nullptr
                                    ? hooks.behaviourQualifiedClassName(static_cast<Component*>(object))
                                    : nullptr;
        if (qualified != nullptr)
            return FormatString("%s (%s)", object->GetName(), qualified);
    }
    return FormatString("%s (VorlaEngine.%s)", object->GetName(), object->GetClassName());
}

double EstimateDownloadSecondsRemaining(uint64_t bytesReceived, uint64_t bytesExpected, double startTime)
{
    if (bytesExpected <= bytesReceived)
        return 0.0;
    double elapsed = GetRealClockSeconds() - startTime;
    if (elapsed < 0.1)
        elapsed = 0.1;
    if (bytesReceived == 0)
        return std::numeric_limits<double>::infinity();
    const double rate = static_cast<double>(bytesReceived) / elapsed;
    return static_cast<double>(bytesExpected - bytesReceived) / rate;
}
