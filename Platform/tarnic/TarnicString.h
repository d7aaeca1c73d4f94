// System.String: the header, a signed 32-bit count of UTF-16 units, the units, then one
// NUL unit that is not counted. Strings are immutable and live on the pointer-free heap.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "Platform/tarnic/TarnicObject.h"

class TarnicString : public TarnicObject
{
    TARNIC_CLASS_WITH_CTORS(TarnicString, TarnicObject)

    int32_t GetLength() const { return m_Length; }
    const char16_t* GetChars() const
    {
        return reinterpret_cast<const char16_t*>(reinterpret_cast<const char*>(this) + kCharsOffset);
    }
    char16_t* GetMutableChars() { return reinterpret_cast<char16_t*>(reinterpret_cast<char*>(this) + kCharsOffset); }
    // Code unit at index, with the managed bounds test.
    char16_t operator[](int32_t index) const;
    int32_t get_Length() const { return m_Length; }

    static constexpr size_t kCharsOffset = kTarnicObjectHeaderSize + sizeof(int32_t);

    int32_t m_Length;
};

namespace System {
typedef ::TarnicString String;
}

// A string of `length` units, all zero (to be filled before it is shared).
TarnicString* tarnic_string_new_size(int32_t length);
// From NUL-terminated UTF-8; malformed sequences become U+FFFD. Null gives null.
TarnicString* tarnic_string_new(const char* utf8);
TarnicString* tarnic_string_new_len(const char* utf8, size_t byteCount);
TarnicString* tarnic_string_new_utf16(const char16_t* units, int32_t length);
// UTF-8 copy; unpaired surrogates become U+FFFD. Null gives "".
std::string tarnic_string_to_utf8(const TarnicString* string);

// Strict UTF-8 to UTF-16: writes at most `capacity` units and stores their count. Returns
// false (count 0) on malformed input, overlong forms, surrogates, values above U+10FFFF or
// when the output does not fit.
bool tarnic_utf8_to_utf16(const char* utf8, size_t byteCount, char16_t* out, size_t capacity, size_t* outCount);
