#include "Runtime/GfxDevice/opengles/DataBufferGLES.h"

#include <algorithm>

#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengles/GLESApi.h"
#include "Runtime/foundation/log/ConsoleOutput.h"
#include "Runtime/foundation/memory/MemoryManager.h"

namespace {
BufferManagerGLES* s_Manager = nullptr;

const uint32_t kUsageHints[kDataBufferUsageCount] = {
    GL_STATIC_DRAW, GL_DYNAMIC_DRAW, GL_STREAM_DRAW,  GL_STATIC_COPY,  GL_STATIC_DRAW,  GL_DYNAMIC_DRAW,
    GL_STREAM_DRAW, GL_STATIC_DRAW,  GL_DYNAMIC_DRAW, GL_DYNAMIC_DRAW, GL_DYNAMIC_DRAW,
};

GLESApi& Api()
{
    return *GetCurrentGLESApi();
}

bool ValidUsage(int usage)
{
    return usage >= 0 && usage < kDataBufferUsageCount;
}
} // namespace

bool HasFenceSyncGLES()
{
    // Fence sync is core from ES 3.0 and on the desktop core levels: the second of the
    // record's two desktop-or-ES3 fields answers for it.
    const GLESApi* api = GetCurrentGLESApi();
    return GetGraphicsCapabilities().gles.isDesktopOrES3Copy && api != nullptr && api->gl.glFenceSync != nullptr;
}

int GetDataBufferTarget(int usage)
{
    // The record has no per-target binding switch: uploads go through the copy-write
    // target where buffers can be copied, and through the kind's own target otherwise.
    const bool copies = GetGraphicsCapabilities().gles.hasCopyBuffer;
    if (usage >= 0 && usage <= 2)
        return copies ? kGLESBufferCopyWrite : kGLESBufferArray;
    if (usage >= 4 && usage <= 6)
        return copies ? kGLESBufferCopyWrite : kGLESBufferElementArray;
    if (usage == 3 || (usage >= 7 && usage <= 10))
        return copies ? kGLESBufferCopyWrite : kGLESBufferArray;
    return -1;
}

DataBufferGLES::DataBufferGLES(BufferManagerGLES& manager, int size, int usage, bool clear)
    : m_Manager(manager), m_Size(size), m_Usage(usage), m_GLUsage(GL_DYNAMIC_DRAW), m_Target(GetDataBufferTarget(usage))
{
    if (!ValidUsage(usage)) {
        PrintfConsole("ERROR: Invalid DataBufferGLES usage: %d", usage);
        return;
    }
    m_GLUsage = kUsageHints[usage];
    if (clear) {
        Allocate(size, nullptr);
        if (GetGraphicsCapabilities().gles.hasClearBuffer)
            Api().ClearBuffer(m_Name, m_Target);
        else
            Api().ClearBufferRange(m_Name, m_Target, 0, static_cast<size_t>(size));
    }
}

DataBufferGLES::~DataBufferGLES()
{
    if (m_Name != 0)
        Api().DeleteBuffer(m_Name);
}

void DataBufferGLES::Allocate(int size, const void* data)
{
    if (!HasTarget())
        return;
    if (m_Name != 0)
        Api().BufferData(m_Name, m_Target, static_cast<size_t>(size), data, m_GLUsage);
    else
        m_Name = Api().CreateBuffer(m_Target, static_cast<size_t>(size), data, m_GLUsage);
    m_Size = size;
    m_AllocationFrame = m_Manager.GetCurrentFrame();
    m_Allocated = true;
}

void DataBufferGLES::EnsureSize(int size)
{
    if (m_Allocated && m_Size >= size)
        return;
    Allocate(size, nullptr);
}

void DataBufferGLES::Update(int offset, int size, const void* data)
{
    if (!HasTarget())
        return;
    if (!m_Allocated) {
        if (offset == 0 && size == m_Size) {
            Allocate(size, data);
            return;
        }
        Allocate(m_Size, nullptr);
    }
    if (data != nullptr)
        Api().BufferSubData(m_Name, m_Target, static_cast<size_t>(offset), static_cast<size_t>(size), data);
    m_LastWriteFrame = m_Manager.GetCurrentFrame();
}

void* DataBufferGLES::Map(int offset, int length, uint32_t access)
{
    if (!HasTarget())
        return nullptr;
    if (!m_Allocated)
        Allocate(m_Size, nullptr);
    m_MappedForReading = (access & GL_MAP_READ_BIT) != 0 && (access & GL_MAP_WRITE_BIT) == 0;
    return Api().MapBuffer(m_Name, m_Target, static_cast<size_t>(offset), static_cast<size_t>(length), access);
}

void DataBufferGLES::FlushMapped(int offset, int length)
{
    if (HasTarget() && GetGraphicsCapabilities().gles.hasMapBufferRange)
        Api().FlushMappedBuffer(m_Name, m_Target, static_cast<size_t>(offset), static_cast<size_t>(length));
}

void DataBufferGLES::Unmap()
{
    if (!HasTarget())
        return;
    Api().UnmapBuffer(m_Name, m_Target);
    if (!m_MappedForReading)
        m_LastWriteFrame = m_Manager.GetCurrentFrame();
}

