#include "Runtime/objects/transform/TransformHierarchy.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <new>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "Runtime/foundation/containers/dynamic_array.h"
#include "Runtime/foundation/math/Matrix3x3.h"
#include "Runtime/foundation/memory/BatchAllocator.h"
#include "Runtime/foundation/memory/HeldTempBlock.h"
#include "Runtime/foundation/memory/MemoryManager.h"
#include "Runtime/objects/gameobject/GameObject.h"
#include "Runtime/objects/messages/EngineMessage.h"
#include "Runtime/objects/messages/EngineMessages.h"
#include "Runtime/objects/transform/Transform.h"

namespace {

template <class T> void AddArray(BatchAllocator& batch, size_t fieldOffset, size_t count, size_t alignment)
{
    batch.Add(fieldOffset, 0, count, sizeof(T), alignment);
}

// R(q) * v for a quaternion that need not be normalised (the rotation matrix formula).
Vector3f Rotate(const Quaternionf& q, const Vector3f& v)
{
    return RotateVectorByQuat(q, v);
}

// The arrays one world walk reads, loaded once.
struct WalkArrays
{
    const TransformLocalPosition* positions;
    const TransformLocalRotationScale* rotations;
    const int32_t* parents;
    explicit WalkArrays(const TransformHierarchy& h)
        : positions(h.localPositions), rotations(h.localRotations), parents(h.parentIndices)
    {
    }
};

// One step of the world walk: p = P + R(Q)(S * p) with the node's local values. The
// four-wide form makes the columns of R(Q) with the operations of RotateVectorByQuat in
// the same order, so both forms give the same bits. The fourth lanes carry the scales'
// zero padding along.
#if defined(__SSE2__)
typedef __m128 WalkVector;

#define VORLA_LANES(a, b, i, j, k, l) _mm_shuffle_ps((a), (b), _MM_SHUFFLE(l, k, j, i))

// The position with a zero fourth lane (the parent index is kept there).
inline WalkVector LoadPosition(const TransformLocalPosition& local)
{
    return _mm_and_ps(_mm_load_ps(&local.position.x), _mm_castsi128_ps(_mm_setr_epi32(-1, -1, -1, 0)));
}

inline WalkVector LoadVector(const Vector3f& v)
{
    return _mm_setr_ps(v.x, v.y, v.z, 0.0f);
}

inline Vector3f StoreVector(WalkVector v)
{
    alignas(16) float lanes[4];
    _mm_store_ps(lanes, v);
    return Vector3f(lanes[0], lanes[1], lanes[2]);
}

// The columns of R(Q); the fourth lanes are not used.
struct alignas(16) RotationColumns
{
    float columns[3][4];
};

inline void MakeRotationColumns(__m128 q, RotationColumns& entry)
{
    const __m128 q2 = _mm_add_ps(q, q);
    const __m128 squares = _mm_mul_ps(q, q2);
    // (xy, xz, yz) and (wz, wy, wx), each product of a component and a doubled one.
    const __m128 mixed = _mm_mul_ps(VORLA_LANES(q, q, 0, 0, 1, 3), VORLA_LANES(q2, q2, 1, 2, 2, 3));
    const __m128 withW = _mm_mul_ps(VORLA_LANES(q, q, 3, 3, 3, 3), VORLA_LANES(q2, q2, 2, 1, 0, 3));
    const __m128 sum = _mm_add_ps(mixed, withW);
    const __m128 difference = _mm_sub_ps(mixed, withW);
    const __m128 diagonal = _mm_sub_ps(_mm_set1_ps(1.0f), _mm_add_ps(VORLA_LANES(squares, squares, 1, 0, 0, 3),
                                                                     VORLA_LANES(squares, squares, 2, 2, 1, 3)));
    _mm_store_ps(entry.columns[0], VORLA_LANES(_mm_unpacklo_ps(diagonal, sum), difference, 0, 1, 1, 1));
    _mm_store_ps(entry.columns[1], VORLA_LANES(_mm_unpacklo_ps(difference, diagonal), sum, 0, 3, 2, 2));
    _mm_store_ps(entry.columns[2], VORLA_LANES(VORLA_LANES(sum, difference, 1, 1, 2, 2), diagonal, 0, 2, 2, 2));
}

inline WalkVector ApplyLocal(const WalkArrays& a, int32_t node, WalkVector p)
{
    const TransformLocalRotationScale& trs = a.rotations[node];
    RotationColumns entry;
    MakeRotationColumns(_mm_load_ps(&trs.rotation.x), entry);
    const __m128 s = _mm_mul_ps(_mm_load_ps(&trs.scale.x), p);
    const __m128 r = _mm_add_ps(_mm_add_ps(_mm_mul_ps(_mm_load_ps(entry.columns[0]), VORLA_LANES(s, s, 0, 0, 0, 0)),
                                           _mm_mul_ps(_mm_load_ps(entry.columns[1]), VORLA_LANES(s, s, 1, 1, 1, 1))),
                                _mm_mul_ps(_mm_load_ps(entry.columns[2]), VORLA_LANES(s, s, 2, 2, 2, 2)));
    return _mm_add_ps(LoadPosition(a.positions[node]), r);
}

#undef VORLA_LANES
#else
typedef Vector3f WalkVector;

inline WalkVector LoadPosition(const TransformLocalPosition& local)
{
    return local.position;
}

inline WalkVector LoadVector(const Vector3f& v)
{
    return v;
}

inline Vector3f StoreVector(const WalkVector& v)
{
    return v;
}

inline WalkVector ApplyLocal(const WalkArrays& a, int32_t node, const WalkVector& p)
{
    const TransformLocalRotationScale& trs = a.rotations[node];
    return a.positions[node].position + RotateVectorByQuat(trs.rotation, Scale(trs.scale, p));
}
#endif

// Applies the local values of node and then of each of its ancestors to p.
inline WalkVector ApplyUpToRoot(const TransformHierarchy& h, int32_t node, WalkVector p)
{
    const WalkArrays a(h);
    for (int32_t k = node; k != -1; k = a.positions[k].parentIndex)
        p = ApplyLocal(a, k, p);
    return p;
}

Matrix3x3f RotationScale(const TransformLocalRotationScale& trs)
{
    Matrix3x3f m;
    MatrixFromQuaternion(trs.rotation, m);
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 3; ++r)
            m.Get(r, c) *= trs.scale[c];
    return m;
}

