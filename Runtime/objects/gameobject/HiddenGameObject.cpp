#include "Runtime/objects/gameobject/HiddenGameObject.h"

#include "Runtime/objects/BaseObject.h"
#include "Runtime/objects/TypeRegistry.h"
#include "Runtime/objects/gameobject/GameObject.h"
#include "Runtime/objects/transform/Transform.h"

GameObject* CreateHiddenGameObjectWithTransform(const char* name)
{
    GameObject* gameObject = static_cast<GameObject*>(
        CreateObjectByClassID(GameObject::kClassID, 0, kMemLabelBaseObject, kCreateAndRegister));
    Transform* transform =
        static_cast<Transform*>(CreateObjectByClassID(Transform::kClassID, 0, kMemLabelBaseObject, kCreateAndRegister));
    if (gameObject == nullptr || transform == nullptr)
        return gameObject;
    gameObject->Reset();
    gameObject->SetName(name);
    gameObject->AwakeAfterLoad(4);
    transform->Reset();
    // Attached first: a transform wakes into its GameObject's hierarchy.
    gameObject->AppendComponent(*transform);
    transform->AwakeAfterLoad(4);
    gameObject->SetHideFlags(kHiddenGameObjectHideFlags);
    return gameObject;
}
