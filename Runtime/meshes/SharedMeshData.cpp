#include "Runtime/meshes/SharedMeshData.h"

#include <algorithm>

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/foundation/threads/CurrentThread.h"
#include "Runtime/foundation/threads/Mutex.h"
#include "Runtime/foundation/utility/StringUtility.h"

SharedMeshData::SharedMeshData()
{
    m_SubMeshes.push_back(SubMesh());
}

SharedMeshData::SharedMeshData(const SharedMeshData& source)
    : ThreadSharedObject(), m_IndexBuffer(source.m_IndexBuffer), m_SubMeshes(source.m_SubMeshes),
      m_BindPose(source.m_BindPose), m_Skin(source.m_Skin), m_TwoBoneCache(source.m_TwoBoneCache),
      m_OneBoneCache(source.m_OneBoneCache)
{
    m_VertexData.CopyWithChannels(source.m_VertexData, source.m_VertexData.GetChannelMask());
}

SubMeshDrawRange GetSubMeshDrawRange(const SubMesh& subMesh, bool tessellationActive)
{
    SubMeshDrawRange range;
    range.topology = subMesh.topology;
    range.firstIndexByte = subMesh.firstByte;
    range.indexCount = subMesh.indexCount;
    range.baseVertex = 0;
    range.firstVertex = subMesh.firstVertex;
    range.vertexCount = subMesh.vertexCount;
    if ((tessellationActive && subMesh.topology == kMeshTopologyTriangleStrip) ||
        (!tessellationActive && subMesh.topology == kMeshTopologyQuads)) {
        range.topology = kMeshTopologyTriangles;
        range.firstIndexByte = subMesh.triangulatedFirstByte;
        range.indexCount = subMesh.triangulatedIndexCount;
    }
    return range;
}

namespace {
// Buffers of records released last on another thread, deleted on the main thread.
Mutex gQueuedBuffersMutex;
dynamic_array<GfxBuffer*> gQueuedBuffers(kMemLabelVertexData);

void DeleteDeviceBuffer(GfxBuffer* buffer)
{
    if (buffer == nullptr)
        return;
    if (!CurrentThreadIsMainThread()) {
        MutexAutoLock lock(gQueuedBuffersMutex);
        gQueuedBuffers.push_back(buffer);
        return;
    }
    if (IsGfxDevicePresent())
        GetGfxDevice().DeleteBuffer(buffer);
}
} // namespace

SharedMeshRenderingData::~SharedMeshRenderingData()
{
    ReleaseAll();
}

SharedMeshRenderingData* SharedMeshRenderingData::CopyOnWrite(const SharedMeshRenderingData& source)
{
    SharedMeshRenderingData* copy = new SharedMeshRenderingData();
    copy->m_IndexBuffer = source.m_IndexBuffer;
    std::copy(source.m_Streams, source.m_Streams + kMaxVertexStreams, copy->m_Streams);
    copy->m_VertexFormat = source.m_VertexFormat;
    copy->m_VertexCount = source.m_VertexCount;
    copy->m_ChannelMask = source.m_ChannelMask;
    source.AddRef();
    copy->m_Base = &source;
    return copy;
}

void SharedMeshRenderingData::DeleteQueuedBuffers()
{
    dynamic_array<GfxBuffer*> buffers(kMemLabelTempAlloc);
    {
        MutexAutoLock lock(gQueuedBuffersMutex);
        buffers.AssignRange(gQueuedBuffers.begin(), gQueuedBuffers.end());
        gQueuedBuffers.clear();
    }
    for (GfxBuffer* buffer : buffers)
        DeleteDeviceBuffer(buffer);
}

void SharedMeshRenderingData::CreateIndexBuffer()
{
    if (m_IndexBuffer != nullptr && (m_Owned & kOwnsIndexBuffer) != 0)
        return;
    m_IndexBuffer = GetGfxDevice().CreateIndexBuffer();
    m_Owned |= kOwnsIndexBuffer;
}

void SharedMeshRenderingData::DeleteIndexBuffer()
{
    if ((m_Owned & kOwnsIndexBuffer) != 0)
        DeleteDeviceBuffer(m_IndexBuffer);
    m_Owned &= ~kOwnsIndexBuffer;
    m_IndexBuffer = nullptr;
}