Matrix3x3f Transposed(const Matrix3x3f& m)
{
    Matrix3x3f t(m);
    t.Transpose();
    return t;
}

} // namespace

Matrix3x3f InvertByCofactors(const Matrix3x3f& m)
{
    const float a = m.Get(0, 0), b = m.Get(0, 1), c = m.Get(0, 2);
    const float d = m.Get(1, 0), e = m.Get(1, 1), f = m.Get(1, 2);
    const float g = m.Get(2, 0), h = m.Get(2, 1), i = m.Get(2, 2);
    const float c00 = e * i - f * h, c01 = f * g - d * i, c02 = d * h - e * g;
    const float det = a * c00 + b * c01 + c * c02;
    Matrix3x3f inv;
    if (std::fabs(det) < 1e-30f)
        return inv;
    const float s = 1.0f / det;
    inv.Get(0, 0) = c00 * s;
    inv.Get(0, 1) = (c * h - b * i) * s;
    inv.Get(0, 2) = (b * f - c * e) * s;
    inv.Get(1, 0) = c01 * s;
    inv.Get(1, 1) = (a * i - c * g) * s;
    inv.Get(1, 2) = (c * d - a * f) * s;
    inv.Get(2, 0) = c02 * s;
    inv.Get(2, 1) = (b * g - a * h) * s;
    inv.Get(2, 2) = (a * e - b * d) * s;
    return inv;
}

namespace {

void CopyNode(const TransformHierarchy& source, int32_t from, TransformHierarchy& target, int32_t to)
{
    ForgetWorldPositions(target);
    target.localPositions[to] = source.localPositions[from];
    target.localRotations[to] = source.localRotations[from];
    target.scaleKinds[to] = source.scaleKinds[from];
    target.subtreeSizes[to] = source.subtreeSizes[from];
    target.changedFlags[to] = source.changedFlags[from];
    if (source.changedFlags[from] == 0)
        GetSummary(target).allChanged = false;
    target.transforms[to] = source.transforms[from];
    target.pendingChanges[to] = 0;
    SetInterestBit(target, to, GetInterestBit(source, from));
}

// The chain from the root down to node (the root first), for the inverse walks: a stored
// tree may be deeper than the thread's stack.
void CollectChainFromRoot(const TransformHierarchy& h, int32_t node, dynamic_array<int32_t>& chain)
{
    for (int32_t k = node; k >= 0; k = h.parentIndices[k])
        chain.push_back(k);
    std::reverse(chain.begin(), chain.end());
}

void InverseTransformPointAlongChain(const TransformHierarchy& h, int32_t node, Vector3f& p)
{
    dynamic_array<int32_t> chain(kMemLabelTempAlloc);
    CollectChainFromRoot(h, node, chain);
    for (int32_t k : chain) {
        const TransformLocalRotationScale& trs = h.localRotations[k];
        p = Rotate(Conjugate(trs.rotation), p - h.localPositions[k].position);
        for (int c = 0; c < 3; ++c) {
            const float s = trs.scale[c];
            if (std::fabs(s) >= 1e-9f)
                p[c] /= s;
        }
    }
}

void InverseTransformRotationAlongChain(const TransformHierarchy& h, int32_t node, Quaternionf& q)
{
    dynamic_array<int32_t> chain(kMemLabelTempAlloc);
    CollectChainFromRoot(h, node, chain);
    for (int32_t k : chain) {
        const TransformLocalRotationScale& trs = h.localRotations[k];
        q = MirrorRotation(Conjugate(trs.rotation) * q, trs.scale);
    }
}

struct PendingMessage
{
    Transform* transform;
    uint32_t bits;
};

const size_t kStackMessageCount = 124;

} // namespace

TransformHierarchy* CreateTransformHierarchy(uint32_t capacity)
{
    TransformHierarchy* h = nullptr;
    BatchAllocator batch;
    batch.Add(reinterpret_cast<void**>(&h), 1, sizeof(TransformHierarchy), 16);
    AddArray<TransformLocalPosition>(batch, offsetof(TransformHierarchy, localPositions), capacity, 16);
    // Each node's rotation and scale in one cache line.
    AddArray<TransformLocalRotationScale>(batch, offsetof(TransformHierarchy, localRotations), capacity, 32);
    AddArray<int32_t>(batch, offsetof(TransformHierarchy, parentIndices), capacity, 4);
    AddArray<uint32_t>(batch, offsetof(TransformHierarchy, subtreeSizes), capacity, 4);
    // The interest words, then the summaries.
    static_assert(sizeof(TransformHierarchySummary) % sizeof(uint32_t) == 0 &&
                      alignof(TransformHierarchySummary) <= alignof(uint32_t),
                  "the summaries follow the interest words");
    AddArray<uint32_t>(batch, offsetof(TransformHierarchy, interestBits),
                       (capacity + 31) / 32 + sizeof(TransformHierarchySummary) / sizeof(uint32_t), 4);
    AddArray<Transform*>(batch, offsetof(TransformHierarchy, transforms), capacity, alignof(Transform*));
    AddArray<uint8_t>(batch, offsetof(TransformHierarchy, pendingChanges), capacity, 1);
    AddArray<uint8_t>(batch, offsetof(TransformHierarchy, changedFlags), capacity, 1);
    AddArray<uint32_t>(batch, offsetof(TransformHierarchy, scaleKinds), capacity, 4);
    AddArray<int32_t>(batch, offsetof(TransformHierarchy, nextIndices), capacity, 4);
    AddArray<int32_t>(batch, offsetof(TransformHierarchy, prevIndices), capacity, 4);
    AddArray<TransformWorldPosition>(batch, offsetof(TransformHierarchy, worldPositions), capacity,
                                     alignof(TransformWorldPosition));
    batch.Commit(kMemLabelDefault);

    h->capacity = capacity;
    h->firstFree = capacity > 0 ? 0 : -1;
    new (&GetSummary(*h)) TransformHierarchySummary{0, false, false, 1, 0};
    std::memset(static_cast<void*>(h->worldPositions), 0, sizeof(TransformWorldPosition) * capacity);
    std::memset(h->interestBits, 0, sizeof(uint32_t) * ((capacity + 31) / 32));
    // The unused fourth float of scale stays zero: the world walks carry it along.
    std::memset(static_cast<void*>(h->localPositions), 0, sizeof(TransformLocalPosition) * capacity);
    std::memset(static_cast<void*>(h->localRotations), 0, sizeof(TransformLocalRotationScale) * capacity);
    for (uint32_t i = 0; i < capacity; ++i) {
        h->nextIndices[i] = i + 1 < capacity ? static_cast<int32_t>(i + 1) : -1;
        h->prevIndices[i] = static_cast<int32_t>(i) - 1;
        h->transforms[i] = nullptr;
        SetParentIndex(*h, static_cast<int32_t>(i), -1);
        h->subtreeSizes[i] = 0;
        h->pendingChanges[i] = 0;
        h->changedFlags[i] = 0;
        h->scaleKinds[i] = 0;
    }
    return h;
}

