#include "Runtime/objects/transform/Transform.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "Runtime/foundation/log/LogAssert.h"
#include "Runtime/foundation/math/Matrix3x3.h"
#include "Runtime/foundation/math/Matrix4x4.h"
#include "Runtime/foundation/math/Rect.h"
#include "Runtime/foundation/math/Vector2.h"
#include "Runtime/objects/EngineClassRegistration.h"
#include "Runtime/objects/gameobject/GameObject.h"
#include "Runtime/objects/messages/EngineMessages.h"
#include "Runtime/objects/references/LiveObject.h"
#include "Runtime/objects/references/ObjectPointerTransfer.h"
#include "Runtime/objects/transform/TransformHierarchy.h"
#include "Runtime/objects/transform/TransformStorage.h"

VORLA_IMPLEMENT_OBJECT_CLASS_WITH_STORAGE(Transform, AllocateTransformStorage, FreeTransformStorage)
VORLA_REGISTER_ENGINE_CLASS(Transform, nullptr, nullptr, nullptr);

namespace {

TransformSceneCallbacks gSceneCallbacks;

const int32_t kRectTransformClassID = 224;

Transform* const* FindInArray(const dynamic_array<Transform*>& array, const Transform* value)
{
    return std::find(array.begin(), array.end(), value);
}

void EraseFirst(dynamic_array<Transform*>& array, const Transform* value)
{
    Transform** it = std::find(array.begin(), array.end(), value);
    if (it != array.end())
        array.erase(it);
}

// Tree walks use explicit stacks: a stored tree may be deeper than the thread's stack.
uint32_t CountTree(const Transform& transform)
{
    uint32_t count = 0;
    dynamic_array<const Transform*> stack(kMemLabelTempAlloc);
    stack.push_back(&transform);
    while (!stack.empty()) {
        const Transform* current = stack.back();
        stack.pop_back();
        ++count;
        for (size_t i = 0; i < current->GetChildCount(); ++i)
            stack.push_back(current->GetChild(i));
    }
    return count;
}

// The game objects of the subtree in depth-first pre-order, children in list order.
void CollectSubtree(Transform& transform, dynamic_array<int32_t>& gameObjectIDs)
{
    dynamic_array<Transform*> stack(kMemLabelTempAlloc);
    stack.push_back(&transform);
    while (!stack.empty()) {
        Transform* current = stack.back();
        stack.pop_back();
        GameObject* gameObject = current->GetGameObjectPtr();
        gameObjectIDs.push_back(gameObject != nullptr ? gameObject->GetInstanceID() : 0);
        for (size_t i = current->GetChildCount(); i-- > 0;)
            stack.push_back(current->GetChild(i));
    }
}

bool IsGameObjectFlagSet(const Transform* transform, bool GameObject::*flag)
{
    if (transform == nullptr)
        return false;
    GameObject* gameObject = transform->GetGameObjectPtr();
    return gameObject != nullptr && gameObject->*flag;
}

// Transforms made one after another lie one object apart in their chunks, and a frame often
// goes through them in that order; the per-transform calls of a frame therefore ask for the
// first line of the transform 16 places on (where such a call reads hierarchy and node), so
// that it has arrived when that transform's turn comes. A prefetch never faults, whatever
// lies at the address.
inline void PrefetchLaterTransform(const Transform* transform)
{
    __builtin_prefetch(reinterpret_cast<const void*>(reinterpret_cast<uintptr_t>(transform) + 16 * sizeof(Transform)));
}

bool IsBadFloat(float value)
{
    return std::isinf(value) || std::isnan(value);
}

void SanitizeFloat(float& value)
{
    if (IsBadFloat(value))
        value = 0.0f;
}

} // namespace

void SetTransformSceneCallbacks(const TransformSceneCallbacks& callbacks)
{
    gSceneCallbacks = callbacks;
}

Transform::Transform(MemoryLabel label, CreationMode mode)
    : Component(label, mode), hierarchy(nullptr), nodeIndex(-1), sceneRootNode{nullptr, nullptr, this}, scene(nullptr),
      m_LocalRotation(), m_LocalPosition(), m_LocalScale(1.0f, 1.0f, 1.0f), m_Children(label), m_Father(nullptr)
{
}

Transform::~Transform()
{
    if (nodeIndex == 0 && hierarchy != nullptr)
        DestroyTransformHierarchy(hierarchy);
    hierarchy = nullptr;
}

// ---------------------------------------------------------------------------------------
// Lifecycle

void Transform::Reset()
{
    Component::Reset();
    m_LocalRotation = Quaternionf(0.0f, 0.0f, 0.0f, 1.0f);
    m_LocalPosition = Vector3f(0.0f, 0.0f, 0.0f);
    m_LocalScale = Vector3f(1.0f, 1.0f, 1.0f);
}

void Transform::AwakeAfterLoad(int mode)
{
    Component::AwakeAfterLoad(mode);
    if (hierarchy == nullptr)
        RebuildHierarchy();
    if (mode == 0) {
        WriteFieldsIntoNode();
        MarkSubtreeChangedAndNotify(*hierarchy, nodeIndex, kTransformChangedTRS | kTransformChangedLoaded);
    }
    if (sceneRootNode.next == nullptr)
        JoinSceneIfRoot(true, nullptr);
}

void Transform::CleanupOnMainThread()
{
    // Whatever its father, a transform the scene lists as a root leaves the list as it goes.
    if (sceneRootNode.next != nullptr && gSceneCallbacks.removeRoot != nullptr)
        gSceneCallbacks.removeRoot(this);
}

