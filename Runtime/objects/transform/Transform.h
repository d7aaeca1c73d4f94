// Transform: a GameObject's place in a tree and its local position, rotation and scale.
// The tree is held twice: as object links (m_Father, m_Children: the serialized form and
// the authority for sibling order) and as one flat TransformHierarchy per root, where the
// values live while the transform is awake. Main thread only.
#pragma once

#include "Runtime/foundation/containers/dynamic_array.h"
#include "Runtime/foundation/math/Quaternion.h"
#include "Runtime/foundation/math/Vector3.h"
#include "Runtime/objects/gameobject/Component.h"

class Matrix3x3f;
struct Rectf;
struct Vector2f;
class Matrix4x4f;
class Scene;
class Transform;
struct TransformHierarchy;

// Intrusive node of a scene's root list; next and prev are null while unlinked.
struct TransformListNode
{
    TransformListNode* next;
    TransformListNode* prev;
    Transform* owner;
};

// The scene manager's side of root membership. Unset functions mean no scene is known.
struct TransformSceneCallbacks
{
    // The scene a transform that becomes a root joins: for a load, the top of the loading
    // stack or else the active scene; otherwise the active scene.
    Scene* (*getDefaultScene)(bool loading) = nullptr;
    // Links the transform into the scene's root list and sets its scene.
    void (*addRoot)(Scene* scene, Transform* transform) = nullptr;
    // Unlinks it from its root list and clears its scene.
    void (*removeRoot)(Transform* transform) = nullptr;
};
void SetTransformSceneCallbacks(const TransformSceneCallbacks& callbacks);

// Aligned to a cache line, and kept in chunks of their own (TransformStorage.h):
// transforms made one after another then lie at one stride, which the processor's
// prefetcher follows when a frame goes through them in that order (each call reads the
// object's hierarchy pointer and node index, in its first line, first).
class alignas(64) Transform : public Component
{
    VORLA_OBJECT_CLASS(Transform, Component, 4)
    VORLA_DECLARE_OBJECT_TRANSFER

public:
    Transform(MemoryLabel label, CreationMode mode);
    ~Transform() override;

    void CleanupOnMainThread() override;
    void AwakeAfterLoad(int mode) override;
    void CheckConsistency() override;
    void Reset() override;
    uint32_t GetCallbackMask() override;
    void CallbackMaskChanged(uint32_t mask) override;

    // Hierarchy.
    struct NodeRef
    {
        TransformHierarchy* hierarchy;
        int32_t nodeIndex;
    };
    NodeRef GetNodeRef() const { return NodeRef{hierarchy, nodeIndex}; }
    void EnsureHierarchy();
    void RebuildHierarchy();
    void DetachHierarchy();
    void EnsureHierarchyCapacity(uint32_t extraNodes);
    void ResizeHierarchy(uint32_t capacity);

    Transform* GetParent() const { return m_Father; }
    size_t GetChildCount() const { return m_Children.size(); }
    Transform* GetChild(size_t index) const { return m_Children[index]; }
    const dynamic_array<Transform*>& GetChildren() const { return m_Children; }

    // False when refused (itself or a descendant, a GameObject being destroyed, or
    // activation running on the old or new parent, logged).
    bool SetParent(Transform* newParent, bool keepWorldPose = true);
    void SetSiblingIndex(int index, bool notify = true);
    // Mode 1 (destruction) also frees this subtree's nodes in the father's hierarchy.
    void RemoveFromParent(int mode);
    int32_t GetLastDescendantNodeIndex() const;
    bool IsChildOf(const Transform& other) const;
    Scene* GetScene() const;
    Transform* const* FindChildEntry(const Transform* child) const;
    void BroadcastMessage(const EngineMessage& message, MessagePayload* data);

    // Local values.
    Vector3f GetLocalPosition() const;
    Quaternionf GetLocalRotation() const;
    Vector3f GetLocalScale() const;
    void SetLocalPosition(const Vector3f& position);
    // SetLocalPosition of transforms[i] to positions[i] for each i below count, in order (a
    // null entry is skipped): a frame's many moved objects in one pass, which fetches each
    // transform's hierarchy ahead of its write.
    static void SetLocalPositions(Transform* const* transforms, const Vector3f* positions, size_t count);
    void SetLocalRotation(const Quaternionf& rotation);
    void SetLocalScale(const Vector3f& scale);
    void SetLocalPositionNoNotify(const Vector3f& position);
    void SetLocalRotationNoNotify(const Quaternionf& rotation);
    void SetLocalScaleNoNotify(const Vector3f& scale);
    void SetLocalTRS(const Vector3f& position, const Quaternionf& rotation, const Vector3f& scale);
    void SyncFieldsFromHierarchy();

