// RenderNode: the flat record of one renderer prepared for drawing in one frame, read by
// the render loops; per-node arrays live in the queue's page allocator.
#pragma once

#include <cstddef>
#include <cstdint>

#include "Runtime/foundation/math/AABB.h"
#include "Runtime/foundation/math/Matrix4x4.h"
#include "Runtime/foundation/math/Vector4.h"

class BaseRenderer;
class RenderNodeQueue;
class ShaderPassState;
class ShaderPropertySheet;
class SharedMaterialData;
struct PageBuffer;

// One material slot of a node: shared data, with one reference held by the slot unless it
// borrows the reference of an earlier slot of the same queue (same material, same data).
struct RenderNodeMaterial
{
    SharedMaterialData* sharedMaterialData;
    int32_t customRenderQueue; // -1 for a slot filled with the default material
    int32_t holdsReference;    // 0: borrowed, dropped with the slot that holds it
};

struct LightProbeCoords
{
    float weights[4];
    float t;
    int32_t tetIndex; // -1 for none
};

struct RenderNodeBatchEntry
{
    uint32_t nodeIndex;
    int32_t subsetIndex;
};

typedef void (*RenderNodeDrawCallback)(const RenderNodeQueue& queue, uint32_t nodeIndex, const ShaderPassState& state,
                                       int32_t subsetIndex);
// The items a batched draw is handed: consecutive draws of one node type under one pass.
struct RenderNodeBatchDescriptor
{
    const RenderNodeBatchEntry* entries;
    int32_t count;
    // The geometry may be merged into one draw (dynamic batching).
    bool mergeGeometry;
    uint32_t reserved;
};
typedef void (*RenderNodeDrawBatchedCallback)(const RenderNodeQueue& queue, const RenderNodeBatchDescriptor& batch,
                                              const ShaderPassState& state);
struct RenderNode;
typedef void (*RenderNodeCleanupCallback)(RenderNode* nodes, uint32_t nodeIndex);

enum RenderNodeKind : uint32_t
{
    kRenderNodeKindRenderer = 0,
    kRenderNodeKindCallback = 1,
};

struct RenderNode
{
    Matrix4x4f worldMatrix;
    Matrix4x4f prevWorldMatrix;
    AABB worldAABB;
    AABB localAABB;
    uint32_t transformType;
    uint32_t sortingKey;
    ShaderPropertySheet* customProperties; // one reference held by the node
    Vector4f lightmapST;
    Vector4f lightmapSTDynamic;
    uint16_t lightmapIndex;
    uint16_t lightmapIndexDynamic;
    int32_t lastLightProbeTetIndex;
    uint32_t rendererFlags; // 24 bits
    uint32_t nodeKind;
    int32_t layer;
    int32_t materialCount;
    uint32_t meshSortID;
    uint32_t staticBatchIndex;
    float lodFade;
    float typeValue;
    uint32_t propertiesHash;
    uint32_t propertiesLayoutHash;
    int16_t lightProbeProxyVolumeIndex;
    uint16_t drawOrder;
    int16_t reflectionProbeIndex0;
    int16_t reflectionProbeIndex1;
    AABB reflectionProbeBounds;
    LightProbeCoords lightProbeCoords;
    RenderNodeMaterial* materials;
    int32_t* subsetIndices;
    void* rendererData;
    RenderNodeDrawCallback drawCallback;
    RenderNodeDrawCallback drawMotionVectorsCallback;
    RenderNodeDrawBatchedCallback drawBatchedCallback;
    RenderNodeCleanupCallback cleanupCallback;
    uint32_t typeFlags;
    int32_t instanceID;
    BaseRenderer* renderer;
};

// Asks for every cache line of the node ahead of its use (nodes are filled on other cores).
inline void PrefetchRenderNode(const RenderNode& node)
{
    const char* bytes = reinterpret_cast<const char*>(&node);
    for (size_t offset = 0; offset < sizeof(RenderNode); offset += 64)
        __builtin_prefetch(bytes + offset);
}

// What a node fill is given: the renderer, its LOD fade, the node to fill and the
// allocator section for per-node arrays.
struct RenderNodePrepareEntry
{
    BaseRenderer* renderer;
    float lodFade;
    uint32_t nodeIndex;
    PageBuffer* allocator;
};

// Room for size bytes (rounded up to 8) in the section; a section without room takes a
// new page of max(size, 32 KB). Null when no page can be had.
void* AllocateFromPageBuffer(PageBuffer& buffer, size_t size);