void DestroyTransformHierarchy(TransformHierarchy* hierarchy)
{
    if (hierarchy != nullptr)
        VORLA_FREE(kMemLabelDefault, hierarchy);
}

void ResetWorldStamps(TransformHierarchy& hierarchy)
{
    for (uint32_t i = 0; i < hierarchy.capacity; ++i)
        hierarchy.worldPositions[i].stamp = 0;
    GetSummary(hierarchy).worldStamp = 1;
}

void SetInterestBit(TransformHierarchy& hierarchy, int32_t node, bool interested)
{
    const uint32_t bit = 1u << (node & 31);
    uint32_t& word = hierarchy.interestBits[node >> 5];
    if (((word & bit) != 0) == interested)
        return;
    if (interested) {
        word |= bit;
        ++GetSummary(hierarchy).interestCount;
    } else {
        word &= ~bit;
        --GetSummary(hierarchy).interestCount;
    }
}

void AddPendingChanges(TransformHierarchy& hierarchy, int32_t node, uint8_t bits)
{
    hierarchy.pendingChanges[node] |= bits;
    // Pose-writing jobs of one tree mark their nodes at once: the shared flag is stored atomically.
    __atomic_store_n(&GetSummary(hierarchy).mayHavePending, true, __ATOMIC_RELAXED);
}

void ClearChangedFlag(TransformHierarchy& hierarchy, int32_t node)
{
    hierarchy.changedFlags[node] = 0;
    GetSummary(hierarchy).allChanged = false;
}

void CopySubtreeToNew(const TransformHierarchy& source, int32_t node, TransformHierarchy& target)
{
    const int32_t n = static_cast<int32_t>(source.subtreeSizes[node]);
    int32_t from = node;
    for (int32_t i = 0; i < n; ++i) {
        CopyNode(source, from, target, i);
        target.nextIndices[i] = i + 1 < n ? i + 1 : -1;
        target.prevIndices[i] = i - 1;
        from = source.nextIndices[from];
    }
    if (static_cast<uint32_t>(n) < target.capacity) {
        target.firstFree = n;
        target.prevIndices[n] = -1;
    } else {
        target.firstFree = -1;
    }
}

void CopySubtreeInto(const TransformHierarchy& source, int32_t node, TransformHierarchy& target, int32_t& first,
                     int32_t& last)
{
    const int32_t n = static_cast<int32_t>(source.subtreeSizes[node]);
    first = target.firstFree;
    last = -1;
    int32_t from = node;
    int32_t slot = first;
    for (int32_t i = 0; i < n; ++i) {
        CopyNode(source, from, target, slot);
        last = slot;
        slot = target.nextIndices[slot];
        from = source.nextIndices[from];
    }
    // The free list already links the slots in order; cut the run out of it.
    target.firstFree = slot;
    if (slot != -1)
        target.prevIndices[slot] = -1;
    target.prevIndices[first] = -1;
    target.nextIndices[last] = -1;
}

void UnlinkRun(TransformHierarchy& h, int32_t first, int32_t last)
{
    const int32_t before = h.prevIndices[first];
    const int32_t after = h.nextIndices[last];
    if (before != -1)
        h.nextIndices[before] = after;
    if (after != -1)
        h.prevIndices[after] = before;
    h.prevIndices[first] = -1;
    h.nextIndices[last] = -1;
}

void LinkRunAfter(TransformHierarchy& h, int32_t node, int32_t first, int32_t last)
{
    const int32_t after = h.nextIndices[node];
    h.nextIndices[node] = first;
    h.prevIndices[first] = node;
    h.nextIndices[last] = after;
    if (after != -1)
        h.prevIndices[after] = last;
}

void ReleaseRun(TransformHierarchy& h, int32_t first, int32_t last)
{
    for (int32_t i = first; i != -1; i = h.nextIndices[i]) {
        h.transforms[i] = nullptr;
        h.pendingChanges[i] = 0;
        SetInterestBit(h, i, false);
        if (i == last)
            break;
    }
    h.nextIndices[last] = h.firstFree;
    if (h.firstFree != -1)
        h.prevIndices[h.firstFree] = last;
    h.prevIndices[first] = -1;
    h.firstFree = first;
}

void AddToDeepCounts(TransformHierarchy& h, int32_t node, int32_t delta)
{
    while (node != -1) {
        h.subtreeSizes[node] = static_cast<uint32_t>(static_cast<int32_t>(h.subtreeSizes[node]) + delta);
        node = h.parentIndices[node];
    }
}

void RebindNodes(TransformHierarchy& h, int32_t first)
{
    const uint32_t n = h.subtreeSizes[first];
    int32_t slot = first;
    for (uint32_t i = 0; i < n; ++i) {
        Transform* owner = h.transforms[slot];
        owner->hierarchy = &h;
        owner->nodeIndex = slot;
        Transform* father = owner->GetParent();
        SetParentIndex(h, slot, (i == 0 && first == 0) || father == nullptr ? -1 : father->nodeIndex);
        slot = h.nextIndices[slot];
    }
}

uint32_t ComputeScaleKind(const Vector3f& s)
{
    const float kEpsilon = 1e-4f;
    const int negatives = (std::signbit(s.x) ? 1 : 0) + (std::signbit(s.y) ? 1 : 0) + (std::signbit(s.z) ? 1 : 0);
    const bool odd = (negatives & 1) != 0;
    const bool nonUniform =
        std::fabs(s.x - s.y) > kEpsilon || std::fabs(s.x - s.z) > kEpsilon || std::fabs(s.y - s.z) > kEpsilon;
    if (odd)
        return kScaleKindNonUniform | kScaleKindOddNegative;
    if (nonUniform)
        return kScaleKindNonUniform;
    if (std::fabs(s.x - 1.0f) > kEpsilon && std::fabs(s.y - 1.0f) > kEpsilon && std::fabs(s.z - 1.0f) > kEpsilon)
        return kScaleKindUniform;
    return kScaleKindNone;
}