void SharedMeshRenderingData::CreateVertexBuffer(int stream)
{
    const uint32_t bit = 1u << stream;
    if (m_Streams[stream].buffer != nullptr && (m_Owned & bit) != 0)
        return;
    m_Streams[stream].buffer = GetGfxDevice().CreateVertexBuffer();
    m_Owned |= bit;
}

void SharedMeshRenderingData::DeleteVertexBuffer(int stream)
{
    const uint32_t bit = 1u << stream;
    if ((m_Owned & bit) != 0)
        DeleteDeviceBuffer(m_Streams[stream].buffer);
    m_Owned &= ~bit;
    m_Streams[stream].buffer = nullptr;
    m_Streams[stream].stride = 0;
}

void SharedMeshRenderingData::ReleaseAll()
{
    DeleteIndexBuffer();
    for (int k = 0; k < kMaxVertexStreams; ++k)
        DeleteVertexBuffer(k);
    m_VertexFormat = nullptr;
    if (m_Base != nullptr) {
        const SharedMeshRenderingData* base = m_Base;
        m_Base = nullptr;
        base->Release();
    }
}

EngineString FindDamagedMeshData(const SharedMeshData& data, const BlendShapeData& shapes)
{
    const uint64_t vertexCount = data.GetVertexCount();
    const uint64_t indexBytes = data.m_IndexBuffer.size();
    if (indexBytes % 2 != 0)
        return FormatString("odd index byte count %llu", static_cast<unsigned long long>(indexBytes));
    const uint16_t* indices = reinterpret_cast<const uint16_t*>(data.m_IndexBuffer.data());
    for (size_t s = 0; s < data.m_SubMeshes.size(); ++s) {
        const SubMesh& sub = data.m_SubMeshes[s];
        if (sub.firstByte % 2 != 0)
            return FormatString("submesh %d starts at odd byte %u", static_cast<int>(s), sub.firstByte);
        if (sub.firstByte + 2ull * sub.indexCount > indexBytes)
            return FormatString("submesh %d indices run past the index buffer", static_cast<int>(s));
        if (static_cast<uint64_t>(sub.firstVertex) + sub.vertexCount > vertexCount)
            return FormatString("submesh %d vertex range runs past %llu vertices", static_cast<int>(s),
                                static_cast<unsigned long long>(vertexCount));
        for (uint32_t i = 0; i < sub.indexCount; ++i) {
            if (indices[sub.firstByte / 2 + i] >= vertexCount)
                return FormatString("submesh %d index %u references a missing vertex", static_cast<int>(s), i);
        }
    }
    if (!data.m_Skin.empty() && data.m_Skin.size() != vertexCount)
        return FormatString("%llu skin entries for %llu vertices", static_cast<unsigned long long>(data.m_Skin.size()),
                            static_cast<unsigned long long>(vertexCount));
    for (size_t i = 0; i < shapes.shapes.size(); ++i) {
        const MeshBlendShape& shape = shapes.shapes[i];
        if (static_cast<uint64_t>(shape.firstVertex) + shape.vertexCount > shapes.vertices.size())
            return FormatString("blend shape %d runs past its vertices", static_cast<int>(i));
    }
    for (size_t i = 0; i < shapes.vertices.size(); ++i) {
        if (shapes.vertices[i].index >= vertexCount)
            return FormatString("blend shape vertex %d moves a missing vertex", static_cast<int>(i));
    }
    for (size_t i = 0; i < shapes.channels.size(); ++i) {
        const MeshBlendShapeChannel& channel = shapes.channels[i];
        const int64_t end = static_cast<int64_t>(channel.frameIndex) + channel.frameCount;
        if (channel.frameIndex < 0 || channel.frameCount < 0 || end > static_cast<int64_t>(shapes.shapes.size()) ||
            end > static_cast<int64_t>(shapes.fullWeights.size()))
            return FormatString("blend shape channel %d frames run past the shapes", static_cast<int>(i));
    }
    return EngineString();
}
