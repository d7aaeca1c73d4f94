#include "Runtime/objects/ObjectSlotPool.h"

#include <algorithm>
#include <cstring>

#include "Runtime/foundation/log/LogAssert.h"
#include "Runtime/foundation/memory/MemoryManager.h"
#include "Runtime/foundation/utility/Sanitizers.h"
#include "Runtime/objects/BaseObject.h"

#if VORLA_ADDRESS_SANITIZER
#include <sanitizer/asan_interface.h>
#endif

namespace {

size_t RoundUp(size_t value, size_t multiple)
{
    return (value + multiple - 1) / multiple * multiple;
}

// A free slot is poisoned, so that a use after the object's destruction is caught.
void MarkSlotsFree(void* address, size_t size)
{
#if VORLA_ADDRESS_SANITIZER
    ASAN_POISON_MEMORY_REGION(address, size);
#else
    (void)address;
    (void)size;
#endif
}

void MarkSlotsInUse(void* address, size_t size)
{
#if VORLA_ADDRESS_SANITIZER
    ASAN_UNPOISON_MEMORY_REGION(address, size);
#else
    (void)address;
    (void)size;
#endif
}

} // namespace

ObjectSlotPool::ObjectSlotPool(size_t slotBytes, size_t slotAlignment, MemoryLabel label, const char* className,
                               uint32_t slotsPerChunk)
    : m_SlotBytes(RoundUp(slotBytes, std::max<size_t>(slotAlignment, 16))),
      m_SlotAlignment(std::max<size_t>(slotAlignment, 16)),
      m_SlotsPerChunk(static_cast<uint32_t>(RoundUp(std::max<uint32_t>(slotsPerChunk, 64), 64))),
      m_FreeWords(m_SlotsPerChunk / 64),
      m_HeaderBytes(RoundUp(sizeof(Chunk) + m_FreeWords * sizeof(uint64_t), m_SlotAlignment)), m_Label(label),
      m_ClassName(className)
{
}

uint32_t ObjectSlotPool::FindChunk(const void* memory) const
{
    const char* address = static_cast<const char*>(memory);
    Chunk* const* after =
        std::upper_bound(m_Chunks, m_Chunks + m_Count, address,
                         [](const char* a, const Chunk* chunk) { return a < reinterpret_cast<const char*>(chunk); });
    if (after == m_Chunks)
        return m_Count;
    Chunk* chunk = after[-1];
    if (address < FirstSlot(chunk) || address >= FirstSlot(chunk) + m_SlotsPerChunk * m_SlotBytes)
        return m_Count;
    return static_cast<uint32_t>(after - 1 - m_Chunks);
}

uint32_t ObjectSlotPool::AddChunk()
{
    if (m_Count == m_Capacity) {
        const uint32_t capacity = m_Capacity == 0 ? 16 : m_Capacity * 2;
        Chunk** table = static_cast<Chunk**>(VORLA_MALLOC(m_Label, capacity * sizeof(Chunk*)));
        if (table == nullptr)
            return m_Count;
        if (m_Count != 0)
            std::memcpy(table, m_Chunks, m_Count * sizeof(Chunk*));
        VORLA_FREE(m_Label, m_Chunks);
        m_Chunks = table;
        m_Capacity = capacity;
    }
    Chunk* chunk = static_cast<Chunk*>(
        VORLA_MALLOC_ALIGNED(m_Label, m_HeaderBytes + m_SlotsPerChunk * m_SlotBytes, m_SlotAlignment));
    if (chunk == nullptr)
        return m_Count;
    std::fill(FreeWords(chunk), FreeWords(chunk) + m_FreeWords, ~uint64_t(0));
    chunk->freeCount = m_SlotsPerChunk;
    MarkSlotsFree(FirstSlot(chunk), m_SlotsPerChunk * m_SlotBytes);
    Chunk** end = m_Chunks + m_Count;
    Chunk** at = std::upper_bound(m_Chunks, end, chunk);
    std::memmove(at + 1, at, static_cast<size_t>(end - at) * sizeof(Chunk*));
    *at = chunk;
    ++m_Count;
    return static_cast<uint32_t>(at - m_Chunks);
}

