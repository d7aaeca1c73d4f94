#include "Runtime/GfxDevice/MeshBatchSubmission.h"

#include <bit>

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/camera/renderers/RenderNodeQueue.h"
#include "Runtime/foundation/containers/dynamic_array.h"
#include "Runtime/meshes/MeshRenderer.h"
#include "Runtime/meshes/SharedMeshData.h"
#include "Runtime/meshes/TransformVertices.h"
#include "Runtime/textures/sprites/Sprite.h"

namespace {

const int kStackRanges = 62;

struct RunNode
{
    const RenderNode* node;
    const MeshRenderNodeData* data;
    const SubMesh* subMesh;
    uint32_t nodeIndex;
    int32_t subsetIndex;
    MeshDrawBuffers buffers;
    bool ready;
};

// The pass's channels with every texture coordinate between the lowest and the highest
// requested one.
uint32_t ExpandTexCoordChannels(uint32_t mask)
{
    const uint32_t texCoords = mask & kTexCoordShaderChannels;
    if (texCoords == 0)
        return mask;
    const int low = std::countr_zero(texCoords);
    const int high = 31 - std::countl_zero(texCoords);
    for (int c = low; c <= high; ++c)
        mask |= 1u << c;
    return mask;
}

void PrepareRunNode(const RenderNodeQueue& queue, const RenderNodeBatchEntry& entry, uint32_t channels, RunNode& out)
{
    out.node = &queue.GetNodes()[entry.nodeIndex];
    out.data = static_cast<const MeshRenderNodeData*>(out.node->rendererData);
    out.nodeIndex = entry.nodeIndex;
    out.subsetIndex = entry.subsetIndex;
    out.subMesh = nullptr;
    out.ready = out.data != nullptr && out.data->GetDrawBuffers(channels, out.buffers);
    if (out.ready) {
        const dynamic_array<SubMesh>& subMeshes = out.data->meshData->m_SubMeshes;
        if (subMeshes.empty()) {
            out.ready = false;
        } else {
            const size_t index = entry.subsetIndex < 0 ? 0 : static_cast<size_t>(entry.subsetIndex);
            out.subMesh = &subMeshes[index < subMeshes.size() ? index : subMeshes.size() - 1];
        }
    }
}

bool SameSetup(const MeshDrawBuffers& a, const MeshDrawBuffers& b)
{
    if (a.indexBuffer != b.indexBuffer || a.streamCount != b.streamCount || a.vertexDeclaration != b.vertexDeclaration)
        return false;
    for (int s = 0; s < a.streamCount; ++s)
        if (a.streams[s].buffer != b.streams[s].buffer || a.streams[s].stride != b.streams[s].stride)
            return false;
    return true;
}

uint32_t BatchIndexCount(const SubMesh& subMesh)
{
    return subMesh.indexCount + (subMesh.topology == kMeshTopologyTriangleStrip ? 3 : 0);
}

void DrawSingly(const RenderNodeQueue& queue, const RunNode& item, const ShaderPassState& state)
{
    GetGfxDevice().SetWorldMatrixAndType(item.node->worldMatrix, item.node->transformType);
    if (item.node->drawCallback != nullptr)
        item.node->drawCallback(queue, item.nodeIndex, state, item.subsetIndex);
}

void DrawStaticBatch(GfxDevice& device, const RunNode* run, int count, const ChannelAssigns& channels)
{
    device.SetWorldMatrixAndType(run[0].node->worldMatrix, 0);
    const bool tessellation = IsTessellationActive(device);
    DrawBuffersRange stackRanges[kStackRanges];
    dynamic_array<DrawBuffersRange> heapRanges(kMemLabelTempAlloc);
    DrawBuffersRange* ranges = stackRanges;
    if (count > kStackRanges) {
        heapRanges.resize(static_cast<size_t>(count));
        ranges = heapRanges.data();
    }
    for (int i = 0; i < count; ++i)
        ranges[i] = GetSubMeshDrawRange(*run[i].subMesh, tessellation);
    const MeshDrawBuffers& buffers = run[0].buffers;
    device.DrawBuffers(buffers.indexBuffer, buffers.streams, buffers.streamCount, ranges, count,
                       buffers.vertexDeclaration, channels);
}

} // namespace

bool IsTessellationActive(const GfxDevice& device)
{
    return device.IsShaderStageActive(kShaderStageHull) || device.IsShaderStageActive(kShaderStageDomain);
}

bool CanDynamicBatchMesh(const SharedMeshData& mesh, uint32_t channelMask, uint32_t vertexCount)
{
    if (vertexCount > kDynamicBatchMaxMeshVertices || mesh.m_IndexBuffer.empty())
        return false;
    return static_cast<uint32_t>(std::popcount(channelMask)) * vertexCount <= kDynamicBatchMaxChannelVertices &&
           mesh.m_VertexData.IsBatchable();
}

void DrawMeshRenderNodeBatch(const RenderNodeQueue& queue, const RenderNodeBatchDescriptor& batch,
                             const ShaderPassState& state)
{
    if (batch.count <= 0 || !IsGfxDevicePresent())
        return;
    GfxDevice& device = GetGfxDevice();
    const ChannelAssigns channels = device.GetAppliedChannels();
    const uint32_t passChannels = ExpandTexCoordChannels(channels.channelMask);

    dynamic_array<RunNode> run(kMemLabelTempAlloc);
    run.resize(static_cast<size_t>(batch.count));
    for (int32_t i = 0; i < batch.count; ++i)
        PrepareRunNode(queue, batch.entries[i], passChannels, run[static_cast<size_t>(i)]);

    int32_t i = 0;
    while (i < batch.count) {
        const RunNode& first = run[static_cast<size_t>(i)];
        if (first.ready && first.node->staticBatchIndex != 0) {
            int32_t end = i + 1;
            uint32_t indices = BatchIndexCount(*first.subMesh);
            while (end < batch.count) {
                const RunNode& next = run[static_cast<size_t>(end)];
                if (!next.ready || next.node->staticBatchIndex != first.node->staticBatchIndex ||
                    !SameSetup(next.buffers, first.buffers) || next.subMesh->topology != first.subMesh->topology ||
                    indices + BatchIndexCount(*next.subMesh) > kStaticBatchMaxIndices)
                    break;
                indices += BatchIndexCount(*next.subMesh);
                ++end;
            }
            DrawStaticBatch(device, &run[static_cast<size_t>(i)], end - i, channels);
            i = end;
            continue;
        }
        DrawSingly(queue, first, state);
        ++i;
    }
}

void WriteSpriteGeometry(uint8_t*& vertexOutput, uint16_t*& indexOutput, uint32_t formatMask, const Matrix4x4f& matrix,
                         const SharedSpriteRenderData& sprite, uint32_t color, uint32_t baseVertex)
{
    const bool normals = (formatMask & (1u << kShaderChannelNormal)) != 0;
    const bool tangents = (formatMask & (1u << kShaderChannelTangent)) != 0;
    const SpriteVertex* begin = sprite.vertices.data();
    vertexOutput =
        TransformSpriteVertices(vertexOutput, matrix, begin + sprite.vertices.size(), begin, color, normals, tangents);
    for (uint16_t index : sprite.indices)
        *indexOutput++ = static_cast<uint16_t>(index + baseVertex);
}