void Transform::JoinSceneIfRoot(bool loading, Scene* preferred)
{
    if (m_Father != nullptr || IsPersistent() || gSceneCallbacks.addRoot == nullptr)
        return;
    Scene* target = preferred;
    if (target == nullptr && gSceneCallbacks.getDefaultScene != nullptr)
        target = gSceneCallbacks.getDefaultScene(loading);
    if (target != nullptr)
        gSceneCallbacks.addRoot(target, this);
}

void Transform::CheckConsistency()
{
    Component::CheckConsistency();

    for (int i = 0; i < 4; ++i)
        SanitizeFloat(m_LocalRotation[i]);
    for (int i = 0; i < 3; ++i) {
        SanitizeFloat(m_LocalPosition[i]);
        SanitizeFloat(m_LocalScale[i]);
    }
    const float length = std::sqrt(Dot(m_LocalRotation, m_LocalRotation));
    if (length >= 1e-5f)
        m_LocalRotation = Quaternionf(m_LocalRotation.x / length, m_LocalRotation.y / length,
                                      m_LocalRotation.z / length, m_LocalRotation.w / length);
    else
        m_LocalRotation = Quaternionf(0.0f, 0.0f, 0.0f, 1.0f);

    // A father that never became a live object (its load was dropped) is let go.
    if (m_Father != nullptr && Object::IDToPointer(m_Father->GetInstanceID()) != m_Father)
        m_Father = nullptr;
    if (m_Father != nullptr && FindInArray(m_Father->m_Children, this) == m_Father->m_Children.end())
        m_Father->m_Children.push_back(this);

    RemoveBadChildLinks();
}

void Transform::RemoveBadChildLinks()
{
    size_t i = 0;
    while (i < m_Children.size()) {
        Transform* child = m_Children[i];
        if (child == nullptr) {
            ErrorStringObject("CheckConsistency: Transform child can't be loaded", GetInstanceID());
            m_Children.erase(m_Children.begin() + i);
            continue;
        }
        if (child->m_Father != this) {
            ErrorStringObject("CheckConsistency: Transform child has another parent", child->GetInstanceID());
            m_Children.erase(m_Children.begin() + i);
            continue;
        }
        bool removed = false;
        for (size_t j = m_Children.size(); j-- > i + 1;) {
            if (m_Children[j] == child) {
                m_Children.erase(m_Children.begin() + j);
                removed = true;
            }
        }
        if (removed)
            ErrorStringObject(
                "CheckConsistency: Transform child is linked multiple times to parent; removed extraneous links from "
                "parent",
                child->GetInstanceID());
        ++i;
    }
}

// Loaded links are not trusted: a father chain that loops is cut at one of its members
// (logged once), and every child list of the tree is made to agree with the fathers, so
// that the build below visits each transform exactly once.
void Transform::RepairLinksBeforeBuild()
{
    for (;;) {
        Transform* slow = this;
        Transform* fast = this;
        bool cycle = false;
        while (fast->m_Father != nullptr && fast->m_Father->m_Father != nullptr) {
            slow = slow->m_Father;
            fast = fast->m_Father->m_Father;
            if (slow == fast) {
                cycle = true;
                break;
            }
        }
        if (!cycle)
            break;
        Transform* father = slow->m_Father;
        while (FindInArray(father->m_Children, slow) != father->m_Children.end())
            EraseFirst(father->m_Children, slow);
        slow->m_Father = nullptr;
        ErrorStringObject("Transform hierarchy contains a parent cycle; the transform was made a root",
                          slow->GetInstanceID());
    }

    // Every transform on the way up is listed by its father, so that the build from the
    // root reaches this one (loading may have left a child its father does not list).
    Transform* root = this;
    while (root->m_Father != nullptr) {
        if (FindInArray(root->m_Father->m_Children, root) == root->m_Father->m_Children.end())
            root->m_Father->m_Children.push_back(root);
        root = root->m_Father;
    }
    dynamic_array<Transform*> stack(kMemLabelTempAlloc);
    stack.push_back(root);
    while (!stack.empty()) {
        Transform* transform = stack.back();
        stack.pop_back();
        transform->RemoveBadChildLinks();
        for (size_t i = 0; i < transform->m_Children.size(); ++i)
            stack.push_back(transform->m_Children[i]);
    }
}

// ---------------------------------------------------------------------------------------
// Building and growing the flat form

void Transform::EnsureHierarchy()
{
    if (hierarchy == nullptr)
        RebuildHierarchy();
}

void Transform::RebuildHierarchy()
{
    RepairLinksBeforeBuild();
    Transform* root = this;
    while (root->m_Father != nullptr)
        root = root->m_Father;
    const uint32_t count = CountTree(*root);
    TransformHierarchy* old = root->nodeIndex == 0 ? root->hierarchy : nullptr;
    TransformHierarchy* target = CreateTransformHierarchy(count);
    // Slots 0 .. count - 1 leave the free list; they already link in order.
    target->firstFree = -1;
    int32_t counter = 0;
    root->BuildNodes(*target, counter, -1);
    if (old != nullptr && old != target)
        DestroyTransformHierarchy(old);
}

void Transform::BuildNodes(TransformHierarchy& target, int32_t& counter, int32_t parentIndex)
{
    // Depth-first pre-order with an explicit stack; the deep counts follow from the
    // parent indices once every slot is placed (a child's slot is above its parent's).
    const int32_t first = counter;
    struct Pending
    {
        Transform* transform;
        int32_t parentIndex;
    };
    dynamic_array<Pending> stack(kMemLabelTempAlloc);
    stack.push_back(Pending{this, parentIndex});
    while (!stack.empty()) {
        const Pending pending = stack.back();
        stack.pop_back();
        Transform& node = *pending.transform;
        const int32_t slot = counter++;
        node.PlaceInHierarchy(target, slot, pending.parentIndex);
        for (size_t i = node.m_Children.size(); i-- > 0;)
            stack.push_back(Pending{node.m_Children[i], slot});
    }
    for (int32_t slot = first; slot < counter; ++slot)
        target.subtreeSizes[slot] = 1;
    for (int32_t slot = counter - 1; slot > first; --slot)
        target.subtreeSizes[target.parentIndices[slot]] += target.subtreeSizes[slot];
}

