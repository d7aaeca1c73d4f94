#include "Runtime/objects/gameobject/GameObject.h"

#include <type_traits>

#include "Runtime/foundation/log/LogAssert.h"
#include "Runtime/foundation/strings/EngineString.h"
#include "Runtime/objects/EngineClassRegistration.h"
#include "Runtime/objects/TypeRegistry.h"
#include "Runtime/objects/gameobject/BuiltinClassIDs.h"
#include "Runtime/objects/gameobject/Component.h"
#include "Runtime/objects/messages/EngineMessages.h"
#include "Runtime/objects/messages/MessageHandlerRegistration.h"
#include "Runtime/objects/messages/MessageRegistry.h"
#include "Runtime/objects/references/LiveObject.h"
#include "Runtime/objects/references/ObjectPointerTransfer.h"
#include "Runtime/objects/transform/Transform.h"

VORLA_IMPLEMENT_OBJECT_CLASS(GameObject)
VORLA_REGISTER_ENGINE_CLASS(GameObject, &InitializeActiveGameObjectLists, nullptr, &CleanupGameObjectStatics);

namespace {

// Entries of this class are dropped silently when their component cannot be loaded.
const int32_t kSilentlyDroppedClassID = 17;
const int kHideFlagsOfForeignComponent = 61;
const int32_t kRemovedComponentPayloadType = 2;

ActiveGameObjectLists* gActiveLists = nullptr;
void (*gApplyActivation)(GameObject&, int) = nullptr;

bool IsTransformKind(int32_t classID)
{
    return classID == kTransformClassID || classID == kRectTransformClassID;
}

int32_t InstanceIDOfComponent(const Component* component)
{
    return component != nullptr ? component->GetInstanceID() : 0;
}

// A component list entry as it is stored: "pair" of the class id and the reference.
struct StoredComponentPair
{
    int32_t first;
    PPtr<Component> second;

    static const char* GetTypeString() { return "pair"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(first, "first");
        transfer.Transfer(second, "second");
    }
};

// An explicit stack: a stored tree may be deeper than the thread's stack.
void ForgetActivationOfSubtree(Transform& root)
{
    dynamic_array<Transform*> stack(kMemLabelTempAlloc);
    stack.push_back(&root);
    while (!stack.empty()) {
        Transform& transform = *stack.back();
        stack.pop_back();
        if (GameObject* gameObject = transform.GetGameObjectPtr()) {
            gameObject->activeCache = GameObject::kActiveCacheUnknown;
            gameObject->UpdateActiveListMembership();
        }
        for (size_t i = transform.GetChildCount(); i-- > 0;)
            stack.push_back(transform.GetChild(i));
    }
}

GameObject* ParentGameObject(GameObject& gameObject)
{
    Transform* transform = gameObject.GetTransform();
    if (transform == nullptr || transform->GetParent() == nullptr)
        return nullptr;
    return transform->GetParent()->GetGameObjectPtr();
}

} // namespace

GameObject::GameObject(MemoryLabel label, CreationMode mode)
    : EditorExtension(label, mode), activeCache(kActiveCacheUnknown), isDestroying(false), isActivating(false),
      callbackMask(0), activeListNode{nullptr, nullptr, this}, m_Component(label), m_Layer(0), m_Tag(0),
      m_IsActive(false), m_Name()
{
}

// However the object dies (a repaired load, a clean-up pass, a direct delete), it leaves
// the active lists: a freed node still linked there would be walked by the next search.
GameObject::~GameObject()
{
    UnlinkFromActiveList();
}

void GameObject::Reset()
{
    EditorExtension::Reset();
    m_Layer = 0;
    m_Tag = 0;
}

void GameObject::SetName(const char* name)
{
    m_Name.Assign(name != nullptr ? name : "", GetMemoryLabel());
}

void GameObject::SetHideFlags(int flags)
{
    Object::SetHideFlags(flags);
    for (size_t i = 0; i < m_Component.size(); ++i)
        m_Component[i].component->SetHideFlags(flags);
}

// ---------------------------------------------------------------------------------------
// Queries

