#include "Runtime/meshes/MeshBatchSubmission.h"

#include <bit>

#include "Runtime/GfxDevice/GeometryBatch.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/ShaderPropertySheet.h"
#include "Runtime/GfxDevice/TransformVertices.h"
#include "Runtime/GfxDevice/VertexFormat.h"
#include "Runtime/camera/renderers/RenderNodeQueue.h"
#include "Runtime/foundation/containers/dynamic_array.h"
#include "Runtime/meshes/MeshRenderer.h"
#include "Runtime/meshes/MeshVertexFormatManager.h"
#include "Runtime/meshes/SharedMeshData.h"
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

// How a mesh's stream 0 feeds a geometry batch: the source offsets, what the batch writes
// per vertex (position, normal, colour or white, texture coordinates, tangent: the pass's
// channels the mesh has, in channel order) and its layout.
struct DynamicBatchSource
{
    BatchVertexSource source;
    uint32_t outputMask = 0;
    uint32_t copyFlags = 0;
    uint32_t stride = 0;
    VertexChannelsInfo layout;
};

uint32_t ChannelSize(const ChannelInfo& channel)
{
    return GetChannelFormatSize(channel.format) * channel.dimension;
}

// False when the mesh's layout cannot be copied into a batch as is: the channels not all in
// stream 0, position, normal or tangent not 32-bit floats, or the colour and texture
// coordinates the batch copies not one block of whole words.
bool BuildDynamicBatchSource(const VertexData& vertices, uint32_t passChannels, DynamicBatchSource& out)
{
    const uint32_t meshMask = vertices.GetChannelMask();
    const uint32_t used = (passChannels & meshMask) | (1u << kShaderChannelVertex);
    const VertexStreamInfo& stream = vertices.GetStream(0);
    if ((meshMask & 1u) == 0 || (stream.channelMask & used) != used || !vertices.IsBatchable())
        return false;
    const ChannelInfo& position = vertices.GetChannel(kShaderChannelVertex);
    if (position.offset != 0 || position.format != kChannelFormatFloat32 || position.dimension != 3)
        return false;
    out = DynamicBatchSource();
    const uint8_t* data = vertices.GetDataPtr() + stream.offset;
    out.source.data = data;
    out.source.stride = stream.stride;
    uint32_t offset = 12;
    out.layout.channels[kShaderChannelVertex] = ChannelInfo{0, 0, kChannelFormatFloat32, 3};
    out.outputMask = 1u << kShaderChannelVertex;
    for (int channel : {kShaderChannelNormal, kShaderChannelTangent}) {
        if ((used & (1u << channel)) == 0)
            continue;
        const ChannelInfo& info = vertices.GetChannel(channel);
        if (info.format != kChannelFormatFloat32 || info.dimension != (channel == kShaderChannelNormal ? 3 : 4))
            return false;
        (channel == kShaderChannelNormal ? out.source.normalOffset : out.source.tangentOffset) = info.offset;
    }
    if (out.source.normalOffset >= 0) {
        out.layout.channels[kShaderChannelNormal] =
            ChannelInfo{0, static_cast<uint8_t>(offset), kChannelFormatFloat32, 3};
        out.outputMask |= 1u << kShaderChannelNormal;
        offset += 12;
    }
    // The pass reads a colour the mesh lacks: white, written ahead of the copied block.
    if ((passChannels & ~meshMask & (1u << kShaderChannelColor)) != 0) {
        out.copyFlags |= kBatchFillColor;
        out.layout.channels[kShaderChannelColor] =
            ChannelInfo{0, static_cast<uint8_t>(offset), kChannelFormatUNorm8, 4};
        out.outputMask |= 1u << kShaderChannelColor;
        offset += 4;
    }
    int32_t blockStart = -1;
    uint32_t blockEnd = 0;
    for (int channel = kShaderChannelColor; channel <= kShaderChannelTexCoord3; ++channel) {
        if ((used & (1u << channel)) == 0)
            continue;
        const ChannelInfo& info = vertices.GetChannel(channel);
        if (blockStart < 0) {
            blockStart = info.offset;
            blockEnd = info.offset;
        }
        if (info.offset != blockEnd)
            return false;
        blockEnd += ChannelSize(info);
        out.layout.channels[channel] =
            ChannelInfo{0, static_cast<uint8_t>(offset + info.offset - blockStart), info.format, info.dimension};
        out.outputMask |= 1u << channel;
    }
    if (blockStart >= 0) {
        const uint32_t size = blockEnd - static_cast<uint32_t>(blockStart);
        if (size % 4 != 0)
            return false;
        out.source.extra = data + blockStart;
        out.source.extraSize = static_cast<int32_t>(size);
        out.source.extraStride = stream.stride;
        offset += size;
    }
    if (out.source.tangentOffset >= 0) {
        out.layout.channels[kShaderChannelTangent] =
            ChannelInfo{0, static_cast<uint8_t>(offset), kChannelFormatFloat32, 4};
        out.outputMask |= 1u << kShaderChannelTangent;
        offset += 16;
    }
    out.stride = offset;
    return offset == TransformedVertexStride(out.source.normalOffset >= 0, out.source.tangentOffset >= 0,
                                             static_cast<uint32_t>(out.source.extraSize), out.copyFlags);
}