void Transform::PlaceInHierarchy(TransformHierarchy& target, int32_t slot, int32_t parentIndex)
{
    target.transforms[slot] = this;
    if (hierarchy != nullptr && nodeIndex >= 0) {
        target.localPositions[slot].position = hierarchy->localPositions[nodeIndex].position;
        target.localRotations[slot] = hierarchy->localRotations[nodeIndex];
        target.scaleKinds[slot] = hierarchy->scaleKinds[nodeIndex];
        SetInterestBit(target, slot, GetInterestBit(*hierarchy, nodeIndex));
        ClearChangedFlag(target, slot);
    } else {
        target.localPositions[slot].position = m_LocalPosition;
        TransformLocalRotationScale& trs = target.localRotations[slot];
        trs.rotation = m_LocalRotation;
        trs.scale = m_LocalScale;
        trs.scalePad = 0.0f;
        target.scaleKinds[slot] = ComputeScaleKind(m_LocalScale);
        SetInterestBit(target, slot, m_GameObject != nullptr && m_GameObject->HasMessageReceiver(kOnTransformChanged));
        target.changedFlags[slot] = 1;
    }
    target.pendingChanges[slot] = 0;
    // The parent index of the new place, beside the position.
    SetParentIndex(target, slot, parentIndex);
    hierarchy = &target;
    nodeIndex = slot;
}

void Transform::DetachHierarchy()
{
    if (hierarchy == nullptr)
        return;
    TransformHierarchy* h = hierarchy;
    const uint32_t n = h->subtreeSizes[0];
    int32_t slot = 0;
    for (uint32_t i = 0; i < n; ++i) {
        Transform* owner = h->transforms[slot];
        const TransformLocalRotationScale& trs = h->localRotations[slot];
        owner->m_LocalPosition = h->localPositions[slot].position;
        owner->m_LocalRotation = trs.rotation;
        owner->m_LocalScale = trs.scale;
        owner->hierarchy = nullptr;
        owner->nodeIndex = -1;
        slot = h->nextIndices[slot];
    }
    DestroyTransformHierarchy(h);
}

void Transform::EnsureHierarchyCapacity(uint32_t extraNodes)
{
    EnsureHierarchy();
    const uint32_t needed = extraNodes + hierarchy->subtreeSizes[0];
    if (hierarchy->capacity < needed)
        ResizeHierarchy(2 * needed);
}

void Transform::ResizeHierarchy(uint32_t capacity)
{
    EnsureHierarchy();
    if (hierarchy->capacity == capacity)
        return;
    TransformHierarchy* old = hierarchy;
    TransformHierarchy* target = CreateTransformHierarchy(capacity);
    CopySubtreeToNew(*old, 0, *target);
    RebindNodes(*target, 0);
    DestroyTransformHierarchy(old);
}

void Transform::WriteFieldsIntoNode()
{
    hierarchy->localPositions[nodeIndex].position = m_LocalPosition;
    TransformLocalRotationScale& trs = hierarchy->localRotations[nodeIndex];
    trs.rotation = m_LocalRotation;
    trs.scale = m_LocalScale;
    hierarchy->scaleKinds[nodeIndex] = ComputeScaleKind(m_LocalScale);
    ForgetWorldPositions(*hierarchy);
}

// ---------------------------------------------------------------------------------------
// Structure

int32_t Transform::GetLastDescendantNodeIndex() const
{
    const Transform* transform = this;
    while (!transform->m_Children.empty())
        transform = transform->m_Children.back();
    return transform->nodeIndex;
}

bool Transform::IsChildOf(const Transform& other) const
{
    for (const Transform* t = this; t != nullptr; t = t->m_Father)
        if (t == &other)
            return true;
    return false;
}

Scene* Transform::GetScene() const
{
    if (sceneRootNode.next != nullptr)
        return scene;
    const Transform* root = this;
    while (root->m_Father != nullptr)
        root = root->m_Father;
    return root->scene;
}

Transform* const* Transform::FindChildEntry(const Transform* child) const
{
    return FindInArray(m_Children, child);
}

void Transform::BroadcastMessage(const EngineMessage& message, MessagePayload* data)
{
    // Targets are gathered first and looked up again, so that a receiver may change the
    // tree or destroy objects without disturbing the walk.
    dynamic_array<int32_t> gameObjectIDs(kMemLabelTempAlloc);
    CollectSubtree(*this, gameObjectIDs);
    for (size_t i = 0; i < gameObjectIDs.size(); ++i) {
        Object* object = Object::IDToPointer(gameObjectIDs[i]);
        if (object != nullptr && object->GetClassID() == GameObject::kClassID)
            static_cast<GameObject*>(object)->SendMessage(message, data);
    }
}

