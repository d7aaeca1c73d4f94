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

// The fields are grouped by who reads them: a draw reads the first two lines (the matrix,
// then what the draw loop, the batcher, the node's draw and the forward sort read), the
// gathering of the object lists the third, and the rest is read by the other loops.
struct RenderNode
{
    Matrix4x4f worldMatrix;
    uint32_t transformType;
    float lodFade;
    uint16_t lightmapIndex;
    uint16_t lightmapIndexDynamic;
    int16_t lightProbeProxyVolumeIndex;
    uint16_t drawOrder;
    uint32_t propertiesHash;
    uint32_t staticBatchIndex;
    ShaderPropertySheet* customProperties; // one reference held by the node
    void* rendererData;
    RenderNodeDrawCallback drawCallback;
    RenderNodeDrawBatchedCallback drawBatchedCallback;
    uint32_t typeFlags;
    uint32_t sortingKey;

    AABB worldAABB;
    uint32_t rendererFlags; // 24 bits
    uint32_t nodeKind;
    int32_t layer;
    int32_t materialCount;
    RenderNodeMaterial* materials;
    int32_t* subsetIndices;
    uint32_t meshSortID;
    float typeValue;

    Matrix4x4f prevWorldMatrix;
    AABB localAABB;
    int32_t lastLightProbeTetIndex;
    uint32_t propertiesLayoutHash;
    Vector4f lightmapST;
    Vector4f lightmapSTDynamic;
    int16_t reflectionProbeIndex0;
    int16_t reflectionProbeIndex1;
    AABB reflectionProbeBounds;
    LightProbeCoords lightProbeCoords;
    int32_t instanceID;
    RenderNodeDrawCallback drawMotionVectorsCallback;
    RenderNodeCleanupCallback cleanupCallback;
    BaseRenderer* renderer;
};
static_assert(offsetof(RenderNode, sortingKey) + sizeof(uint32_t) == 128, "a draw's fields fill two lines");
static_assert(offsetof(RenderNode, typeValue) + sizeof(float) == 192, "the gathering's fields fill the third line");
static_assert(sizeof(RenderNode) == 400, "a node is 400 bytes");

// Asks for every cache line of the node ahead of its use (nodes are filled on other cores).
inline void PrefetchRenderNode(const RenderNode& node)
{
    const char* bytes = reinterpret_cast<const char*>(&node);
    for (size_t offset = 0; offset < sizeof(RenderNode); offset += 64)
        __builtin_prefetch(bytes + offset);
}

// Asks for the lines that hold the fields a draw and the forward sort read.
inline void PrefetchRenderNodeForDraw(const RenderNode& node)
{
    const char* bytes = reinterpret_cast<const char*>(&node);
    __builtin_prefetch(bytes);
    __builtin_prefetch(bytes + 64);
    __builtin_prefetch(bytes + 127);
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