    // World values.
    Vector3f GetPosition() const;
    Quaternionf GetRotation() const;
    void GetPositionAndRotation(Vector3f& position, Quaternionf& rotation) const;
    void SetPosition(const Vector3f& position);
    void SetRotation(const Quaternionf& rotation);
    void SetPositionAndRotation(const Vector3f& position, const Quaternionf& rotation);
    void SetPositionNoNotify(const Vector3f& position);
    void SetRotationNoNotify(const Quaternionf& rotation);
    void SetPositionAndRotationNoNotify(const Vector3f& position, const Quaternionf& rotation);
    void RotateAroundInternal(const Vector3f& worldAxis, float angle);
    void GetWorldScaleMatrix(Matrix3x3f& out) const;
    Vector3f GetLossyWorldScale() const;
    Matrix4x4f GetLocalToWorldMatrix() const;
    void WriteLocalToWorldMatrix(Matrix4x4f& out) const;
    Matrix4x4f GetWorldToLocalMatrix() const;
    Matrix4x4f GetLocalToWorldMatrixWithoutScale() const;
    Matrix4x4f GetWorldToLocalMatrixWithoutScale() const;
    Vector3f TransformPoint(const Vector3f& point) const;
    Vector3f InverseTransformPoint(const Vector3f& point) const;
    Vector3f TransformDirection(const Vector3f& direction) const;
    uint32_t GetWorldScaleKind() const;

    // Notification.
    void NotifyTransformChanged(uint32_t mask);
    void SendHierarchyChanged(uint32_t mask);
    void FlushPendingChanges();

    // Merges source's links (and with localValues its local values) into this transform;
    // used when a GameObject ends up with two Transform-kind components.
    void MergeFrom(Transform& source, bool localValues);

    // Tree storage (see TransformHierarchy.h); null and -1 until the first awake.
    TransformHierarchy* hierarchy;
    int32_t nodeIndex;
    TransformListNode sceneRootNode;
    Scene* scene;

protected:
    // Layout hooks of a rect transform: its world position and rectangle taken before
    // re-parenting, and given back after it so that size and place are kept.
    virtual void BeforeParentChange(Vector3f& worldPosition, Rectf& rect)
    {
        (void)worldPosition;
        (void)rect;
    }
    virtual void AfterParentChange(const Vector3f& worldPosition, const Rectf& rect, bool notify)
    {
        (void)worldPosition;
        (void)rect;
        (void)notify;
    }
    // Takes the x and y of a merged transform's local position.
    virtual void SetAnchoredPositionNoUpdate(const Vector2f& position) { (void)position; }

    Quaternionf m_LocalRotation;
    Vector3f m_LocalPosition;
    Vector3f m_LocalScale;
    dynamic_array<Transform*> m_Children;
    Transform* m_Father;

private:
    // World values of an awake transform (the hierarchy exists).
    Vector3f GetPositionInHierarchy() const;
    Quaternionf GetRotationInHierarchy() const;
    // World values into this node's local space (through the parent node).
    Vector3f WorldToLocalPosition(const Vector3f& position) const;
    Quaternionf WorldToLocalRotation(const Quaternionf& rotation) const;
    void BuildNodes(TransformHierarchy& target, int32_t& counter, int32_t parentIndex);
    // Fills one node of a hierarchy being built from this transform.
    void PlaceInHierarchy(TransformHierarchy& target, int32_t slot, int32_t parentIndex);
    void WriteFieldsIntoNode();
    void JoinSceneIfRoot(bool loading, Scene* preferred);
    void RepairLinksBeforeBuild();
    // Drops null children, children that name another father, and repeated entries.
    void RemoveBadChildLinks();
};

// GameObject.Find: an anchored ("/...") or plain path of names from an active root.
Transform* FindGameObjectByPath(const char* path);
Transform* FindRelativeTransformWithPath(Transform& transform, const char* path, bool activeOnly);
// The path from ancestor (exclusive) down to transform; "" when they are the same.
template <MemoryLabel kLabel> class BasicEngineString;
typedef BasicEngineString<kMemLabelString> EngineString;
EngineString GetRelativeTransformPath(const Transform& transform, const Transform* ancestor);
