// The definitions of VorlaDefaultAllocator, for the translation units that instantiate
// it over a system heap (the engine's over LowLevelAllocator; tests over heaps that place
// blocks at chosen addresses).
#pragma once

#include <cstdint>
#include <cstring>
#include <type_traits>

#include "Runtime/foundation/log/LogAssert.h"
#include "Runtime/foundation/memory/HeapBlockHeader.h"
#include "Runtime/foundation/memory/LowLevelAllocator.h"
#include "Runtime/foundation/memory/PointerTrackerInline.h"
#include "Runtime/foundation/memory/VorlaDefaultAllocator.h"
#include "Runtime/foundation/utility/Sanitizers.h"

#if VORLA_ADDRESS_SANITIZER
#include <sanitizer/asan_interface.h>
#endif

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

template <class LLAlloc>
__attribute__((always_inline)) inline void* VorlaDefaultAllocator<LLAlloc>::AllocateUsual(size_t size)
{
    using HeapBlockHeader::kHeaderSize;
    using HeapBlockHeader::kSystemAlignment;
    // The usual alignment (the memory manager's least), which the system heap's blocks
    // already have: the padding is known before the block is (8 bytes) and the block needs
    // no slack for it, which keeps the request one size class above the user's size (size
    // + align - 1 + 8 is often two). The same layout as with the slack.
    constexpr size_t kPadding = HeapBlockHeader::AlignedPadding(kSystemAlignment);
    if (__builtin_expect(size > SIZE_MAX / 2 - kSystemAlignment - kHeaderSize, 0))
        return nullptr;
    void* block = LLAlloc::Malloc(size + kHeaderSize + kPadding);
    if (__builtin_expect(block == nullptr, 0))
        return nullptr;
    if (__builtin_expect((reinterpret_cast<uintptr_t>(block) & (kSystemAlignment - 1)) == 0, 1))
        return Record(block, HeapBlockHeader::Write(block, kPadding, size), size);
    // A heap that did not align it after all: the general request.
    LLAlloc::Free(block);
    return AllocateWithSlack(size, kSystemAlignment);
}

template <class LLAlloc> void* VorlaDefaultAllocator<LLAlloc>::Allocate(size_t size, size_t align)
{
    if (__builtin_expect(align == HeapBlockHeader::kSystemAlignment, 1))
        return AllocateUsual(size);
    return AllocateWithSlack(size, align);
}

template <class LLAlloc> void* VorlaDefaultAllocator<LLAlloc>::AllocateWithSlack(size_t size, size_t align)
{
    if (align == 0)
        align = 1;
    // Smaller powers of two are covered by the heap's alignment too (no padding).
    if (align < HeapBlockHeader::kSystemAlignment && (align & (align - 1)) == 0 && size <= SIZE_MAX / 4) {
        const size_t padding = HeapBlockHeader::AlignedPadding(align);
        void* block = LLAlloc::Malloc(size + HeapBlockHeader::kHeaderSize + padding);
        if (block == nullptr)
            return nullptr;
        if ((reinterpret_cast<uintptr_t>(block) & (align - 1)) == 0)
            return Record(block, HeapBlockHeader::Write(block, padding, size), size);
        LLAlloc::Free(block);
    }
    // Room for a padding of 1-3 bytes to move on by whole alignments.
    using HeapBlockHeader::kLengthRoom;
    if (size > SIZE_MAX / 2 - align - HeapBlockHeader::kHeaderSize - kLengthRoom)
        return nullptr;
    size_t room = HeapBlockHeader::LengthRoomFor(align);
    void* block = LLAlloc::Malloc(HeapBlockHeader::SystemBlockSize(size, align) + room);
    if (block == nullptr)
        return nullptr;
    size_t padding = HeapBlockHeader::PaddingFor(block, align);
    if (HeapBlockHeader::PaddingTooShort(padding) && room == 0) {
        LLAlloc::Free(block);
        room = kLengthRoom;
        if ((block = LLAlloc::Malloc(HeapBlockHeader::SystemBlockSize(size, align) + room)) == nullptr)
            return nullptr;
        padding = HeapBlockHeader::PaddingFor(block, align);
    }
    padding = HeapBlockHeader::FitPadding(padding, align);
    void* user = HeapBlockHeader::Write(block, padding, size);
#if VORLA_ADDRESS_SANITIZER
    // The slack after the user's bytes is poisoned, so that an overflow into it is
    // reported as one past the system block's end would be (the system heap's blocks
    // only: a test heap's memory is its own).
    if constexpr (std::is_same_v<LLAlloc, LowLevelAllocator>) {
        char* end = static_cast<char*>(block) + HeapBlockHeader::SystemBlockSize(size, align) + room;
        char* userEnd = static_cast<char*>(user) + size;
        ASAN_POISON_MEMORY_REGION(userEnd, static_cast<size_t>(end - userEnd));
    }
#endif
    return Record(block, user, size);
}

template <class LLAlloc>
__attribute__((always_inline)) inline void* VorlaDefaultAllocator<LLAlloc>::Record(void* block, void* user, size_t size)
{
    if (__builtin_expect(m_Tracker.AddStraight(user, size), 1))
        return user;
    return RecordSlowly(block, user, size);
}

template <class LLAlloc> void* VorlaDefaultAllocator<LLAlloc>::RecordSlowly(void* block, void* user, size_t size)
{
    if (m_Tracker.AddSlowly(user, size))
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
    // Both ends are tail calls: the usual path keeps no frame.
    if (__builtin_expect(m_Tracker.RemoveStraight(ptr, size), 1))
        return LLAlloc::Free(block);
    RemoveSlowly(block, ptr, size);
}

template <class LLAlloc>
__attribute__((always_inline)) inline bool VorlaDefaultAllocator<LLAlloc>::DeallocateStraight(void* ptr)
{
    // The header is read only once the tracking knows the pointer as a block of ours.
    if (m_Tracker.RemoveStraightIfRecorded(ptr, [ptr] { return HeapBlockHeader::GetSize(ptr); }) !=
        PointerTracker::kDone)
        return false;
    LLAlloc::Free(HeapBlockHeader::GetSystemBlock(ptr));
    return true;
}

template <class LLAlloc> bool VorlaDefaultAllocator<LLAlloc>::TryDeallocate(void* ptr)
{
    if (ptr == nullptr)
        return false;
    // The header is read only once the tracking knows the pointer as a block of ours.
    switch (m_Tracker.RemoveStraightIfRecorded(ptr, [ptr] { return HeapBlockHeader::GetSize(ptr); })) {
    case PointerTracker::kDone:
        LLAlloc::Free(HeapBlockHeader::GetSystemBlock(ptr));
        return true;
    case PointerTracker::kUnchanged:
        return false;
    case PointerTracker::kFullPath:
        break;
    }
    if (!m_Tracker.RemoveIfRecordedSlowly(ptr, &HeapBlockHeader::GetSize))
        return false;
    LLAlloc::Free(HeapBlockHeader::GetSystemBlock(ptr));
    return true;
}

template <class LLAlloc> void VorlaDefaultAllocator<LLAlloc>::RemoveSlowly(void* block, void* user, size_t size)
{
    m_Tracker.RemoveSlowly(user, size);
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