uint32_t GetWorldScaleKindInHierarchy(const TransformHierarchy& h, int32_t node)
{
    uint32_t orBits = 0;
    uint32_t parity = 0;
    for (int32_t k = node; k != -1; k = h.parentIndices[k]) {
        orBits |= h.scaleKinds[k] & (kScaleKindUniform | kScaleKindNonUniform);
        parity ^= h.scaleKinds[k] & kScaleKindOddNegative;
    }
    if (orBits & kScaleKindNonUniform)
        orBits &= ~kScaleKindUniform;
    return orBits | parity;
}

Quaternionf MirrorRotation(const Quaternionf& q, const Vector3f& scale)
{
    const float a = std::signbit(scale.x) ? -1.0f : 1.0f;
    const float b = std::signbit(scale.y) ? -1.0f : 1.0f;
    const float c = std::signbit(scale.z) ? -1.0f : 1.0f;
    return Quaternionf(b * c * q.x, a * c * q.y, a * b * q.z, q.w);
}

Quaternionf NormalizeRotationForWrite(const Quaternionf& q)
{
    const float d = q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w;
    if (d > 1e-30f) {
        const float inv = 1.0f / std::sqrt(d);
        return Quaternionf(q.x * inv, q.y * inv, q.z * inv, q.w * inv);
    }
    return Quaternionf();
}

namespace {

// The node's world position by its own walk, kept.
Vector3f WalkWorldPositionOfNode(const TransformHierarchy& h, int32_t node)
{
    const TransformLocalPosition& own = h.localPositions[node];
    TransformWorldPosition& kept = h.worldPositions[node];
    kept.position = StoreVector(ApplyUpToRoot(h, own.parentIndex, LoadPosition(own)));
    kept.stamp = GetSummary(h).worldStamp;
    return kept.position;
}

#if defined(__SSE2__)
// The largest subtree whose world positions one query walks together.
constexpr uint32_t kSubtreeWalkNodes = 128;

// The points of a subtree walk, in order-list order, one array per axis, padded to whole
// registers.
struct SubtreePoints
{
    alignas(32) float x[kSubtreeWalkNodes];
    alignas(32) float y[kSubtreeWalkNodes];
    alignas(32) float z[kSubtreeWalkNodes];
};

// One node's local values ready to apply to four points at once.
struct PointStep
{
    __m128 scale[3];
    __m128 columns[3][3]; // [column][row]
    __m128 position[3];

    PointStep(const TransformHierarchy& h, int32_t node)
    {
        const TransformLocalRotationScale& trs = h.localRotations[node];
        RotationColumns entry;
        MakeRotationColumns(_mm_load_ps(&trs.rotation.x), entry);
        for (int i = 0; i < 3; ++i) {
            scale[i] = _mm_set1_ps(trs.scale[i]);
            position[i] = _mm_set1_ps(h.localPositions[node].position[i]);
            for (int r = 0; r < 3; ++r)
                columns[i][r] = _mm_set1_ps(entry.columns[i][r]);
        }
    }

