#include "Runtime/foundation/strings/EngineString.h"

#include <cstring>
#include <stdexcept>

#include "Runtime/foundation/memory/MemoryManager.h"

static_assert(sizeof(EngineString) == 24, "EngineString is 24 bytes");
static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "byte 23 must be the top byte of the allocation size");

namespace {
constexpr size_t kLargeCapacity = 0x3FFFFFE7;

void CheckLength(size_t length, size_t maxLength)
{
    if (length > maxLength)
        throw std::length_error("EngineString too long");
}

// Allocation size for growing a string of capacity oldCapacity to hold `length` characters.
size_t GrowAllocationSize(size_t oldCapacity, size_t length, size_t maxLength)
{
    size_t allocation;
    if (oldCapacity >= kLargeCapacity)
        allocation = maxLength;
    else {
        size_t requested = length > 2 * oldCapacity ? length : 2 * oldCapacity;
        allocation = requested < 23 ? 23 : (requested + 16) & ~size_t(15);
    }
    // The block always holds the text and its NUL.
    if (allocation < length + 1)
        allocation = length + 1;
    return allocation;
}
} // namespace

template <MemoryLabel kLabel> BasicEngineString<kLabel>::BasicEngineString(const char* text)
{
    InitEmpty();
    Assign(text);
}

template <MemoryLabel kLabel> BasicEngineString<kLabel>::BasicEngineString(const char* text, size_t length)
{
    InitEmpty();
    Assign(text, length);
}

template <MemoryLabel kLabel> BasicEngineString<kLabel>::BasicEngineString(const BasicEngineString& other)
{
    InitEmpty();
    Assign(other.data(), other.size());
}

template <MemoryLabel kLabel> BasicEngineString<kLabel>::BasicEngineString(BasicEngineString&& other) noexcept
{
    std::memcpy(m_Inline, other.m_Inline, sizeof(m_Inline));
    other.InitEmpty();
}

template <MemoryLabel kLabel> BasicEngineString<kLabel>::~BasicEngineString()
{
    ReleaseHeap();
}

template <MemoryLabel kLabel>
BasicEngineString<kLabel>& BasicEngineString<kLabel>::operator=(const BasicEngineString& other)
{
    if (this != &other)
        Assign(other.data(), other.size());
    return *this;
}

template <MemoryLabel kLabel>
BasicEngineString<kLabel>& BasicEngineString<kLabel>::operator=(BasicEngineString&& other) noexcept
{
    if (this != &other) {
        ReleaseHeap();
        std::memcpy(m_Inline, other.m_Inline, sizeof(m_Inline));
        other.InitEmpty();
    }
    return *this;
}

template <MemoryLabel kLabel> BasicEngineString<kLabel>& BasicEngineString<kLabel>::operator=(const char* text)
{
    return Assign(text);
}

template <MemoryLabel kLabel> void BasicEngineString<kLabel>::ReleaseHeap()
{
    if (IsHeap()) {
        VORLA_FREE(kLabel, m_Heap.data);
        InitEmpty();
    }
}

template <MemoryLabel kLabel> void BasicEngineString<kLabel>::SetLength(size_t length)
{
    if (IsHeap()) {
        m_Heap.length = length;
        m_Heap.data[length] = '\0';
    } else {
        m_Inline[length] = '\0';
        m_Inline[23] = static_cast<char>(length);
    }
}

template <MemoryLabel kLabel>
char* BasicEngineString<kLabel>::AllocateForGrowth(size_t length, size_t& allocation) const
{
    CheckLength(length, kMaxLength);
    if (!IsHeap() && size() == 0)
        allocation = (length + 16) & ~size_t(15); // first text of an empty string: no doubling
    else
        allocation = GrowAllocationSize(capacity(), length, kMaxLength);
    return static_cast<char*>(VORLA_MALLOC_ALIGNED(kLabel, allocation, 16));
}

template <MemoryLabel kLabel> void BasicEngineString<kLabel>::Adopt(char* block, size_t allocation, size_t length)
{
    ReleaseHeap();
    m_Heap.data = block;
    m_Heap.allocation = allocation | kHeapBit;
    SetLength(length);
}

template <MemoryLabel kLabel>
BasicEngineString<kLabel>& BasicEngineString<kLabel>::Assign(const char* text, size_t length)
{
    if (length <= capacity()) {
        if (length != 0)
            std::memmove(data(), text, length);
        SetLength(length);
        return *this;
    }
    size_t allocation;
    char* block = AllocateForGrowth(length, allocation);
    std::memcpy(block, text, length); // copied before the old block goes: text may lie inside it
    Adopt(block, allocation, length);
    return *this;
}

template <MemoryLabel kLabel> BasicEngineString<kLabel>& BasicEngineString<kLabel>::Assign(const char* text)
{
    return Assign(text, text ? std::strlen(text) : 0);
}