Transform* GameObject::GetTransform() const
{
    for (size_t i = 0; i < m_Component.size(); ++i)
        if (IsTransformKind(m_Component[i].classID))
            return static_cast<Transform*>(m_Component[i].component);
    return nullptr;
}

Component* GameObject::FindComponentExact(int32_t classID) const
{
    for (size_t i = 0; i < m_Component.size(); ++i)
        if (m_Component[i].classID == classID)
            return m_Component[i].component;
    return nullptr;
}

Component* GameObject::FindComponentOfType(int32_t classID) const
{
    for (size_t i = 0; i < m_Component.size(); ++i)
        if (IsDerivedFrom(m_Component[i].classID, classID))
            return m_Component[i].component;
    return nullptr;
}

int GameObject::GetComponentIndex(const Component* component) const
{
    const int count = static_cast<int>(m_Component.size());
    for (int i = 0; i < count; ++i)
        if (m_Component[i].component == component)
            return i;
    return -1;
}

int GameObject::CountDerivedComponents(int32_t classID) const
{
    int count = 0;
    for (size_t i = 0; i < m_Component.size(); ++i)
        if (IsDerivedFrom(m_Component[i].classID, classID))
            ++count;
    return count;
}

Component* GameObject::FindConflictingComponent(const int32_t* conflictingClasses, size_t count) const
{
    if (conflictingClasses == nullptr || count == 0)
        return nullptr;
    for (size_t i = 0; i < m_Component.size(); ++i)
        for (size_t k = 0; k < count; ++k)
            if (IsDerivedFrom(m_Component[i].classID, conflictingClasses[k]))
                return m_Component[i].component;
    return nullptr;
}

// ---------------------------------------------------------------------------------------
// Layer and tag

void GameObject::SetLayer(uint32_t layer)
{
    if (layer >= 32) {
        ErrorStringObject("A game object can only be in one layer. The layer needs to be in the range [0...31]", 0);
        return;
    }
    m_Layer = layer;
    SendMessage(kOnLayersChanged, nullptr);
}

void GameObject::SetTag(uint16_t tag)
{
    m_Tag = tag;
    UpdateActiveListMembership();
    SendMessage(kOnLayersChanged, nullptr);
}

// ---------------------------------------------------------------------------------------
// Component list

void GameObject::AppendComponent(Component& component)
{
    m_Component.push_back(ComponentPair{component.GetClassIDVirtual(), &component});
    component.SetGameObjectInternal(this);
    component.SetHideFlags(GetHideFlags());
    UpdateCallbackMask();
    component.AwakeAfterLoad(IsActive() ? 8 : 0);
}

void GameObject::AttachComponentNoNotify(Component& component)
{
    m_Component.push_back(ComponentPair{component.GetClassIDVirtual(), &component});
    component.SetGameObjectInternal(this);
}

void GameObject::RemoveComponentAtIndex(int index)
{
    if (index < 0 || static_cast<size_t>(index) >= m_Component.size())
        return;
    Component* component = m_Component[index].component;
    m_Component.erase(m_Component.begin() + index);
    if (component != nullptr)
        component->SetGameObjectInternal(nullptr);
    MessagePayload payload;
    payload.type = kRemovedComponentPayloadType;
    payload.pointerValue = component;
    SendMessage(kOnDidRemoveComponent, &payload);
    UpdateCallbackMask();
}

void GameObject::MoveComponentIndex(int from, int to)
{
    if (from == to)
        return;
    const ComponentPair entry = m_Component[from];
    m_Component.erase(m_Component.begin() + from);
    m_Component.insert(m_Component.begin() + to, entry);
}

// ---------------------------------------------------------------------------------------
// Messages and callback mask

void GameObject::SendMessage(const EngineMessage& message, MessagePayload* data)
{
    const MessageRegistry* registry = GetMessageSupportTable();
    if (registry == nullptr)
        return;
    const int32_t messageID = message.messageID;
    const LiveObject<GameObject> self(*this);
    for (size_t i = 0; i < m_Component.size(); ++i) {
        const int32_t classID = m_Component[i].classID;
        if (!registry->IsSupported(classID, messageID))
            continue;
        Component* component = m_Component[i].component;
        registry->GetClassHandlers(classID)->HandleMessage(component, messageID, data);
        // A handler may destroy this GameObject (its memory may already be gone: read
        // nothing of it) or remove components: go on after the one that handled it.
        if (!self.Alive())
            return;
        if (i >= m_Component.size() || m_Component[i].component != component) {
            const int index = GetComponentIndex(component);
            if (index < 0)
                --i; // removed: the next one now stands at i
            else
                i = static_cast<size_t>(index);
        }
    }
}