    // p = P + R(Q)(S * p) for the four points at base, the operations of ApplyLocal in
    // the same order.
    inline void Apply(const SubtreePoints& points, uint32_t base, __m128 out[3]) const
    {
        const __m128 sx = _mm_mul_ps(scale[0], _mm_load_ps(points.x + base));
        const __m128 sy = _mm_mul_ps(scale[1], _mm_load_ps(points.y + base));
        const __m128 sz = _mm_mul_ps(scale[2], _mm_load_ps(points.z + base));
        for (int r = 0; r < 3; ++r)
            out[r] = _mm_add_ps(position[r],
                                _mm_add_ps(_mm_add_ps(_mm_mul_ps(columns[0][r], sx), _mm_mul_ps(columns[1][r], sy)),
                                           _mm_mul_ps(columns[2][r], sz)));
    }
};

inline void StorePoints(SubtreePoints& points, uint32_t base, const __m128 values[3])
{
    _mm_store_ps(points.x + base, values[0]);
    _mm_store_ps(points.y + base, values[1]);
    _mm_store_ps(points.z + base, values[2]);
}

// The four points at base, of which only those from first to end - 1 change.
inline void ApplyToSomePoints(const PointStep& step, SubtreePoints& points, uint32_t base, uint32_t first, uint32_t end)
{
    __m128 values[3];
    step.Apply(points, base, values);
    const __m128i index = _mm_add_epi32(_mm_set1_epi32(static_cast<int32_t>(base)), _mm_setr_epi32(0, 1, 2, 3));
    const __m128 inside =
        _mm_castsi128_ps(_mm_and_si128(_mm_cmpgt_epi32(index, _mm_set1_epi32(static_cast<int32_t>(first) - 1)),
                                       _mm_cmplt_epi32(index, _mm_set1_epi32(static_cast<int32_t>(end)))));
    float* const axes[3] = {points.x, points.y, points.z};
    for (int r = 0; r < 3; ++r)
        values[r] = _mm_or_ps(_mm_and_ps(inside, values[r]), _mm_andnot_ps(inside, _mm_load_ps(axes[r] + base)));
    StorePoints(points, base, values);
}

// Applies one node's local values to the points first .. end - 1, four at a time; the
// other points of the registers at either end keep their values.
void ApplyToPoints(const TransformHierarchy& h, int32_t node, SubtreePoints& points, uint32_t first, uint32_t end)
{
    const PointStep step(h, node);
    uint32_t base = first & ~3u;
    if (base != first || base + 4 > end) {
        ApplyToSomePoints(step, points, base, first, end);
        base += 4;
    }
    for (; base + 4 <= end; base += 4) {
        __m128 values[3];
        step.Apply(points, base, values);
        StorePoints(points, base, values);
    }
    if (base < end)
        ApplyToSomePoints(step, points, base, first, end);
}

#if defined(__x86_64__)
// Where the processor and the system carry eight-lane registers, the point steps apply one
// node's values to eight points at once: the same operations in the same order on each
// lane, so the same bits.
#define VORLA_WIDE_TARGET __attribute__((target("avx")))

bool DetectWideLanes()
{
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx");
}

const bool kWideLanes = DetectWideLanes();

// One node's local values ready to apply to eight points at once.
struct WidePointStep
{
    __m256 scale[3];
    __m256 columns[3][3]; // [column][row]
    __m256 position[3];
};

VORLA_WIDE_TARGET inline void MakeWidePointStep(const TransformHierarchy& h, int32_t node, WidePointStep& step)
{
    const TransformLocalRotationScale& trs = h.localRotations[node];
    RotationColumns entry;
    MakeRotationColumns(_mm_load_ps(&trs.rotation.x), entry);
    for (int i = 0; i < 3; ++i) {
        step.scale[i] = _mm256_set1_ps(trs.scale[i]);
        step.position[i] = _mm256_set1_ps(h.localPositions[node].position[i]);
        for (int r = 0; r < 3; ++r)
            step.columns[i][r] = _mm256_set1_ps(entry.columns[i][r]);
    }
}

// One row of R(Q)(S * p) + P for eight points: ((c0 * sx + c1 * sy) + c2 * sz) + P.
VORLA_WIDE_TARGET inline __m256 WideRow(__m256 c0, __m256 c1, __m256 c2, __m256 position, __m256 sx, __m256 sy,
                                        __m256 sz)
{
    return _mm256_add_ps(
        position, _mm256_add_ps(_mm256_add_ps(_mm256_mul_ps(c0, sx), _mm256_mul_ps(c1, sy)), _mm256_mul_ps(c2, sz)));
}

// p = P + R(Q)(S * p) for eight points, the operations of PointStep::Apply in the same order.
VORLA_WIDE_TARGET inline void ApplyWide(const WidePointStep& step, __m256& x, __m256& y, __m256& z)
{
    const __m256 sx = _mm256_mul_ps(step.scale[0], x);
    const __m256 sy = _mm256_mul_ps(step.scale[1], y);
    const __m256 sz = _mm256_mul_ps(step.scale[2], z);
    const auto& c = step.columns;
    x = WideRow(c[0][0], c[1][0], c[2][0], step.position[0], sx, sy, sz);
    y = WideRow(c[0][1], c[1][1], c[2][1], step.position[1], sx, sy, sz);
    z = WideRow(c[0][2], c[1][2], c[2][2], step.position[2], sx, sy, sz);
}

// ApplyToPoints eight points at a time; the points of the end registers outside first ..
// end - 1 keep their values.
VORLA_WIDE_TARGET void ApplyToPointsWide(const TransformHierarchy& h, int32_t node, SubtreePoints& points,
                                         uint32_t first, uint32_t end)
{
    // Most runs fill one register or two: each value is broadcast where it is used, rather
    // than all made ready first; the operations are those of ApplyWide.
    const TransformLocalRotationScale& trs = h.localRotations[node];
    const float* const position = &h.localPositions[node].position.x;
    RotationColumns entry;
    MakeRotationColumns(_mm_load_ps(&trs.rotation.x), entry);
    const auto& c = entry.columns;
    for (uint32_t base = first & ~7u; base < end; base += 8) {
        const __m256 x = _mm256_load_ps(points.x + base);
        const __m256 y = _mm256_load_ps(points.y + base);
        const __m256 z = _mm256_load_ps(points.z + base);
        const __m256 sx = _mm256_mul_ps(_mm256_broadcast_ss(&trs.scale.x), x);
        const __m256 sy = _mm256_mul_ps(_mm256_broadcast_ss(&trs.scale.y), y);
        const __m256 sz = _mm256_mul_ps(_mm256_broadcast_ss(&trs.scale.z), z);
        __m256 nx = WideRow(_mm256_broadcast_ss(&c[0][0]), _mm256_broadcast_ss(&c[1][0]), _mm256_broadcast_ss(&c[2][0]),
                            _mm256_broadcast_ss(position), sx, sy, sz);
        __m256 ny = WideRow(_mm256_broadcast_ss(&c[0][1]), _mm256_broadcast_ss(&c[1][1]), _mm256_broadcast_ss(&c[2][1]),
                            _mm256_broadcast_ss(position + 1), sx, sy, sz);
        __m256 nz = WideRow(_mm256_broadcast_ss(&c[0][2]), _mm256_broadcast_ss(&c[1][2]), _mm256_broadcast_ss(&c[2][2]),
                            _mm256_broadcast_ss(position + 2), sx, sy, sz);
        if (base < first || base + 8 > end) {
            const __m256 index = _mm256_add_ps(_mm256_set1_ps(static_cast<float>(base)),
                                               _mm256_setr_ps(0.0f, 1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 6.0f, 7.0f));
            const __m256 inside =
                _mm256_and_ps(_mm256_cmp_ps(index, _mm256_set1_ps(static_cast<float>(first)), _CMP_GE_OQ),
                              _mm256_cmp_ps(index, _mm256_set1_ps(static_cast<float>(end)), _CMP_LT_OQ));
            nx = _mm256_or_ps(_mm256_and_ps(inside, nx), _mm256_andnot_ps(inside, x));
            ny = _mm256_or_ps(_mm256_and_ps(inside, ny), _mm256_andnot_ps(inside, y));
            nz = _mm256_or_ps(_mm256_and_ps(inside, nz), _mm256_andnot_ps(inside, z));
        }
        _mm256_store_ps(points.x + base, nx);
        _mm256_store_ps(points.y + base, ny);
        _mm256_store_ps(points.z + base, nz);
    }
}

// ApplyUpToRootToPoints eight points at a time: the values of up to kWideChainSteps nodes of
// the chain are made ready, then each register of points goes through all of them (nearest
// node first) while it stays in registers.
constexpr uint32_t kWideChainSteps = 8;

VORLA_WIDE_TARGET void ApplyUpToRootToPointsWide(const TransformHierarchy& h, int32_t k, SubtreePoints& points,
                                                 uint32_t count)
{
    const TransformLocalPosition* const positions = h.localPositions;
    WidePointStep steps[kWideChainSteps];
    uint32_t taken = 0;
    while (k != -1 && taken < h.capacity) {
        uint32_t m = 0;
        for (; m < kWideChainSteps && k != -1 && taken < h.capacity; ++m, ++taken, k = positions[k].parentIndex)
            MakeWidePointStep(h, k, steps[m]);
        for (uint32_t base = 0; base < count; base += 8) {
            __m256 x = _mm256_load_ps(points.x + base);
            __m256 y = _mm256_load_ps(points.y + base);
            __m256 z = _mm256_load_ps(points.z + base);
            for (uint32_t j = 0; j < m; ++j)
                ApplyWide(steps[j], x, y, z);
            _mm256_store_ps(points.x + base, x);
            _mm256_store_ps(points.y + base, y);
            _mm256_store_ps(points.z + base, z);
        }
    }
}
#else
constexpr bool kWideLanes = false;
#endif

// Points per register of the point steps.
inline uint32_t PointLanes()
{
    return kWideLanes ? 8 : 4;
}

// Fills the points from index n up to whole registers with zeros and returns that count.
uint32_t PadPoints(SubtreePoints& points, uint32_t n)
{
    const uint32_t lanes = PointLanes();
    const uint32_t padded = (n + lanes - 1) & ~(lanes - 1);
    for (uint32_t i = n; i < padded; ++i)
        points.x[i] = points.y[i] = points.z[i] = 0.0f;
    return padded;
}

// Applies one node's local values to the points first .. end - 1.
inline void ApplyToRun(const TransformHierarchy& h, int32_t node, SubtreePoints& points, uint32_t first, uint32_t end)
{
#if defined(__x86_64__)
    if (kWideLanes) {
        ApplyToPointsWide(h, node, points, first, end);
        return;
    }
#endif
    ApplyToPoints(h, node, points, first, end);
}

// Applies the local values of node k, then of its parent, and so on up to the root, to the
// first count points (whole registers). A chain longer than the tree (a tree being copied,
// between the copy of its local values and the setting of its parent indices) ends early.
void ApplyUpToRootToPoints(const TransformHierarchy& h, int32_t k, SubtreePoints& points, uint32_t count)
{
#if defined(__x86_64__)
    if (kWideLanes) {
        ApplyUpToRootToPointsWide(h, k, points, count);
        return;
    }
#endif
    const TransformLocalPosition* const positions = h.localPositions;
    for (uint32_t steps = 0; k != -1 && steps < h.capacity; k = positions[k].parentIndex, ++steps)
        ApplyToPoints(h, k, points, 0, count);
}

// Keeps the first n points as the world positions of their slots.
void KeepPoints(const TransformHierarchy& h, const int32_t* slots, uint32_t n, const SubtreePoints& points)
{
    const uint32_t stamp = GetSummary(h).worldStamp;
    for (uint32_t i = 0; i < n; ++i) {
        TransformWorldPosition& kept = h.worldPositions[slots[i]];
        kept.position = Vector3f(points.x[i], points.y[i], points.z[i]);
        kept.stamp = stamp;
    }
}

// The world positions of the node's siblings (itself included) among the slots from three
// before it to four after it, walked together: siblings lie side by side in the order list
// when they have no children, and a frame often asks for them one after another. A free
// slot that still names the parent is walked too; its kept position is let go when the
// slot is used again.
Vector3f WalkWorldPositionOfSiblings(const TransformHierarchy& h, int32_t node)
{
    const int32_t parent = h.parentIndices[node];
    const int32_t first = node >= 3 ? node - 3 : 0;
    const int32_t end = std::min<int64_t>(static_cast<int64_t>(node) + 5, h.capacity);
    int32_t slots[8];
    SubtreePoints points;
    uint32_t n = 0;
    for (int32_t slot = first; slot < end; ++slot) {
        if (slot != node && h.parentIndices[slot] != parent)
            continue;
        const Vector3f& position = h.localPositions[slot].position;
        slots[n] = slot;
        points.x[n] = position.x;
        points.y[n] = position.y;
        points.z[n] = position.z;
        ++n;
    }
    ApplyUpToRootToPoints(h, parent, points, PadPoints(points, n));
    KeepPoints(h, slots, n, points);
    return h.worldPositions[node].position;
}

// The world positions of every node of the subtree of top (at most kSubtreeWalkNodes)
// at once. Each node's point gets the local values of its parent, then of its parent's
// parent, and so on, as in its single walk, so it ends with the same bits; but one node's
// values are applied to the points of all its descendants together: going through the
// subtree's run of the order list backwards, every node finds its descendants' points
// (the run after it) already brought into its own space. Then the values of top's
// ancestors apply to every point.
void WalkWorldPositionsOfSubtree(const TransformHierarchy& h, int32_t top)
{
    const TransformLocalPosition* const positions = h.localPositions;
    const uint32_t size = h.subtreeSizes[top];
    int32_t slots[kSubtreeWalkNodes];
    uint32_t ends[kSubtreeWalkNodes];
    SubtreePoints points;
    uint32_t n = 0;
    for (int32_t slot = top; n < size && n < kSubtreeWalkNodes && static_cast<uint32_t>(slot) < h.capacity;
         slot = h.nextIndices[slot], ++n) {
        slots[n] = slot;
        const uint32_t subtreeSize = h.subtreeSizes[slot];
        ends[n] = n + subtreeSize;
        // Only nodes with children apply their rotation and scale below, going backwards
        // through the run: asked for here, going forwards, they are there by then.
        if (subtreeSize > 1)
            __builtin_prefetch(&h.localRotations[slot]);
        const Vector3f& position = positions[slot].position;
        points.x[n] = position.x;
        points.y[n] = position.y;
        points.z[n] = position.z;
    }
    const uint32_t padded = PadPoints(points, n);
    for (uint32_t i = n; i-- > 0;)
        if (ends[i] > i + 1)
            ApplyToRun(h, slots[i], points, i + 1, std::min(ends[i], n));
    ApplyUpToRootToPoints(h, positions[top].parentIndex, points, padded);
    KeepPoints(h, slots, n, points);
}

// Walks since the tree's last write after which a walk takes a whole subtree.
constexpr uint32_t kSiblingWalksBeforeSubtrees = 4;

// A node's world position together with those of the largest subtree around it. The
// first walk after a write takes the node alone, so that a frame that writes and reads by
// turns walks no more than it reads. Later walks take subtrees of at most 16 nodes, then
// 32, 64 and kSubtreeWalkNodes (each size at most doubles what was walked before), which
// pays when most positions of the tree are read before the next write: the whole tree as
// soon as it fits, otherwise, for the first few walks, the node's siblings (about the cost
// of one walk). A node with a larger subtree of its own walks with its siblings.
Vector3f WalkWorldPosition(const TransformHierarchy& h, int32_t node)
{
    uint32_t& walks = GetSummary(h).walksSinceWrite;
    if (walks == 0) {
        // The first read after a write is often the only one.
        ++walks;
        return WalkWorldPositionOfNode(h, node);
    }
    // Sizes that at most double what was walked before.
    const uint32_t made = walks;
    if (made < kSiblingWalksBeforeSubtrees + 3)
        ++walks;
    if (h.subtreeSizes[0] <= std::min(kSubtreeWalkNodes, 16u << std::min(made - 1, 3u))) {
        WalkWorldPositionsOfSubtree(h, 0);
        return h.worldPositions[node].position;
    }
    if (made < kSiblingWalksBeforeSubtrees)
        return WalkWorldPositionOfSiblings(h, node);
    const uint32_t limit = std::min(kSubtreeWalkNodes, 16u << (made - kSiblingWalksBeforeSubtrees));
    if (h.subtreeSizes[node] > limit)
        return WalkWorldPositionOfSiblings(h, node);
    int32_t top = node;
    for (int32_t parent = h.parentIndices[top]; parent != -1 && h.subtreeSizes[parent] <= limit;
         parent = h.parentIndices[parent])
        top = parent;
    WalkWorldPositionsOfSubtree(h, top);
    return h.worldPositions[node].position;
}
#else
Vector3f WalkWorldPosition(const TransformHierarchy& h, int32_t node)
{
    return WalkWorldPositionOfNode(h, node);
}
#endif

} // namespace

