#include "Runtime/camera/renderloops/RenderObjectSort.h"

#include <cmath>

#include "Runtime/foundation/containers/dynamic_array.h"
#include "Runtime/shaders/assets/Shader.h"

namespace {

// -1, 0 or 1 as a comes before, ties with or comes after b.
template <class T> int Ascending(T a, T b)
{
    return a < b ? -1 : (b < a ? 1 : 0);
}

int ShaderThenMaterial(const RenderObjectEntry& a, const RenderObjectEntry& b)
{
    if (a.shader != b.shader) {
        const int32_t idA = a.shader != nullptr ? a.shader->GetInstanceID() : 0;
        const int32_t idB = b.shader != nullptr ? b.shader->GetInstanceID() : 0;
        return Ascending(idA, idB);
    }
    return Ascending(a.materialSortKey, b.materialSortKey);
}

int FirstPassFirst(uint32_t flagsA, uint32_t flagsB)
{
    const bool firstA = (flagsA & kForwardPassFirstOfObject) != 0;
    const bool firstB = (flagsB & kForwardPassFirstOfObject) != 0;
    return firstA == firstB ? 0 : (firstA ? -1 : 1);
}

} // namespace

bool ForwardOpaqueOrder::operator()(const ForwardPassEntry& a, const ForwardPassEntry& b) const
{
    const RenderObjectEntry& oa = data.objects[a.objectIndex];
    const RenderObjectEntry& ob = data.objects[b.objectIndex];
    const RenderNode& na = data.nodes[oa.nodeIndex];
    const RenderNode& nb = data.nodes[ob.nodeIndex];
    int c = Ascending(na.sortingKey, nb.sortingKey);
    if (c == 0)
        c = Ascending(oa.renderQueue, ob.renderQueue);
    if (c == 0)
        c = FirstPassFirst(a.flags, b.flags);
    if (c == 0 && data.frontToBack)
        c = Ascending(CoarseDistanceKey(oa.distanceKey), CoarseDistanceKey(ob.distanceKey));
    if (c == 0)
        c = Ascending(LightmapIndicesKey(na), LightmapIndicesKey(nb));
    if (c == 0)
        c = -Ascending(int32_t(na.staticBatchIndex), int32_t(nb.staticBatchIndex));
    if (c == 0)
        c = ShaderThenMaterial(oa, ob);
    if (c == 0)
        c = Ascending(a.flags & kForwardPassIndexMask, b.flags & kForwardPassIndexMask);
    if (c == 0)
        c = -Ascending(oa.batchKey, ob.batchKey);
    if (c == 0)
        c = -Ascending(oa.distanceKey, ob.distanceKey);
    if (c == 0)
        c = -Ascending(na.drawOrder, nb.drawOrder);
    if (c == 0)
        c = Ascending(a.objectIndex, b.objectIndex);
    return c < 0;
}

