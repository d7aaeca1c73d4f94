// Pooled GL buffer objects. A released buffer waits until the GPU can no longer read it,
// then returns to the free list of its usage; acquires reuse the smallest free buffer that
// fits without being much larger; idle buffers are deleted after a time that shrinks
// with their size. Single-threaded, on the thread that owns the GL context.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include "Runtime/GfxDevice/opengles/GLESHeaders.h"
#include "Runtime/foundation/memory/LabelledStlAllocator.h"

class BufferManagerGLES;

// Usages 0-10: static, dynamic and streamed vertex buffers (0-2), copy-target vertex
// buffers (3), static, dynamic and streamed index buffers (4-6), copy (7), uniform (8),
// compute (9) and the atomic-counter buffer (10).
const int kDataBufferUsageCount = 11;
const int kDataBufferUsageUniform = 8;

class DataBufferGLES
{
public:
    DataBufferGLES(BufferManagerGLES& manager, int size, int usage, bool clear);
    ~DataBufferGLES();
    DataBufferGLES(const DataBufferGLES&) = delete;
    DataBufferGLES& operator=(const DataBufferGLES&) = delete;

    void Allocate(int size, const void* data);
    void EnsureSize(int size);
    void Update(int offset, int size, const void* data);
    void* Map(int offset, int length, uint32_t access);
    void FlushMapped(int offset, int length);
    void Unmap();
    void CopyFrom(DataBufferGLES& source, int sourceOffset, int destinationOffset, int size);
    void MarkWritten();
    // Stamps the buffer as used in the current frame.
    inline void MarkUsed();
    void Release();

    GLESName GetName() const { return m_Name; }
    int GetSize() const { return m_Size; }
    int GetUsage() const { return m_Usage; }
    uint32_t GetGLUsage() const { return m_GLUsage; }
    bool IsAllocated() const { return m_Allocated; }
    // Usages outside 0-10 have no buffer target and never reach GL.
    bool HasTarget() const { return m_Target >= 0; }
    uint32_t GetLastUseFrame() const { return m_LastUseFrame; }
    uint32_t GetLastWriteFrame() const { return m_LastWriteFrame; }
    bool IsInFlight() const;

private:
    BufferManagerGLES& m_Manager;
    GLESName m_Name = 0;
    int m_Size;
    int m_Usage;
    uint32_t m_GLUsage;
    int m_Target;
    bool m_Allocated = false;
    bool m_MappedForReading = false;
    uint32_t m_AllocationFrame = 0;
    uint32_t m_LastWriteFrame = 0;
    uint32_t m_LastUseFrame = 0;
};

// The buffer-target index a usage uploads through, or -1 for usages without one.
int GetDataBufferTarget(int usage);

class BufferManagerGLES
{
public:
    // The process-wide pool, made on first use.
    static BufferManagerGLES& Get();
    // Deletes every pooled buffer and the pool; the next Get makes a new one.
    static void Destroy();

    BufferManagerGLES();
    ~BufferManagerGLES();

    DataBufferGLES* AcquireBuffer(int size, int usage, bool clear);
    void ReleaseBuffer(DataBufferGLES* buffer);
    // Once per frame, at its end: retires finished fences, advances the frame, returns
    // pending buffers the GPU is done with and, every tenth frame, deletes idle ones.
    void AdvanceFrame();
    void DeleteAll();

    uint32_t GetCurrentFrame() const { return m_CurrentFrame; }
    uint32_t GetCompletedFrame() const { return m_CompletedFrame; }
    bool IsInFlight(uint32_t lastUseFrame) const
    {
        return m_CurrentFrame >= lastUseFrame && m_CompletedFrame < lastUseFrame;
    }
    size_t GetPendingCount() const { return m_Pending.size(); }
    size_t GetFreeCount(int usage) const;
    size_t GetFenceCount() const { return m_Fences.size(); }

private:
    void CollectGarbage();

    typedef LabelledStlAllocator<std::pair<const int, DataBufferGLES*>, kMemLabelGfxDevice> FreeListAllocator;
    typedef std::multimap<int, DataBufferGLES*, std::less<int>, FreeListAllocator> FreeList;
    struct Fence
    {
        GLsync sync;
        uint32_t frame;
    };

    uint32_t m_CurrentFrame = 4;
    std::vector<DataBufferGLES*, LabelledStlAllocator<DataBufferGLES*, kMemLabelGfxDevice>> m_Pending;
    FreeList m_Free[kDataBufferUsageCount];
    std::vector<Fence, LabelledStlAllocator<Fence, kMemLabelGfxDevice>> m_Fences;
    uint32_t m_CompletedFrame = 0;
};

void DataBufferGLES::MarkUsed()
{
    // Most draws find the stamp current: the line is then left clean.
    const uint32_t frame = m_Manager.GetCurrentFrame();
    if (m_LastUseFrame != frame)
        m_LastUseFrame = frame;
}

// Whether the GPU can report finished frames with fences (ES 3.0 and desktop levels).
bool HasFenceSyncGLES();
