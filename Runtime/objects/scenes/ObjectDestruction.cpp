#include "Runtime/objects/scenes/ObjectDestruction.h"

#include "Runtime/foundation/containers/dynamic_array.h"
#include "Runtime/foundation/log/LogAssert.h"
#include "Runtime/objects/TypeRegistry.h"
#include "Runtime/objects/gameobject/Component.h"
#include "Runtime/objects/gameobject/GameObject.h"
#include "Runtime/objects/transform/Transform.h"

namespace {

// Pre-order: every GameObject of the subtree, the given one first.
void CollectSubtree(GameObject& gameObject, dynamic_array<GameObject*>& out)
{
    out.push_back(&gameObject);
    Transform* transform = gameObject.GetTransform();
    if (transform == nullptr)
        return;
    for (size_t i = 0; i < transform->GetChildCount(); ++i) {
        if (GameObject* child = transform->GetChild(i)->GetGameObjectPtr())
            CollectSubtree(*child, out);
    }
}

void DestroyGameObjectTree(GameObject& root)
{
    dynamic_array<GameObject*> subtree(kMemLabelTempAlloc);
    CollectSubtree(root, subtree);
    // The whole subtree is checked first: freeing part of a tree would leave the rest with
    // freed parents.
    for (GameObject* gameObject : subtree) {
        if (gameObject->isActivating) {
            ErrorStringObject("Cannot destroy GameObject while it is being activated or deactivated.",
                              gameObject->GetInstanceID());
            return;
        }
        if (gameObject->isDestroying) {
            ErrorString("Destroying object multiple times. Don't use DestroyImmediate on the same object in OnDisable "
                        "or OnDestroy.");
            return;
        }
    }
    // Components are told in post-order that they leave the active hierarchy.
    if (root.IsActive())
        root.Deactivate(2);
    for (GameObject* gameObject : subtree) {
        gameObject->isDestroying = true;
        gameObject->UnlinkFromActiveList();
    }
    for (GameObject* gameObject : subtree) {
        for (size_t i = 0; i < gameObject->GetComponentCount(); ++i) {
            if (Component* component = gameObject->GetComponentAtIndex(i))
                component->PrepareDestroy();
        }
    }
    if (Transform* transform = root.GetTransform())
        transform->RemoveFromParent(1);
    // Bottom-up, each object's components before the object; the root transform last
    // among the transforms, since it owns the tree's storage.
    for (size_t i = subtree.size(); i-- > 0;) {
        GameObject* gameObject = subtree[i];
        for (size_t c = gameObject->GetComponentCount(); c-- > 0;)
            DestroySingleObject(gameObject->GetComponentAtIndex(c));
        DestroySingleObject(gameObject);
    }
}

} // namespace

void DestroyObjectAndHierarchy(Object* object)
{
    if (object == nullptr)
        return;
    if (IsDerivedFrom(object, GameObject::kClassID)) {
        DestroyGameObjectTree(*static_cast<GameObject*>(object));
        return;
    }
    if (IsDerivedFrom(object, Component::kClassID)) {
        Component* component = static_cast<Component*>(object);
        if (GameObject* owner = component->GetGameObjectPtr()) {
            if (owner->isDestroying)
                return;
            component->Deactivate(2);
            component->PrepareDestroy();
            const int index = owner->GetComponentIndex(component);
            if (index >= 0)
                owner->RemoveComponentAtIndex(index);
        }
    }
    DestroySingleObject(object);
}
