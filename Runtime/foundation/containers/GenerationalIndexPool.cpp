#include "Runtime/foundation/containers/GenerationalIndexPool.h"

#include "Runtime/foundation/log/LogAssert.h"

GenerationalIndexPool::GenerationalIndexPool(MemoryLabel label) : m_Entries(label), m_FreeHead(1)
{
    m_Entries.push_back(kIndexMask);
}

uint32_t GenerationalIndexPool::Allocate()
{
    uint32_t count = static_cast<uint32_t>(m_Entries.size());
    if (m_FreeHead == count) {
        // Index kIndexMask would read as the reserved entry's low bits; stop before it.
        if (count >= kIndexMask) {
            ErrorString("GenerationalIndexPool: all indices are in use");
            return 0;
        }
        m_Entries.push_back(count + 1);
    }
    uint32_t index = m_FreeHead;
    uint32_t entry = m_Entries[index];
    m_FreeHead = entry & kIndexMask;
    uint32_t generation = ((entry >> kGenerationShift) + 1) & 0xFF;
    uint32_t handle = index | (generation << kGenerationShift);
    m_Entries[index] = handle;
    return handle;
}

void GenerationalIndexPool::FreeEntry(uint32_t index)
{
    m_Entries[index] = (m_Entries[index] & ~kIndexMask) | m_FreeHead;
    m_FreeHead = index;
}

void GenerationalIndexPool::Free(uint32_t handle)
{
    if (!IsValid(handle)) {
        ErrorFormat("GenerationalIndexPool: freeing handle 0x%08X that is not in use", handle);
        return;
    }
    FreeEntry(handle & kIndexMask);
}

void GenerationalIndexPool::FreeIndex(uint32_t index)
{
    if (index == 0 || index >= m_Entries.size() || (m_Entries[index] & kIndexMask) != index) {
        ErrorFormat("GenerationalIndexPool: freeing index %u that is not in use", index);
        return;
    }
    FreeEntry(index);
}

void GenerationalIndexPool::FreeAll()
{
    for (uint32_t i = 1; i < m_Entries.size(); ++i)
        if ((m_Entries[i] & kIndexMask) == i)
            FreeEntry(i);
}
