// A shared, immutable name: one pointer that targets either a string of the common-string
// buffer (never counted, never freed) or the characters of a reference-counted heap block
// {int32 count, int32 memory label, characters, NUL}. Counts change atomically, so copies
// may be shared between threads.
#pragma once

#include <cstdint>

#include "Runtime/foundation/memory/MemoryLabels.h"

class ConstantString
{
public:
    // The empty common string.
    ConstantString();
    ConstantString(const char* text, MemoryLabel label);
    ConstantString(const ConstantString& other);
    ConstantString& operator=(const ConstantString& other);
    ~ConstantString();

    // Points at the common copy of text when there is one, else at a new block with
    // count 1 under label. text is never null.
    void Assign(const char* text, MemoryLabel label);
    // Shares the other's target (counted unless it is a common string).
    void AssignShared(const ConstantString& other);

    const char* c_str() const { return m_Buffer != nullptr ? m_Buffer : ""; }
    bool empty() const { return m_Buffer == nullptr || m_Buffer[0] == '\0'; }
    bool IsCommonString() const;

    // Byte comparison of the texts.
    bool operator==(const ConstantString& other) const;
    bool operator!=(const ConstantString& other) const { return !(*this == other); }
    bool operator==(const char* text) const;

private:
    static void Retain(const char* buffer);
    static void Release(const char* buffer);

    const char* m_Buffer;
};
