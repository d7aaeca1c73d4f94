// Batch drawing of runs of mesh render nodes under one pass: nodes of one static batch
// go out in one DrawBuffers with a range each, small meshes are merged into one geometry
// batch, everything else is drawn singly through the node's own draw.
#pragma once

#include <cstdint>

#include "Runtime/GfxDevice/GfxDeviceTypes.h"

class GfxDevice;
class Matrix4x4f;
class SharedMeshData;
class VertexData;
struct SharedSpriteRenderData;

// Dynamic-batching limits, tested before anything is copied.
constexpr uint32_t kDynamicBatchMaxMeshVertices = 300;
constexpr uint32_t kDynamicBatchMaxChannelVertices = 900;
constexpr uint32_t kDynamicBatchMaxVertices = 65535;
constexpr uint32_t kDynamicBatchMaxIndices = 32000;
constexpr uint32_t kStaticBatchMaxIndices = 49152;
// typeFlags bit of a node that is never batched.
constexpr uint32_t kRenderNodeNeverBatch = 4;

// Whether a mesh of the vertex count with the channels may be merged dynamically.
bool CanDynamicBatchMesh(const SharedMeshData& mesh, uint32_t channelMask, uint32_t vertexCount);
// A hull or domain stage is active: strips draw their triangle-list copy.
bool IsTessellationActive(const GfxDevice& device);

// Writes a sprite's vertices transformed by the matrix (position, a normal when the format
// mask has the normal channel, the colour, the texture coordinate, a tangent when it has
// both normal and tangent) and its indices with baseVertex added; both outputs advance
// past what was written.
void WriteSpriteGeometry(uint8_t*& vertexOutput, uint16_t*& indexOutput, uint32_t formatMask, const Matrix4x4f& matrix,
                         const SharedSpriteRenderData& sprite, uint32_t color, uint32_t baseVertex);
