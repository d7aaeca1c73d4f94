// A run of UTF-16 units handed to text rendering and the immediate-mode GUI: either
// converted from UTF-8 into memory of its own (label kMemLabelUTF16String) or borrowed
// from a managed string's characters without copying. Not locked: one owner.
#pragma once

#include <cstdint>

typedef uint16_t UTF16Char;

class UTF16String
{
public:
    UTF16String() = default;
    // Converts the NUL-terminated UTF-8 text; "" and malformed text (logged) give the
    // empty buffer.
    explicit UTF16String(const char* utf8);
    // Always an owned copy, even of a borrowed buffer.
    UTF16String(const UTF16String& other);
    UTF16String& operator=(const UTF16String& other);
    ~UTF16String() { Release(); }

    // Points at a managed string's characters (valid while the string lives), not
    // owned; null or an empty string gives the empty buffer.
    void BorrowManagedCharacters(const UTF16Char* characters, int32_t length);

    bool IsEmpty() const { return length == 0; }

    const UTF16Char* text = nullptr; // null when empty
    int32_t length = 0;              // in 16-bit units
    bool owned = false;              // allocated here and freed with the buffer

private:
    void Release();
    void CopyFrom(const UTF16String& other);
};
