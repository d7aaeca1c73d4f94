#include "Runtime/foundation/memory/Tlsf.h"

#include <cstdio>
#include <cstring>

#include "Runtime/foundation/memory/TlsfInline.h"

using namespace tlsfimpl;

namespace {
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

void* tlsfimpl::MemalignWithGap(Control* control, size_t align, size_t adjust)
{
    if (adjust > kBlockSizeMax - align - kGapMinimum)
        return nullptr;
    const FreeBlock found = FindFree(control, AlignUp(adjust + align + kGapMinimum, align));
    BlockHeader* block = found.block;
    if (block == nullptr)
        return nullptr;
    RemoveFreeBlock(control, block, found.fl, found.sl);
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
    return UseBlock(control, block, KeepNextAligned(block, adjust));
}

void* tlsf_memalign(tlsf_t tlsf, size_t align, size_t size)
{
    return Memalign(tlsf, align, size);
}

void tlsf_free(tlsf_t tlsf, void* ptr)
{
    Free(tlsf, ptr);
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
    TrimUsed(control, block, align > kAlignSize ? KeepNextAligned(block, adjust) : adjust);
    return ptr;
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