// The same format and dimension for each texture coordinate the pass reads.
bool SameTexCoordFormats(const VertexData& a, const VertexData& b, uint32_t passChannels)
{
    for (int channel = kShaderChannelTexCoord0; channel <= kShaderChannelTexCoord3; ++channel) {
        if ((passChannels & (1u << channel)) == 0)
            continue;
        const ChannelInfo& x = a.GetChannel(channel);
        const ChannelInfo& y = b.GetChannel(channel);
        if (x.format != y.format || x.dimension != y.dimension)
            return false;
    }
    return true;
}

uint32_t DynamicIndexCount(const SubMesh& subMesh)
{
    return subMesh.indexCount + (subMesh.topology == kMeshTopologyTriangleStrip ? 3 : 0);
}

// A node that may start or join a dynamic batch.
bool IsDynamicCandidate(const RunNode& item, uint32_t passChannels)
{
    if (!item.ready || item.node->staticBatchIndex != 0 || (item.node->typeFlags & kRenderNodeNeverBatch) != 0)
        return false;
    const SubMesh& subMesh = *item.subMesh;
    const uint32_t indices = subMesh.indexCount + (subMesh.topology == kMeshTopologyTriangleStrip ? 1 : 0);
    const VertexData& vertices = item.data->meshData->m_VertexData;
    DynamicBatchSource source;
    return indices < kDynamicBatchMaxIndices &&
           subMesh.firstByte + subMesh.indexCount * 2 <= item.data->meshData->m_IndexBuffer.size() &&
           CanDynamicBatchMesh(*item.data->meshData, passChannels & vertices.GetChannelMask(), subMesh.vertexCount) &&
           BuildDynamicBatchSource(vertices, passChannels, source);
}

void DrawDynamicBatch(GfxDevice& device, const RunNode* run, int count, uint32_t vertexTotal, uint32_t indexTotal,
                      const ChannelAssigns& channels, uint32_t passChannels, const ShaderPassState& state)
{
    for (int i = 0; i < count; ++i)
        run[i].data->meshData->AddRef();
    DynamicBatchSource first;
    BuildDynamicBatchSource(run[0].data->meshData->m_VertexData, passChannels, first);
    VertexFormat* format = GetMeshVertexFormatManager().GetVertexFormat(first.layout);
    VertexDeclaration* declaration = format->GetVertexDeclaration(first.outputMask);
    if (run[0].node->customProperties != nullptr)
        device.SetRendererProperties(state, *run[0].node->customProperties);
    device.BeginGeometryBatch(channels, first.outputMask, first.stride, declaration, vertexTotal, indexTotal,
                              static_cast<GfxPrimitiveType>(run[0].subMesh->topology));
    for (int i = 0; i < count; ++i) {
        const RunNode& item = run[i];
        const SharedMeshData& mesh = *item.data->meshData;
        DynamicBatchSource source;
        BuildDynamicBatchSource(mesh.m_VertexData, passChannels, source);
        const uint32_t flags = source.copyFlags | ((item.node->transformType & kTransformTypeNonUniformScale) != 0
                                                       ? static_cast<uint32_t>(kBatchInverseTransposeNormals)
                                                       : 0u);
        const uint16_t* indices =
            reinterpret_cast<const uint16_t*>(mesh.m_IndexBuffer.data() + item.subMesh->firstByte);
        device.AddGeometryToBatch(item.node->worldMatrix, source.source, item.subMesh->firstVertex,
                                  item.subMesh->vertexCount, indices, item.subMesh->indexCount, flags);
    }
    device.EndGeometryBatch(0);
    for (int i = 0; i < count; ++i)
        device.ReleaseSharedMeshData(run[i].data->meshData);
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
    return device.HasActiveTessellation();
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
        if (batch.mergeGeometry && IsDynamicCandidate(first, passChannels)) {
            const VertexData& firstVertices = first.data->meshData->m_VertexData;
            uint32_t vertices = first.subMesh->vertexCount;
            uint32_t indices = DynamicIndexCount(*first.subMesh);
            int32_t end = i + 1;
            while (end < batch.count) {
                const RunNode& next = run[static_cast<size_t>(end)];
                if (!IsDynamicCandidate(next, passChannels) || next.node->nodeKind != first.node->nodeKind ||
                    next.subMesh->topology != first.subMesh->topology ||
                    vertices + next.subMesh->vertexCount > kDynamicBatchMaxVertices ||
                    indices + DynamicIndexCount(*next.subMesh) > kDynamicBatchMaxIndices ||
                    next.data->meshData->m_VertexData.GetChannelMask() != firstVertices.GetChannelMask() ||
                    !SameTexCoordFormats(next.data->meshData->m_VertexData, firstVertices, passChannels))
                    break;
                vertices += next.subMesh->vertexCount;
                indices += DynamicIndexCount(*next.subMesh);
                ++end;
            }
            if (end - i >= 2) {
                DrawDynamicBatch(device, &run[static_cast<size_t>(i)], end - i, vertices, indices, channels,
                                 passChannels, state);
                i = end;
                continue;
            }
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
