// The definitions of VorlaDefaultAllocator, for the translation units that instantiate
// it over a system heap (the engine's over LowLevelAllocator; tests over heaps that place
// blocks at chosen addresses).
#pragma once

#include <cstdint>
#include <cstring>

#include "Runtime/foundation/log/LogAssert.h"
#include "Runtime/foundation/memory/HeapBlockHeader.h"
#include "Runtime/foundation/memory/LowLevelAllocator.h"
#include "Runtime/foundation/memory/VorlaDefaultAllocator.h"

namespace VorlaDefaultAllocatorDetail {
// Set while the region failure is being logged, so that the log's own allocations do
// not report it again.
extern thread_local bool t_ReportingRegionFailure;
} // namespace VorlaDefaultAllocatorDetail

namespace {
// Accounting overhead charged per block.
constexpr uint64_t kBlockBookKeeping = 23;

// Tree levels: node[0] counts the blocks recorded beneath, node[1 + i] is child i
// (or, in a leaf, the 32-bit bitmap word i).
struct Level
{
    int shift;
    int bits;
};
constexpr Level kLevels[4] = {{25, 7}, {18, 7}, {13, 5}, {9, 4}};
constexpr int kLevelCount = 4;

size_t NodeWords(int level)
{
    return 1 + (size_t(1) << kLevels[level].bits);
}

int ChildIndex(uintptr_t address, int level)
{
    return static_cast<int>((address >> kLevels[level].shift) & ((1u << kLevels[level].bits) - 1));
}

} // namespace

template <class LLAlloc> VorlaDefaultAllocator<LLAlloc>::VorlaDefaultAllocator(const char* name) : BaseAllocator(name)
{
    for (Region& region : m_Regions) {
        region.upper = 0;
        region.root = nullptr;
    }
}

template <class LLAlloc> VorlaDefaultAllocator<LLAlloc>::~VorlaDefaultAllocator() {}

template <class LLAlloc> int VorlaDefaultAllocator<LLAlloc>::FindRegion(uint32_t upper) const
{
    if (upper == 0)
        return 0;
    for (int i = 1; i < kRegionCount; ++i) {
        if (m_Regions[i].root != nullptr && m_Regions[i].upper == upper)
            return i;
    }
    return -1;
}

template <class LLAlloc> bool VorlaDefaultAllocator<LLAlloc>::AddToTree(const void* ptr)
{
    uintptr_t address = reinterpret_cast<uintptr_t>(ptr);
    uint32_t upper = static_cast<uint32_t>(static_cast<uint64_t>(address) >> 32);
    int regionIndex = FindRegion(upper);
    if (regionIndex < 0) {
        for (int i = 1; i < kRegionCount && regionIndex < 0; ++i) {
            if (m_Regions[i].root == nullptr)
                regionIndex = i;
        }
        if (regionIndex < 0)
            return false;
    }
    Region& region = m_Regions[regionIndex];

    // Create the missing nodes of the path first, so that a failure changes nothing
    // but the nodes just made (which are freed again).
    uint64_t* path[kLevelCount + 1];
    bool created[kLevelCount + 1] = {};
    if (region.root == nullptr) {
        region.root = LowLevelAllocator::Calloc(NodeWords(0), sizeof(uint64_t));
        if (region.root == nullptr)
            return false;
        region.upper = upper;
        created[0] = true;
        m_BookKeepingMemoryUsage += NodeWords(0) * sizeof(uint64_t);
    }
    path[0] = static_cast<uint64_t*>(region.root);
    int level = 0;
    for (; level < kLevelCount - 1; ++level) {
        uint64_t& slot = path[level][1 + ChildIndex(address, level)];
        if (slot == 0) {
            void* node = LowLevelAllocator::Calloc(NodeWords(level + 1), sizeof(uint64_t));
            if (node == nullptr)
                break;
            slot = reinterpret_cast<uintptr_t>(node);
            created[level + 1] = true;
            m_BookKeepingMemoryUsage += NodeWords(level + 1) * sizeof(uint64_t);
        }
        path[level + 1] = reinterpret_cast<uint64_t*>(static_cast<uintptr_t>(slot));
    }
    if (level < kLevelCount - 1) {
        for (int i = level; i >= 0; --i) {
            if (!created[i])
                break;
            LowLevelAllocator::Free(path[i]);
            m_BookKeepingMemoryUsage -= NodeWords(i) * sizeof(uint64_t);
            if (i == 0)
                region.root = nullptr;
            else
                path[i - 1][1 + ChildIndex(address, i - 1)] = 0;
        }
        return false;
    }

    uint64_t* leaf = path[kLevelCount - 1];
    leaf[1 + ChildIndex(address, kLevelCount - 1)] |= uint64_t(1) << ((address >> 4) & 31);
    for (int i = 0; i < kLevelCount; ++i)
        path[i][0]++;
    return true;
}

