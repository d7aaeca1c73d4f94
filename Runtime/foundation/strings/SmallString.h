// A light string with its memory label stored per instance: 7 characters inline
// (in the bytes of the capacity field), longer text in a block of exactly length + 1
// bytes, or borrowed text it does not own.
#pragma once

#include <cstddef>
#include <cstdint>

#include "Runtime/foundation/memory/MemoryLabels.h"

class SmallString
{
public:
    static constexpr size_t kInlineCapacity = 7;

    explicit SmallString(MemoryLabel label = kMemLabelString) noexcept : m_Data(m_Inline), m_Length(0), m_Label(label)
    {
        m_Capacity = 0;
    }
    SmallString(const char* text, MemoryLabel label = kMemLabelString);
    SmallString(const SmallString& other);
    SmallString(SmallString&& other) noexcept;
    ~SmallString();

    SmallString& operator=(const SmallString& other);
    SmallString& operator=(SmallString&& other) noexcept;
    SmallString& operator=(const char* text);

    // Makes room for n characters, keeping the text: below 8 the inline buffer, else an
    // owned block of n + 1 bytes.
    void Reserve(size_t n);
    // Replaces the text; the source may lie inside this string's own text.
    void Assign(const char* text, size_t length);
    void Assign(const char* text);
    // Points at text owned elsewhere; nothing is copied or freed. The text must outlive
    // the string or its next assignment.
    void AssignBorrowed(const char* text, size_t length);

    // Borrowed text need not end at its length: it is copied into own storage first.
    const char* c_str() const
    {
        if (IsBorrowed())
            const_cast<SmallString*>(this)->Reserve(size());
        return m_Data;
    }
    const char* data() const { return m_Data; }
    size_t size() const { return static_cast<size_t>(m_Length); }
    size_t length() const { return size(); }
    bool empty() const { return m_Length == 0; }
    // 7 inline, 0 for borrowed text, the heap block's capacity otherwise.
    size_t capacity() const { return IsInline() ? kInlineCapacity : static_cast<size_t>(m_Capacity); }
    bool IsInline() const { return m_Data == m_Inline; }
    bool IsBorrowed() const { return !IsInline() && m_Capacity == 0; }
    MemoryLabel GetLabel() const { return m_Label; }

    bool operator==(const char* text) const;
    bool operator==(const SmallString& other) const;

private:
    bool OwnsHeap() const { return !IsInline() && m_Capacity != 0; }
    void FreeHeap();
    void UseInline()
    {
        m_Data = m_Inline;
        m_Capacity = 0;
    }

    char* m_Data;
    uint64_t m_Length;
    union {
        uint64_t m_Capacity;
        char m_Inline[8];
    };
    MemoryLabel m_Label;
};
