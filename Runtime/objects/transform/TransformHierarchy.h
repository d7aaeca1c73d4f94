// The flat storage of one transform tree: every transform of the tree owns one node
// index; local values and bookkeeping live in parallel arrays of one block; world values
// are computed by walking parent indices (world positions are kept until the next write);
// a subtree is a contiguous run of the linked depth-first order. Node 0 is the root. Free
// slots form their own doubly linked list.
#pragma once

#include <cstddef>
#include <cstdint>

#include "Runtime/foundation/math/Quaternion.h"
#include "Runtime/foundation/math/Vector3.h"

class Matrix3x3f;
class Transform;

// Local position of one node and a copy of its parent index (16 bytes): a write of the
// position touches a quarter of a line, and a world walk finds the next node in the line it
// reads anyway.
struct alignas(16) TransformLocalPosition
{
    Vector3f position;
    int32_t parentIndex; // equals parentIndices[node]; written through SetParentIndex
};

// Local rotation and scale of one node (32 bytes); the fourth float of scale is unused (zero).
struct alignas(16) TransformLocalRotationScale
{
    Quaternionf rotation;
    Vector3f scale;
    float scalePad;
};

// A node's world position as its last walk gave it, and the tree's world stamp at that
// time: the entry holds while the stamp is the tree's current one (see TransformHierarchySummary).
struct alignas(16) TransformWorldPosition
{
    Vector3f position;
    uint32_t stamp; // 0: never valid
};

struct TransformHierarchy
{
    uint32_t capacity;
    int32_t firstFree;
    TransformLocalPosition* localPositions;
    TransformLocalRotationScale* localRotations;
    int32_t* parentIndices;
    uint32_t* subtreeSizes;
    uint32_t* interestBits; // ceil(capacity / 32) words
    Transform** transforms;
    uint8_t* pendingChanges;
    uint8_t* changedFlags;
    uint32_t* scaleKinds;
    int32_t* nextIndices;
    int32_t* prevIndices;
    TransformWorldPosition* worldPositions;
};

// Summaries that let a change dispatch skip the walk over a subtree when the walk would
// change nothing: no node is interested, none holds pending bits and every changed flag is
// set already. They live in the hierarchy's block right after the interest words (the
// header keeps its size) and are kept by the functions below; changed flags are cleared
// through ClearChangedFlag only.
struct TransformHierarchySummary
{
    uint32_t interestCount; // interest bits set
    bool mayHavePending;    // false: no node holds pending bits
    bool allChanged;        // every node of the tree has its changed flag set
    // Stamp of the kept world positions: every write of a record or a parent index moves
    // it on, which lets go of every position kept before (never 0).
    uint32_t worldStamp;
    uint32_t walksSinceWrite; // world-position walks since the stamp last moved
};

inline TransformHierarchySummary& GetSummary(const TransformHierarchy& hierarchy)
{
    return *reinterpret_cast<TransformHierarchySummary*>(hierarchy.interestBits + (hierarchy.capacity + 31) / 32);
}

// Change mask bits.
enum TransformChangeBits : uint32_t
{
    kTransformChangedPosition = 0x01,
    kTransformChangedRotation = 0x02,
    kTransformChangedScale = 0x08,
    kTransformChangedByAncestor = 0x10,
    kTransformChangedParent = 0x80,
    kTransformChangedLoaded = 0x100,
    kTransformChangedSiblingOrder = 0x200,
    kTransformChangedTRS = 0x0B,
    kTransformStoredChangeBits = 0x3F,
};

// Scale kinds of a local scale.
enum TransformScaleKind : uint32_t
{
    kScaleKindNone = 0,
    kScaleKindUniform = 1,
    kScaleKindNonUniform = 2,
    kScaleKindOddNegative = 4,
};

// A new block (label 5) whose slots are all free: the free list runs 0, 1, ..., capacity - 1.
TransformHierarchy* CreateTransformHierarchy(uint32_t capacity);
// Null is ignored.
void DestroyTransformHierarchy(TransformHierarchy* hierarchy);
// Copies the subtree of node (in order) into slots 0 .. n - 1 of the fresh target.
void CopySubtreeToNew(const TransformHierarchy& source, int32_t node, TransformHierarchy& target);
// Copies the subtree into the first n slots of the target's free list (the caller made
// room); the copied run is linked in that order and returned as first and last.
void CopySubtreeInto(const TransformHierarchy& source, int32_t node, TransformHierarchy& target, int32_t& first,
                     int32_t& last);
void UnlinkRun(TransformHierarchy& hierarchy, int32_t first, int32_t last);
void LinkRunAfter(TransformHierarchy& hierarchy, int32_t node, int32_t first, int32_t last);
// Puts the run at the front of the free list.
void ReleaseRun(TransformHierarchy& hierarchy, int32_t first, int32_t last);
// Adds delta to the deep count of node and of every ancestor; nothing for -1.
void AddToDeepCounts(TransformHierarchy& hierarchy, int32_t node, int32_t delta);
// Points the owners of the deep-count nodes from first at their slots and sets their
// parent indices from m_Father (a run starting at slot 0 gives its first node -1).
void RebindNodes(TransformHierarchy& hierarchy, int32_t first);

