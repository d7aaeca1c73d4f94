// The TLSF heap's block layout and its allocation and freeing steps as inline
// functions, for the heap itself and for the pool code, which inlines them into its
// own hot paths. Private to the memory folder.
#pragma once

#include <cstddef>
#include <cstdint>

#include "Runtime/foundation/memory/Tlsf.h"

// The hot helpers are forced inline: allocation and freeing are a handful of them each.
#define TLSF_INLINE inline __attribute__((always_inline))

namespace tlsfimpl {
// Two-level segregated fit: 8-byte granularity, 32 second-level classes per
// first-level class, first-level shift 8 (blocks below 256 bytes share first-level
// class 0), 25 first-level classes (blocks up to 2^32 bytes).
constexpr size_t kAlignSize = 8;
constexpr int kSlIndexCountLog2 = 5;
constexpr int kSlIndexCount = 1 << kSlIndexCountLog2;
constexpr int kFlIndexMax = 32;
constexpr int kFlIndexShift = kSlIndexCountLog2 + 3;
constexpr int kFlIndexCount = kFlIndexMax - kFlIndexShift + 1;
constexpr size_t kSmallBlockSize = size_t(1) << kFlIndexShift;

constexpr size_t kFreeBit = 1;
constexpr size_t kPrevFreeBit = 2;

// The previous-physical pointer lives in the last 8 bytes of the previous block and
// is valid only while that block is free; the free-list links exist only in free
// blocks. A used block therefore costs the 8 bytes of its size field.
struct BlockHeader
{
    BlockHeader* prevPhysical;
    size_t size;
    BlockHeader* nextFree;
    BlockHeader* prevFree;
};

constexpr size_t kBlockOverhead = sizeof(size_t);
constexpr size_t kBlockStartOffset = offsetof(BlockHeader, size) + sizeof(size_t);
constexpr size_t kBlockSizeMin = sizeof(BlockHeader) - sizeof(BlockHeader*);
constexpr size_t kBlockSizeMax = size_t(1) << kFlIndexMax;
constexpr size_t kGapMinimum = sizeof(BlockHeader);

struct Control
{
    BlockHeader nullBlock;
    uint32_t flBitmap;
    uint32_t slBitmap[kFlIndexCount];
    BlockHeader* blocks[kFlIndexCount][kSlIndexCount];
};

static_assert(sizeof(Control) == kTlsfControlSize, "control structure layout");
static_assert(kBlockStartOffset == 16 && kBlockSizeMin == 24, "block header layout");
static_assert(kBlockStartOffset - offsetof(BlockHeader, size) == kTlsfSizeFieldOffset, "size field the header reads");

TLSF_INLINE int FindLastSet(size_t size)
{
    return size != 0 ? 63 - __builtin_clzll(size) : -1;
}

TLSF_INLINE size_t BlockSize(const BlockHeader* block)
{
    return block->size & ~(kFreeBit | kPrevFreeBit);
}
TLSF_INLINE void SetBlockSize(BlockHeader* block, size_t size)
{
    block->size = size | (block->size & (kFreeBit | kPrevFreeBit));
}
TLSF_INLINE bool IsLast(const BlockHeader* block)
{
    return BlockSize(block) == 0;
}
TLSF_INLINE bool IsFree(const BlockHeader* block)
{
    return (block->size & kFreeBit) != 0;
}
TLSF_INLINE void SetFree(BlockHeader* block)
{
    block->size |= kFreeBit;
}
TLSF_INLINE void SetUsed(BlockHeader* block)
{
    block->size &= ~kFreeBit;
}
TLSF_INLINE bool IsPrevFree(const BlockHeader* block)
{
    return (block->size & kPrevFreeBit) != 0;
}
TLSF_INLINE void SetPrevFree(BlockHeader* block)
{
    block->size |= kPrevFreeBit;
}
TLSF_INLINE void SetPrevUsed(BlockHeader* block)
{
    block->size &= ~kPrevFreeBit;
}

TLSF_INLINE BlockHeader* BlockFromPtr(const void* ptr)
{
    return reinterpret_cast<BlockHeader*>(const_cast<char*>(static_cast<const char*>(ptr)) - kBlockStartOffset);
}
TLSF_INLINE void* BlockToPtr(const BlockHeader* block)
{
    return const_cast<char*>(reinterpret_cast<const char*>(block)) + kBlockStartOffset;
}
TLSF_INLINE BlockHeader* OffsetToBlock(const void* ptr, ptrdiff_t offset)
{
    return reinterpret_cast<BlockHeader*>(const_cast<char*>(static_cast<const char*>(ptr)) + offset);
}
TLSF_INLINE BlockHeader* BlockNext(const BlockHeader* block)
{
    return OffsetToBlock(BlockToPtr(block), static_cast<ptrdiff_t>(BlockSize(block) - kBlockOverhead));
}
TLSF_INLINE BlockHeader* LinkNext(BlockHeader* block)
{
    BlockHeader* next = BlockNext(block);
    next->prevPhysical = block;
    return next;
}
TLSF_INLINE void MarkAsFree(BlockHeader* block)
{
    BlockHeader* next = LinkNext(block);
    SetPrevFree(next);
    SetFree(block);
}
TLSF_INLINE void MarkAsUsed(BlockHeader* block)
{
    BlockHeader* next = BlockNext(block);
    SetPrevUsed(next);
    SetUsed(block);
}

TLSF_INLINE size_t AlignUp(size_t value, size_t align)
{
    // Alignments are nearly always powers of two: mask instead of dividing.
    if ((align & (align - 1)) == 0)
        return (value + align - 1) & ~(align - 1);
    return (value + align - 1) / align * align;
}
TLSF_INLINE uintptr_t AlignPtr(uintptr_t value, size_t align)
{
    return AlignUp(value, align);
}

// Rounded to the granularity with the minimum block size; 0 when impossible.
TLSF_INLINE size_t AdjustRequestSize(size_t size)
{
    if (size == 0 || size > kBlockSizeMax - kAlignSize)
        return 0;
    size_t aligned = AlignUp(size, kAlignSize);
    if (aligned >= kBlockSizeMax)
        return 0;
    return aligned < kBlockSizeMin ? kBlockSizeMin : aligned;
}

// A size class: the first- and second-level index. Returned by value, so that the hot
// paths keep both in registers.
struct Mapping
{
    int fl;
    int sl;
    bool operator==(const Mapping& other) const { return fl == other.fl && sl == other.sl; }
};

TLSF_INLINE Mapping MapSize(size_t size)
{
    if (size < kSmallBlockSize)
        return {0, static_cast<int>(size) / static_cast<int>(kSmallBlockSize / kSlIndexCount)};
    const int top = FindLastSet(size);
    return {top - (kFlIndexShift - 1), static_cast<int>(size >> (top - kSlIndexCountLog2)) ^ (1 << kSlIndexCountLog2)};
}

TLSF_INLINE void MappingInsert(size_t size, int& fl, int& sl)
{
    const Mapping mapping = MapSize(size);
    fl = mapping.fl;
    sl = mapping.sl;
}

TLSF_INLINE void RemoveFreeBlock(Control* control, BlockHeader* block, int fl, int sl)
{
    BlockHeader* prev = block->prevFree;
    BlockHeader* next = block->nextFree;
    next->prevFree = prev;
    prev->nextFree = next;
    if (control->blocks[fl][sl] == block) {
        control->blocks[fl][sl] = next;
        if (next == &control->nullBlock) {
            control->slBitmap[fl] &= ~(1u << sl);
            if (control->slBitmap[fl] == 0)
                control->flBitmap &= ~(1u << fl);
        }
    }
}

TLSF_INLINE void InsertFreeBlock(Control* control, BlockHeader* block, int fl, int sl)
{
    BlockHeader* current = control->blocks[fl][sl];
    block->nextFree = current;
    block->prevFree = &control->nullBlock;
    current->prevFree = block;
    control->blocks[fl][sl] = block;
    control->flBitmap |= 1u << fl;
    control->slBitmap[fl] |= 1u << sl;
}

// Puts `replacement` where `block` stands in its free list (same class: no bitmap changes).
TLSF_INLINE void ReplaceFreeBlock(Control* control, BlockHeader* block, BlockHeader* replacement, int fl, int sl)
{
    BlockHeader* prev = block->prevFree;
    BlockHeader* next = block->nextFree;
    replacement->prevFree = prev;
    replacement->nextFree = next;
    next->prevFree = replacement;
    prev->nextFree = replacement;
    if (control->blocks[fl][sl] == block)
        control->blocks[fl][sl] = replacement;
}

TLSF_INLINE void BlockRemove(Control* control, BlockHeader* block)
{
    int fl, sl;
    MappingInsert(BlockSize(block), fl, sl);
    RemoveFreeBlock(control, block, fl, sl);
}

TLSF_INLINE void BlockInsert(Control* control, BlockHeader* block)
{
    int fl, sl;
    MappingInsert(BlockSize(block), fl, sl);
    InsertFreeBlock(control, block, fl, sl);
}

TLSF_INLINE bool BlockCanSplit(const BlockHeader* block, size_t size)
{
    return BlockSize(block) >= sizeof(BlockHeader) + size;
}

TLSF_INLINE BlockHeader* BlockSplit(BlockHeader* block, size_t size)
{
    BlockHeader* remaining = OffsetToBlock(BlockToPtr(block), static_cast<ptrdiff_t>(size - kBlockOverhead));
    size_t remainingSize = BlockSize(block) - (size + kBlockOverhead);
    remaining->size = remainingSize;
    SetBlockSize(block, size);
    MarkAsFree(remaining);
    return remaining;
}

TLSF_INLINE BlockHeader* BlockAbsorb(BlockHeader* prev, BlockHeader* block)
{
    prev->size += BlockSize(block) + kBlockOverhead;
    LinkNext(prev);
    return prev;
}

TLSF_INLINE BlockHeader* MergeNext(Control* control, BlockHeader* block)
{
    BlockHeader* next = BlockNext(block);
    if (IsFree(next)) {
        BlockRemove(control, next);
        block = BlockAbsorb(block, next);
    }
    return block;
}

// The first block of the smallest non-empty class that fits `size` (left on its list),
// and that class; a null block when none. Returned by value, so that the hot paths keep
// all three in registers.
struct FreeBlock
{
    BlockHeader* block;
    int fl;
    int sl;
};

TLSF_INLINE FreeBlock FindFree(Control* control, size_t size)
{
    // The class searched from: the request rounded up to its second-level granularity,
    // so that every block of the found class is large enough.
    Mapping mapping;
    if (size < kSmallBlockSize) {
        mapping = MapSize(size);
    } else {
        mapping = MapSize(size + (size_t(1) << (FindLastSet(size) - kSlIndexCountLog2)) - 1);
        if (mapping.fl >= kFlIndexCount)
            return {nullptr, 0, 0};
    }
    // The smallest non-empty class at or above it (fl + 1 stays below 32).
    static_assert(kFlIndexCount < 32, "a first-level index and the next fit the bitmap");
    int fl = mapping.fl;
    uint32_t slMap = control->slBitmap[fl] & (~0u << mapping.sl);
    if (slMap == 0) {
        const uint32_t flMap = control->flBitmap & (~0u << (fl + 1));
        if (flMap == 0)
            return {nullptr, 0, 0};
        fl = __builtin_ctz(flMap); // both words are non-zero here
        slMap = control->slBitmap[fl];
    }
    const int sl = __builtin_ctz(slMap);
    return {control->blocks[fl][sl], fl, sl};
}

// Hands out a free block already taken off its list, splitting off the tail beyond
// `size` as a free block when it can hold one. The block was free, so its successor
// already knows a free predecessor: the tail only takes its place there.
TLSF_INLINE void* UseBlock(Control* control, BlockHeader* block, size_t size)
{
    size_t blockSize = BlockSize(block);
    BlockHeader* next = BlockNext(block);
    if (blockSize >= size + sizeof(BlockHeader)) {
        BlockHeader* remaining = OffsetToBlock(BlockToPtr(block), static_cast<ptrdiff_t>(size - kBlockOverhead));
        remaining->size = (blockSize - size - kBlockOverhead) | kFreeBit;
        next->prevPhysical = remaining;
        block->size = size | (block->size & kPrevFreeBit);
        BlockInsert(control, remaining);
    } else {
        SetUsed(block);
        SetPrevUsed(next);
    }
    return BlockToPtr(block);
}

// The same for a block still on its list at (fl, sl): a tail of the same class takes
// the block's place in the list.
TLSF_INLINE void* UseListedBlock(Control* control, BlockHeader* block, int fl, int sl, size_t size)
{
    const size_t field = block->size;
    const size_t blockSize = field & ~(kFreeBit | kPrevFreeBit);
    if (blockSize >= size + sizeof(BlockHeader)) {
        BlockHeader* next = OffsetToBlock(BlockToPtr(block), static_cast<ptrdiff_t>(blockSize - kBlockOverhead));
        BlockHeader* remaining = OffsetToBlock(BlockToPtr(block), static_cast<ptrdiff_t>(size - kBlockOverhead));
        const size_t remainingSize = blockSize - size - kBlockOverhead;
        remaining->size = remainingSize | kFreeBit;
        next->prevPhysical = remaining;
        block->size = size | (field & kPrevFreeBit);
        const Mapping tail = MapSize(remainingSize);
        if (tail.fl == fl && tail.sl == sl) {
            ReplaceFreeBlock(control, block, remaining, fl, sl);
        } else {
            RemoveFreeBlock(control, block, fl, sl);
            InsertFreeBlock(control, remaining, tail.fl, tail.sl);
        }
    } else {
        BlockHeader* next = BlockNext(block);
        RemoveFreeBlock(control, block, fl, sl);
        SetUsed(block);
        SetPrevUsed(next);
    }
    return BlockToPtr(block);
}

// Blocks asked for with an alignment above the granularity are split so that the
// block after them starts on a 16-byte user pointer (8 more bytes when needed). The
// memory manager asks for 16 at least, so the free blocks of such a heap stay aligned
// and its requests are served from the head of their class without a leading gap.
constexpr size_t kKeptAlignment = 16;
TLSF_INLINE size_t KeepNextAligned(const BlockHeader* block, size_t size)
{
    uintptr_t next = reinterpret_cast<uintptr_t>(BlockToPtr(block)) + size + kBlockOverhead;
    return size + (next & (kKeptAlignment - 1));
}

TLSF_INLINE bool IsAlignedTo(const void* ptr, size_t align)
{
    uintptr_t value = reinterpret_cast<uintptr_t>(ptr);
    return (align & (align - 1)) == 0 ? (value & (align - 1)) == 0 : value % align == 0;
}

// The aligned request whose class had no suitably aligned first block: a block large
// enough to split a leading gap off (out of line, rarely taken).
void* MemalignWithGap(Control* control, size_t align, size_t adjust);

TLSF_INLINE void* Memalign(tlsf_t tlsf, size_t align, size_t size)
{
    Control* control = static_cast<Control*>(tlsf);
    size_t adjust = AdjustRequestSize(size);
    if (adjust == 0)
        return nullptr;
    const FreeBlock found = FindFree(control, adjust);
    if (found.block == nullptr)
        return nullptr; // no larger class either, whatever the alignment
    BlockHeader* const block = found.block;
    const int fl = found.fl;
    const int sl = found.sl;
    if (align <= kAlignSize)
        return UseListedBlock(control, block, fl, sl, adjust);
    // The first block of the class the request maps to is usually aligned already.
    if (IsAlignedTo(BlockToPtr(block), align))
        return UseListedBlock(control, block, fl, sl, KeepNextAligned(block, adjust));
    // Otherwise a block large enough to split a leading gap off.
    return MemalignWithGap(control, align, adjust);
}

TLSF_INLINE void Free(tlsf_t tlsf, void* ptr)
{
    if (ptr == nullptr)
        return;
    Control* control = static_cast<Control*>(tlsf);
    BlockHeader* block = BlockFromPtr(ptr);
    BlockHeader* next = BlockNext(block);
    // A free neighbour merged in stays on its list when the merged block keeps its class.
    BlockHeader* listed = nullptr;
    int listedFl = 0, listedSl = 0;
    if (IsPrevFree(block)) {
        BlockHeader* prev = block->prevPhysical;
        listed = prev;
        MappingInsert(BlockSize(prev), listedFl, listedSl);
        prev->size += BlockSize(block) + kBlockOverhead;
        block = prev;
    }
    if (IsFree(next)) {
        if (listed != nullptr) {
            BlockRemove(control, next);
        } else {
            listed = next;
            MappingInsert(BlockSize(next), listedFl, listedSl);
        }
        block->size += BlockSize(next) + kBlockOverhead;
        next = BlockNext(block);
    }
    SetFree(block);
    next->prevPhysical = block;
    SetPrevFree(next);
    int fl, sl;
    MappingInsert(BlockSize(block), fl, sl);
    if (listed == nullptr) {
        InsertFreeBlock(control, block, fl, sl);
    } else if (fl == listedFl && sl == listedSl) {
        if (listed != block)
            ReplaceFreeBlock(control, listed, block, fl, sl);
    } else {
        RemoveFreeBlock(control, listed, listedFl, listedSl);
        InsertFreeBlock(control, block, fl, sl);
    }
}

} // namespace tlsfimpl
