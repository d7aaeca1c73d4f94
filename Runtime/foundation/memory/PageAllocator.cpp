#include "Runtime/foundation/memory/PageAllocator.h"

#include "Runtime/foundation/log/LogAssert.h"
#include "Runtime/foundation/memory/MemoryManager.h"
#include "Runtime/foundation/strings/SmallString.h"
#include "Runtime/foundation/utility/StringUtility.h"

namespace {
constexpr int64_t kMaxPageMemory = 0x10000000;
}

PageAllocator::PageAllocator(MemoryLabel label, const char* name)
    : m_Label(static_cast<uint32_t>(label)), m_Name(name), m_Pages(), m_PageCount(0)
{
}

PageAllocator::~PageAllocator() {}

void* PageAllocator::AllocatePage(size_t size)
{
    int32_t index = m_PageCount.fetch_add(1);
    if (index >= kMaxPages) {
        SmallString maximum = ByteSizeToText(kMaxPageMemory);
        ReportLogMessageFormat(kLogModeError | kLogModeFatal, 0, __LINE__,
                               "%s Page Allocator out of memory. Maximum allowed memory: %s", m_Name, maximum.c_str());
        return nullptr;
    }
    void* page = LabelledMallocWithOptions(size, 128, static_cast<MemoryLabel>(m_Label), 0, "", __LINE__);
    m_Pages[index] = page;
    return page;
}

void PageAllocator::FreeAllPages()
{
    int32_t count = m_PageCount.load();
    if (count > kMaxPages)
        count = kMaxPages;
    for (int32_t i = 0; i < count; ++i) {
        LabelledFree(m_Pages[i], static_cast<MemoryLabel>(m_Label));
        m_Pages[i] = nullptr;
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
