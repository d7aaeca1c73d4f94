#include "Runtime/GfxDevice/GenericDynamicVBO.h"

#include <algorithm>

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/VertexFormat.h"
#include "Runtime/foundation/memory/MemoryManager.h"

namespace {
const uint32_t kOffMainThreadFrame = 0x80000000u;
const int kOffThreadTable = 2;

uint32_t NextPowerOfTwo(uint32_t v)
{
    uint32_t p = 1;
    while (p < v && p < 0x80000000u)
        p <<= 1;
    return p < v ? v : p;
}

uint32_t DivideRoundingUp(uint32_t value, uint32_t divisor)
{
    return divisor == 0 ? 0 : (value + divisor - 1) / divisor;
}
} // namespace

GenericDynamicVBO::GenericDynamicVBO(GfxDevice& device, int mode, uint32_t minimumVertexBytes,
                                     uint32_t minimumIndexBytes)
    : m_Device(device), m_Mode(mode)
{
    m_Vertex.buffers.set_label(kMemLabelGfxDevice);
    m_Index.buffers.set_label(kMemLabelGfxDevice);
    m_Vertex.buffers.Reserve(8);
    m_Index.buffers.Reserve(8);
    m_Vertex.minimumBytes = minimumVertexBytes;
    m_Index.minimumBytes = minimumIndexBytes;
    m_Index.index = true;
    for (dynamic_array<GenericDynamicVBOChunkInfo>& table : m_Tables) {
        table.set_label(kMemLabelRenderer);
        table.Reserve(64);
    }
}

GenericDynamicVBO::~GenericDynamicVBO()
{
    for (BufferList* list : {&m_Vertex, &m_Index}) {
        for (GfxBuffer* buffer : list->buffers)
            m_Device.DeleteBuffer(buffer);
        list->buffers.clear();
    }
}

void GenericDynamicVBO::NewFrame(uint32_t frame)
{
    ResetOffThreadChunkIds();
    m_Tables[frame & 1].clear();
    m_Tables[kOffThreadTable].clear();
    for (BufferList* list : {&m_Vertex, &m_Index}) {
        // Packed buffers start over at the first; one-per-chunk buffers are all reused,
        // the first chunk advancing to the start of the list.
        if (list->position != -1)
            list->position = m_Mode == kModePacked ? 0 : -1;
        list->writeOffset = 0;
    }
}

dynamic_array<GenericDynamicVBOChunkInfo>& GenericDynamicVBO::TableOf(const DynamicVBOChunkHandle& handle)
{
    if (handle.frame & kOffMainThreadFrame)
        return m_Tables[kOffThreadTable];
    return m_Tables[handle.frame & 1];
}

DynamicVBOChunkInfo* GenericDynamicVBO::GetChunkInfo(const DynamicVBOChunkHandle& handle, bool create)
{
    if (handle.id < 0)
        return nullptr;
    dynamic_array<GenericDynamicVBOChunkInfo>& table = TableOf(handle);
    const size_t id = static_cast<size_t>(handle.id);
    if (create) {
        if (id >= table.size())
            table.resize(id + 1);
        // A chunk starts here: forget the buffers of an earlier chunk under the same id.
        table[id] = GenericDynamicVBOChunkInfo();
    } else if (id >= table.size())
        return nullptr;
    return &table[id];
}

void* GenericDynamicVBO::AllocateSpace(BufferList& list, uint32_t bytes, uint32_t stride, GfxBuffer*& chunkBuffer)
{
    if (m_Mode != kModePacked) {
        ++list.position;
        list.writeOffset = 0;
    } else if (list.position == -1) {
        list.position = 0;
    } else {
        if (stride != 0)
            list.writeOffset = DivideRoundingUp(list.writeOffset, stride) * stride;
        GfxBuffer* current =
            static_cast<size_t>(list.position) < list.buffers.size() ? list.buffers[list.position] : nullptr;
        const uint64_t end = static_cast<uint64_t>(list.writeOffset) + bytes;
        if (current != nullptr && end >= current->GetSize()) {
            ++list.position;
            list.writeOffset = 0;
        }
    }
    if (static_cast<size_t>(list.position) >= list.buffers.size()) {
        GfxBuffer* created = list.index ? static_cast<GfxBuffer*>(m_Device.CreateIndexBuffer())
                                        : static_cast<GfxBuffer*>(m_Device.CreateVertexBuffer());
        if (created == nullptr) {
            --list.position;
            return nullptr;
        }
        list.buffers.push_back(created);
    }
    GfxBuffer* buffer = list.buffers[list.position];
    const uint32_t needed = std::max(bytes, list.minimumBytes);
    uint32_t size = static_cast<uint32_t>(buffer->GetSize());
    if (m_Mode != kModePacked) {
        if (size != needed)
            size = needed;
    } else if (size < needed)
        size = NextPowerOfTwo(needed);
    if (size != buffer->GetSize())
        m_Device.UpdateBuffer(buffer, m_Mode, kMemLabelTempAlloc, size, nullptr, 0);
    if (buffer->GetSize() < needed || buffer->GetSize() < static_cast<uint64_t>(list.writeOffset) + bytes)
        return nullptr;
    chunkBuffer = buffer;
    return m_Device.BeginBufferWrite(buffer, list.writeOffset, bytes);
}

