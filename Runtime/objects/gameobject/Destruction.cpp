#include "Runtime/objects/gameobject/Destruction.h"

#include <algorithm>

#include "Runtime/foundation/containers/dynamic_array.h"
#include "Runtime/foundation/log/LogAssert.h"
#include "Runtime/foundation/strings/EngineString.h"
#include "Runtime/foundation/utility/StringUtility.h"
#include "Runtime/objects/TypeRegistry.h"
#include "Runtime/objects/behaviour/ScriptingHooks.h"
#include "Runtime/objects/gameobject/BuiltinClassIDs.h"
#include "Runtime/objects/gameobject/Component.h"
#include "Runtime/objects/gameobject/ComponentRelations.h"
#include "Runtime/objects/gameobject/GameObject.h"
#include "Runtime/objects/lifecycle/BatchDelete.h"
#include "Runtime/objects/transform/Transform.h"
#include "Runtime/serialization/PersistentManager.h"

namespace {

const char kDestroyedTwice[] =
    "Destroying object multiple times. Don't use DestroyImmediate on the same object in OnDisable or OnDestroy.";
const char kGameObjectActivating[] = "Cannot destroy GameObject while it is being activated or deactivated.";

ScriptingClassPtr ScriptClassOf(Component& component)
{
    const ScriptingHooks& hooks = GetScriptingHooks();
    if (!IsDerivedFrom(&component, kScriptBehaviourClassID) || hooks.behaviourScriptClass == nullptr)
        return nullptr;
    return hooks.behaviourScriptClass(&component);
}

bool IsAlive(const Object* object, int32_t instanceID)
{
    return Object::IDToPointer(instanceID) == object;
}

GameObject* ParentOfDestroyed(GameObject& gameObject)
{
    Transform* transform = gameObject.GetTransform();
    Transform* parent = transform != nullptr ? transform->GetParent() : nullptr;
    return parent != nullptr ? parent->GetGameObjectPtr() : nullptr;
}

// The GameObjects of the subtree, each before its children; the children in child order,
// or last to first. A work list instead of recursion: hierarchies may be far deeper than
// the stack.
void CollectParentsFirst(GameObject& gameObject, dynamic_array<GameObject*>& out, bool childOrder)
{
    dynamic_array<GameObject*> pending(kMemLabelTempAlloc);
    pending.push_back(&gameObject);
    while (!pending.empty()) {
        GameObject* object = pending.back();
        pending.pop_back();
        out.push_back(object);
        Transform* transform = object->GetTransform();
        const size_t count = transform != nullptr ? transform->GetChildCount() : 0;
        // Popped last pushed first.
        for (size_t n = 0; n < count; ++n) {
            if (GameObject* child = transform->GetChild(childOrder ? count - 1 - n : n)->GetGameObjectPtr())
                pending.push_back(child);
        }
    }
}

// The GameObjects of the subtree, parents before children (child order).
void CollectPreOrder(GameObject& gameObject, dynamic_array<GameObject*>& out)
{
    CollectParentsFirst(gameObject, out, true);
}

// Children subtrees first (child order), then the object: the reverse of a parents-first
// walk that visits children last to first.
void CollectPostOrder(GameObject& gameObject, dynamic_array<GameObject*>& out)
{
    const size_t start = out.size();
    CollectParentsFirst(gameObject, out, false);
    std::reverse(out.begin() + start, out.end());
}

// Where a destruction is in telling one object's components: callbacks may destroy an
// ancestor, whose destruction goes on from there instead of telling them again. One per
// destruction under way (main thread only), innermost first.
struct TellingPosition
{
    const GameObject* object = nullptr;
    size_t next = 0;
    TellingPosition* outer = nullptr;
};
TellingPosition* s_Telling = nullptr;

TellingPosition* FindTellingPosition(TellingPosition* position, const GameObject* object)
{
    for (; position != nullptr; position = position->outer) {
        if (position->object == object)
            return position;
    }
    return nullptr;
}

// Calls PrepareDestroy of the components from the position on, while the object lives.
void TellComponents(GameObject& object, int32_t id, TellingPosition& position)
{
    while (IsAlive(&object, id) && position.next < object.GetComponentCount())
        object.GetComponentAtIndex(position.next++)->PrepareDestroy();
}

// Fills batches of at most 256 objects; a full batch is flushed and the next begun.
class DeletionBatcher
{
public:
    explicit DeletionBatcher(size_t expected) : m_Remaining(expected) { Begin(); }
    ~DeletionBatcher() { FlushDeleteBatch(m_Batch); }