bool Transform::SetParent(Transform* newParent, bool keepWorldPose)
{
    if (newParent == m_Father)
        return true;
    if (IsGameObjectFlagSet(this, &GameObject::isDestroying) ||
        IsGameObjectFlagSet(newParent, &GameObject::isDestroying))
        return false;
    if (IsGameObjectFlagSet(m_Father, &GameObject::isActivating) ||
        IsGameObjectFlagSet(newParent, &GameObject::isActivating)) {
        ErrorStringObject("Cannot change GameObject hierarchy while activating or deactivating the parent.",
                          GetInstanceID());
        return false;
    }
    for (Transform* t = newParent; t != nullptr; t = t->m_Father)
        if (t == this)
            return false;

    EnsureHierarchy();
    if (newParent != nullptr)
        newParent->EnsureHierarchy();

    BroadcastMessage(kOnBeforeTransformParentChanged, nullptr);

    // Before the pose is taken: bringing a rect transform up to date may move it.
    Vector3f layoutPosition;
    Rectf layoutRect;
    if (GetClassIDVirtual() == kRectTransformClassID)
        BeforeParentChange(layoutPosition, layoutRect);

    Vector3f worldPosition;
    Quaternionf worldRotation;
    Matrix3x3f worldScale;
    if (keepWorldPose) {
        worldPosition = GetPositionInHierarchy();
        worldRotation = GetRotationInHierarchy();
        GetWorldScaleMatrix(worldScale);
    }

    Transform* oldFather = m_Father;
    if (oldFather != nullptr)
        EraseFirst(oldFather->m_Children, this);

    int32_t insertion = -1;
    if (newParent != nullptr) {
        if (oldFather == nullptr || oldFather->hierarchy != newParent->hierarchy)
            newParent->EnsureHierarchyCapacity(hierarchy->subtreeSizes[nodeIndex]);
        insertion = newParent->GetLastDescendantNodeIndex();
        newParent->m_Children.push_back(this);
    }
    m_Father = newParent;

    TransformHierarchy* old = hierarchy;
    const int32_t first = nodeIndex;
    const int32_t last = GetLastDescendantNodeIndex();
    const int32_t n = static_cast<int32_t>(old->subtreeSizes[first]);
    if (oldFather != nullptr && newParent != nullptr && oldFather->hierarchy == newParent->hierarchy) {
        UnlinkRun(*old, first, last);
        AddToDeepCounts(*old, oldFather->nodeIndex, -n);
        LinkRunAfter(*old, insertion, first, last);
        AddToDeepCounts(*old, newParent->nodeIndex, n);
        RebindNodes(*old, first);
    } else if (oldFather != nullptr && newParent != nullptr) {
        TransformHierarchy& target = *newParent->hierarchy;
        int32_t copyFirst = -1;
        int32_t copyLast = -1;
        CopySubtreeInto(*old, first, target, copyFirst, copyLast);
        UnlinkRun(*old, first, last);
        AddToDeepCounts(*old, oldFather->nodeIndex, -n);
        ReleaseRun(*old, first, last);
        LinkRunAfter(target, insertion, copyFirst, copyLast);
        AddToDeepCounts(target, newParent->nodeIndex, n);
        RebindNodes(target, copyFirst);
    } else if (oldFather != nullptr) {
        TransformHierarchy* target = CreateTransformHierarchy(static_cast<uint32_t>(n));
        CopySubtreeToNew(*old, first, *target);
        UnlinkRun(*old, first, last);
        ReleaseRun(*old, first, last);
        AddToDeepCounts(*old, oldFather->nodeIndex, -n);
        RebindNodes(*target, 0);
    } else {
        TransformHierarchy& target = *newParent->hierarchy;
        int32_t copyFirst = -1;
        int32_t copyLast = -1;
        CopySubtreeInto(*old, 0, target, copyFirst, copyLast);
        LinkRunAfter(target, insertion, copyFirst, copyLast);
        AddToDeepCounts(target, newParent->nodeIndex, n);
        RebindNodes(target, copyFirst);
        DestroyTransformHierarchy(old);
    }

    // From here on the messages reach scripts, which may destroy this transform or either
    // father: each is resolved again after every message, and a destroyed one is left alone.
    const LiveObject<Transform> self(*this);
    const LiveObject<Transform> oldFatherLive(oldFather);
    const LiveObject<Transform> newParentLive(newParent);
    const bool wasRoot = oldFather == nullptr;
    if (keepWorldPose) {
        SetWorldPoseInHierarchy(*hierarchy, nodeIndex, worldPosition, worldRotation, worldScale);
        if (GetClassIDVirtual() == kRectTransformClassID)
            AfterParentChange(layoutPosition, layoutRect, true);
        if (!self.Alive())
            return true;
    }
    SendHierarchyChanged(kTransformChangedTRS | kTransformChangedParent);
    if (!self.Alive())
        return true;
    if (hierarchy != nullptr)
        MarkSubtreeChanged(*hierarchy, nodeIndex);

    if (Transform* father = oldFatherLive.Get())
        father->SendMessage(kOnTransformChildrenChanged, nullptr);
    if (Transform* parent = newParentLive.Get())
        parent->SendMessage(kOnTransformChildrenChanged, nullptr);
    if (!self.Alive())
        return true;

    if (wasRoot && sceneRootNode.next != nullptr && gSceneCallbacks.removeRoot != nullptr)
        gSceneCallbacks.removeRoot(this);
    if (m_Father == nullptr && sceneRootNode.next == nullptr) {
        Transform* father = oldFatherLive.Get();
        JoinSceneIfRoot(false, father != nullptr ? father->GetScene() : nullptr);
    }
    return true;
}

