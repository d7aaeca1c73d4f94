// Two-level segregated fit: 8-byte granularity, 32 second-level classes per
// first-level class, first-level shift 8 (blocks below 256 bytes share first-level
// class 0), 25 first-level classes (blocks up to 2^32 bytes).
#include "Runtime/foundation/memory/Tlsf.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

namespace {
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

int FindFirstSet(uint32_t word)
{
    return word != 0 ? __builtin_ctz(word) : -1;
}

int FindLastSet(size_t size)
{
    return size != 0 ? 63 - __builtin_clzll(size) : -1;
}

size_t BlockSize(const BlockHeader* block)
{
    return block->size & ~(kFreeBit | kPrevFreeBit);
}
void SetBlockSize(BlockHeader* block, size_t size)
{
    block->size = size | (block->size & (kFreeBit | kPrevFreeBit));
}
bool IsLast(const BlockHeader* block)
{
    return BlockSize(block) == 0;
}
bool IsFree(const BlockHeader* block)
{
    return (block->size & kFreeBit) != 0;
}
void SetFree(BlockHeader* block)
{
    block->size |= kFreeBit;
}
void SetUsed(BlockHeader* block)
{
    block->size &= ~kFreeBit;
}
bool IsPrevFree(const BlockHeader* block)
{
    return (block->size & kPrevFreeBit) != 0;
}
void SetPrevFree(BlockHeader* block)
{
    block->size |= kPrevFreeBit;
}
void SetPrevUsed(BlockHeader* block)
{
    block->size &= ~kPrevFreeBit;
}

BlockHeader* BlockFromPtr(const void* ptr)
{
    return reinterpret_cast<BlockHeader*>(const_cast<char*>(static_cast<const char*>(ptr)) - kBlockStartOffset);
}
void* BlockToPtr(const BlockHeader* block)
{
    return const_cast<char*>(reinterpret_cast<const char*>(block)) + kBlockStartOffset;
}
BlockHeader* OffsetToBlock(const void* ptr, ptrdiff_t offset)
{
    return reinterpret_cast<BlockHeader*>(const_cast<char*>(static_cast<const char*>(ptr)) + offset);
}
BlockHeader* BlockNext(const BlockHeader* block)
{
    return OffsetToBlock(BlockToPtr(block), static_cast<ptrdiff_t>(BlockSize(block) - kBlockOverhead));
}
BlockHeader* LinkNext(BlockHeader* block)
{
    BlockHeader* next = BlockNext(block);
    next->prevPhysical = block;
    return next;
}
void MarkAsFree(BlockHeader* block)
{
    BlockHeader* next = LinkNext(block);
    SetPrevFree(next);
    SetFree(block);
}
void MarkAsUsed(BlockHeader* block)
{
    BlockHeader* next = BlockNext(block);
    SetPrevUsed(next);
    SetUsed(block);
}

size_t AlignUp(size_t value, size_t align)
{
    // Alignments are nearly always powers of two: mask instead of dividing.
    if ((align & (align - 1)) == 0)
        return (value + align - 1) & ~(align - 1);
    return (value + align - 1) / align * align;
}
uintptr_t AlignPtr(uintptr_t value, size_t align)
{
    return AlignUp(value, align);
}

// Rounded to the granularity with the minimum block size; 0 when impossible.
size_t AdjustRequestSize(size_t size)
{
    if (size == 0 || size > kBlockSizeMax - kAlignSize)
        return 0;
    size_t aligned = AlignUp(size, kAlignSize);
    if (aligned >= kBlockSizeMax)
        return 0;
    return aligned < kBlockSizeMin ? kBlockSizeMin : aligned;
}

void MappingInsert(size_t size, int& fl, int& sl)
{
    if (size < kSmallBlockSize) {
        fl = 0;
        sl = static_cast<int>(size) / static_cast<int>(kSmallBlockSize / kSlIndexCount);
    } else {
        fl = FindLastSet(size);
        sl = static_cast<int>(size >> (fl - kSlIndexCountLog2)) ^ (1 << kSlIndexCountLog2);
        fl -= kFlIndexShift - 1;
    }
}

// Rounds the request up so that every block of the found class is large enough.
void MappingSearch(size_t size, int& fl, int& sl)
{
    if (size >= kSmallBlockSize)
        size += (size_t(1) << (FindLastSet(size) - kSlIndexCountLog2)) - 1;
    MappingInsert(size, fl, sl);
}

BlockHeader* SearchSuitableBlock(Control* control, int& fl, int& sl)
{
    uint32_t slMap = control->slBitmap[fl] & (~0u << sl);
    if (slMap == 0) {
        uint32_t flMap = fl + 1 < 32 ? control->flBitmap & (~0u << (fl + 1)) : 0;
        if (flMap == 0)
            return nullptr;
        fl = FindFirstSet(flMap);
        slMap = control->slBitmap[fl];
    }
    sl = FindFirstSet(slMap);
    return control->blocks[fl][sl];
}

void RemoveFreeBlock(Control* control, BlockHeader* block, int fl, int sl)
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

void InsertFreeBlock(Control* control, BlockHeader* block, int fl, int sl)
{
    BlockHeader* current = control->blocks[fl][sl];
    block->nextFree = current;
    block->prevFree = &control->nullBlock;
    current->prevFree = block;
    control->blocks[fl][sl] = block;
    control->flBitmap |= 1u << fl;
    control->slBitmap[fl] |= 1u << sl;
}

void BlockRemove(Control* control, BlockHeader* block)
{
    int fl, sl;
    MappingInsert(BlockSize(block), fl, sl);
    RemoveFreeBlock(control, block, fl, sl);
}

void BlockInsert(Control* control, BlockHeader* block)
{
    int fl, sl;
    MappingInsert(BlockSize(block), fl, sl);
    InsertFreeBlock(control, block, fl, sl);
}

bool BlockCanSplit(const BlockHeader* block, size_t size)
{
    return BlockSize(block) >= sizeof(BlockHeader) + size;
}

BlockHeader* BlockSplit(BlockHeader* block, size_t size)
{
    BlockHeader* remaining = OffsetToBlock(BlockToPtr(block), static_cast<ptrdiff_t>(size - kBlockOverhead));
    size_t remainingSize = BlockSize(block) - (size + kBlockOverhead);
    remaining->size = remainingSize;
    SetBlockSize(block, size);
    MarkAsFree(remaining);
    return remaining;
}

BlockHeader* BlockAbsorb(BlockHeader* prev, BlockHeader* block)
{
    prev->size += BlockSize(block) + kBlockOverhead;
    LinkNext(prev);
    return prev;
}

BlockHeader* MergePrev(Control* control, BlockHeader* block)
{
    if (IsPrevFree(block)) {
        BlockHeader* prev = block->prevPhysical;
        BlockRemove(control, prev);
        block = BlockAbsorb(prev, block);
    }
    return block;
}

BlockHeader* MergeNext(Control* control, BlockHeader* block)
{
    BlockHeader* next = BlockNext(block);
    if (IsFree(next)) {
        BlockRemove(control, next);
        block = BlockAbsorb(block, next);
    }
    return block;
}

void TrimFree(Control* control, BlockHeader* block, size_t size)
{
    if (BlockCanSplit(block, size)) {
        BlockHeader* remaining = BlockSplit(block, size);
        LinkNext(block);
        SetPrevFree(remaining);
        BlockInsert(control, remaining);
    }
}

void TrimUsed(Control* control, BlockHeader* block, size_t size)
{
    if (BlockCanSplit(block, size)) {
        BlockHeader* remaining = BlockSplit(block, size);
        SetPrevUsed(remaining);
        remaining = MergeNext(control, remaining);
        BlockInsert(control, remaining);
    }
}

BlockHeader* TrimFreeLeading(Control* control, BlockHeader* block, size_t size)
{
    BlockHeader* remaining = block;
    if (BlockCanSplit(block, size)) {
        remaining = BlockSplit(block, size - kBlockOverhead);
        SetPrevFree(remaining);
        LinkNext(block);
        BlockInsert(control, block);
    }
    return remaining;
}

BlockHeader* LocateFree(Control* control, size_t size)
{
    if (size == 0)
        return nullptr;
    int fl, sl;
    MappingSearch(size, fl, sl);
    if (fl >= kFlIndexCount)
        return nullptr;
    BlockHeader* block = SearchSuitableBlock(control, fl, sl);
    if (block == nullptr)
        return nullptr;
    RemoveFreeBlock(control, block, fl, sl);
    return block;
}

void* PrepareUsed(Control* control, BlockHeader* block, size_t size)
{
    if (block == nullptr)
        return nullptr;
    TrimFree(control, block, size);
    MarkAsUsed(block);
    return BlockToPtr(block);
}

BlockHeader* FirstBlock(Control* control)
{
    return OffsetToBlock(reinterpret_cast<char*>(control) + kTlsfControlSize, -static_cast<ptrdiff_t>(kBlockOverhead));
}

void DefaultWalker(void* ptr, size_t size, int used, void*)
{
    std::printf("\t%p %s size: %x (%p)\n", ptr, used ? "used" : "free", static_cast<unsigned>(size),
                static_cast<void*>(BlockFromPtr(ptr)));
}
} // namespace

