#include "Runtime/foundation/pool/MemoryPool.h"

#include <cstring>

#include "Runtime/foundation/log/LogAssert.h"
#include "Runtime/foundation/memory/MemoryManager.h"
#include "Runtime/foundation/startup/InitCleanupCallbacks.h"

namespace {
const int32_t kMinimumBlockSize = 8;
const int32_t kBubbleGranularity = 4096;

int32_t RoundUpBubble(int32_t size)
{
    if (size < kBubbleGranularity)
        return kBubbleGranularity;
    return static_cast<int32_t>((static_cast<int64_t>(size) + kBubbleGranularity - 1) / kBubbleGranularity *
                                kBubbleGranularity);
}

// Free blocks hold the next free block in their first 8 bytes; block sizes need not be
// multiples of 8, so the link is copied rather than dereferenced.
void* ReadLink(const void* block)
{
    void* next;
    std::memcpy(&next, block, sizeof(next));
    return next;
}
void WriteLink(void* block, void* next)
{
    std::memcpy(block, &next, sizeof(next));
}

typedef dynamic_array<MemoryPool*> MemoryPoolRegistry;
MemoryPoolRegistry* s_Registry = nullptr;

int s_RegistryCallbacks =
    RegisterStartupCallbacks(0, &InitializeMemoryPoolRegistry, &CleanupMemoryPoolRegistry, 0, nullptr);
} // namespace

MemoryPool::MemoryPool(int32_t blockSize, int32_t bubbleSize, MemoryLabel label, int32_t alignment)
    : m_BlockSize(blockSize < kMinimumBlockSize ? kMinimumBlockSize : blockSize),
      m_BubbleSize(RoundUpBubble(bubbleSize > m_BlockSize ? bubbleSize : m_BlockSize)),
      m_BlocksPerBubble(m_BubbleSize / m_BlockSize), m_Bubbles(label), m_FreeHead(nullptr), m_AllowNewBubbles(true),
      m_Alignment(alignment), m_Label(label)
{
}

MemoryPool::~MemoryPool()
{
    for (size_t i = 0; i < m_Bubbles.size(); ++i)
        LabelledFree(m_Bubbles[i], m_Label);
}

bool MemoryPool::AddBubble()
{
    if (!m_AllowNewBubbles)
        return false;
    char* bubble = static_cast<char*>(LabelledMallocWithOptions(
        static_cast<size_t>(m_BubbleSize), static_cast<size_t>(m_Alignment), m_Label, 0, "", __LINE__));
    if (bubble == nullptr)
        return false;
    m_Bubbles.push_back(bubble);
    for (int32_t i = 0; i + 1 < m_BlocksPerBubble; ++i)
        WriteLink(bubble + static_cast<size_t>(i) * m_BlockSize, bubble + static_cast<size_t>(i + 1) * m_BlockSize);
    WriteLink(bubble + static_cast<size_t>(m_BlocksPerBubble - 1) * m_BlockSize, m_FreeHead);
    m_FreeHead = bubble;
    return true;
}

void* MemoryPool::Allocate()
{
    return Allocate(static_cast<size_t>(m_BlockSize));
}

void* MemoryPool::Allocate(size_t size)
{
    if (size > static_cast<size_t>(m_BlockSize)) {
        ErrorFormat("requested larger amount than block size! requested: %d, blocksize: %d", static_cast<int>(size),
                    m_BlockSize);
        return nullptr;
    }
    if (m_FreeHead == nullptr && !AddBubble()) {
        ErrorString("out of memory!");
        return nullptr;
    }
    void* block = m_FreeHead;
    m_FreeHead = ReadLink(block);
    return block;
}

void MemoryPool::Deallocate(void* block)
{
    if (block == nullptr)
        return;
    WriteLink(block, m_FreeHead);
    m_FreeHead = block;
}

void RegisterMemoryPool(MemoryPool* pool)
{
    if (pool == nullptr)
        return;
    if (s_Registry == nullptr)
        InitializeMemoryPoolRegistry();
    s_Registry->push_back(pool);
}

void InitializeMemoryPoolRegistry(void*)
{
    (void)s_RegistryCallbacks;
    if (s_Registry == nullptr)
        s_Registry = VorlaNew<MemoryPoolRegistry>(kMemLabelPoolAlloc, kMemLabelPoolAlloc);
}

void CleanupMemoryPoolRegistry(void*)
{
    if (s_Registry == nullptr)
        return;
    for (size_t i = 0; i < s_Registry->size(); ++i)
        VorlaDelete((*s_Registry)[i], kMemLabelPoolAlloc);
    VorlaDelete(s_Registry, kMemLabelPoolAlloc);
    s_Registry = nullptr;
}