Vector3f WalkWorldPositionInHierarchy(const TransformHierarchy& h, int32_t node)
{
    return WalkWorldPosition(h, node);
}

Vector3f TransformPointInHierarchy(const TransformHierarchy& h, int32_t node, const Vector3f& point)
{
    return StoreVector(ApplyUpToRoot(h, node, LoadVector(point)));
}

void GetWorldPositionAndRotationInHierarchy(const TransformHierarchy& h, int32_t node, Vector3f& position,
                                            Quaternionf& rotation)
{
    WalkVector p = LoadPosition(h.localPositions[node]);
    Quaternionf q = h.localRotations[node].rotation;
    const WalkArrays a(h);
    for (int32_t k = a.parents[node]; k != -1; k = a.parents[k]) {
        const TransformLocalRotationScale& trs = a.rotations[k];
        p = ApplyLocal(a, k, p);
        q = trs.rotation * MirrorRotation(q, trs.scale);
    }
    position = StoreVector(p);
    rotation = q;
}

Quaternionf GetWorldRotationInHierarchy(const TransformHierarchy& h, int32_t node)
{
    Quaternionf q = h.localRotations[node].rotation;
    for (int32_t k = h.parentIndices[node]; k != -1; k = h.parentIndices[k]) {
        const TransformLocalRotationScale& trs = h.localRotations[k];
        q = trs.rotation * MirrorRotation(q, trs.scale);
    }
    return q;
}

