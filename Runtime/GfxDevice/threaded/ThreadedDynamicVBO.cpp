#include "Runtime/GfxDevice/threaded/ThreadedDynamicVBO.h"

#include <algorithm>

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/threaded/GfxCommandRecords.h"
#include "Runtime/GfxDevice/threaded/GfxCommandWriter.h"

ThreadedDynamicVBO::ThreadedDynamicVBO(GfxDevice* client, GfxCommandWriter& writer) : m_Client(client), m_Writer(writer)
{
}

ThreadedDynamicVBO::~ThreadedDynamicVBO() = default;

DynamicVBO* ThreadedDynamicVBO::RealVBO() const
{
    GfxDevice* real = GetUnderlyingGfxDevicePtr();
    return real != nullptr ? real->GetDynamicVBO() : nullptr;
}

void ThreadedDynamicVBO::FreeStaging()
{
    dynamic_array<uint8_t>(kMemLabelTempAlloc).swap(m_VertexStaging);
    dynamic_array<uint16_t>(kMemLabelTempAlloc).swap(m_IndexStaging);
}

bool ThreadedDynamicVBO::GetChunk(uint32_t stride, uint32_t vertexCount, uint32_t indexCount,
                                  GfxPrimitiveType renderMode, DynamicVBOChunkHandle& handle)
{
    if (!m_Writer.IsStreaming()) {
        DynamicVBO* real = RealVBO();
        return real != nullptr && real->GetChunk(stride, vertexCount, indexCount, renderMode, handle);
    }
    m_Stride = stride;
    m_RenderMode = static_cast<uint32_t>(renderMode);
    if (!IsHandleValid(*this, handle))
        handle = CreateChunkHandle(*this);
    handle.vertexData = nullptr;
    handle.indexData = nullptr;
    bool ok = true;
    const uint64_t vertexBytes = static_cast<uint64_t>(stride) * vertexCount;
    if (vertexBytes > 0xFFFFFFFFu) {
        ok = false;
    } else if (vertexBytes != 0) {
        m_VertexStaging.resize_uninitialized(static_cast<size_t>(vertexBytes));
        handle.vertexData = m_VertexStaging.data();
        ok = handle.vertexData != nullptr;
    }
    if (indexCount != 0 && ok) {
        m_IndexStaging.resize_uninitialized(indexCount);
        handle.indexData = m_IndexStaging.data();
        ok = handle.indexData != nullptr;
    }
    if (!ok) {
        handle.vertexData = nullptr;
        handle.indexData = nullptr;
    }
    m_RequestedVertices = ok ? vertexCount : 0;
    m_RequestedIndices = ok ? indexCount : 0;
    m_ChunkValid = ok;
    return ok;
}

void ThreadedDynamicVBO::ReleaseChunk(DynamicVBOChunkHandle& handle, uint32_t verticesWritten, uint32_t indicesWritten)
{
    if (!m_Writer.IsStreaming()) {
        if (DynamicVBO* real = RealVBO())
            real->ReleaseChunk(handle, verticesWritten, indicesWritten);
        return;
    }
    // Never more than the staging holds.
    const uint32_t vertices = std::min(verticesWritten, m_RequestedVertices);
    const uint32_t indices = std::min(indicesWritten, m_RequestedIndices);
    m_LastVertexCount = vertices;
    m_LastIndexCount = indices;
    m_ChunkValid = false;
    if (vertices != 0 && (indices != 0 || m_RequestedIndices == 0)) {
        GfxCmdDynamicVBORelease record;
        record.stride = m_Stride;
        record.vertexCount = vertices;
        record.indexCount = indices;
        record.renderMode = m_RenderMode;
        record.handle = handle;
        m_Writer.BeginCommand(kGfxCmd_DynamicVBOReleaseChunk);
        m_Writer.WriteValue(record);
        m_Writer.WriteStreamed(m_VertexStaging.data(), static_cast<size_t>(vertices) * m_Stride);
        if (indices != 0)
            m_Writer.WriteStreamed(m_IndexStaging.data(), static_cast<size_t>(indices) * 2);
        m_Writer.Publish();
    }
    m_RequestedVertices = 0;
    m_RequestedIndices = 0;
    FreeStaging();
}

void ThreadedDynamicVBO::DrawChunk(const DynamicVBOChunkHandle& handle, const ChannelAssigns& channels,
                                   uint32_t availableChannels, VertexDeclaration* declaration,
                                   const DynamicVBOChunkRange* ranges, int rangeCount)
{
    if (!m_Writer.IsStreaming()) {
        GfxDevice* realDevice = GetUnderlyingGfxDevicePtr();
        if (DynamicVBO* real = RealVBO())
            real->DrawChunk(handle, channels, availableChannels,
                            ResolveRealDeclaration(static_cast<ThreadedVertexDeclaration*>(declaration), *realDevice),
                            ranges, rangeCount);
        return;
    }
    if (m_Client != nullptr)
        m_Client->UploadConstantBuffers();
    const bool withRanges = ranges != nullptr && rangeCount > 0;
    if (withRanges ? ranges[0].vertexCount == 0 : m_LastVertexCount == 0)
        return;
    GfxCmdDynamicVBODraw record;
    record.channels = channels;
    record.availableChannels = availableChannels;
    record.declaration = static_cast<ThreadedVertexDeclaration*>(declaration);
    record.handle = handle;
    record.rangeCount = withRanges ? static_cast<uint32_t>(rangeCount) : 0;
    m_Writer.BeginCommand(kGfxCmd_DynamicVBODrawChunk);
    m_Writer.WriteValue(record);
    if (withRanges)
        m_Writer.WriteArray(ranges, record.rangeCount);
    m_Writer.Publish();
}