bool GameObject::HasMessageReceiver(const EngineMessage& message) const
{
    const MessageRegistry* registry = GetMessageSupportTable();
    if (registry == nullptr)
        return false;
    for (size_t i = 0; i < m_Component.size(); ++i) {
        const int32_t classID = m_Component[i].classID;
        if (registry->IsSupported(classID, message.messageID) &&
            registry->GetClassHandlers(classID)->WillHandle(m_Component[i].component, message))
            return true;
    }
    return false;
}

void GameObject::UpdateCallbackMask()
{
    const uint32_t oldMask = callbackMask;
    callbackMask = 0;
    if (isDestroying)
        return;
    uint32_t mask = 0;
    for (size_t i = 0; i < m_Component.size(); ++i)
        mask |= m_Component[i].component->GetCallbackMask();
    callbackMask = mask;
    if (mask == oldMask)
        return;
    for (size_t i = 0; i < m_Component.size(); ++i)
        m_Component[i].component->CallbackMaskChanged(mask);
}

// ---------------------------------------------------------------------------------------
// Loading

void GameObject::AwakeAfterLoad(int mode)
{
    EditorExtension::AwakeAfterLoad(mode);
    if (mode == 3)
        activeCache = kActiveCacheUnknown;
    UpdateCallbackMask();
    UpdateActiveListMembership();
}

void GameObject::CheckConsistency()
{
    EditorExtension::CheckConsistency();
    const int32_t id = GetInstanceID();

    for (size_t a = 0; a < m_Component.size(); ++a) {
        const int32_t componentID = InstanceIDOfComponent(m_Component[a].component);
        for (size_t b = a + 1; b < m_Component.size();) {
            if (InstanceIDOfComponent(m_Component[b].component) != componentID) {
                ++b;
                continue;
            }
            m_Component.erase(m_Component.begin() + b);
            ErrorFormatObject(id, "Object %s (named '%s') has multiple entries of the same %s component. Removing it!",
                              "GameObject", GetName(), ClassIDToString(m_Component[a].classID));
        }
    }

    for (size_t i = 0; i < m_Component.size();) {
        const int32_t componentID = InstanceIDOfComponent(m_Component[i].component);
        if (IsObjectAvailable(componentID)) {
            ++i;
            continue;
        }
        const int32_t classID = m_Component[i].classID;
        m_Component.erase(m_Component.begin() + i);
        if (classID == kSilentlyDroppedClassID)
            UnloadObject(componentID);
        else
            ErrorFormatObject(id, "Component %s could not be loaded when loading game object. Cleaning up!",
                              ClassIDToString(classID));
    }

    for (size_t i = 0; i < m_Component.size(); ++i)
        if (m_Component[i].component != nullptr)
            m_Component[i].classID = m_Component[i].component->GetClassIDVirtual();

    for (size_t i = 0; i < m_Component.size();) {
        Component* component = m_Component[i].component;
        if (component == nullptr) {
            ErrorFormatObject(id, "Failed to load component (%s)! Removing it!",
                              ClassIDToString(m_Component[i].classID));
            m_Component.erase(m_Component.begin() + i);
            continue;
        }
        GameObject* owner = component->GetGameObjectPtr();
        if (owner != nullptr && owner != this) {
            component->SetHideFlags(kHideFlagsOfForeignComponent);
            ErrorFormatObject(id, "Failed to load component (%s)! Removing it!",
                              ClassIDToString(component->GetClassIDVirtual()));
            m_Component.erase(m_Component.begin() + i);
            continue;
        }
        if (owner == nullptr) {
            component->SetGameObjectInternal(this);
            ErrorFormatObject(id, "Component (%s) has a broken GameObject reference. Fixing!",
                              ClassIDToString(component->GetClassIDVirtual()));
        }
        ++i;
    }

    int transformKinds = 0;
    for (size_t i = 0; i < m_Component.size(); ++i)
        if (IsTransformKind(m_Component[i].component->GetClassIDVirtual()))
            ++transformKinds;
    EnsureSingleTransform(false, false);
    if (transformKinds >= 2) {
        if (IsPersistent())
            ErrorStringObject(
                "Prefab has multiple Transform components! Removing them automatically would not be safe.", id);
        else
            ErrorStringObject("GameObject has multiple Transform components! Merged into single one.", id);
    }
}