namespace {

// The keys of one pass entry in the forward opaque order. The leading word packs the
// sorting key, the render queue, the first-pass bit and the coarse distance; the grouping
// word the lightmap indices and the static batch index, each mapped so that comparing the
// words unsigned gives the order's direction.
struct OpaqueSortRecord
{
    uint64_t leading;
    uint64_t grouping;
    const Shader* shader;
    int32_t shaderID;
    int32_t materialSortKey;
    uint32_t passIndex;
    uint32_t batchKey;
    float distanceKey;
    uint32_t drawOrder;
    ForwardPassEntry entry;
};

OpaqueSortRecord MakeOpaqueSortRecord(const ForwardPassEntry& entry, const RenderObjectSortData& data)
{
    const RenderObjectEntry& object = data.objects[entry.objectIndex];
    const RenderNode& node = data.nodes[object.nodeIndex];
    OpaqueSortRecord record;
    const uint64_t queue = uint16_t(object.renderQueue) ^ 0x8000u;
    const uint64_t laterPass = (entry.flags & kForwardPassFirstOfObject) != 0 ? 0 : 1;
    const uint64_t coarse = data.frontToBack ? CoarseDistanceKey(object.distanceKey) : 0;
    record.leading = uint64_t(node.sortingKey) << 32 | queue << 16 | laterPass << 8 | coarse;
    const uint32_t staticBatchDescending = ~(uint32_t(int32_t(node.staticBatchIndex)) ^ 0x80000000u);
    record.grouping = uint64_t(LightmapIndicesKey(node)) << 32 | staticBatchDescending;
    record.shader = object.shader;
    record.shaderID = object.shader != nullptr ? object.shader->GetInstanceID() : 0;
    record.materialSortKey = object.materialSortKey;
    record.passIndex = entry.flags & kForwardPassIndexMask;
    record.batchKey = object.batchKey;
    record.distanceKey = object.distanceKey;
    record.drawOrder = node.drawOrder;
    record.entry = entry;
    return record;
}

// ForwardOpaqueOrder over the records: the same answer for every pair.
struct OpaqueRecordOrder
{
    bool operator()(const OpaqueSortRecord& a, const OpaqueSortRecord& b) const;
};

inline bool OpaqueRecordOrder::operator()(const OpaqueSortRecord& a, const OpaqueSortRecord& b) const
{
    if (a.leading != b.leading)
        return a.leading < b.leading;
    if (a.grouping != b.grouping)
        return a.grouping < b.grouping;
    if (a.shader != b.shader) {
        if (a.shaderID != b.shaderID)
            return a.shaderID < b.shaderID;
    } else if (a.materialSortKey != b.materialSortKey) {
        return a.materialSortKey < b.materialSortKey;
    }
    if (a.passIndex != b.passIndex)
        return a.passIndex < b.passIndex;
    if (a.batchKey != b.batchKey)
        return a.batchKey > b.batchKey;
    if (b.distanceKey < a.distanceKey)
        return true;
    if (a.distanceKey < b.distanceKey)
        return false;
    if (a.drawOrder != b.drawOrder)
        return a.drawOrder > b.drawOrder;
    return a.entry.objectIndex < b.entry.objectIndex;
}

// The order ends on the object index, so distinct entries never tie and there is one
// sorted order: a list already in it (every neighbour in order, no NaN distance to break the
// order's transitivity) is what the sort would give.
bool IsInForwardOpaqueOrder(const ForwardPassEntry* first, size_t count, const RenderObjectSortData& data)
{
    const ForwardOpaqueOrder order{data};
    const size_t kPrefetchAhead = 4;
    for (size_t i = 0; i < count; ++i) {
        if (i + kPrefetchAhead < count) {
            const RenderObjectEntry& ahead = data.objects[first[i + kPrefetchAhead].objectIndex];
            __builtin_prefetch(&ahead);
            PrefetchRenderNodeForDraw(data.nodes[ahead.nodeIndex]);
        }
        if (std::isnan(data.objects[first[i].objectIndex].distanceKey) || (i > 0 && !order(first[i - 1], first[i])))
            return false;
    }
    return true;
}

} // namespace

void SortForwardOpaquePasses(ForwardPassEntry* first, ForwardPassEntry* last, const RenderObjectSortData& data)
{
    const size_t count = static_cast<size_t>(last - first);
    if (count < 2 || IsInForwardOpaqueOrder(first, count, data))
        return;
    dynamic_array<OpaqueSortRecord> records(kMemLabelTempJobAlloc);
    records.resize_uninitialized(count);
    const size_t kPrefetchAhead = 4;
    for (size_t i = 0; i < count; ++i) {
        if (i + kPrefetchAhead < count)
            PrefetchRenderNodeForDraw(data.nodes[data.objects[first[i + kPrefetchAhead].objectIndex].nodeIndex]);
        records[i] = MakeOpaqueSortRecord(first[i], data);
    }
    SortRenderRecords(records.begin(), records.end(), OpaqueRecordOrder());
    for (size_t i = 0; i < count; ++i)
        first[i] = records[i].entry;
}

