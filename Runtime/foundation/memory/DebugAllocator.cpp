#include "Runtime/foundation/memory/DebugAllocator.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstring>

namespace {
// The 16 bytes before a user pointer.
struct Header
{
    uint64_t size;
    uint16_t offset; // from the mapping start to the user pointer
    uint16_t slack;  // mapping length minus size
    uint32_t marker;
};
static_assert(sizeof(Header) == 16, "debug allocation header");

constexpr int kMappingAttempts = 33;

const Header* HeaderOf(const void* ptr)
{
    return reinterpret_cast<const Header*>(static_cast<const char*>(ptr) - sizeof(Header));
}
} // namespace

DebugAllocator::DebugAllocator(const char* name)
    : BaseAllocator(name), m_PageSize(static_cast<size_t>(getpagesize())), m_GuardMode(kGuardInaccessible),
      m_NextAddress(0)
{
    // Start just past a page the system picks, so mappings climb from there.
    void* page = mmap(nullptr, m_PageSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (page != MAP_FAILED) {
        m_NextAddress.store(reinterpret_cast<uint64_t>(page) + m_PageSize);
        munmap(page, m_PageSize);
    }
}

void* DebugAllocator::Allocate(size_t size, size_t align)
{
    if (align == 0)
        align = 1;
    if (size > SIZE_MAX / 4)
        return nullptr;
    size_t length = (size + align + 2 * m_PageSize + 15) / m_PageSize * m_PageSize;
    char* mapping = nullptr;
    for (int attempt = 0; attempt < kMappingAttempts; ++attempt) {
        uint64_t stride = length + (static_cast<uint64_t>(m_PageSize) << attempt);
        uint64_t hint = m_NextAddress.fetch_add(stride);
        void* result =
            mmap(reinterpret_cast<void*>(hint), length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (result == MAP_FAILED)
            return nullptr;
        if (reinterpret_cast<uint64_t>(result) >= hint) {
            mapping = static_cast<char*>(result);
            break;
        }
        // Below the hint: addresses must never be reused.
        munmap(result, length);
    }
    if (mapping == nullptr)
        return nullptr;

    char* end = mapping + length;
    char* guard = end - m_PageSize;
    if (m_GuardMode == kGuardInaccessible) {
        mprotect(guard, m_PageSize, PROT_NONE);
        madvise(guard, m_PageSize, MADV_DONTNEED);
    } else if (m_GuardMode == kGuardReadOnly) {
        mprotect(guard, m_PageSize, PROT_READ);
    }

    uintptr_t user = (reinterpret_cast<uintptr_t>(guard) - size) / align * align;
    char* ptr = reinterpret_cast<char*>(user);
    Header header;
    header.size = size;
    header.offset = static_cast<uint16_t>(ptr - mapping);
    header.slack = static_cast<uint16_t>(length - size);
    header.marker = kMarker;
    std::memcpy(ptr - sizeof(Header), &header, sizeof(header));

    MutexAutoLock lock(m_Mutex);
    m_TotalAllocatedBytes += size;
    m_BookKeepingMemoryUsage += length - size;
    m_NumAllocations++;
    m_TotalReservedBytes += length;
    UpdatePeak();
    return ptr;
}

void DebugAllocator::Deallocate(void* ptr)
{
    if (ptr == nullptr)
        return;
    Header header;
    std::memcpy(&header, HeaderOf(ptr), sizeof(header));
    size_t length = header.size + header.slack;
    {
        MutexAutoLock lock(m_Mutex);
        m_TotalAllocatedBytes -= header.size;
        m_BookKeepingMemoryUsage -= length - header.size;
        m_NumAllocations--;
        m_TotalReservedBytes -= length;
    }
    munmap(static_cast<char*>(ptr) - header.offset, length);
}

void* DebugAllocator::Reallocate(void* ptr, size_t size, size_t align)
{
    void* moved = Allocate(size, align);
    if (ptr == nullptr || moved == nullptr)
        return moved;
    size_t oldSize = GetPtrSize(ptr);
    std::memcpy(moved, ptr, oldSize < size ? oldSize : size);
    Deallocate(ptr);
    return moved;
}

bool DebugAllocator::Contains(const void* ptr) const
{
    if (ptr == nullptr)
        return false;
    uint32_t marker;
    std::memcpy(&marker, static_cast<const char*>(ptr) - 4, sizeof(marker));
    return marker == kMarker;
}

size_t DebugAllocator::GetPtrSize(const void* ptr) const
{
    return static_cast<size_t>(HeaderOf(ptr)->size);
}