template <class LLAlloc> void VorlaDefaultAllocator<LLAlloc>::RemoveFromTree(const void* ptr)
{
    uintptr_t address = reinterpret_cast<uintptr_t>(ptr);
    int regionIndex = FindRegion(static_cast<uint32_t>(static_cast<uint64_t>(address) >> 32));
    if (regionIndex < 0 || m_Regions[regionIndex].root == nullptr)
        return;
    uint64_t* path[kLevelCount];
    path[0] = static_cast<uint64_t*>(m_Regions[regionIndex].root);
    for (int level = 0; level < kLevelCount - 1; ++level) {
        uint64_t slot = path[level][1 + ChildIndex(address, level)];
        if (slot == 0)
            return;
        path[level + 1] = reinterpret_cast<uint64_t*>(static_cast<uintptr_t>(slot));
    }
    uint64_t& word = path[kLevelCount - 1][1 + ChildIndex(address, kLevelCount - 1)];
    uint64_t bit = uint64_t(1) << ((address >> 4) & 31);
    if ((word & bit) == 0)
        return;
    word &= ~bit;
    // Bottom up: counts drop, empty nodes go.
    for (int level = kLevelCount - 1; level >= 0; --level) {
        if (--path[level][0] != 0)
            continue;
        LowLevelAllocator::Free(path[level]);
        m_BookKeepingMemoryUsage -= NodeWords(level) * sizeof(uint64_t);
        if (level == 0)
            m_Regions[regionIndex].root = nullptr;
        else
            path[level - 1][1 + ChildIndex(address, level - 1)] = 0;
    }
}

template <class LLAlloc> bool VorlaDefaultAllocator<LLAlloc>::TreeContains(const void* ptr) const
{
    uintptr_t address = reinterpret_cast<uintptr_t>(ptr);
    int regionIndex = FindRegion(static_cast<uint32_t>(static_cast<uint64_t>(address) >> 32));
    if (regionIndex < 0 || m_Regions[regionIndex].root == nullptr)
        return false;
    const uint64_t* node = static_cast<const uint64_t*>(m_Regions[regionIndex].root);
    for (int level = 0; level < kLevelCount - 1; ++level) {
        uint64_t slot = node[1 + ChildIndex(address, level)];
        if (slot == 0)
            return false;
        node = reinterpret_cast<const uint64_t*>(static_cast<uintptr_t>(slot));
    }
    return (node[1 + ChildIndex(address, kLevelCount - 1)] >> ((address >> 4) & 31) & 1) != 0;
}

template <class LLAlloc> void VorlaDefaultAllocator<LLAlloc>::RegisterAllocation(size_t size)
{
    m_TotalAllocatedBytes += size;
    UpdatePeak();
    m_BookKeepingMemoryUsage += kBlockBookKeeping;
    m_NumAllocations++;
    m_TotalReservedBytes += size + kBlockBookKeeping;
}

