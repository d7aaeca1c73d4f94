// Large pages for data filled from several jobs and freed all at once. Jobs take pages
// concurrently; freeing happens when no job uses them.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "Runtime/foundation/memory/MemoryLabels.h"

class PageAllocator
{
public:
    static constexpr int32_t kMaxPages = 8192;
    static constexpr size_t kDefaultPageSize = 0x8000;

    PageAllocator(MemoryLabel label, const char* name);
    ~PageAllocator();
    PageAllocator(const PageAllocator&) = delete;
    PageAllocator& operator=(const PageAllocator&) = delete;

    // A page of `size` bytes (128-aligned), or null with a log once the table is full.
    void* AllocatePage(size_t size);
    void FreeAllPages();
    int32_t GetPageCount() const;

private:
    // The page table in blocks made when a page first lands in them: an allocator that takes
    // a few pages (a camera's render nodes, every frame) neither makes nor clears the whole
    // table. A block is published once, by compare-and-swap, and kept until destruction.
    static constexpr int32_t kPagesPerBlock = 128;
    static constexpr int32_t kBlockCount = kMaxPages / kPagesPerBlock;
    void** PageBlock(int32_t block);

    uint32_t m_Label;
    const char* m_Name;
    std::atomic<void**> m_Blocks[kBlockCount];
    std::atomic<int32_t> m_PageCount;
};

// Writes into pages of a page allocator; belongs to one thread.
struct PageBuffer
{
    char* page = nullptr;
    uint32_t used = 0;
    uint32_t capacity = 0;
    PageAllocator* allocator = nullptr;

    // Takes a first page of the default size.
    void Start(PageAllocator& pageAllocator);
    // Takes a page of `size` bytes and starts filling it.
    void NewPage(uint32_t size);
    void Clear();
};