bool ForwardTransparentOrder::operator()(const ForwardPassEntry& a, const ForwardPassEntry& b) const
{
    const RenderObjectEntry& oa = data.objects[a.objectIndex];
    const RenderObjectEntry& ob = data.objects[b.objectIndex];
    const RenderNode& na = data.nodes[oa.nodeIndex];
    const RenderNode& nb = data.nodes[ob.nodeIndex];
    int c = Ascending(na.sortingKey, nb.sortingKey);
    if (c == 0)
        c = Ascending(oa.renderQueue, ob.renderQueue);
    if (c == 0)
        c = Ascending(oa.distanceKey, ob.distanceKey);
    if (c == 0)
        c = Ascending(na.drawOrder, nb.drawOrder);
    if (c == 0 && oa.materialSortKey != ob.materialSortKey)
        c = Ascending(oa.materialSlot, ob.materialSlot);
    if (c == 0)
        c = FirstPassFirst(a.flags, b.flags);
    if (c == 0)
        c = Ascending(LightmapIndicesKey(na), LightmapIndicesKey(nb));
    if (c == 0)
        c = -Ascending(int32_t(na.staticBatchIndex), int32_t(nb.staticBatchIndex));
    if (c == 0)
        c = ShaderThenMaterial(oa, ob);
    if (c == 0)
        c = Ascending(a.flags & kForwardPassIndexMask, b.flags & kForwardPassIndexMask);
    if (c == 0)
        c = Ascending(a.objectIndex, b.objectIndex);
    return c < 0;
}

namespace {

// The keys of one pass entry in the forward transparent order. The leading word packs the
// sorting key and the render queue, the grouping word the lightmap indices and the static
// batch index (mapped as in the opaque record).
struct TransparentSortRecord
{
    uint64_t leading;
    float distanceKey;
    uint16_t drawOrder;
    uint16_t materialSlot;
    int32_t materialSortKey;
    uint32_t laterPass;
    uint32_t passIndex;
    uint64_t grouping;
    const Shader* shader;
    int32_t shaderID;
    ForwardPassEntry entry;
};

TransparentSortRecord MakeTransparentSortRecord(const ForwardPassEntry& entry, const RenderObjectSortData& data)
{
    const RenderObjectEntry& object = data.objects[entry.objectIndex];
    const RenderNode& node = data.nodes[object.nodeIndex];
    TransparentSortRecord record;
    const uint64_t queue = uint16_t(object.renderQueue) ^ 0x8000u;
    record.leading = uint64_t(node.sortingKey) << 32 | queue << 16;
    record.distanceKey = object.distanceKey;
    record.drawOrder = node.drawOrder;
    record.materialSlot = object.materialSlot;
    record.materialSortKey = object.materialSortKey;
    record.laterPass = (entry.flags & kForwardPassFirstOfObject) != 0 ? 0 : 1;
    record.passIndex = entry.flags & kForwardPassIndexMask;
    const uint32_t staticBatchDescending = ~(uint32_t(int32_t(node.staticBatchIndex)) ^ 0x80000000u);
    record.grouping = uint64_t(LightmapIndicesKey(node)) << 32 | staticBatchDescending;
    record.shader = object.shader;
    record.shaderID = object.shader != nullptr ? object.shader->GetInstanceID() : 0;
    record.entry = entry;
    return record;
}

// ForwardTransparentOrder over the records: the same answer for every pair.
struct TransparentRecordOrder
{
    bool operator()(const TransparentSortRecord& a, const TransparentSortRecord& b) const
    {
        if (a.leading != b.leading)
            return a.leading < b.leading;
        if (a.distanceKey < b.distanceKey)
            return true;
        if (b.distanceKey < a.distanceKey)
            return false;
        if (a.drawOrder != b.drawOrder)
            return a.drawOrder < b.drawOrder;
        if (a.materialSortKey != b.materialSortKey && a.materialSlot != b.materialSlot)
            return a.materialSlot < b.materialSlot;
        if (a.laterPass != b.laterPass)
            return a.laterPass < b.laterPass;
        if (a.grouping != b.grouping)
            return a.grouping < b.grouping;
        if (a.shader != b.shader) {
            if (a.shaderID != b.shaderID)
                return a.shaderID < b.shaderID;
        } else if (a.materialSortKey != b.materialSortKey) {
            return a.materialSortKey < b.materialSortKey;
        }
        if (a.passIndex != b.passIndex)
            return a.passIndex < b.passIndex;
        return a.entry.objectIndex < b.entry.objectIndex;
    }
};

} // namespace

