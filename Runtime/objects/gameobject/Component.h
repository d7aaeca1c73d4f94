// Component: the base of everything attached to a GameObject (Transform, behaviours,
// renderers, ...). It holds the back reference to its GameObject, forwards name and
// message operations to it, and has four hooks the GameObject calls on every component.
#pragma once

#include "Runtime/objects/EditorExtension.h"
#include "Runtime/serialization/transfer/ObjectTransfer.h"

class GameObject;
template <class T> class dynamic_array;
struct EngineMessage;
struct MessagePayload;
class Transform;

class Component : public EditorExtension
{
    VORLA_OBJECT_CLASS(Component, EditorExtension, 2)
    VORLA_DECLARE_OBJECT_TRANSFER

public:
    Component(MemoryLabel label, CreationMode mode);
    ~Component() override;

    // The GameObject's name when attached, else the registered name of the class.
    const char* GetName() const override;
    // Renames the GameObject; nothing while detached.
    void SetName(const char* name) override;
    // Re-lists the component in its GameObject's list when that list lacks it (logged).
    void CheckConsistency() override;

    // Bits of optional callbacks the component wants; or-ed into the GameObject's mask.
    virtual uint32_t GetCallbackMask() { return 0; }
    // The GameObject's new callback mask, whenever it changes.
    virtual void CallbackMaskChanged(uint32_t mask) { (void)mask; }
    // Runs before the component is destroyed.
    virtual void PrepareDestroy() {}
    // The GameObject left the active hierarchy (0 SetActive(false), 2 destruction).
    virtual void Deactivate(int mode) { (void)mode; }

    GameObject* GetGameObjectPtr() const { return m_GameObject; }
    GameObject& GetGameObject() const { return *m_GameObject; }
    // Maintained by the GameObject's component list operations.
    void SetGameObjectInternal(GameObject* gameObject) { m_GameObject = gameObject; }

    // The GameObject's transform, null while detached.
    Transform* GetTransformPtr() const;

    // GameObject::SendMessage of the owner; nothing while detached.
    void SendMessage(const EngineMessage& message, MessagePayload* data);
    // For the unused-asset collection: appends the GameObject's instance id (0 when detached).
    void ReportReferencedIDs(dynamic_array<int32_t>& ids) const;

protected:
    GameObject* m_GameObject;
};
