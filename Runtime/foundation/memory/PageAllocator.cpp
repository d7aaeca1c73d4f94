#include "Runtime/foundation/memory/PageAllocator.h"

#include "Runtime/foundation/log/LogAssert.h"
#include "Runtime/foundation/memory/MemoryManager.h"
#include "Runtime/foundation/strings/SmallString.h"
#include "Runtime/foundation/utility/StringUtility.h"

namespace {
constexpr int64_t kMaxPageMemory = 0x10000000;
}

PageAllocator::PageAllocator(MemoryLabel label, const char* name)
    : m_Label(static_cast<uint32_t>(label)), m_Name(name), m_PageCount(0)
{
    for (std::atomic<void**>& block : m_Blocks)
        block.store(nullptr, std::memory_order_relaxed);
}

PageAllocator::~PageAllocator()
{
    for (std::atomic<void**>& block : m_Blocks) {
        void** table = block.load(std::memory_order_acquire);
        if (table != nullptr)
            LabelledFree(table, static_cast<MemoryLabel>(m_Label));
    }
}

void** PageAllocator::PageBlock(int32_t block)
{
    void** table = m_Blocks[block].load(std::memory_order_acquire);
    if (table != nullptr)
        return table;
    // Jobs filling the first pages of a block race to make it: one table wins, the others
    // are given back. Its slots are written before they are read, so it is not cleared.
    void** made = static_cast<void**>(LabelledMallocWithOptions(kPagesPerBlock * sizeof(void*), alignof(void*),
                                                                static_cast<MemoryLabel>(m_Label), 0, "", __LINE__));
    if (m_Blocks[block].compare_exchange_strong(table, made, std::memory_order_acq_rel, std::memory_order_acquire))
        return made;
    LabelledFree(made, static_cast<MemoryLabel>(m_Label));
    return table;
}

void* PageAllocator::AllocatePage(size_t size)
{
    int32_t index = m_PageCount.fetch_add(1);
    if (index >= kMaxPages) {
        SmallString maximum = ByteSizeToText(kMaxPageMemory);
        ReportLogMessageFormat(kLogModeError | kLogModeFatal, 0, __LINE__,
                               "%s Page Allocator out of memory. Maximum allowed memory: %s", m_Name, maximum.c_str());
        return nullptr;
    }
    void** table = PageBlock(index / kPagesPerBlock);
    void* page = LabelledMallocWithOptions(size, 128, static_cast<MemoryLabel>(m_Label), 0, "", __LINE__);
    table[index % kPagesPerBlock] = page;
    return page;
}

void PageAllocator::FreeAllPages()
{
    int32_t count = m_PageCount.load();
    if (count > kMaxPages)
        count = kMaxPages;
    // Every index below the count was handed out, so its block exists.
    for (int32_t i = 0; i < count; ++i) {
        void** table = m_Blocks[i / kPagesPerBlock].load(std::memory_order_acquire);
        LabelledFree(table[i % kPagesPerBlock], static_cast<MemoryLabel>(m_Label));
        table[i % kPagesPerBlock] = nullptr;
    }
    m_PageCount.store(0);
}

int32_t PageAllocator::GetPageCount() const
{
    int32_t count = m_PageCount.load();
    return count > kMaxPages ? kMaxPages : count;
}

void PageBuffer::Start(PageAllocator& pageAllocator)
{
    allocator = &pageAllocator;
    NewPage(static_cast<uint32_t>(PageAllocator::kDefaultPageSize));
}

void PageBuffer::NewPage(uint32_t size)
{
    page = static_cast<char*>(allocator->AllocatePage(size));
    used = 0;
    capacity = page != nullptr ? size : 0;
}

void PageBuffer::Clear()
{
    page = nullptr;
    used = 0;
    capacity = 0;
    allocator = nullptr;
}