tlsf_t tlsf_create(void* memory, size_t bytes)
{
    constexpr size_t kPoolOverhead = 2 * kBlockOverhead;
    size_t poolBytes =
        bytes >= kTlsfControlSize + kPoolOverhead ? (bytes - kTlsfControlSize - kPoolOverhead) & ~(kAlignSize - 1) : 0;
    if (poolBytes < kBlockSizeMin || poolBytes > kBlockSizeMax) {
        std::printf("tlsf_create: Pool size must be at least %d bytes.\n", static_cast<int>(kTlsfMinimumPoolBytes));
        return nullptr;
    }

    Control* control = static_cast<Control*>(memory);
    control->nullBlock.prevPhysical = nullptr;
    control->nullBlock.size = 0;
    control->nullBlock.nextFree = &control->nullBlock;
    control->nullBlock.prevFree = &control->nullBlock;
    control->flBitmap = 0;
    for (int i = 0; i < kFlIndexCount; ++i) {
        control->slBitmap[i] = 0;
        for (int j = 0; j < kSlIndexCount; ++j)
            control->blocks[i][j] = &control->nullBlock;
    }

    // The first block's previous-physical field overlaps the end of the control
    // structure; it is never read because the first block never has a free predecessor.
    BlockHeader* block = FirstBlock(control);
    block->size = poolBytes | kFreeBit;
    BlockInsert(control, block);

    // A zero-size used sentinel ends the pool.
    BlockHeader* sentinel = LinkNext(block);
    sentinel->size = kPrevFreeBit;
    return control;
}

