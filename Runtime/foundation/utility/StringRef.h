// A borrowed run of characters: a C string or an engine string, passed without copying.
#pragma once

#include <cstddef>
#include <cstring>

#include "Runtime/foundation/memory/MemoryLabels.h"

template <MemoryLabel kLabel> class BasicEngineString;

class StringRef
{
public:
    StringRef() : m_Data(""), m_Size(0) {}
    StringRef(const char* text) : m_Data(text != nullptr ? text : ""), m_Size(text != nullptr ? strlen(text) : 0) {}
    StringRef(const char* text, size_t size) : m_Data(text != nullptr ? text : ""), m_Size(text != nullptr ? size : 0)
    {
    }
    template <MemoryLabel kLabel>
    StringRef(const BasicEngineString<kLabel>& text) : m_Data(text.data()), m_Size(text.size())
    {
    }

    const char* data() const { return m_Data; }
    size_t size() const { return m_Size; }
    bool empty() const { return m_Size == 0; }
    char operator[](size_t i) const { return m_Data[i]; }
    char front() const { return m_Data[0]; }
    char back() const { return m_Data[m_Size - 1]; }

private:
    const char* m_Data;
    size_t m_Size;
};