void Transform::SetSiblingIndex(int index, bool notify)
{
    if (m_Father == nullptr)
        return;
    dynamic_array<Transform*>& siblings = m_Father->m_Children;
    const size_t count = siblings.size();
    const size_t requested = static_cast<uint32_t>(index);
    if (requested < count && siblings[requested] == this)
        return;
    EraseFirst(siblings, this);
    const size_t position = requested > count - 1 ? count - 1 : requested;
    siblings.insert(siblings.begin() + position, this);

    if (hierarchy != nullptr) {
        const int32_t first = nodeIndex;
        const int32_t last = GetLastDescendantNodeIndex();
        UnlinkRun(*hierarchy, first, last);
        const int32_t anchor =
            position == 0 ? m_Father->nodeIndex : siblings[position - 1]->GetLastDescendantNodeIndex();
        LinkRunAfter(*hierarchy, anchor, first, last);
    }
    if (notify)
        SendHierarchyChanged(kTransformChangedSiblingOrder);
}

void Transform::RemoveFromParent(int mode)
{
    if (m_Father == nullptr)
        return;
    EraseFirst(m_Father->m_Children, this);
    if (mode != 1)
        return;
    if (hierarchy != nullptr && hierarchy == m_Father->hierarchy) {
        const int32_t first = nodeIndex;
        const int32_t last = GetLastDescendantNodeIndex();
        const int32_t n = static_cast<int32_t>(hierarchy->subtreeSizes[first]);
        UnlinkRun(*hierarchy, first, last);
        ReleaseRun(*hierarchy, first, last);
        AddToDeepCounts(*hierarchy, m_Father->nodeIndex, -n);
    }
    m_Father->SendMessage(kOnTransformChildrenChanged, nullptr);
}

void Transform::MergeFrom(Transform& source, bool localValues)
{
    const bool hadHierarchy = hierarchy != nullptr || source.hierarchy != nullptr;
    Transform* ownRoot = this;
    while (ownRoot->m_Father != nullptr)
        ownRoot = ownRoot->m_Father;
    Transform* sourceRoot = &source;
    while (sourceRoot->m_Father != nullptr)
        sourceRoot = sourceRoot->m_Father;
    ownRoot->DetachHierarchy();
    if (sourceRoot != ownRoot)
        sourceRoot->DetachHierarchy();

    if (Transform* father = source.m_Father) {
        Transform** slot = std::find(father->m_Children.begin(), father->m_Children.end(), &source);
        const bool alreadyListed = FindInArray(father->m_Children, this) != father->m_Children.end();
        if (m_Father == nullptr && slot != father->m_Children.end() && !alreadyListed && father != this) {
            *slot = this;
            m_Father = father;
        } else if (slot != father->m_Children.end()) {
            father->m_Children.erase(slot);
        }
    }
    for (size_t i = 0; i < source.m_Children.size(); ++i) {
        Transform* child = source.m_Children[i];
        if (child == nullptr || child == this)
            continue;
        if (FindInArray(m_Children, child) == m_Children.end())
            m_Children.push_back(child);
        child->m_Father = this;
    }
    dynamic_array<Transform*> released(source.m_Children.get_label());
    source.m_Children.swap(released);
    source.m_Father = nullptr;

    if (source.sceneRootNode.next != nullptr) {
        Scene* sourceScene = source.scene;
        if (gSceneCallbacks.removeRoot != nullptr)
            gSceneCallbacks.removeRoot(&source);
        if (m_Father == nullptr && sceneRootNode.next == nullptr && gSceneCallbacks.addRoot != nullptr &&
            sourceScene != nullptr)
            gSceneCallbacks.addRoot(sourceScene, this);
    }
    // In the source's place under a father, this is no scene root any more.
    if (m_Father != nullptr && sceneRootNode.next != nullptr && gSceneCallbacks.removeRoot != nullptr)
        gSceneCallbacks.removeRoot(this);

    if (localValues) {
        m_LocalPosition = source.m_LocalPosition;
        m_LocalRotation = source.m_LocalRotation;
        m_LocalScale = source.m_LocalScale;
        SetAnchoredPositionNoUpdate(Vector2f(source.m_LocalPosition.x, source.m_LocalPosition.y));
    }
    if (hadHierarchy)
        RebuildHierarchy();
}

// ---------------------------------------------------------------------------------------
// Local values

Vector3f Transform::GetLocalPosition() const
{
    return hierarchy != nullptr ? hierarchy->localPositions[nodeIndex].position : m_LocalPosition;
}

Quaternionf Transform::GetLocalRotation() const
{
    return hierarchy != nullptr ? hierarchy->localRotations[nodeIndex].rotation : m_LocalRotation;
}

Vector3f Transform::GetLocalScale() const
{
    return hierarchy != nullptr ? hierarchy->localRotations[nodeIndex].scale : m_LocalScale;
}

void Transform::SyncFieldsFromHierarchy()
{
    if (hierarchy == nullptr)
        return;
    const TransformLocalRotationScale& trs = hierarchy->localRotations[nodeIndex];
    m_LocalPosition = hierarchy->localPositions[nodeIndex].position;
    m_LocalRotation = trs.rotation;
    m_LocalScale = trs.scale;
}

namespace {

enum SetterNotify
{
    kSetterNotify,
    kSetterPendingOnly,
    kSetterSilent,
};

[[gnu::always_inline]] inline bool WritePosition(TransformHierarchy& h, int32_t node, const Vector3f& value)
{
    TransformLocalPosition& trs = h.localPositions[node];
    if (trs.position == value)
        return false;
    ForgetWorldPositions(h);
    trs.position = value;
    return true;
}

bool WriteRotation(TransformHierarchy& h, int32_t node, const Quaternionf& value)
{
    TransformLocalRotationScale& trs = h.localRotations[node];
    const Quaternionf normalized = NormalizeRotationForWrite(value);
    if (trs.rotation == normalized)
        return false;
    ForgetWorldPositions(h);
    trs.rotation = normalized;
    return true;
}

bool WriteScale(TransformHierarchy& h, int32_t node, const Vector3f& value)
{
    TransformLocalRotationScale& trs = h.localRotations[node];
    if (trs.scale == value)
        return false;
    ForgetWorldPositions(h);
    trs.scale = value;
    h.scaleKinds[node] = ComputeScaleKind(value);
    return true;
}

inline void AfterWrite(TransformHierarchy& h, int32_t node, SetterNotify notify, uint32_t bits)
{
    if (notify == kSetterNotify) {
        if (!IsChangeDispatchIdle(h, true))
            MarkSubtreeChangedAndNotify(h, node, bits);
        return;
    }
    MarkSubtreeChanged(h, node);
    if (notify == kSetterPendingOnly)
        AddPendingChanges(h, node, static_cast<uint8_t>(bits));
}

} // namespace

