// The engine's string: 24 bytes, up to 22 characters stored inline, longer text in
// a heap block allocated with the string type's memory label.
#pragma once

#include <cstddef>
#include <cstdint>

#include "Runtime/foundation/memory/MemoryLabels.h"

// Two representations, told apart by the top bit of byte 23:
// - inline: characters and a NUL in bytes 0-22, byte 23 holds the length;
// - heap: data pointer, length, allocation size with bit 63 set (capacity = size - 1).
template <MemoryLabel kLabel> class BasicEngineString
{
public:
    static constexpr size_t kInlineCapacity = 22;
    static constexpr size_t kMaxLength = 0x7FFFFFEF;
    static constexpr size_t npos = static_cast<size_t>(-1);

    BasicEngineString() noexcept { InitEmpty(); }
    BasicEngineString(const char* text);
    BasicEngineString(const char* text, size_t length);
    BasicEngineString(const BasicEngineString& other);
    BasicEngineString(BasicEngineString&& other) noexcept;
    template <MemoryLabel kOther>
    explicit BasicEngineString(const BasicEngineString<kOther>& other) : BasicEngineString(other.data(), other.size())
    {
    }
    ~BasicEngineString();

    BasicEngineString& operator=(const BasicEngineString& other);
    BasicEngineString& operator=(BasicEngineString&& other) noexcept;
    BasicEngineString& operator=(const char* text);
    template <MemoryLabel kOther> BasicEngineString& operator=(const BasicEngineString<kOther>& other)
    {
        return Assign(other.data(), other.size());
    }

    // Replaces the text; the source may lie inside this string.
    BasicEngineString& Assign(const char* text, size_t length);
    BasicEngineString& Assign(const char* text);
    // Appends; the source may lie inside this string.
    BasicEngineString& Append(const char* text, size_t length);
    BasicEngineString& Append(const char* text);
    BasicEngineString& Append(size_t count, char c);

    BasicEngineString& operator+=(const BasicEngineString& other) { return Append(other.data(), other.size()); }
    BasicEngineString& operator+=(const char* text) { return Append(text); }
    BasicEngineString& operator+=(char c) { return Append(&c, 1); }
    void push_back(char c) { Append(&c, 1); }

    static BasicEngineString Concat(const BasicEngineString& a, const char* b);
    static BasicEngineString Concat(const char* a, const BasicEngineString& b);
    static BasicEngineString Concat(const BasicEngineString& a, const BasicEngineString& b);

    // Same length, then same bytes.
    bool Equals(const char* text, size_t length) const;
    bool Equals(const char* text) const;
    template <MemoryLabel kOther> bool Equals(const BasicEngineString<kOther>& other) const
    {
        return Equals(other.data(), other.size());
    }
    // Byte-wise ordering, a shorter text first on a common prefix.
    int Compare(const char* text, size_t length) const;
    int Compare(const char* text) const;

    const char* c_str() const { return data(); }
    const char* data() const { return IsHeap() ? m_Heap.data : m_Inline; }
    char* data() { return IsHeap() ? m_Heap.data : m_Inline; }
    size_t size() const { return IsHeap() ? m_Heap.length : static_cast<uint8_t>(m_Inline[23]); }
    size_t length() const { return size(); }
    bool empty() const { return size() == 0; }
    size_t capacity() const { return IsHeap() ? (m_Heap.allocation & ~kHeapBit) - 1 : kInlineCapacity; }
    bool IsInline() const { return !IsHeap(); }
    static constexpr MemoryLabel GetLabel() { return kLabel; }

    char& operator[](size_t i) { return data()[i]; }
    char operator[](size_t i) const { return data()[i]; }
    char* begin() { return data(); }
    char* end() { return data() + size(); }
    const char* begin() const { return data(); }
    const char* end() const { return data() + size(); }
    char back() const { return data()[size() - 1]; }

    void clear() { SetLength(0); }
    void reserve(size_t capacity);
    // Shortens, or pads with c.
    void resize(size_t length, char c = '\0');

    size_t find(char c, size_t from = 0) const;
    size_t find(const char* text, size_t from = 0) const;
    size_t rfind(char c, size_t from = npos) const;
    BasicEngineString substr(size_t from, size_t count = npos) const;

private:
    static constexpr uint64_t kHeapBit = 1ull << 63;

    bool IsHeap() const { return (static_cast<uint8_t>(m_Inline[23]) & 0x80) != 0; }
    void InitEmpty()
    {
        m_Inline[0] = '\0';
        m_Inline[23] = 0;
    }
    void SetLength(size_t length);
    // A new heap block able to hold `length` characters, sized by the growth rule.
    char* AllocateForGrowth(size_t length, size_t& allocation) const;
    // Frees the old heap block and takes `block` with `length` characters in it.
    void Adopt(char* block, size_t allocation, size_t length);
    void ReleaseHeap();

    struct HeapData
    {
        char* data;
        uint64_t length;
        uint64_t allocation;
    };
    union {
        char m_Inline[24];
        HeapData m_Heap;
    };
};

// General strings (label 66) and short-lived text (temporary label 1).
using EngineString = BasicEngineString<kMemLabelString>;
using TempString = BasicEngineString<kMemLabelTempAlloc>;

extern template class BasicEngineString<kMemLabelString>;
extern template class BasicEngineString<kMemLabelTempAlloc>;
extern template class BasicEngineString<kMemLabelFile>; // archive paths and mount folders

template <MemoryLabel kA, MemoryLabel kB>
inline bool operator==(const BasicEngineString<kA>& a, const BasicEngineString<kB>& b)
{
    return a.Equals(b.data(), b.size());
}
template <MemoryLabel kL> inline bool operator==(const BasicEngineString<kL>& a, const char* b)
{
    return a.Equals(b);
}
template <MemoryLabel kL> inline bool operator==(const char* a, const BasicEngineString<kL>& b)
{
    return b.Equals(a);
}
template <MemoryLabel kA, MemoryLabel kB>
inline bool operator<(const BasicEngineString<kA>& a, const BasicEngineString<kB>& b)
{
    return a.Compare(b.data(), b.size()) < 0;
}
template <MemoryLabel kL>
inline BasicEngineString<kL> operator+(const BasicEngineString<kL>& a, const BasicEngineString<kL>& b)
{
    return BasicEngineString<kL>::Concat(a, b);
}
template <MemoryLabel kL> inline BasicEngineString<kL> operator+(const BasicEngineString<kL>& a, const char* b)
{
    return BasicEngineString<kL>::Concat(a, b);
}
template <MemoryLabel kL> inline BasicEngineString<kL> operator+(const char* a, const BasicEngineString<kL>& b)
{
    return BasicEngineString<kL>::Concat(a, b);
}