void DataBufferGLES::CopyFrom(DataBufferGLES& source, int sourceOffset, int destinationOffset, int size)
{
    if (!HasTarget() || !source.HasTarget())
        return;
    if (!m_Allocated)
        Allocate(m_Size, nullptr);
    Api().CopyBufferSubData(source.m_Name, m_Name, static_cast<size_t>(sourceOffset),
                            static_cast<size_t>(destinationOffset), static_cast<size_t>(size));
    m_LastWriteFrame = m_Manager.GetCurrentFrame();
}

void DataBufferGLES::MarkWritten()
{
    m_LastWriteFrame = m_Manager.GetCurrentFrame();
}

void DataBufferGLES::Release()
{
    m_Manager.ReleaseBuffer(this);
}

bool DataBufferGLES::IsInFlight() const
{
    return m_Manager.IsInFlight(m_LastUseFrame);
}

BufferManagerGLES& BufferManagerGLES::Get()
{
    if (s_Manager == nullptr)
        s_Manager = VorlaNew<BufferManagerGLES>(kMemLabelGfxDevice);
    return *s_Manager;
}

void BufferManagerGLES::Destroy()
{
    if (s_Manager == nullptr)
        return;
    VorlaDelete(s_Manager, kMemLabelGfxDevice);
    s_Manager = nullptr;
}

BufferManagerGLES::BufferManagerGLES() = default;

BufferManagerGLES::~BufferManagerGLES()
{
    DeleteAll();
    GLESApi* api = GetCurrentGLESApi();
    for (const Fence& fence : m_Fences) {
        if (api != nullptr && api->gl.glDeleteSync != nullptr)
            api->gl.glDeleteSync(fence.sync);
    }
}

DataBufferGLES* BufferManagerGLES::AcquireBuffer(int size, int usage, bool clear)
{
    if (ValidUsage(usage)) {
        FreeList& list = m_Free[usage];
        auto found = list.lower_bound(size);
        if (found != list.end() && found->first < (3 * size) / 2) {
            DataBufferGLES* buffer = found->second;
            list.erase(found);
            if (clear && !buffer->IsAllocated())
                buffer->Allocate(buffer->GetSize(), nullptr);
            if (clear)
                Api().ClearBufferRange(buffer->GetName(), GetDataBufferTarget(usage), 0,
                                       static_cast<size_t>(buffer->GetSize()));
            return buffer;
        }
    }
    return VorlaNew<DataBufferGLES>(kMemLabelGfxDevice, *this, size, usage, clear);
}

void BufferManagerGLES::ReleaseBuffer(DataBufferGLES* buffer)
{
    if (buffer == nullptr)
        return;
    if (!ValidUsage(buffer->GetUsage())) {
        // Nothing can reuse a buffer without a target.
        VorlaDelete(buffer, kMemLabelGfxDevice);
        return;
    }
    if (buffer->IsInFlight())
        m_Pending.push_back(buffer);
    else
        m_Free[buffer->GetUsage()].emplace(buffer->GetSize(), buffer);
}

void BufferManagerGLES::AdvanceFrame()
{
    if (HasFenceSyncGLES()) {
        GLESApi& api = Api();
        size_t retired = 0;
        while (retired < m_Fences.size()) {
            const Fence& fence = m_Fences[retired];
            if (api.gl.glClientWaitSync(fence.sync, 0, 0) != GL_ALREADY_SIGNALED)
                break;
            m_CompletedFrame = fence.frame;
            api.gl.glDeleteSync(fence.sync);
            ++retired;
        }
        m_Fences.erase(m_Fences.begin(), m_Fences.begin() + static_cast<std::ptrdiff_t>(retired));
        m_Fences.push_back(Fence{api.gl.glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0), m_CurrentFrame});
    } else {
        // Without fences the GPU is taken to be four frames behind.
        ++m_CompletedFrame;
    }
    ++m_CurrentFrame;

    for (size_t i = 0; i < m_Pending.size();) {
        DataBufferGLES* buffer = m_Pending[i];
        if (buffer->IsInFlight()) {
            ++i;
            continue;
        }
        m_Free[buffer->GetUsage()].emplace(buffer->GetSize(), buffer);
        m_Pending[i] = m_Pending.back();
        m_Pending.pop_back();
    }

    if (m_CurrentFrame % 10 == 0)
        CollectGarbage();
}

void BufferManagerGLES::CollectGarbage()
{
    for (FreeList& list : m_Free) {
        for (auto it = list.begin(); it != list.end();) {
            DataBufferGLES* buffer = it->second;
            const uint32_t idle = m_CurrentFrame - buffer->GetLastUseFrame();
            const float sizeBonus = std::min(static_cast<float>(buffer->GetSize()) / 6000.0f, 50.0f);
            if (static_cast<float>(idle) + sizeBonus >= 59.0f && !buffer->IsInFlight()) {
                it = list.erase(it);
                VorlaDelete(buffer, kMemLabelGfxDevice);
            } else {
                ++it;
            }
        }
    }
}

void BufferManagerGLES::DeleteAll()
{
    for (DataBufferGLES* buffer : m_Pending)
        VorlaDelete(buffer, kMemLabelGfxDevice);
    m_Pending.clear();
    for (FreeList& list : m_Free) {
        for (auto& entry : list)
            VorlaDelete(entry.second, kMemLabelGfxDevice);
        list.clear();
    }
}

size_t BufferManagerGLES::GetFreeCount(int usage) const
{
    return ValidUsage(usage) ? m_Free[usage].size() : 0;
}