void tlsf_destroy(tlsf_t) {}

void* tlsf_memalign(tlsf_t tlsf, size_t align, size_t size)
{
    Control* control = static_cast<Control*>(tlsf);
    size_t adjust = AdjustRequestSize(size);
    if (adjust == 0)
        return nullptr;
    if (align == 0)
        align = kAlignSize;

    size_t searchSize = adjust;
    if (align > kAlignSize) {
        if (adjust > kBlockSizeMax - align - kGapMinimum)
            return nullptr;
        searchSize = AlignUp(adjust + align + kGapMinimum, align);
    }
    BlockHeader* block = LocateFree(control, searchSize);
    if (block != nullptr && align > kAlignSize) {
        uintptr_t ptr = reinterpret_cast<uintptr_t>(BlockToPtr(block));
        uintptr_t aligned = AlignPtr(ptr, align);
        size_t gap = aligned - ptr;
        // A leading gap must be able to hold a free block header.
        if (gap != 0 && gap < kGapMinimum) {
            size_t gapRemain = kGapMinimum - gap;
            size_t offset = gapRemain > align ? gapRemain : align;
            aligned = AlignPtr(aligned + offset, align);
            gap = aligned - ptr;
        }
        if (gap != 0)
            block = TrimFreeLeading(control, block, gap);
    }
    return PrepareUsed(control, block, adjust);
}