void GetWorldRotationAndScaleInHierarchy(const TransformHierarchy& h, int32_t node, Matrix3x3f& out)
{
    out = RotationScale(h.localRotations[node]);
    for (int32_t k = h.parentIndices[node]; k != -1; k = h.parentIndices[k])
        out = RotationScale(h.localRotations[k]) * out;
}

void GetWorldScaleMatrixInHierarchy(const TransformHierarchy& h, int32_t node, Matrix3x3f& out)
{
    Matrix3x3f m;
    GetWorldRotationAndScaleInHierarchy(h, node, m);
    Matrix3x3f rotation;
    MatrixFromQuaternion(GetWorldRotationInHierarchy(h, node), rotation);
    out = Transposed(rotation) * m;
}

Vector3f InverseTransformPointInHierarchy(const TransformHierarchy& h, int32_t node, const Vector3f& point)
{
    Vector3f p = point;
    InverseTransformPointAlongChain(h, node, p);
    return p;
}

Quaternionf InverseTransformRotationInHierarchy(const TransformHierarchy& h, int32_t node, const Quaternionf& rotation)
{
    Quaternionf q = rotation;
    InverseTransformRotationAlongChain(h, node, q);
    return q;
}

void MarkSubtreeChanged(TransformHierarchy& h, int32_t node)
{
    if (GetSummary(h).allChanged)
        return;
    // Node 0 is the root: marking its subtree marks the whole tree.
    if (node == 0)
        GetSummary(h).allChanged = true;
    const uint32_t n = h.subtreeSizes[node];
    int32_t slot = node;
    for (uint32_t i = 0; i < n; ++i) {
        h.changedFlags[slot] = 1;
        slot = h.nextIndices[slot];
    }
}

bool SetWorldPoseInHierarchy(TransformHierarchy& h, int32_t node, const Vector3f& position, const Quaternionf& rotation,
                             const Matrix3x3f& worldScale)
{
    TransformLocalRotationScale& trs = h.localRotations[node];
    Vector3f& storedPosition = h.localPositions[node].position;
    const int32_t parent = h.parentIndices[node];
    bool changed = false;

    const Vector3f localPosition =
        node != 0 && parent >= 0 ? InverseTransformPointInHierarchy(h, parent, position) : position;
    if (localPosition != storedPosition) {
        storedPosition = localPosition;
        changed = true;
    }

    const Quaternionf localRotation = NormalizeRotationForWrite(
        node != 0 && parent >= 0 ? InverseTransformRotationInHierarchy(h, parent, rotation) : rotation);
    if (localRotation != trs.rotation) {
        trs.rotation = localRotation;
        changed = true;
    }

    Matrix3x3f worldRotation;
    MatrixFromQuaternion(rotation, worldRotation);
    Matrix3x3f a = worldRotation * worldScale;
    if (node != 0 && parent >= 0) {
        Matrix3x3f parentM;
        GetWorldRotationAndScaleInHierarchy(h, parent, parentM);
        a = InvertByCofactors(parentM) * a;
    }
    Matrix3x3f newLocalRotation;
    MatrixFromQuaternion(trs.rotation, newLocalRotation);
    const Matrix3x3f scaleMatrix = Transposed(newLocalRotation) * a;
    const Vector3f localScale(scaleMatrix.Get(0, 0), scaleMatrix.Get(1, 1), scaleMatrix.Get(2, 2));
    if (localScale != trs.scale) {
        trs.scale = localScale;
        h.scaleKinds[node] = ComputeScaleKind(localScale);
        changed = true;
    }
    if (changed) {
        ForgetWorldPositions(h);
        MarkSubtreeChanged(h, node);
    }
    return changed;
}

