// GameObject: the scene entity. It owns an ordered list of components (its Transform
// first), carries a name, layer, tag and its own active flag, answers component queries,
// forwards engine messages to the components that handle them, keeps the mask of optional
// callbacks its components want, repairs its state after loading, and keeps itself in the
// active lists that tag searches walk.
#pragma once

#include <cstdint>

#include "Runtime/foundation/containers/dynamic_array.h"
#include "Runtime/objects/EditorExtension.h"
#include "Runtime/objects/strings/ConstantString.h"
#include "Runtime/serialization/transfer/ObjectTransfer.h"

class Component;
class GameObject;
class Transform;
struct EngineMessage;
struct MessagePayload;

struct ComponentPair
{
    int32_t classID;
    Component* component;
};

// Intrusive node of the active lists; next and prev are null while unlinked.
struct GameObjectListNode
{
    GameObjectListNode* next;
    GameObjectListNode* prev;
    GameObject* owner;
};

// The two circular list heads: 0 the tagged list, 1 the untagged list.
struct ActiveGameObjectLists
{
    GameObjectListNode heads[2];
};

enum
{
    kTaggedActiveList = 0,
    kUntaggedActiveList = 1,
};

// Callback-mask bit a Transform sets when its GameObject handles "OnTransformChanged".
const uint32_t kCallbackMaskTransformChanged = 8;

class GameObject : public EditorExtension
{
    VORLA_OBJECT_CLASS(GameObject, EditorExtension, 1)
    VORLA_DECLARE_OBJECT_TRANSFER

public:
    GameObject(MemoryLabel label, CreationMode mode);
    ~GameObject() override;

    // Object operations.
    void AwakeAfterLoad(int mode) override;
    void CheckConsistency() override;
    void Reset() override;
    const char* GetName() const override { return m_Name.c_str(); }
    void SetName(const char* name) override;
    // Stores the low 6 bits, then passes the flags to every component in list order.
    void SetHideFlags(int flags) override;

    // Component queries (linear scans in list order).
    Transform* GetTransform() const;
    Component* FindComponentExact(int32_t classID) const;
    Component* FindComponentOfType(int32_t classID) const;
    int GetComponentIndex(const Component* component) const;
    int CountDerivedComponents(int32_t classID) const;
    // The first component (in list order) whose class derives from any class of the given
    // conflict list; null when none or when the list is empty.
    Component* FindConflictingComponent(const int32_t* conflictingClasses, size_t count) const;

    size_t GetComponentCount() const { return m_Component.size(); }
    Component* GetComponentAtIndex(size_t index) const { return m_Component[index].component; }
    int32_t GetComponentClassIDAtIndex(size_t index) const { return m_Component[index].classID; }
    const dynamic_array<ComponentPair>& GetComponentList() const { return m_Component; }

    uint32_t GetLayer() const { return m_Layer; }
    // Layers of 32 or more are refused with an error; otherwise stores and sends
    // "OnLayersChanged" (also when unchanged).
    void SetLayer(uint32_t layer);
    uint16_t GetTag() const { return m_Tag; }
    // Stores the tag, updates the active-list membership, sends "OnLayersChanged".
    void SetTag(uint16_t tag);

    // The object's own active flag (active self).
    bool IsSelfActive() const { return m_IsActive; }
    void SetSelfActiveFlag(bool active) { m_IsActive = active; }

    // Component list maintenance.
    void AppendComponent(Component& component);
    void AttachComponentNoNotify(Component& component);
    void RemoveComponentAtIndex(int index);

    // Messages: each entry whose class supports the message gets it; the list length is
    // read again after every handler, and the walk stops once a handler destroyed this
    // GameObject (the rule on calling out: Runtime/objects/references/LiveObject.h).
    void SendMessage(const EngineMessage& message, MessagePayload* data);
    bool HasMessageReceiver(const EngineMessage& message) const;
    void UpdateCallbackMask();
    uint32_t GetCallbackMask() const { return callbackMask; }

    // Keeps exactly one Transform-kind component at index 0 (see the .cpp); true when
    // exactly one was found.
    bool EnsureSingleTransform(bool preferNewTransform, bool allowOnPersistent);

    // Unlinks, then links an active object right after the head of its list.
    void UpdateActiveListMembership();
    void UnlinkFromActiveList();
    bool IsInActiveList() const { return activeListNode.next != nullptr; }

    // Active in the hierarchy: own flag set, not persistent, parent active; cached.
    bool IsActive();
    // After a parent change: re-applies activation when the state was computed.
    void ReevaluateActivation();
    // Activation transitions, defined by the activation module.
    void SetActive(bool active);
    void Activate();
    void Deactivate(int mode);
    void ApplyActivation(int mode);

    // For the unused-asset collection: appends the instance id of every component.
    void ReportReferencedIDs(dynamic_array<int32_t>& ids) const;

    // Bookkeeping shared with activation and destruction.
    uint8_t activeCache; // 0, 1, or kActiveCacheUnknown
    bool isDestroying;   // set once destruction has begun; never cleared
    bool isActivating;   // set while activation or deactivation runs on this object
    uint32_t callbackMask;
    GameObjectListNode activeListNode;

    static const uint8_t kActiveCacheUnknown = 255;

private:
    friend void CopyGameObjectSettings(const GameObject& source, GameObject& target);

    // Moves the entry at index from to index to, keeping the others' order.
    void MoveComponentIndex(int from, int to);

    dynamic_array<ComponentPair> m_Component;
    uint32_t m_Layer;
    uint16_t m_Tag;
    bool m_IsActive;
    ConstantString m_Name;
};

// Installed by the activation module: runs GameObject::ApplyActivation. Without it,
// ReevaluateActivation only forgets the cached state and refreshes the list membership.
void SetGameObjectApplyActivationFunction(void (*apply)(GameObject& gameObject, int mode));

// The two active-list heads (null outside the class's initialise .. cleanup).
ActiveGameObjectLists* GetActiveGameObjectLists();
// Copies layer, tag, own active flag and (shared) name; the target's cache becomes unknown.
void CopyGameObjectSettings(const GameObject& source, GameObject& target);
// True for the whole run of the player.
bool IsPlayerRunning();

// The class's static initialiser and clean-up (registration callbacks).
void InitializeActiveGameObjectLists();
void CleanupGameObjectStatics();
