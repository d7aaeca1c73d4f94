// The orders the render loops draw in, and the one introspective sort they all share.
// Every order starts with the sorting key (layer, then order) and the render queue; opaque
// orders then group draws that share state, transparent orders draw back to front. The
// last key of each order (object index) makes it total.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <utility>

#include "Runtime/camera/renderers/RenderNode.h"
#include "Runtime/camera/renderloops/RenderLoop.h"

namespace ShaderDesc {
class Pass;
}

// Flags word of a forward pass entry.
enum ForwardPassEntryFlags : uint32_t
{
    kForwardPassIndexMask = 0xFF,
    kForwardPassLightModeShift = 8,
    kForwardPassLightModeMask = 0xFF00,
    kForwardPassFirstOfObject = 1u << 24,
    kForwardPassObjectHasMultiple = 1u << 25,
    kForwardPassPerformGrab = 1u << 26,
};

struct ForwardPassEntry
{
    ShaderDesc::Pass* pass;
    int32_t objectIndex;
    uint32_t flags;
};

// Top 8 bits of the distance key's pattern: buckets of a factor 4 of the squared distance,
// nearer buckets first when compared ascending.
inline uint32_t CoarseDistanceKey(float distanceKey)
{
    uint32_t bits;
    std::memcpy(&bits, &distanceKey, sizeof(bits));
    return bits >> 24;
}

inline uint32_t LightmapIndicesKey(const RenderNode& node)
{
    return uint32_t(node.lightmapIndex) | (uint32_t(node.lightmapIndexDynamic) << 16);
}

// What an order reads: the loop's object copy and the node queue's nodes.
struct RenderObjectSortData
{
    const RenderObjectEntry* objects;
    const RenderNode* nodes;
    bool frontToBack;
};

// The forward opaque order over pass entries.
struct ForwardOpaqueOrder
{
    RenderObjectSortData data;
    bool operator()(const ForwardPassEntry& a, const ForwardPassEntry& b) const;
};

// Sorts pass entries in the forward opaque order, bit for bit as SortRenderRecords with
// ForwardOpaqueOrder would, but over compact copies of the keys: the comparisons then read
// one small record each instead of an object entry and a render node.
void SortForwardOpaquePasses(ForwardPassEntry* first, ForwardPassEntry* last, const RenderObjectSortData& data);

// The forward transparent order over pass entries.
struct ForwardTransparentOrder
{
    RenderObjectSortData data;
    bool operator()(const ForwardPassEntry& a, const ForwardPassEntry& b) const;
};

// Sorts pass entries in the forward transparent order, bit for bit as SortRenderRecords
// with ForwardTransparentOrder would, over compact copies of the keys.
void SortForwardTransparentPasses(ForwardPassEntry* first, ForwardPassEntry* last, const RenderObjectSortData& data);

// The motion-vector order over indices of object entries.
struct MotionVectorOrder
{
    RenderObjectSortData data;
    bool operator()(int32_t a, int32_t b) const;
};

// The legacy deferred order over the object entries themselves (equal in all keys: neither
// comes first). The deferred shading loop sorts the same way without the last tie-break,
// the node's draw order.
struct LegacyDeferredOrder
{
    RenderObjectSortData data;
    bool drawOrderTieBreak = true;
    bool operator()(const RenderObjectEntry& a, const RenderObjectEntry& b) const;
};

namespace RenderSortDetail {

constexpr ptrdiff_t kInsertionSortLimit = 31;
constexpr ptrdiff_t kNintherFrom = 66;

template <class T, class Less> T* MedianOfThree(T* a, T* b, T* c, Less& less)
{
    if (less(*a, *b)) {
        if (less(*b, *c))
            return b;
        return less(*a, *c) ? c : a;
    }
    if (less(*a, *c))
        return a;
    return less(*b, *c) ? c : b;
}

template <class T, class Less> void InsertionSort(T* first, T* last, Less& less)
{
    for (T* i = first + 1; i < last; ++i) {
        T value = std::move(*i);
        T* j = i;
        for (; j > first && less(value, *(j - 1)); --j)
            *j = std::move(*(j - 1));
        *j = std::move(value);
    }
}

// Pivot at last - 1; returns its final place, smaller records before it, larger after.
template <class T, class Less> T* Partition(T* first, T* last, Less& less)
{
    T* pivot = last - 1;
    T* i = first;
    T* j = pivot;
    for (;;) {
        while (less(*i, *pivot))
            ++i;
        do
            --j;
        while (j > i && less(*pivot, *j));
        if (i >= j)
            break;
        std::swap(*i, *j);
        ++i;
    }
    std::swap(*i, *pivot);
    return i;
}

template <class T, class Less> void IntroSortLoop(T* first, T* last, ptrdiff_t budget, Less& less)
{
    while (last - first > kInsertionSortLimit) {
        if (budget < 1) {
            std::make_heap(first, last, less);
            std::sort_heap(first, last, less);
            return;
        }
        budget = budget / 4 + budget / 2;
        const ptrdiff_t count = last - first;
        T* mid = first + count / 2;
        T* median;
        if (count >= kNintherFrom) {
            const ptrdiff_t step = count / 8;
            T* end = last - 1;
            median = MedianOfThree(MedianOfThree(first, first + step, first + 2 * step, less),
                                   MedianOfThree(mid - step, mid, mid + step, less),
                                   MedianOfThree(end - 2 * step, end - step, end, less), less);
        } else {
            median = MedianOfThree(first, mid, last - 1, less);
        }
        std::swap(*median, *(last - 1));
        T* split = Partition(first, last, less);
        if (split - first < last - (split + 1)) {
            IntroSortLoop(first, split, budget, less);
            first = split + 1;
        } else {
            IntroSortLoop(split + 1, last, budget, less);
            last = split;
        }
    }
    if (last - first > 1)
        InsertionSort(first, last, less);
}

} // namespace RenderSortDetail

// Introspective sort with a depth budget of the element count; spent budgets heap-sort,
// ranges of 31 records or fewer are finished by insertion sort.
template <class T, class Less> void SortRenderRecords(T* first, T* last, Less less)
{
    if (last - first < 2)
        return;
    RenderSortDetail::IntroSortLoop(first, last, last - first, less);
}
