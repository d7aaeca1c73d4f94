// The definitions of VorlaDefaultAllocator, for the translation units that instantiate
// it over a system heap (the engine's over LowLevelAllocator; tests over heaps that place
// blocks at chosen addresses).
#pragma once

#include <cstdint>
#include <cstring>

#include "Runtime/foundation/log/LogAssert.h"
#include "Runtime/foundation/memory/HeapBlockHeader.h"
#include "Runtime/foundation/memory/LowLevelAllocator.h"
#include "Runtime/foundation/memory/PointerTrackerInline.h"
#include "Runtime/foundation/memory/VorlaDefaultAllocator.h"

namespace VorlaDefaultAllocatorDetail {
// Set while the region failure is being logged, so that the log's own allocations do
// not report it again.
extern thread_local bool t_ReportingRegionFailure;
// Accounting overhead charged per block.
constexpr uint64_t kBlockBookKeeping = 23;
} // namespace VorlaDefaultAllocatorDetail

template <class LLAlloc> VorlaDefaultAllocator<LLAlloc>::VorlaDefaultAllocator(const char* name) : BaseAllocator(name)
{
}

template <class LLAlloc> VorlaDefaultAllocator<LLAlloc>::~VorlaDefaultAllocator() {}

template <class LLAlloc> size_t VorlaDefaultAllocator<LLAlloc>::GetAllocatedMemorySize() const
{
    return m_Tracker.GetRecordedBytes();
}

template <class LLAlloc> size_t VorlaDefaultAllocator<LLAlloc>::GetPeakAllocatedMemorySize() const
{
    return m_Tracker.GetPeakRecordedBytes();
}

template <class LLAlloc> size_t VorlaDefaultAllocator<LLAlloc>::GetReservedMemorySize() const
{
    return GetAllocatedMemorySize() + VorlaDefaultAllocatorDetail::kBlockBookKeeping * GetNumberOfAllocations();
}

template <class LLAlloc> int32_t VorlaDefaultAllocator<LLAlloc>::GetNumberOfAllocations() const
{
    return static_cast<int32_t>(m_Tracker.GetRecordCount());
}

template <class LLAlloc> size_t VorlaDefaultAllocator<LLAlloc>::GetBookKeepingMemorySize() const
{
    return VorlaDefaultAllocatorDetail::kBlockBookKeeping * GetNumberOfAllocations() + m_Tracker.GetNodeBytes();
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
    if (__builtin_expect(m_Tracker.AddStraight(user, size), 1))
        return user;
    return RecordSlowly(block, user, size);
}

template <class LLAlloc> void* VorlaDefaultAllocator<LLAlloc>::RecordSlowly(void* block, void* user, size_t size)
{
    if (m_Tracker.Add(user, size))
        return user;
    // An untracked block could never be freed safely: refuse it.
    LLAlloc::Free(block);
    ReportUntrackedBlock();
    return nullptr;
}

template <class LLAlloc> void VorlaDefaultAllocator<LLAlloc>::Deallocate(void* ptr)
{
    if (ptr == nullptr)
        return;
    // The record goes before the block: once the heap has it back, another thread may
    // be handed the same address.
    void* block = HeapBlockHeader::GetSystemBlock(ptr);
    const size_t size = HeapBlockHeader::GetSize(ptr);
    if (!__builtin_expect(m_Tracker.RemoveStraight(ptr, size), 1))
        m_Tracker.Remove(ptr, size);
    LLAlloc::Free(block);
}

template <class LLAlloc> void* VorlaDefaultAllocator<LLAlloc>::Reallocate(void* ptr, size_t size, size_t align)
{
    if (ptr == nullptr)
        return Allocate(size, align);
    // The new block is taken and recorded before the old one is let go: a block the
    // tracking cannot record is refused while the caller's block stays valid and owned.
    void* user = VorlaDefaultAllocator::Allocate(size, align);
    if (user == nullptr)
        return nullptr;
    const size_t oldSize = HeapBlockHeader::GetSize(ptr);
    std::memcpy(user, ptr, oldSize < size ? oldSize : size);
    VorlaDefaultAllocator::Deallocate(ptr);
    return user;
}

template <class LLAlloc> bool VorlaDefaultAllocator<LLAlloc>::Contains(const void* ptr) const
{
    return m_Tracker.Contains(ptr);
}

template <class LLAlloc> size_t VorlaDefaultAllocator<LLAlloc>::GetPtrSize(const void* ptr) const
{
    return HeapBlockHeader::GetSize(ptr);
}
