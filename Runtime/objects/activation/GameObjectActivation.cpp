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

// One object on the walk: its state before the children are visited.
struct ActivationFrame
{
    GameObject* object;
    bool changed;
    bool active;
    size_t nextChild;
};

// Marks the object as activating and works out its new state; false (logged) when it is
// already being activated or deactivated, and then neither it nor its children are visited.
bool EnterActivation(GameObject& object, dynamic_array<ActivationFrame>& stack)
{
    if (object.isActivating) {
        ErrorStringObject("GameObject is already being activated or deactivated.", object.GetInstanceID());
        return false;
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
    stack.push_back(ActivationFrame{&object, changed, active, 0});
    return true;
}

void LeaveActivation(const ActivationFrame& frame, int mode, AwakeAfterLoadQueue& queue)
{
    GameObject& object = *frame.object;
    if (frame.changed) {
        for (size_t i = 0; i < object.GetComponentCount(); ++i) {
            Component* component = object.GetComponentAtIndex(i);
            if (component == nullptr)
                continue;
            if (frame.active) {
                component->SetGameObjectInternal(&object);
                queue.Add(*component);
            } else {
                component->Deactivate(mode);
            }
        }
        if (frame.active)
            object.UpdateActiveListMembership();
        else
            object.UnlinkFromActiveList();
    }
    object.isActivating = false;
}

// Children before parents, with an explicit stack (a stored tree may be deeper than the
// thread's stack). Children are visited whether or not their parent changed; counts are
// read again on every step because callbacks may change the lists.
void ApplyActivationToSubtree(GameObject& root, int mode, AwakeAfterLoadQueue& queue)
{
    dynamic_array<ActivationFrame> stack(kMemLabelTempAlloc);
    if (!EnterActivation(root, stack))
        return;
    while (!stack.empty()) {
        ActivationFrame& frame = stack.back();
        Transform* transform = frame.object->GetTransform();
        if (transform != nullptr && frame.nextChild < transform->GetChildCount()) {
            GameObject* child = transform->GetChild(frame.nextChild++)->GetGameObjectPtr();
            if (child != nullptr)
                EnterActivation(*child, stack);
            continue;
        }
        const ActivationFrame done = frame;
        stack.pop_back();
        LeaveActivation(done, mode, queue);
    }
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
    ApplyActivationToSubtree(*this, mode, queue);
    queue.AwakeAfterLoadAllChecked(kAwakeFromActivation, false);
    queue.Clear();
}