bool GameObject::EnsureSingleTransform(bool preferNewTransform, bool allowOnPersistent)
{
    int kept = -1;
    int found = 0;
    bool mixedClasses = false;
    for (size_t i = 0; i < m_Component.size();) {
        Component* component = m_Component[i].component;
        const int32_t classID = component != nullptr ? component->GetClassIDVirtual() : -1;
        if (!IsTransformKind(classID)) {
            ++i;
            continue;
        }
        ++found;
        if (kept < 0) {
            kept = static_cast<int>(i);
            ++i;
            continue;
        }
        if (!allowOnPersistent && IsPersistent())
            return false;
        Transform* keptTransform = static_cast<Transform*>(m_Component[kept].component);
        Transform* newer = static_cast<Transform*>(component);
        const int32_t keptClassID = keptTransform->GetClassIDVirtual();
        if (classID == keptClassID || mixedClasses) {
            keptTransform->MergeFrom(*newer, false);
            RemoveComponentAtIndex(static_cast<int>(i));
            DestroySingleObject(newer);
        } else if (keptClassID == kRectTransformClassID && !preferNewTransform) {
            mixedClasses = true;
            keptTransform->MergeFrom(*newer, true);
            RemoveComponentAtIndex(static_cast<int>(i));
            DestroySingleObject(newer);
        } else {
            mixedClasses = true;
            newer->MergeFrom(*keptTransform, true);
            RemoveComponentAtIndex(kept);
            DestroySingleObject(keptTransform);
            kept = static_cast<int>(i) - 1;
        }
    }

    if (kept < 0) {
        ErrorStringObject("Transform component could not be found on game object. Adding one!", GetInstanceID());
        Object* created = CreateObjectByClassID(kTransformClassID, 0, GetMemoryLabel(), kCreateAndRegister);
        if (created == nullptr)
            return false;
        created->Reset();
        AppendComponent(*static_cast<Component*>(created));
        kept = static_cast<int>(m_Component.size()) - 1;
    }
    if (kept > 0)
        MoveComponentIndex(kept, 0);
    return found == 1;
}

// ---------------------------------------------------------------------------------------
// Active state and active lists

bool GameObject::IsActive()
{
    // Walks up the fathers with a loop (a stored tree may be deeper than the thread's
    // stack): every object on the way whose own flag is on takes the state found above it.
    // The cache is set before moving up, so a father cycle ends the walk.
    if (activeCache != kActiveCacheUnknown) // the common case: known, no walk
        return activeCache != 0;
    dynamic_array<GameObject*> pending(kMemLabelTempAlloc);
    GameObject* current = this;
    bool active;
    for (;;) {
        if (current->activeCache != kActiveCacheUnknown) {
            active = current->activeCache != 0;
            break;
        }
        const bool own = current->m_IsActive && !current->IsPersistent();
        current->activeCache = own ? 1 : 0;
        GameObject* parent = ParentGameObject(*current);
        if (parent == nullptr || !own) {
            active = own;
            break;
        }
        pending.push_back(current);
        current = parent;
    }
    for (GameObject* object : pending)
        object->activeCache = active ? 1 : 0;
    return active;
}

void GameObject::ReevaluateActivation()
{
    if (activeCache == kActiveCacheUnknown)
        return;
    if (gApplyActivation != nullptr) {
        gApplyActivation(*this, 0);
        return;
    }
    if (Transform* transform = GetTransform())
        ForgetActivationOfSubtree(*transform);
    else
        UpdateActiveListMembership();
}

void SetGameObjectApplyActivationFunction(void (*apply)(GameObject& gameObject, int mode))
{
    gApplyActivation = apply;
}