void ObjectSlotPool::RemoveChunk(uint32_t index)
{
    Chunk* chunk = m_Chunks[index];
    std::memmove(m_Chunks + index, m_Chunks + index + 1, (m_Count - index - 1) * sizeof(Chunk*));
    --m_Count;
    m_FirstWithFree = std::min(m_FirstWithFree, m_Count);
    MarkSlotsInUse(FirstSlot(chunk), m_SlotsPerChunk * m_SlotBytes);
    VORLA_FREE(m_Label, chunk);
    if (m_Count == 0) {
        VORLA_FREE(m_Label, m_Chunks);
        m_Chunks = nullptr;
        m_Capacity = 0;
        m_FirstWithFree = 0;
    }
}

void* ObjectSlotPool::TakeSlot()
{
    uint32_t index = m_FirstWithFree;
    while (index < m_Count && m_Chunks[index]->freeCount == 0)
        ++index;
    m_FirstWithFree = index;
    if (index == m_Count) {
        index = AddChunk();
        if (index == m_Count)
            return nullptr;
        // A new chunk can land below full ones; those stay full.
        m_FirstWithFree = std::min(m_FirstWithFree, index);
    }
    Chunk* chunk = m_Chunks[index];
    uint64_t* word = FreeWords(chunk);
    while (*word == 0)
        ++word;
    const uint32_t slot = static_cast<uint32_t>((word - FreeWords(chunk)) * 64 + __builtin_ctzll(*word));
    *word &= *word - 1;
    --chunk->freeCount;
    ++m_Objects;
    char* memory = FirstSlot(chunk) + slot * m_SlotBytes;
    MarkSlotsInUse(memory, m_SlotBytes);
    return memory;
}

void* ObjectSlotPool::Allocate(size_t size, MemoryLabel label)
{
    if (size > m_SlotBytes || label != m_Label)
        return AllocateObjectMemory(size, m_SlotAlignment, label);
    void* memory;
    {
        MutexAutoLock lock(m_Mutex);
        memory = TakeSlot();
    }
    // Without a chunk the heap serves it (and reports running out of memory as it does).
    return memory != nullptr ? memory : AllocateObjectMemory(size, m_SlotAlignment, label);
}

void ObjectSlotPool::Free(void* memory, MemoryLabel label)
{
    if (memory == nullptr)
        return;
    if (label == m_Label) {
        MutexAutoLock lock(m_Mutex);
        const uint32_t index = FindChunk(memory);
        if (index != m_Count) {
            Chunk* chunk = m_Chunks[index];
            const size_t offset = static_cast<size_t>(static_cast<char*>(memory) - FirstSlot(chunk));
            const size_t slot = offset / m_SlotBytes;
            uint64_t& word = FreeWords(chunk)[slot / 64];
            const uint64_t bit = uint64_t(1) << (slot % 64);
            if (offset % m_SlotBytes != 0 || (word & bit) != 0) {
                ReportLogMessageFormat(kLogModeError, 0, __LINE__, "The storage of a %s was freed that is not in use",
                                       m_ClassName);
                return;
            }
            MarkSlotsFree(memory, m_SlotBytes);
            word |= bit;
            --m_Objects;
            m_FirstWithFree = std::min(m_FirstWithFree, index);
            if (++chunk->freeCount == m_SlotsPerChunk)
                RemoveChunk(index);
            return;
        }
        if (GetMemoryManager().GetAllocatorContainingPtr(memory) == nullptr) {
            ReportLogMessageFormat(kLogModeError, 0, __LINE__,
                                   "The storage of a %s was freed that no chunk and no heap holds", m_ClassName);
            return;
        }
    }
    // Not from a chunk: from the label's heap.
    LabelledFree(memory, label);
}

ObjectSlotPool::Counts ObjectSlotPool::GetCounts() const
{
    MutexAutoLock lock(m_Mutex);
    return Counts{m_Count, m_SlotsPerChunk, m_Objects};
}