template <MemoryLabel kLabel>
BasicEngineString<kLabel>& BasicEngineString<kLabel>::Append(const char* text, size_t length)
{
    size_t oldLength = size();
    CheckLength(length, kMaxLength - oldLength);
    size_t newLength = oldLength + length;
    if (newLength <= capacity()) {
        if (length != 0)
            std::memmove(data() + oldLength, text, length);
        SetLength(newLength);
        return *this;
    }
    size_t allocation;
    char* block = AllocateForGrowth(newLength, allocation);
    std::memcpy(block, data(), oldLength);
    std::memcpy(block + oldLength, text, length);
    Adopt(block, allocation, newLength);
    return *this;
}

template <MemoryLabel kLabel> BasicEngineString<kLabel>& BasicEngineString<kLabel>::Append(const char* text)
{
    return Append(text, text ? std::strlen(text) : 0);
}

template <MemoryLabel kLabel> BasicEngineString<kLabel>& BasicEngineString<kLabel>::Append(size_t count, char c)
{
    size_t oldLength = size();
    reserve(oldLength + count);
    std::memset(data() + oldLength, c, count);
    SetLength(oldLength + count);
    return *this;
}

template <MemoryLabel kLabel> void BasicEngineString<kLabel>::reserve(size_t newCapacity)
{
    if (newCapacity <= capacity())
        return;
    size_t oldLength = size();
    size_t allocation;
    char* block = AllocateForGrowth(newCapacity, allocation);
    std::memcpy(block, data(), oldLength);
    Adopt(block, allocation, oldLength);
}

template <MemoryLabel kLabel> void BasicEngineString<kLabel>::resize(size_t newLength, char c)
{
    size_t oldLength = size();
    if (newLength <= oldLength)
        SetLength(newLength);
    else
        Append(newLength - oldLength, c);
}

template <MemoryLabel kLabel>
BasicEngineString<kLabel> BasicEngineString<kLabel>::Concat(const BasicEngineString& a, const char* b)
{
    BasicEngineString result(a);
    result.Append(b);
    return result;
}

template <MemoryLabel kLabel>
BasicEngineString<kLabel> BasicEngineString<kLabel>::Concat(const char* a, const BasicEngineString& b)
{
    BasicEngineString result(a);
    result.Append(b.data(), b.size());
    return result;
}

template <MemoryLabel kLabel>
BasicEngineString<kLabel> BasicEngineString<kLabel>::Concat(const BasicEngineString& a, const BasicEngineString& b)
{
    BasicEngineString result(a);
    result.Append(b.data(), b.size());
    return result;
}

template <MemoryLabel kLabel> bool BasicEngineString<kLabel>::Equals(const char* text, size_t length) const
{
    return size() == length && std::memcmp(data(), text, length) == 0;
}

template <MemoryLabel kLabel> bool BasicEngineString<kLabel>::Equals(const char* text) const
{
    return Equals(text ? text : "", text ? std::strlen(text) : 0);
}

template <MemoryLabel kLabel> int BasicEngineString<kLabel>::Compare(const char* text, size_t length) const
{
    size_t own = size();
    size_t common = own < length ? own : length;
    int c = common ? std::memcmp(data(), text, common) : 0;
    if (c != 0)
        return c < 0 ? -1 : 1;
    return own < length ? -1 : (own > length ? 1 : 0);
}

template <MemoryLabel kLabel> int BasicEngineString<kLabel>::Compare(const char* text) const
{
    return Compare(text ? text : "", text ? std::strlen(text) : 0);
}

template <MemoryLabel kLabel> size_t BasicEngineString<kLabel>::find(char c, size_t from) const
{
    size_t n = size();
    if (from >= n)
        return npos;
    const void* hit = std::memchr(data() + from, c, n - from);
    return hit ? static_cast<const char*>(hit) - data() : npos;
}

template <MemoryLabel kLabel> size_t BasicEngineString<kLabel>::find(const char* text, size_t from) const
{
    size_t n = size();
    size_t m = std::strlen(text);
    if (from > n || m > n - from)
        return npos;
    const char* d = data();
    for (size_t i = from; i + m <= n; ++i)
        if (std::memcmp(d + i, text, m) == 0)
            return i;
    return npos;
}

template <MemoryLabel kLabel> size_t BasicEngineString<kLabel>::rfind(char c, size_t from) const
{
    size_t n = size();
    if (n == 0)
        return npos;
    size_t i = from < n ? from : n - 1;
    const char* d = data();
    for (;; --i) {
        if (d[i] == c)
            return i;
        if (i == 0)
            return npos;
    }
}

template <MemoryLabel kLabel>
BasicEngineString<kLabel> BasicEngineString<kLabel>::substr(size_t from, size_t count) const
{
    size_t n = size();
    if (from > n)
        from = n;
    if (count > n - from)
        count = n - from;
    return BasicEngineString(data() + from, count);
}

template class BasicEngineString<kMemLabelString>;
template class BasicEngineString<kMemLabelTempAlloc>;
template class BasicEngineString<kMemLabelFile>;
