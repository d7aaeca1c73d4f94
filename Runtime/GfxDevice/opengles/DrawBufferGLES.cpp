#include "Runtime/GfxDevice/opengles/DrawBufferGLES.h"

#include <algorithm>
#include <atomic>
#include <cstring>

#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengles/DataBufferGLES.h"
#include "Runtime/foundation/memory/MemoryManager.h"

namespace {
const uint32_t kMapWriteInvalidate =
    GL_MAP_WRITE_BIT | GL_MAP_INVALIDATE_BUFFER_BIT | GL_MAP_FLUSH_EXPLICIT_BIT | GL_MAP_UNSYNCHRONIZED_BIT; // 0x3A
const uint32_t kMapWriteAppend = GL_MAP_WRITE_BIT | GL_MAP_FLUSH_EXPLICIT_BIT | GL_MAP_UNSYNCHRONIZED_BIT;   // 0x32
static_assert(kMapWriteInvalidate == 0x3A && kMapWriteAppend == 0x32, "map access bits");

bool HasBufferMapping()
{
    return GetGraphicsCapabilities().gles.hasMapBufferRange;
}
} // namespace

template <class Kind, class UsageMapper> DrawBufferGLES<Kind, UsageMapper>::~DrawBufferGLES()
{
    ReleaseDataBuffer();
}

template <class Kind, class UsageMapper> void DrawBufferGLES<Kind, UsageMapper>::ReleaseDataBuffer()
{
    if (m_DataBuffer != nullptr)
        m_DataBuffer->Release();
    m_DataBuffer = nullptr;
}

template <class Kind, class UsageMapper> void DrawBufferGLES<Kind, UsageMapper>::EnsureStorage(size_t bytes)
{
    const int need = static_cast<int>(bytes);
    if (m_DataBuffer != nullptr) {
        if (m_DataBuffer->GetSize() < need || m_DataBuffer->IsInFlight()) {
            ReleaseDataBuffer();
        } else {
            if (m_UsageKind == 3)
                m_DataBuffer->EnsureSize(need);
            return;
        }
    }
    m_DataBuffer = BufferManagerGLES::Get().AcquireBuffer(need, m_UsageKind, false);
    if (m_UsageKind == 3)
        m_DataBuffer->EnsureSize(need);
}

template <class Kind, class UsageMapper>
void DrawBufferGLES<Kind, UsageMapper>::Update(int mode, int label, size_t size, const void* data)
{
    if (mode != this->GetUsageMode()) {
        m_UsageKind = UsageMapper::Map(mode);
        ReleaseDataBuffer();
    }
    this->SetDescription(mode, label, size);
    m_Size = size;
    EnsureStorage(size);
    m_DataBuffer->Update(0, static_cast<int>(size), data);
}

template <class Kind, class UsageMapper> void* DrawBufferGLES<Kind, UsageMapper>::BeginWrite(size_t offset, size_t size)
{
    // Size 0 means up to the end; a given size may reach past it (the storage grows).
    if (size == 0) {
        if (offset >= m_Size)
            return nullptr;
        size = m_Size - offset;
    }
    if (HasBufferMapping()) {
        const int mode = this->GetUsageMode();
        uint32_t access;
        if (mode == 1) {
            EnsureStorage(offset + size);
            access = kMapWriteInvalidate;
        } else if (mode == 2) {
            if (offset == 0)
                EnsureStorage(std::max(m_Size, size));
            access = kMapWriteAppend;
        } else {
            return nullptr;
        }
        // An appending write past the storage it started would map outside the GL buffer.
        if (m_DataBuffer == nullptr || static_cast<size_t>(m_DataBuffer->GetSize()) < offset + size)
            return nullptr;
        void* mapped = m_DataBuffer->Map(static_cast<int>(offset), static_cast<int>(size), access);
        m_Mapped = mapped != nullptr;
        m_WriteOffset = offset;
        return mapped;
    }
    m_Shadow.resize_uninitialized(std::max(m_Size, offset + size));
    m_WriteOffset = offset;
    return m_Shadow.data() + offset;
}

template <class Kind, class UsageMapper> void DrawBufferGLES<Kind, UsageMapper>::EndWrite(size_t bytesWritten)
{
    if (m_Mapped) {
        m_DataBuffer->FlushMapped(0, static_cast<int>(bytesWritten));
        m_DataBuffer->Unmap();
        m_Mapped = false;
        return;
    }
    if (m_WriteOffset + bytesWritten > m_Shadow.size())
        return;
    EnsureStorage(m_WriteOffset + bytesWritten);
    m_DataBuffer->Update(static_cast<int>(m_WriteOffset), static_cast<int>(bytesWritten),
                         m_Shadow.data() + m_WriteOffset);
    if (this->GetUsageMode() == 0) {
        dynamic_array<uint8_t> empty(kMemLabelDynamicArray);
        m_Shadow.swap(empty);
    }
}

template class DrawBufferGLES<IndexBuffer, IndexBufferUsageMapperGLES>;
template class DrawBufferGLES<VertexBuffer, VertexBufferUsageMapperGLES>;

IndexBufferGLES* CreateIndexBufferGLES(GfxBufferListNode& list)
{
    IndexBufferGLES* buffer = VorlaNew<IndexBufferGLES>(kMemLabelGfxDevice);
    buffer->InsertAfter(&list);
    return buffer;
}

VertexBufferGLES* CreateVertexBufferGLES(GfxBufferListNode& list)
{
    VertexBufferGLES* buffer = VorlaNew<VertexBufferGLES>(kMemLabelGfxDevice);
    buffer->InsertAfter(&list);
    return buffer;
}

void DeleteBufferGLES(GfxBuffer* buffer)
{
    if (buffer == nullptr)
        return;
    buffer->RemoveFromList();
    VorlaDelete(buffer, kMemLabelGfxDevice);
}

VertexDeclarationGLES::VertexDeclarationGLES(const VertexChannelsInfo& layout) : layout(layout)
{
    // Caches of several devices may make declarations at once.
    static std::atomic<uint64_t> s_LastSerial{0};
    serial = s_LastSerial.fetch_add(1, std::memory_order_relaxed) + 1;
}

VertexDeclaration* VertexDeclarationCacheGLES::CreateVertexDeclaration(const VertexChannelsInfo& layout)
{
    return VorlaNew<VertexDeclarationGLES>(kMemLabelGfxDevice, layout);
}

void VertexDeclarationCacheGLES::DestroyVertexDeclaration(VertexDeclaration* declaration)
{
    VorlaDelete(declaration, kMemLabelGfxDevice);
}

TransformFeedbackSkinPoseBuffer::~TransformFeedbackSkinPoseBuffer()
{
    VorlaDelete(method, kMemLabelGfxDevice);
}

GPUSkinPoseBuffer* CreateGPUSkinPoseBufferGLES()
{
    if (!GetGraphicsCapabilities().hasGPUSkinning)
        return nullptr;
    return VorlaNew<TransformFeedbackSkinPoseBuffer>(kMemLabelGfxDevice);
}

void DeleteGPUSkinPoseBufferGLES(GPUSkinPoseBuffer* buffer)
{
    if (buffer != nullptr)
        VorlaDelete(buffer, kMemLabelGfxDevice);
}