// Clears the stamp of every kept world position and starts the tree's stamp at 1 again.
void ResetWorldStamps(TransformHierarchy& hierarchy);
// Lets go of the kept world positions of the whole tree; called by every write of local
// values or parent indices. Jobs may write different nodes of one tree at once (the
// Animators below one root write their poses in parallel), so the stamp is read and
// written atomically; no walk runs during such writes, so a lost step still leaves the
// stamp past every kept entry.
inline void ForgetWorldPositions(TransformHierarchy& hierarchy)
{
    TransformHierarchySummary& summary = GetSummary(hierarchy);
    __atomic_store_n(&summary.walksSinceWrite, 0u, __ATOMIC_RELAXED);
    const uint32_t stamp = __atomic_load_n(&summary.worldStamp, __ATOMIC_RELAXED) + 1;
    __atomic_store_n(&summary.worldStamp, stamp, __ATOMIC_RELAXED);
    if (__builtin_expect(stamp == 0, 0))
        ResetWorldStamps(hierarchy);
}

// Sets the node's parent index in parentIndices and beside its local position.
inline void SetParentIndex(TransformHierarchy& hierarchy, int32_t node, int32_t parent)
{
    ForgetWorldPositions(hierarchy);
    hierarchy.parentIndices[node] = parent;
    hierarchy.localPositions[node].parentIndex = parent;
}

inline bool GetInterestBit(const TransformHierarchy& hierarchy, int32_t node)
{
    return (hierarchy.interestBits[node >> 5] >> (node & 31)) & 1u;
}
void SetInterestBit(TransformHierarchy& hierarchy, int32_t node, bool interested);
// Records change bits on node for a later dispatch (the no-notify setters).
void AddPendingChanges(TransformHierarchy& hierarchy, int32_t node, uint8_t bits);
// Clears node's changed flag (the tree then no longer counts as all changed).
void ClearChangedFlag(TransformHierarchy& hierarchy, int32_t node);

// Scale kind of one local scale (0, 1, 2 or 6).
uint32_t ComputeScaleKind(const Vector3f& scale);
// Combines a node's own kind with its ancestors' (bits 1 and 2 or-ed, bit 4 xor-ed; bit 1
// cleared when bit 2 results).
uint32_t GetWorldScaleKindInHierarchy(const TransformHierarchy& hierarchy, int32_t node);

// World values computed by walking the parent indices. A world position is kept once
// walked, until the tree's next write (same bits either way). A node whose position is not
// kept has it walked together with its siblings' or, once a few walks followed the last
// write, with a whole subtree around it (WalkWorldPositionInHierarchy).
Vector3f WalkWorldPositionInHierarchy(const TransformHierarchy& hierarchy, int32_t node);
inline Vector3f GetWorldPositionInHierarchy(const TransformHierarchy& hierarchy, int32_t node)
{
    const TransformWorldPosition& kept = hierarchy.worldPositions[node];
    if (kept.stamp == GetSummary(hierarchy).worldStamp)
        return kept.position;
    return WalkWorldPositionInHierarchy(hierarchy, node);
}
Quaternionf GetWorldRotationInHierarchy(const TransformHierarchy& hierarchy, int32_t node);
// Both in one walk.
void GetWorldPositionAndRotationInHierarchy(const TransformHierarchy& hierarchy, int32_t node, Vector3f& position,
                                            Quaternionf& rotation);
// The world-position walk starting from point at the node itself (its own values apply first).
Vector3f TransformPointInHierarchy(const TransformHierarchy& hierarchy, int32_t node, const Vector3f& point);
// The product, from the root down to node, of R(Q) * diag(S).
void GetWorldRotationAndScaleInHierarchy(const TransformHierarchy& hierarchy, int32_t node, Matrix3x3f& out);
// R(world rotation)^T * M.
void GetWorldScaleMatrixInHierarchy(const TransformHierarchy& hierarchy, int32_t node, Matrix3x3f& out);
// World point into the node's local space (root first; scale components below 1e-9 count as 1).
Vector3f InverseTransformPointInHierarchy(const TransformHierarchy& hierarchy, int32_t node, const Vector3f& point);
// World rotation expressed in the node's space.
Quaternionf InverseTransformRotationInHierarchy(const TransformHierarchy& hierarchy, int32_t node,
                                                const Quaternionf& rotation);
// Sets the node's local values so that its world pose is the given one; marks changed
// values but does not notify. Returns whether any value changed.
bool SetWorldPoseInHierarchy(TransformHierarchy& hierarchy, int32_t node, const Vector3f& position,
                             const Quaternionf& rotation, const Matrix3x3f& worldScale);

// Inverse by cofactors; the identity when the absolute determinant is below 1e-30.
Matrix3x3f InvertByCofactors(const Matrix3x3f& m);

// q / |q| when its squared length is above 1e-30, else the identity.
Quaternionf NormalizeRotationForWrite(const Quaternionf& q);
// Reflects q by the signs (+1 or -1) of a scale.
Quaternionf MirrorRotation(const Quaternionf& q, const Vector3f& scale);

// Sets changedFlags on node and every node of its subtree.
void MarkSubtreeChanged(TransformHierarchy& hierarchy, int32_t node);
// The change dispatch: pending bits spread down the subtree, then every interested node
// gets "OnTransformChanged" with (mask | its pending bits); pending bits are cleared.
void NotifyTransformChangedForNode(TransformHierarchy& hierarchy, int32_t node, uint32_t mask);
// MarkSubtreeChanged, then the dispatch, in one walk.
void MarkSubtreeChangedAndNotify(TransformHierarchy& hierarchy, int32_t node, uint32_t mask);
// Either of the two above would change nothing: no node is interested, none holds pending
// bits and (when marking) every changed flag is set already. A setter checks this before
// the call, which a frame of writes to an unwatched tree then never makes.
inline bool IsChangeDispatchIdle(const TransformHierarchy& hierarchy, bool mark)
{
    const TransformHierarchySummary& summary = GetSummary(hierarchy);
    return summary.interestCount == 0 && !__atomic_load_n(&summary.mayHavePending, __ATOMIC_RELAXED) &&
           (!mark || summary.allChanged);
}