    void Add(Object* object)
    {
        if (object->IsPersistent()) {
            if (PersistentManager* manager = GetPersistentManagerPtr())
                manager->MakeObjectUnpersistent(object->GetInstanceID(), kDestroyFromFile);
        }
        if (m_Batch.count == m_Batch.capacity) {
            FlushDeleteBatch(m_Batch);
            Begin();
        }
        m_Batch.slots[m_Batch.count++] = object;
        if (m_Remaining > 0)
            --m_Remaining;
    }

private:
    void Begin() { BeginDeleteBatch(m_Batch, m_Remaining > 0 ? m_Remaining : 1); }

    DeleteBatch m_Batch;
    size_t m_Remaining;
};

void DestroyComponentImmediate(Component& component, bool skipDependencyCheck)
{
    const ScriptingHooks& hooks = GetScriptingHooks();
    const int32_t componentID = component.GetInstanceID();
    if (IsDerivedFrom(&component, kScriptBehaviourClassID) && hooks.behaviourIsBeingDestroyed != nullptr &&
        hooks.behaviourIsBeingDestroyed(&component)) {
        ErrorString(kDestroyedTwice);
        return;
    }
    GameObject* gameObject = component.GetGameObjectPtr();
    if (gameObject == nullptr) {
        component.PrepareDestroy();
        if (IsAlive(&component, componentID))
            DestroySingleObject(&component);
        return;
    }
    if (GetDisableImmediateDestruction()) {
        ErrorStringObject("Destroying components immediately is not permitted during physics trigger/contact, "
                          "animation event callbacks or OnValidate. You must use Destroy instead.",
                          componentID);
        return;
    }
    if (gameObject->isDestroying) {
        ErrorString(kDestroyedTwice);
        return;
    }
    if (gameObject->isActivating) {
        ErrorStringObject("Cannot destroy Component while GameObject is being activated or deactivated.",
                          gameObject->GetInstanceID());
        return;
    }
    if (!skipDependencyCheck) {
        EngineString error;
        if (!CanRemoveComponent(component, &error)) {
            ErrorStringObject(error.c_str(), componentID);
            return;
        }
    }
    const int32_t classID = component.GetClassID();
    if (classID == kTransformClassID || classID == kRectTransformClassID) {
        const char* className = ClassIDToString(classID);
        ErrorStringObject(FormatString("Can't destroy %s component of '%s'. If you want to destroy the game object, "
                                       "please call 'Destroy' on the game object instead. Destroying the %s component "
                                       "is not allowed.",
                                       className, gameObject->GetName(), className)
                              .c_str(),
                          componentID);
        return;
    }
    // The component's own callbacks may destroy it (and its GameObject with it).
    if (gameObject->IsActive()) {
        component.Deactivate(1);
        if (!IsAlive(&component, componentID))
            return;
    }
    component.PrepareDestroy();
    if (!IsAlive(&component, componentID))
        return;
    gameObject = component.GetGameObjectPtr();
    const int index = gameObject != nullptr ? gameObject->GetComponentIndex(&component) : -1;
    if (index == -1)
        ErrorString("Component Removing internal failure");
    else
        gameObject->RemoveComponentAtIndex(index);
    DestroySingleObject(&component);
}

void DestroyGameObjectChecked(GameObject& gameObject)
{
    if (GetDisableImmediateDestruction()) {
        ErrorStringObject("Destroying GameObjects immediately is not permitted during physics trigger/contact, "
                          "animation event callbacks or OnValidate. You must use Destroy instead.",
                          gameObject.GetInstanceID());
        return;
    }
    if (gameObject.isDestroying) {
        ErrorString(kDestroyedTwice);
        return;
    }
    GameObject* parent = ParentOfDestroyed(gameObject);
    if (gameObject.isActivating || (parent != nullptr && parent->isActivating)) {
        ErrorStringObject(kGameObjectActivating, gameObject.GetInstanceID());
        return;
    }
    DestroyGameObjectHierarchy(gameObject);
}

} // namespace

void DestroyObjectImmediate(Object* object, bool skipDependencyCheck)
{
    if (object == nullptr)
        return;
    if (IsDerivedFrom(object, kComponentClassID)) {
        DestroyComponentImmediate(*static_cast<Component*>(object), skipDependencyCheck);
    } else if (IsDerivedFrom(object, GameObject::kClassID)) {
        DestroyGameObjectChecked(*static_cast<GameObject*>(object));
    } else if (IsDerivedFrom(object, kAssetBundleClassID)) {
        ErrorStringObject("Destroying AssetBundle directly is not permitted.\nUse AssetBundle.UnloadBundle to destroy "
                          "an AssetBundle.",
                          object->GetInstanceID());
    } else {
        DestroySingleObject(object);
    }
}