template <class LLAlloc> void VorlaDefaultAllocator<LLAlloc>::UnregisterAllocation(size_t size)
{
    m_TotalAllocatedBytes -= size;
    m_BookKeepingMemoryUsage -= kBlockBookKeeping;
    m_NumAllocations--;
    m_TotalReservedBytes -= size + kBlockBookKeeping;
}

template <class LLAlloc> void VorlaDefaultAllocator<LLAlloc>::ReportUntrackedBlock()
{
    using VorlaDefaultAllocatorDetail::t_ReportingRegionFailure;
    if (t_ReportingRegionFailure)
        return;
    t_ReportingRegionFailure = true;
    ReportLogMessage("Using memoryadresses from more that 16GB of memory", 0, "", __LINE__, kLogModeError, 0, 0, 0);
    t_ReportingRegionFailure = false;
}

template <class LLAlloc> void* VorlaDefaultAllocator<LLAlloc>::Allocate(size_t size, size_t align)
{
    if (align == 0)
        align = 1;
    if (size > SIZE_MAX / 2 - align - HeapBlockHeader::kHeaderSize)
        return nullptr;
    void* block = LLAlloc::Malloc(HeapBlockHeader::SystemBlockSize(size, align));
    if (block == nullptr)
        return nullptr;
    void* user = HeapBlockHeader::Write(block, HeapBlockHeader::PaddingFor(block, align), size);
    m_Mutex.Lock();
    bool tracked = AddToTree(user);
    if (tracked)
        RegisterAllocation(size);
    m_Mutex.Unlock();
    if (!tracked) {
        // An untracked block could never be freed safely: refuse it.
        LLAlloc::Free(block);
        ReportUntrackedBlock();
        return nullptr;
    }
    return user;
}

template <class LLAlloc> void VorlaDefaultAllocator<LLAlloc>::Deallocate(void* ptr)
{
    if (ptr == nullptr)
        return;
    m_Mutex.Lock();
    UnregisterAllocation(HeapBlockHeader::GetSize(ptr));
    RemoveFromTree(ptr);
    m_Mutex.Unlock();
    LLAlloc::Free(HeapBlockHeader::GetSystemBlock(ptr));
}

template <class LLAlloc> void* VorlaDefaultAllocator<LLAlloc>::Reallocate(void* ptr, size_t size, size_t align)
{
    if (ptr == nullptr)
        return Allocate(size, align);
    if (align == 0)
        align = 1;
    if (size > SIZE_MAX / 2 - align - HeapBlockHeader::kHeaderSize)
        return nullptr;
    const size_t oldSize = HeapBlockHeader::GetSize(ptr);
    // The new block is taken and recorded before the old one is let go: a block the
    // tracking cannot record is refused while the caller's block stays valid and owned.
    char* block = static_cast<char*>(LLAlloc::Malloc(HeapBlockHeader::SystemBlockSize(size, align)));
    if (block == nullptr)
        return nullptr;
    void* user = HeapBlockHeader::Write(block, HeapBlockHeader::PaddingFor(block, align), size);
    m_Mutex.Lock();
    bool tracked = AddToTree(user);
    m_Mutex.Unlock();
    if (!tracked) {
        LLAlloc::Free(block);
        ReportUntrackedBlock();
        return nullptr;
    }
    std::memcpy(user, ptr, oldSize < size ? oldSize : size);
    m_Mutex.Lock();
    UnregisterAllocation(oldSize);
    RemoveFromTree(ptr);
    RegisterAllocation(size);
    m_Mutex.Unlock();
    LLAlloc::Free(HeapBlockHeader::GetSystemBlock(ptr));
    return user;
}

template <class LLAlloc> bool VorlaDefaultAllocator<LLAlloc>::Contains(const void* ptr) const
{
    MutexAutoLock lock(m_Mutex);
    return TreeContains(ptr);
}

template <class LLAlloc> size_t VorlaDefaultAllocator<LLAlloc>::GetPtrSize(const void* ptr) const
{
    return HeapBlockHeader::GetSize(ptr);
}