namespace {

// A dispatch's scratch lists start on the stack with kStackMessageCount entries; a list
// that outgrows it moves into a temporary block sized for the whole subtree (the most it
// can hold). The lists are plain locals so that the walk keeps them in registers.
template <class T> T* MoveToTempBlock(const T* onStack, uint32_t subtreeSize, void*& block)
{
    block = VORLA_MALLOC_ALIGNED(kMemLabelTempAlloc, sizeof(T) * subtreeSize, alignof(T));
    std::memcpy(block, onStack, sizeof(T) * kStackMessageCount);
    return static_cast<T*>(block);
}

void FreeTempBlock(void* block)
{
    if (block != nullptr)
        FreeHeldBlock(block);
}

[[gnu::noinline]] void SendChangedMessage(Transform* transform, uint32_t bits)
{
    GameObject* gameObject = transform->GetGameObjectPtr();
    if (gameObject == nullptr)
        return;
    MessagePayload payload;
    payload.type = kMessageParameterInt;
    payload.intValue = static_cast<int32_t>(bits);
    gameObject->SendMessage(kOnTransformChanged, &payload);
}

// After a dispatch over node's subtree: from the root (node 0) it covered the whole tree, which
// then holds no pending bits and, when marked, only set changed flags.
template <bool kMark> inline void NoteWholeTreeDispatched(TransformHierarchy& h, int32_t node)
{
    if (node != 0)
        return;
    TransformHierarchySummary& summary = GetSummary(h);
    summary.mayHavePending = false;
    if (kMark)
        summary.allChanged = true;
}

// The dispatch, optionally marking the subtree changed on the way.
//
// Mostly no descendant holds pending bits of its own; then every descendant ends with the
// node's bits | 0x11 and no pending entry but the node's has to be written or cleared. The
// first walk assumes so: it marks, lists the interested nodes with those bits and gathers
// the descendants' own bits. Only when some were set is the list dropped and the general
// walk run: it spreads the pending bits down (a parent comes before its children, so its
// bits are final when a child reads them) and lists the interested nodes with their final
// bits. A leaf's bits are read by no one after that and are cleared at once; the nodes
// with children are listed and cleared after the walk. Only then are the messages sent.
template <bool kMark> [[gnu::noinline]] void DispatchOverSubtree(TransformHierarchy& h, int32_t node, uint32_t mask)
{
    const uint32_t n = h.subtreeSizes[node];
    uint8_t* const pending = h.pendingChanges;
    uint8_t* const changed = h.changedFlags;
    const int32_t* const next = h.nextIndices;
    const uint32_t* const interest = h.interestBits;
    Transform* const* const owners = h.transforms;
    const uint8_t nodeBits = pending[node] | static_cast<uint8_t>(mask & kTransformStoredChangeBits);

    PendingMessage messagesOnStack[kStackMessageCount];
    PendingMessage* messages = messagesOnStack;
    size_t messageCount = 0;
    void* messageBlock = nullptr;

    if (kMark)
        changed[node] = 1;
    if ((interest[node >> 5] >> (node & 31)) & 1u)
        messages[messageCount++] = PendingMessage{owners[node], mask | nodeBits};
    const uint32_t descendantBits = mask | nodeBits | 0x11u;
    uint8_t descendantsOwn = 0;
    int32_t slot = node;
    for (uint32_t i = 1; i < n; ++i) {
        slot = next[slot];
        descendantsOwn |= pending[slot];
        if (kMark)
            changed[slot] = 1;
        if ((interest[slot >> 5] >> (slot & 31)) & 1u) {
            if (messageCount == kStackMessageCount && messageBlock == nullptr)
                messages = MoveToTempBlock(messagesOnStack, n, messageBlock);
            messages[messageCount++] = PendingMessage{owners[slot], descendantBits};
        }
    }

    if (descendantsOwn == 0) {
        pending[node] = 0;
    } else {
        const int32_t* const parents = h.parentIndices;
        const uint32_t* const sizes = h.subtreeSizes;
        int32_t parentsOnStack[kStackMessageCount];
        int32_t* parentsToClear = parentsOnStack;
        size_t parentCount = 0;
        void* parentBlock = nullptr;
        messageCount = 0;
        slot = node;
        uint8_t bits = nodeBits;
        for (uint32_t i = 0;;) {
            if (sizes[slot] > 1) {
                pending[slot] = bits;
                if (parentCount == kStackMessageCount && parentBlock == nullptr)
                    parentsToClear = MoveToTempBlock(parentsOnStack, n, parentBlock);
                parentsToClear[parentCount++] = slot;
            } else {
                pending[slot] = 0;
            }
            if ((interest[slot >> 5] >> (slot & 31)) & 1u) {
                if (messageCount == kStackMessageCount && messageBlock == nullptr)
                    messages = MoveToTempBlock(messagesOnStack, n, messageBlock);
                messages[messageCount++] = PendingMessage{owners[slot], mask | bits};
            }
            if (++i == n)
                break;
            slot = next[slot];
            const uint8_t own = pending[slot];
            bits = own | pending[parents[slot]] | 0x11;
            if (own != 0)
                bits &= ~kTransformChangedByAncestor;
        }
        for (size_t i = 0; i < parentCount; ++i)
            pending[parentsToClear[i]] = 0;
        FreeTempBlock(parentBlock);
    }
    // Before the messages: their receivers may change the tree, or end it.
    NoteWholeTreeDispatched<kMark>(h, node);

    for (size_t i = 0; i < messageCount; ++i)
        SendChangedMessage(messages[i].transform, messages[i].bits);
    FreeTempBlock(messageBlock);
}

// A leaf needs neither walk nor lists; the larger frame of the subtree walk is set up only
// for nodes with children.
template <bool kMark> inline void DispatchChanges(TransformHierarchy& h, int32_t node, uint32_t mask)
{
    // Nobody to tell, no bits to spread or clear, no flag to set: a dispatch would change nothing.
    const TransformHierarchySummary& summary = GetSummary(h);
    if (summary.interestCount == 0 && !summary.mayHavePending && (!kMark || summary.allChanged))
        return;
    if (h.subtreeSizes[node] > 1) {
        DispatchOverSubtree<kMark>(h, node, mask);
        return;
    }
    const uint8_t bits = h.pendingChanges[node] | static_cast<uint8_t>(mask & kTransformStoredChangeBits);
    h.pendingChanges[node] = 0;
    if (kMark)
        h.changedFlags[node] = 1;
    NoteWholeTreeDispatched<kMark>(h, node);
    if (GetInterestBit(h, node))
        SendChangedMessage(h.transforms[node], mask | bits);
}

} // namespace

void NotifyTransformChangedForNode(TransformHierarchy& h, int32_t node, uint32_t mask)
{
    DispatchChanges<false>(h, node, mask);
}

void MarkSubtreeChangedAndNotify(TransformHierarchy& h, int32_t node, uint32_t mask)
{
    DispatchChanges<true>(h, node, mask);
}