void Transform::SetLocalPosition(const Vector3f& position)
{
    PrefetchLaterTransform(this);
    EnsureHierarchy();
    if (WritePosition(*hierarchy, nodeIndex, position))
        AfterWrite(*hierarchy, nodeIndex, kSetterNotify, kTransformChangedPosition);
}

void Transform::SetLocalPositions(Transform* const* transforms, const Vector3f* positions, size_t count)
{
    // Two stages ahead of the write: the hierarchy's first lines (the header and, for a small
    // hierarchy, its positions), then the node's position itself once the header is in.
    constexpr size_t kHierarchyAhead = 8;
    constexpr size_t kNodeAhead = 4;
    for (size_t i = 0; i < count; ++i) {
        if (i + kHierarchyAhead < count) {
            if (const Transform* later = transforms[i + kHierarchyAhead]; later != nullptr) {
                const char* h = reinterpret_cast<const char*>(later->hierarchy);
                __builtin_prefetch(h);
                __builtin_prefetch(h + 64);
                __builtin_prefetch(h + 128);
            }
        }
        if (i + kNodeAhead < count) {
            const Transform* later = transforms[i + kNodeAhead];
            if (later != nullptr && later->hierarchy != nullptr)
                __builtin_prefetch(&later->hierarchy->localPositions[later->nodeIndex], 1);
        }
        if (Transform* transform = transforms[i])
            transform->SetLocalPosition(positions[i]);
    }
}

void Transform::SetLocalRotation(const Quaternionf& rotation)
{
    PrefetchLaterTransform(this);
    EnsureHierarchy();
    if (WriteRotation(*hierarchy, nodeIndex, rotation))
        AfterWrite(*hierarchy, nodeIndex, kSetterNotify, kTransformChangedRotation);
}

void Transform::SetLocalScale(const Vector3f& scale)
{
    PrefetchLaterTransform(this);
    EnsureHierarchy();
    if (WriteScale(*hierarchy, nodeIndex, scale))
        AfterWrite(*hierarchy, nodeIndex, kSetterNotify, kTransformChangedTRS);
}

void Transform::SetLocalPositionNoNotify(const Vector3f& position)
{
    EnsureHierarchy();
    if (WritePosition(*hierarchy, nodeIndex, position))
        AfterWrite(*hierarchy, nodeIndex, kSetterPendingOnly, kTransformChangedPosition);
}

void Transform::SetLocalRotationNoNotify(const Quaternionf& rotation)
{
    EnsureHierarchy();
    if (WriteRotation(*hierarchy, nodeIndex, rotation))
        AfterWrite(*hierarchy, nodeIndex, kSetterPendingOnly, kTransformChangedRotation);
}

void Transform::SetLocalScaleNoNotify(const Vector3f& scale)
{
    EnsureHierarchy();
    if (WriteScale(*hierarchy, nodeIndex, scale))
        AfterWrite(*hierarchy, nodeIndex, kSetterPendingOnly, kTransformChangedScale);
}

void Transform::SetLocalTRS(const Vector3f& position, const Quaternionf& rotation, const Vector3f& scale)
{
    PrefetchLaterTransform(this);
    EnsureHierarchy();
    const bool positionChanged = WritePosition(*hierarchy, nodeIndex, position);
    const bool rotationChanged = WriteRotation(*hierarchy, nodeIndex, rotation);
    const bool scaleChanged = WriteScale(*hierarchy, nodeIndex, scale);
    if (scaleChanged)
        AfterWrite(*hierarchy, nodeIndex, kSetterNotify, kTransformChangedTRS);
    else if (positionChanged || rotationChanged)
        AfterWrite(*hierarchy, nodeIndex, kSetterNotify, kTransformChangedPosition | kTransformChangedRotation);
}

// ---------------------------------------------------------------------------------------
// World values

Vector3f Transform::GetPosition() const
{
    PrefetchLaterTransform(this);
    const_cast<Transform*>(this)->EnsureHierarchy();
    return GetWorldPositionInHierarchy(*hierarchy, nodeIndex);
}

Quaternionf Transform::GetRotation() const
{
    PrefetchLaterTransform(this);
    const_cast<Transform*>(this)->EnsureHierarchy();
    return GetWorldRotationInHierarchy(*hierarchy, nodeIndex);
}

Vector3f Transform::GetPositionInHierarchy() const
{
    return GetWorldPositionInHierarchy(*hierarchy, nodeIndex);
}

Quaternionf Transform::GetRotationInHierarchy() const
{
    return GetWorldRotationInHierarchy(*hierarchy, nodeIndex);
}

void Transform::GetPositionAndRotation(Vector3f& position, Quaternionf& rotation) const
{
    PrefetchLaterTransform(this);
    const_cast<Transform*>(this)->EnsureHierarchy();
    GetWorldPositionAndRotationInHierarchy(*hierarchy, nodeIndex, position, rotation);
}

