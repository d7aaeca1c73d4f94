#include "Runtime/camera/renderloops/RenderObjectSort.h"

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
    if (c == 0)
        c = -Ascending(na.drawOrder, nb.drawOrder);
    return c < 0;
}