void* GenericDynamicVBO::AllocateVertexSpace(uint32_t bytes, DynamicVBOChunkHandle& handle)
{
    GenericDynamicVBOChunkInfo* info = static_cast<GenericDynamicVBOChunkInfo*>(GetChunkInfo(handle, false));
    if (info == nullptr)
        return nullptr;
    return AllocateSpace(m_Vertex, bytes, info->stride, info->vertexBuffer);
}

void* GenericDynamicVBO::AllocateIndexSpace(uint32_t bytes, DynamicVBOChunkHandle& handle)
{
    GenericDynamicVBOChunkInfo* info = static_cast<GenericDynamicVBOChunkInfo*>(GetChunkInfo(handle, false));
    if (info == nullptr)
        return nullptr;
    return AllocateSpace(m_Index, bytes, info->stride, info->indexBuffer);
}

void GenericDynamicVBO::CommitChunk(const DynamicVBOChunkHandle& handle, uint32_t vertexCount, uint32_t indexCount)
{
    GenericDynamicVBOChunkInfo* info = static_cast<GenericDynamicVBOChunkInfo*>(GetChunkInfo(handle, false));
    if (info == nullptr)
        return;
    const uint32_t vertexBytes = info->stride * vertexCount;
    const uint32_t indexBytes = 2 * indexCount;
    info->vertexOffset = m_Vertex.writeOffset;
    info->indexOffset = m_Index.writeOffset;
    // Indices end first: the next chunk begins with its vertices, so a device that writes
    // every buffer through one binding point keeps the vertex buffer bound from this chunk's
    // end to the next one's start (two binds a chunk, not four).
    if (info->indexBuffer != nullptr) {
        m_Index.writeOffset += indexBytes;
        m_Device.EndBufferWrite(info->indexBuffer, indexBytes);
    }
    if (info->vertexBuffer != nullptr) {
        m_Vertex.writeOffset += vertexBytes;
        m_Device.EndBufferWrite(info->vertexBuffer, vertexBytes);
    }
}

void GenericDynamicVBO::DrawChunkRanges(const DynamicVBOChunkHandle& handle, const ChannelAssigns& channels,
                                        uint32_t availableChannels, VertexDeclaration* declaration,
                                        DrawBuffersRange* ranges, int rangeCount, uint32_t stride)
{
    GenericDynamicVBOChunkInfo* info = static_cast<GenericDynamicVBOChunkInfo*>(GetChunkInfo(handle, false));
    if (info == nullptr)
        return;
    MeshDrawBuffers buffers;
    buffers.streams[0].buffer = info->vertexBuffer;
    buffers.streams[0].stride = stride;
    buffers.streamCount = 1;
    uint32_t highestVertex = 0;
    for (int i = 0; i < rangeCount; ++i) {
        DrawBuffersRange& r = ranges[i];
        if (info->indexBuffer != nullptr) {
            r.firstIndexByte += info->indexOffset;
            r.baseVertex = DivideRoundingUp(info->vertexOffset + r.baseVertex, stride);
        } else
            r.firstVertex = DivideRoundingUp(info->vertexOffset + r.firstVertex, stride);
        highestVertex = std::max(highestVertex, r.firstVertex + r.baseVertex + r.vertexCount);
    }
    VertexFormat::AddDefaultStreams(m_Device, buffers, highestVertex, channels.channelMask, availableChannels);
    m_Device.DrawBuffers(info->indexBuffer, buffers.streams, buffers.streamCount, ranges, rangeCount, declaration,
                         channels);
}
