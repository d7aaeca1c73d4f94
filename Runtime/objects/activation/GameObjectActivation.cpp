// Switching GameObjects on and off for whole subtrees. Deactivation tells components at
// once, in post-order (children before parents, components in list order). Activation
// collects the components of every object that turned on, in the same order, into an awake
// queue and wakes them afterwards bucket by bucket (transforms first, scripts last).
#include "Runtime/foundation/log/LogAssert.h"
#include "Runtime/objects/gameobject/Component.h"
#include "Runtime/objects/gameobject/GameObject.h"
#include "Runtime/objects/transform/Transform.h"
#include "Runtime/serialization/loading/AwakeAfterLoadQueue.h"

namespace {

const int kAwakeFromActivation = 8;

void ApplyActivationRecursive(GameObject& object, int mode, AwakeAfterLoadQueue& queue)
{
    if (object.isActivating) {
        ErrorStringObject("GameObject is already being activated or deactivated.", object.GetInstanceID());
        return;
    }
    object.isActivating = true;

    const uint8_t old = object.activeCache;
    bool changed;
    bool active;
    if (old == GameObject::kActiveCacheUnknown) {
        active = object.IsActive();
        changed = true;
    } else {
        object.activeCache = GameObject::kActiveCacheUnknown;
        active = object.IsActive();
        changed = (old != 0) != active;
    }

    // Children are visited whether or not this object changed; counts are read again on
    // every step because callbacks may change the lists.
    if (Transform* transform = object.GetTransform()) {
        for (size_t i = 0; i < transform->GetChildCount(); ++i) {
            if (GameObject* child = transform->GetChild(i)->GetGameObjectPtr())
                ApplyActivationRecursive(*child, mode, queue);
        }
    }

    if (changed) {
        for (size_t i = 0; i < object.GetComponentCount(); ++i) {
            Component* component = object.GetComponentAtIndex(i);
            if (component == nullptr)
                continue;
            if (active) {
                component->SetGameObjectInternal(&object);
                queue.Add(*component);
            } else {
                component->Deactivate(mode);
            }
        }
        if (active)
            object.UpdateActiveListMembership();
        else
            object.UnlinkFromActiveList();
    }

    object.isActivating = false;
}

void ApplyActivationThroughGameObject(GameObject& object, int mode)
{
    object.ApplyActivation(mode);
}

// Lets the transform hierarchy re-apply activation when a parent changes.
struct InstallApplyActivation
{
    InstallApplyActivation() { SetGameObjectApplyActivationFunction(&ApplyActivationThroughGameObject); }
} gInstallApplyActivation;

} // namespace

void GameObject::SetActive(bool active)
{
    if (active)
        Activate();
    else
        Deactivate(0);
}

void GameObject::Activate()
{
    if (IsActive())
        return;
    if (isDestroying) {
        ErrorStringObject("GameObjects can not be made active when they are being destroyed.", GetInstanceID());
        return;
    }
    // Refused before the flag changes: switching on an object from its own deactivation
    // callbacks would leave its flag set while its cached state says inactive.
    if (isActivating) {
        ErrorStringObject("GameObject is already being activated or deactivated.", GetInstanceID());
        return;
    }
    SetSelfActiveFlag(true);
    ApplyActivation(0);
}

void GameObject::Deactivate(int mode)
{
    if (IsActive()) {
        SetSelfActiveFlag(false);
        ApplyActivation(mode);
    } else {
        SetSelfActiveFlag(false);
    }
}

void GameObject::ApplyActivation(int mode)
{
    AwakeAfterLoadQueue queue(kMemLabelTempAlloc);
    ApplyActivationRecursive(*this, mode, queue);
    queue.AwakeAfterLoadAllChecked(kAwakeFromActivation, false);
    queue.Clear();
}