Vector3f Transform::WorldToLocalPosition(const Vector3f& position) const
{
    if (nodeIndex == 0)
        return position;
    return InverseTransformPointInHierarchy(*hierarchy, hierarchy->parentIndices[nodeIndex], position);
}

Quaternionf Transform::WorldToLocalRotation(const Quaternionf& rotation) const
{
    if (nodeIndex == 0)
        return rotation;
    return InverseTransformRotationInHierarchy(*hierarchy, hierarchy->parentIndices[nodeIndex], rotation);
}

void Transform::SetPosition(const Vector3f& position)
{
    PrefetchLaterTransform(this);
    EnsureHierarchy();
    if (WritePosition(*hierarchy, nodeIndex, WorldToLocalPosition(position)))
        AfterWrite(*hierarchy, nodeIndex, kSetterNotify, kTransformChangedPosition);
}

void Transform::SetRotation(const Quaternionf& rotation)
{
    PrefetchLaterTransform(this);
    EnsureHierarchy();
    if (WriteRotation(*hierarchy, nodeIndex, WorldToLocalRotation(rotation)))
        AfterWrite(*hierarchy, nodeIndex, kSetterNotify, kTransformChangedRotation);
}

void Transform::SetPositionAndRotation(const Vector3f& position, const Quaternionf& rotation)
{
    PrefetchLaterTransform(this);
    EnsureHierarchy();
    const bool positionChanged = WritePosition(*hierarchy, nodeIndex, WorldToLocalPosition(position));
    const bool rotationChanged = WriteRotation(*hierarchy, nodeIndex, WorldToLocalRotation(rotation));
    if (positionChanged || rotationChanged)
        AfterWrite(*hierarchy, nodeIndex, kSetterNotify, kTransformChangedPosition | kTransformChangedRotation);
}

void Transform::SetPositionNoNotify(const Vector3f& position)
{
    EnsureHierarchy();
    if (WritePosition(*hierarchy, nodeIndex, WorldToLocalPosition(position)))
        AfterWrite(*hierarchy, nodeIndex, kSetterSilent, 0);
}

void Transform::SetRotationNoNotify(const Quaternionf& rotation)
{
    EnsureHierarchy();
    if (WriteRotation(*hierarchy, nodeIndex, WorldToLocalRotation(rotation)))
        AfterWrite(*hierarchy, nodeIndex, kSetterSilent, 0);
}

void Transform::SetPositionAndRotationNoNotify(const Vector3f& position, const Quaternionf& rotation)
{
    EnsureHierarchy();
    const bool positionChanged = WritePosition(*hierarchy, nodeIndex, WorldToLocalPosition(position));
    const bool rotationChanged = WriteRotation(*hierarchy, nodeIndex, WorldToLocalRotation(rotation));
    if (positionChanged || rotationChanged)
        AfterWrite(*hierarchy, nodeIndex, kSetterSilent, 0);
}

void Transform::RotateAroundInternal(const Vector3f& worldAxis, float angle)
{
    EnsureHierarchy();
    const float squared = SqrMagnitude(worldAxis);
    const Vector3f v = squared > 1e-30f ? worldAxis * (angle / std::sqrt(squared)) : Vector3f(0.0f, 0.0f, 0.0f);
    const float theta = Magnitude(v);
    Quaternionf turn;
    if (theta != 0.0f) {
        const float s = std::sin(theta * 0.5f) / theta;
        turn = Quaternionf(v.x * s, v.y * s, v.z * s, std::cos(theta * 0.5f));
    }
    const Quaternionf world = turn * GetRotationInHierarchy();
    if (WriteRotation(*hierarchy, nodeIndex, WorldToLocalRotation(world)))
        AfterWrite(*hierarchy, nodeIndex, kSetterNotify, kTransformChangedRotation);
}

void Transform::GetWorldScaleMatrix(Matrix3x3f& out) const
{
    const_cast<Transform*>(this)->EnsureHierarchy();
    GetWorldScaleMatrixInHierarchy(*hierarchy, nodeIndex, out);
}

Vector3f Transform::GetLossyWorldScale() const
{
    Matrix3x3f m;
    GetWorldScaleMatrix(m);
    return Vector3f(m.Get(0, 0), m.Get(1, 1), m.Get(2, 2));
}

void Transform::WriteLocalToWorldMatrix(Matrix4x4f& out) const
{
    PrefetchLaterTransform(this);
    const_cast<Transform*>(this)->EnsureHierarchy();
    Matrix3x3f m;
    GetWorldRotationAndScaleInHierarchy(*hierarchy, nodeIndex, m);
    const Vector3f position = GetPositionInHierarchy();
    out.SetIdentity();
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 3; ++r)
            out.Get(r, c) = m.Get(r, c);
    out.Get(0, 3) = position.x;
    out.Get(1, 3) = position.y;
    out.Get(2, 3) = position.z;
}

Matrix4x4f Transform::GetLocalToWorldMatrix() const
{
    Matrix4x4f out;
    WriteLocalToWorldMatrix(out);
    return out;
}

Matrix4x4f Transform::GetWorldToLocalMatrix() const
{
    const_cast<Transform*>(this)->EnsureHierarchy();
    Matrix3x3f m;
    GetWorldRotationAndScaleInHierarchy(*hierarchy, nodeIndex, m);
    const Matrix3x3f inverse = InvertByCofactors(m);
    const Vector3f translation = -inverse.MultiplyVector3(GetPositionInHierarchy());
    Matrix4x4f out;
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 3; ++r)
            out.Get(r, c) = inverse.Get(r, c);
    out.Get(0, 3) = translation.x;
    out.Get(1, 3) = translation.y;
    out.Get(2, 3) = translation.z;
    return out;
}