bool CanRemoveComponent(Component& component, EngineString* error)
{
    GameObject* gameObject = component.GetGameObjectPtr();
    if (gameObject == nullptr || gameObject->GetComponentIndex(&component) == -1)
        return false;
    const int32_t classID = component.GetClassID();
    if (classID == kTransformClassID) {
        if (error != nullptr)
            *error = FormatString("Can't destroy Transform component of '%s'. If you want to destroy the game object, "
                                  "please call 'Destroy' on the game object instead. Destroying the transform "
                                  "component is not allowed.",
                                  gameObject->GetName());
        return false;
    }
    ScriptingClassPtr scriptClass = ScriptClassOf(component);
    EngineString dependants;
    int twins = 0;
    for (size_t i = 0; i < gameObject->GetComponentCount(); ++i) {
        const int32_t other = gameObject->GetComponentClassIDAtIndex(i);
        const dynamic_array<int32_t>& required = GetRequiredClasses(other);
        if (std::binary_search(required.begin(), required.end(), classID)) {
            if (!dependants.empty())
                dependants += ", ";
            dependants += ClassIDToString(other);
        }
        if (other == classID || (other == kScriptBehaviourClassID && scriptClass != nullptr &&
                                 ScriptClassOf(*gameObject->GetComponentAtIndex(i)) == scriptClass))
            ++twins;
    }
    if (!dependants.empty() && twins < 2) {
        if (error != nullptr) {
            const ScriptingHooks& hooks = GetScriptingHooks();
            EngineString name;
            if (IsDerivedFrom(&component, kScriptBehaviourClassID) && hooks.behaviourScriptClassName != nullptr) {
                name = hooks.behaviourScriptClassName(&component);
                name += " (Script)";
            } else {
                name = ClassIDToString(classID);
            }
            *error = FormatString("Can't remove %s because %s depends on it", name.c_str(), dependants.c_str());
        }
        return false;
    }
    if (error != nullptr)
        error->clear();
    return true;
}

void DestroyGameObjectHierarchy(GameObject& gameObject)
{
    // Already being destroyed: a callback of that destruction asked again, and the
    // destruction under way finishes the job.
    if (gameObject.isDestroying)
        return;
    dynamic_array<GameObject*> subtree(kMemLabelTempAlloc);
    CollectPreOrder(gameObject, subtree);
    // An object whose activation is running keeps its whole subtree alive: destroying
    // anything around it would leave it with freed parents.
    for (GameObject* object : subtree) {
        if (object->isActivating) {
            ErrorStringObject(kGameObjectActivating, object->GetInstanceID());
            return;
        }
    }

    const int32_t rootID = gameObject.GetInstanceID();
    gameObject.Deactivate(2);
    if (!IsAlive(&gameObject, rootID))
        return;

    // Marked top-down; callbacks may destroy objects of the list, which are then skipped.
    dynamic_array<int32_t> ids(kMemLabelTempAlloc);
    subtree.clear();
    CollectPreOrder(gameObject, subtree);
    for (GameObject* object : subtree)
        ids.push_back(object->GetInstanceID());
    // An object already being destroyed was marked by an outer destruction whose callback
    // reached this one (destroying an ancestor): its components were told, but for the
    // one that destruction is still telling, whose remaining components are told here.
    TellingPosition position;
    position.outer = s_Telling;
    s_Telling = &position;
    size_t count = 0;
    for (size_t i = 0; i < subtree.size(); ++i) {
        GameObject* object = subtree[i];
        if (!IsAlive(object, ids[i]))
            continue;
        count += object->GetComponentCount() + 1;
        if (object->isDestroying) {
            if (TellingPosition* outer = FindTellingPosition(position.outer, object))
                TellComponents(*object, ids[i], *outer);
            continue;
        }
        object->isDestroying = true;
        position.object = object;
        position.next = 0;
        TellComponents(*object, ids[i], position);
    }
    s_Telling = position.outer;
    if (!IsAlive(&gameObject, rootID))
        return;

    if (Transform* transform = gameObject.GetTransform())
        transform->RemoveFromParent(1);
    if (count == 0)
        return;

    dynamic_array<GameObject*> order(kMemLabelTempAlloc);
    CollectPostOrder(gameObject, order);
    DeletionBatcher batcher(count);
    for (GameObject* object : order) {
        object->UnlinkFromActiveList();
        for (size_t c = 0; c < object->GetComponentCount(); ++c) {
            if (Component* component = object->GetComponentAtIndex(c))
                batcher.Add(component);
        }
        batcher.Add(object);
    }
}