void SortForwardTransparentPasses(ForwardPassEntry* first, ForwardPassEntry* last, const RenderObjectSortData& data)
{
    const size_t count = static_cast<size_t>(last - first);
    if (count < 2)
        return;
    dynamic_array<TransparentSortRecord> records(kMemLabelTempJobAlloc);
    records.resize_uninitialized(count);
    const size_t kPrefetchAhead = 4;
    const TransparentRecordOrder order;
    // A list already in the order stays as it is when the order is total on it: then there
    // is one sorted order, whatever the moves. It is when no distance is NaN and every entry
    // has the same material slot (the slot key, compared only between different materials,
    // can make the order cyclic otherwise); instance ids of distinct shaders differ, and the
    // object index ends the order.
    bool ordered = true;
    for (size_t i = 0; i < count; ++i) {
        if (i + kPrefetchAhead < count)
            PrefetchRenderNodeForDraw(data.nodes[data.objects[first[i + kPrefetchAhead].objectIndex].nodeIndex]);
        records[i] = MakeTransparentSortRecord(first[i], data);
        ordered = ordered && !std::isnan(records[i].distanceKey) &&
                  (i == 0 || (records[i].materialSlot == records[0].materialSlot && order(records[i - 1], records[i])));
    }
    if (ordered)
        return;
    SortRenderRecords(records.begin(), records.end(), order);
    for (size_t i = 0; i < count; ++i)
        first[i] = records[i].entry;
}

bool MotionVectorOrder::operator()(int32_t a, int32_t b) const
{
    const RenderObjectEntry& oa = data.objects[a];
    const RenderObjectEntry& ob = data.objects[b];
    const RenderNode& na = data.nodes[oa.nodeIndex];
    const RenderNode& nb = data.nodes[ob.nodeIndex];
    int c = Ascending(na.sortingKey, nb.sortingKey);
    if (c == 0)
        c = Ascending(oa.renderQueue, ob.renderQueue);
    if (c == 0)
        c = Ascending(CoarseDistanceKey(oa.distanceKey), CoarseDistanceKey(ob.distanceKey));
    if (c == 0)
        c = -Ascending(oa.batchKey, ob.batchKey);
    if (c == 0)
        c = -Ascending(oa.distanceKey, ob.distanceKey);
    if (c == 0)
        c = -Ascending(na.drawOrder, nb.drawOrder);
    if (c == 0)
        c = Ascending(a, b);
    return c < 0;
}

bool LegacyDeferredOrder::operator()(const RenderObjectEntry& a, const RenderObjectEntry& b) const
{
    const RenderNode& na = data.nodes[a.nodeIndex];
    const RenderNode& nb = data.nodes[b.nodeIndex];
    int c = Ascending(na.sortingKey, nb.sortingKey);
    if (c == 0)
        c = Ascending(a.renderQueue, b.renderQueue);
    if (c == 0 && data.frontToBack)
        c = Ascending(CoarseDistanceKey(a.distanceKey), CoarseDistanceKey(b.distanceKey));
    if (c == 0)
        c = Ascending(LightmapIndicesKey(na), LightmapIndicesKey(nb));
    if (c == 0)
        c = -Ascending(int32_t(na.staticBatchIndex), int32_t(nb.staticBatchIndex));
    if (c == 0)
        c = Ascending(a.materialSortKey, b.materialSortKey);
    if (c == 0)
        c = -Ascending(a.batchKey, b.batchKey);
    if (c == 0)
        c = -Ascending(a.distanceKey, b.distanceKey);
    if (c == 0 && drawOrderTieBreak)
        c = -Ascending(na.drawOrder, nb.drawOrder);
    return c < 0;
}
