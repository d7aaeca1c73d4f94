// Run-time GameObjects with a Transform for the scene tests.
#pragma once

#include "Runtime/objects/BaseObject.h"
#include "Runtime/objects/gameobject/GameObject.h"
#include "Runtime/objects/transform/Transform.h"

// An active GameObject named name with its Transform, woken as a run-time object (a root
// joins the active scene), under parent when given.
inline GameObject& CreateTestGameObject(const char* name, GameObject* parent = nullptr)
{
    GameObject* gameObject = static_cast<GameObject*>(
        CreateObjectByClassID(GameObject::kClassID, 0, kMemLabelBaseObject, kCreateAndRegister));
    gameObject->Reset();
    gameObject->SetName(name);
    gameObject->SetSelfActiveFlag(true);
    Transform* transform =
        static_cast<Transform*>(CreateObjectByClassID(Transform::kClassID, 0, kMemLabelBaseObject, kCreateAndRegister));
    transform->Reset();
    gameObject->AppendComponent(*transform);
    gameObject->AwakeAfterLoad(4);
    transform->AwakeAfterLoad(4);
    if (parent != nullptr)
        transform->SetParent(parent->GetTransform(), false);
    return *gameObject;
}
