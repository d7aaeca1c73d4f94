#include "Runtime/foundation/memory/BatchAllocator.h"

#include <cstring>

#include "Runtime/foundation/log/LogAssert.h"
#include "Runtime/foundation/memory/MemoryManager.h"

BatchAllocator::BatchAllocator() : m_TotalSize(0), m_NumEntries(0), m_MaxAlignment(4), m_Entries() {}

int32_t BatchAllocator::Add(uint64_t pointerLocation, int32_t parentIndex, size_t count, size_t elementSize,
                            size_t alignment)
{
    if (m_NumEntries >= static_cast<uint64_t>(kMaxEntries)) {
        ErrorString("BatchAllocator: too many entries");
        return -1;
    }
    if (parentIndex != kNoParent && (parentIndex < 0 || static_cast<uint64_t>(parentIndex) >= m_NumEntries)) {
        ErrorString("BatchAllocator: invalid parent entry");
        return -1;
    }
    if (alignment == 0)
        alignment = 1;
    Entry& entry = m_Entries[m_NumEntries];
    entry.parentIndex = parentIndex;
    entry.size = count * elementSize;
    entry.offset = (m_TotalSize + alignment - 1) / alignment * alignment;
    entry.pointerLocation = pointerLocation;
    m_TotalSize = entry.offset + entry.size;
    if (alignment > m_MaxAlignment)
        m_MaxAlignment = alignment;
    return static_cast<int32_t>(m_NumEntries++);
}

void* BatchAllocator::Commit(MemoryLabel label)
{
    char* block = static_cast<char*>(LabelledMallocWithOptions(m_TotalSize, m_MaxAlignment, label, 0, "", __LINE__));
    if (block == nullptr)
        return nullptr;
    for (uint64_t i = 0; i < m_NumEntries; ++i) {
        const Entry& entry = m_Entries[i];
        void* data = block + entry.offset;
        char* location = entry.parentIndex == kNoParent
                             ? reinterpret_cast<char*>(static_cast<uintptr_t>(entry.pointerLocation))
                             : block + m_Entries[entry.parentIndex].offset + entry.pointerLocation;
        std::memcpy(location, &data, sizeof(data));
    }
    return block;
}
