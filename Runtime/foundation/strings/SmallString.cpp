#include "Runtime/foundation/strings/SmallString.h"

#include <cstring>

#include "Runtime/foundation/memory/MemoryManager.h"

SmallString::SmallString(const char* text, MemoryLabel label) : SmallString(label)
{
    Assign(text);
}

SmallString::SmallString(const SmallString& other) : SmallString(other.m_Label)
{
    Assign(other.m_Data, other.size());
}

SmallString::SmallString(SmallString&& other) noexcept : SmallString(other.m_Label)
{
    *this = static_cast<SmallString&&>(other);
}

SmallString::~SmallString()
{
    FreeHeap();
}

SmallString& SmallString::operator=(const SmallString& other)
{
    if (this != &other)
        Assign(other.m_Data, other.size());
    return *this;
}

SmallString& SmallString::operator=(SmallString&& other) noexcept
{
    if (this == &other)
        return *this;
    if (other.IsInline() || other.m_Label != m_Label) {
        // Inline text lives inside the object; a block of another label stays with its owner.
        Assign(other.m_Data, other.size());
        return *this;
    }
    FreeHeap();
    m_Data = other.m_Data;
    m_Length = other.m_Length;
    m_Capacity = other.m_Capacity;
    other.UseInline();
    other.m_Length = 0;
    other.m_Inline[0] = '\0';
    return *this;
}

SmallString& SmallString::operator=(const char* text)
{
    Assign(text);
    return *this;
}

void SmallString::FreeHeap()
{
    if (OwnsHeap()) {
        VORLA_FREE(m_Label, m_Data);
        UseInline();
        m_Length = 0;
        m_Inline[0] = '\0';
    }
}

void SmallString::Reserve(size_t n)
{
    if (n < m_Length)
        n = static_cast<size_t>(m_Length);
    if (n <= capacity() && !IsBorrowed())
        return;
    size_t length = static_cast<size_t>(m_Length);
    if (n <= kInlineCapacity) {
        // Only borrowed text gets here: copy it into the inline buffer.
        const char* old = m_Data;
        UseInline();
        std::memmove(m_Inline, old, length);
        m_Inline[length] = '\0';
        return;
    }
    char* block = static_cast<char*>(VORLA_MALLOC_ALIGNED(m_Label, n + 1, 16));
    std::memcpy(block, m_Data, length);
    block[length] = '\0';
    FreeHeap();
    m_Data = block;
    m_Capacity = n;
    m_Length = length;
}

void SmallString::Assign(const char* text, size_t length)
{
    bool ownsText = !IsBorrowed();
    if (ownsText && text >= m_Data && text <= m_Data + m_Length) {
        // A piece of the own text: move it down in place.
        std::memmove(m_Data, text, length);
        m_Data[length] = '\0';
        m_Length = length;
        return;
    }
    if (length <= kInlineCapacity && !OwnsHeap())
        UseInline();
    else if (length > capacity() || IsBorrowed()) {
        FreeHeap();
        m_Length = 0;
        Reserve(length);
    }
    if (length != 0)
        std::memcpy(m_Data, text, length);
    m_Data[length] = '\0';
    m_Length = length;
}

void SmallString::Assign(const char* text)
{
    Assign(text ? text : "", text ? std::strlen(text) : 0);
}

void SmallString::AssignBorrowed(const char* text, size_t length)
{
    FreeHeap();
    m_Data = const_cast<char*>(text);
    m_Length = length;
    m_Capacity = 0;
}

bool SmallString::operator==(const char* text) const
{
    size_t n = text ? std::strlen(text) : 0;
    return n == m_Length && (n == 0 || std::memcmp(m_Data, text, n) == 0);
}

bool SmallString::operator==(const SmallString& other) const
{
    return m_Length == other.m_Length && (m_Length == 0 || std::memcmp(m_Data, other.m_Data, m_Length) == 0);
}