Matrix4x4f Transform::GetLocalToWorldMatrixWithoutScale() const
{
    Vector3f position;
    Quaternionf rotation;
    GetPositionAndRotation(position, rotation);
    Matrix4x4f out;
    out.SetTranslationRotation(position, rotation);
    return out;
}

Matrix4x4f Transform::GetWorldToLocalMatrixWithoutScale() const
{
    Vector3f position;
    Quaternionf rotation;
    GetPositionAndRotation(position, rotation);
    Matrix3x3f r;
    MatrixFromQuaternion(rotation, r);
    r.Transpose();
    const Vector3f translation = -r.MultiplyVector3(position);
    Matrix4x4f out;
    for (int c = 0; c < 3; ++c)
        for (int row = 0; row < 3; ++row)
            out.Get(row, c) = r.Get(row, c);
    out.Get(0, 3) = translation.x;
    out.Get(1, 3) = translation.y;
    out.Get(2, 3) = translation.z;
    return out;
}

Vector3f Transform::TransformPoint(const Vector3f& point) const
{
    const_cast<Transform*>(this)->EnsureHierarchy();
    return TransformPointInHierarchy(*hierarchy, nodeIndex, point);
}

Vector3f Transform::InverseTransformPoint(const Vector3f& point) const
{
    const_cast<Transform*>(this)->EnsureHierarchy();
    return InverseTransformPointInHierarchy(*hierarchy, nodeIndex, point);
}

Vector3f Transform::TransformDirection(const Vector3f& direction) const
{
    const_cast<Transform*>(this)->EnsureHierarchy();
    const TransformHierarchy& h = *hierarchy;
    Vector3f d = RotateVectorByQuat(h.localRotations[nodeIndex].rotation, direction);
    for (int32_t k = h.parentIndices[nodeIndex]; k != -1; k = h.parentIndices[k]) {
        const TransformLocalRotationScale& trs = h.localRotations[k];
        for (int i = 0; i < 3; ++i)
            if (trs.scale[i] < 0.0f)
                d[i] = -d[i];
        d = RotateVectorByQuat(trs.rotation, d);
    }
    return d;
}

uint32_t Transform::GetWorldScaleKind() const
{
    const_cast<Transform*>(this)->EnsureHierarchy();
    return GetWorldScaleKindInHierarchy(*hierarchy, nodeIndex);
}

// ---------------------------------------------------------------------------------------
// Notification

void Transform::NotifyTransformChanged(uint32_t mask)
{
    if (hierarchy != nullptr)
        NotifyTransformChangedForNode(*hierarchy, nodeIndex, mask);
}

void Transform::SendHierarchyChanged(uint32_t mask)
{
    NotifyTransformChanged(mask);
    if (mask & kTransformChangedParent) {
        if (m_GameObject != nullptr)
            m_GameObject->ReevaluateActivation();
        BroadcastMessage(kOnTransformParentChanged, nullptr);
    } else if ((mask & kTransformChangedSiblingOrder) && m_Father != nullptr) {
        m_Father->SendMessage(kOnTransformChildrenChanged, nullptr);
    }
}

void Transform::FlushPendingChanges()
{
    if (hierarchy == nullptr)
        return;
    TransformHierarchy& h = *hierarchy;
    uint32_t remaining = h.subtreeSizes[nodeIndex];
    int32_t slot = nodeIndex;
    while (remaining > 0 && slot != -1) {
        const uint8_t bits = h.pendingChanges[slot];
        if (bits == 0) {
            slot = h.nextIndices[slot];
            --remaining;
            continue;
        }
        const uint32_t size = h.subtreeSizes[slot];
        int32_t after = slot;
        for (uint32_t i = 0; i < size && after != -1; ++i)
            after = h.nextIndices[after];
        NotifyTransformChangedForNode(h, slot, bits);
        remaining -= size < remaining ? size : remaining;
        slot = after;
    }
}

uint32_t Transform::GetCallbackMask()
{
    return m_GameObject != nullptr && m_GameObject->HasMessageReceiver(kOnTransformChanged)
               ? kCallbackMaskTransformChanged
               : 0;
}

void Transform::CallbackMaskChanged(uint32_t mask)
{
    if (hierarchy != nullptr)
        SetInterestBit(*hierarchy, nodeIndex, (mask & kCallbackMaskTransformChanged) != 0);
}

// ---------------------------------------------------------------------------------------
// Serialization

template <class TransferFunction> void Transform::TransferFields(TransferFunction& transfer)
{
    Component::TransferFields(transfer);
    if constexpr (TransferFunction::IsWriting())
        SyncFieldsFromHierarchy();
    transfer.Transfer(m_LocalRotation, "m_LocalRotation", 0x800);
    transfer.Transfer(m_LocalPosition, "m_LocalPosition", 0x800);
    transfer.Transfer(m_LocalScale, "m_LocalScale", 0x800);
    if ((transfer.GetFlags() & kTransferWholeObjectCopy) == 0) {
        TransferObjectPointerArray(m_Children, "m_Children", transfer, 0x10041);
        TransferObjectPointer(m_Father, "m_Father", transfer, 0x10001);
    }
}

VORLA_IMPLEMENT_OBJECT_TRANSFER(Transform)

template void Transform::TransferFields(StreamWriteTransfer&);
template void Transform::TransferFields(StreamReadTransfer&);
template void Transform::TransferFields(SwappedStreamReadTransfer&);
template void Transform::TransferFields(PPtrRemapTransfer&);
template void Transform::TransferFields(TypeTreeGenerator&);
template void Transform::TransferFields(CheckedReadTransfer&);