void tlsf_free(tlsf_t tlsf, void* ptr)
{
    if (ptr == nullptr)
        return;
    Control* control = static_cast<Control*>(tlsf);
    BlockHeader* block = BlockFromPtr(ptr);
    MarkAsFree(block);
    block = MergePrev(control, block);
    block = MergeNext(control, block);
    BlockInsert(control, block);
}

void* tlsf_realloc(tlsf_t tlsf, void* ptr, size_t align, size_t size)
{
    Control* control = static_cast<Control*>(tlsf);
    if (ptr != nullptr && size == 0) {
        tlsf_free(tlsf, ptr);
        return nullptr;
    }
    if (ptr == nullptr)
        return tlsf_memalign(tlsf, align, size);

    size_t adjust = AdjustRequestSize(size);
    if (adjust == 0)
        return nullptr;
    if (align == 0)
        align = kAlignSize;

    BlockHeader* block = BlockFromPtr(ptr);
    BlockHeader* next = BlockNext(block);
    size_t currentSize = BlockSize(block);
    size_t combined = currentSize + BlockSize(next) + kBlockOverhead;
    bool aligned = reinterpret_cast<uintptr_t>(ptr) % align == 0;

    if (!aligned || (adjust > currentSize && (!IsFree(next) || adjust > combined))) {
        void* moved = tlsf_memalign(tlsf, align, size);
        if (moved != nullptr) {
            std::memcpy(moved, ptr, currentSize < size ? currentSize : size);
            tlsf_free(tlsf, ptr);
        }
        return moved;
    }
    if (adjust > currentSize) {
        MergeNext(control, block);
        MarkAsUsed(block);
    }
    TrimUsed(control, block, adjust);
    return ptr;
}

size_t tlsf_block_size(const void* ptr)
{
    return ptr != nullptr ? BlockSize(BlockFromPtr(ptr)) : 0;
}

int tlsf_check(tlsf_t tlsf)
{
    Control* control = static_cast<Control*>(tlsf);
    int problems = 0;
    for (int i = 0; i < kFlIndexCount; ++i) {
        for (int j = 0; j < kSlIndexCount; ++j) {
            bool flBit = (control->flBitmap & (1u << i)) != 0;
            uint32_t slList = control->slBitmap[i];
            bool slBit = (slList & (1u << j)) != 0;
            BlockHeader* block = control->blocks[i][j];

            if (!flBit && slList != 0)
                ++problems; // second-level map set without its first-level bit
            if (!slBit) {
                if (block != &control->nullBlock)
                    ++problems; // list not empty but its bit is clear
                continue;
            }
            if (block == &control->nullBlock)
                ++problems; // bit set but list empty
            while (block != &control->nullBlock) {
                if (!IsFree(block))
                    ++problems;
                if (IsPrevFree(block))
                    ++problems; // free neighbours should have merged
                BlockHeader* next = BlockNext(block);
                if (IsFree(next) || !IsPrevFree(next))
                    ++problems;
                if (BlockSize(block) < kBlockSizeMin)
                    ++problems;
                int fl, sl;
                MappingInsert(BlockSize(block), fl, sl);
                if (fl != i || sl != j)
                    ++problems;
                block = block->nextFree;
            }
        }
    }
    return problems;
}

void tlsf_walk_pool(tlsf_t tlsf, tlsf_walker walker, void* user)
{
    if (walker == nullptr)
        walker = DefaultWalker;
    Control* control = static_cast<Control*>(tlsf);
    for (BlockHeader* block = FirstBlock(control); block != nullptr && !IsLast(block); block = BlockNext(block))
        walker(BlockToPtr(block), BlockSize(block), !IsFree(block), user);
}