void GameObject::UnlinkFromActiveList()
{
    if (activeListNode.next == nullptr)
        return;
    activeListNode.next->prev = activeListNode.prev;
    activeListNode.prev->next = activeListNode.next;
    activeListNode.next = nullptr;
    activeListNode.prev = nullptr;
}

void GameObject::UpdateActiveListMembership()
{
    UnlinkFromActiveList();
    if (gActiveLists == nullptr || !IsActive())
        return;
    GameObjectListNode& head = gActiveLists->heads[m_Tag != 0 ? kTaggedActiveList : kUntaggedActiveList];
    activeListNode.next = head.next;
    activeListNode.prev = &head;
    head.next->prev = &activeListNode;
    head.next = &activeListNode;
}

ActiveGameObjectLists* GetActiveGameObjectLists()
{
    return gActiveLists;
}

void InitializeActiveGameObjectLists()
{
    if (gActiveLists != nullptr)
        return;
    gActiveLists = VorlaNew<ActiveGameObjectLists>(kMemLabelBaseObject);
    for (GameObjectListNode& head : gActiveLists->heads) {
        head.next = &head;
        head.prev = &head;
        head.owner = nullptr;
    }
}

void CleanupGameObjectStatics()
{
    if (gActiveLists != nullptr) {
        for (GameObjectListNode& head : gActiveLists->heads) {
            head.prev->next = head.next;
            head.next->prev = head.prev;
            head.next = nullptr;
            head.prev = nullptr;
        }
        VorlaDelete(gActiveLists, kMemLabelBaseObject);
        gActiveLists = nullptr;
    }
    CleanupMessageRegistry();
}

// ---------------------------------------------------------------------------------------
// Shared helpers

void CopyGameObjectSettings(const GameObject& source, GameObject& target)
{
    target.m_Layer = source.m_Layer;
    target.m_Tag = source.m_Tag;
    target.m_IsActive = source.m_IsActive;
    target.m_Name.AssignShared(source.m_Name);
    target.activeCache = GameObject::kActiveCacheUnknown;
}

void GameObject::ReportReferencedIDs(dynamic_array<int32_t>& ids) const
{
    for (size_t i = 0; i < m_Component.size(); ++i)
        ids.push_back(InstanceIDOfComponent(m_Component[i].component));
}

bool IsPlayerRunning()
{
    return true;
}

// ---------------------------------------------------------------------------------------
// Serialization

template <class TransferFunction> void GameObject::TransferFields(TransferFunction& transfer)
{
    transfer.SetVersion(4);
    if ((transfer.GetFlags() & kTransferWholeObjectCopy) == 0) {
        dynamic_array<StoredComponentPair> stored(kMemLabelTempAlloc);
        stored.resize_uninitialized(m_Component.size());
        for (size_t i = 0; i < m_Component.size(); ++i) {
            stored[i].first = m_Component[i].classID;
            stored[i].second = PPtr<Component>(InstanceIDOfComponent(m_Component[i].component));
        }
        transfer.Transfer(stored, "m_Component", 0x10041);
        if (TransferUpdatesPointers(transfer)) {
            m_Component.resize_uninitialized(stored.size());
            for (size_t i = 0; i < stored.size(); ++i) {
                m_Component[i].classID = stored[i].first;
                m_Component[i].component =
                    ResolveTransferredPointer<Component, TransferFunction>(stored[i].second.GetInstanceID());
            }
        }
    }
    transfer.Transfer(m_Layer, "m_Layer");
    BasicEngineString<kMemLabelTempAlloc> name(m_Name.c_str());
    transfer.Transfer(name, "m_Name");
    if constexpr (TransferFunction::IsReading())
        m_Name.Assign(name.c_str(), kMemLabelString);
    transfer.Transfer(m_Tag, "m_Tag");
    transfer.Transfer(m_IsActive, "m_IsActive");
    if constexpr (std::is_same_v<TransferFunction, CheckedReadTransfer>) {
        if (transfer.IsVersionAtMost(3) && IsPersistent())
            m_IsActive = true;
    }
}

VORLA_IMPLEMENT_OBJECT_TRANSFER(GameObject)
