// System.String: the header, a signed 32-bit count of UTF-16 units, the units, then one
// NUL unit that is not counted. Strings are immutable and live on the pointer-free heap.
#pragma once

#include <cstddef>
#include <cstdint>

#include "Platform/tarnic/TarnicObject.h"
#include "Platform/tarnic/TarnicRef.h"

template <class T> class Array;

// Options of Split.
enum TarnicStringSplitOptions : int32_t
{
    kTarnicSplitNone = 0,
    kTarnicSplitRemoveEmptyEntries = 1,
};

class TarnicString : public TarnicObject
{
    TARNIC_CLASS_WITH_CTORS(TarnicString, TarnicObject)

    typedef Ref<TarnicString> StringRef;
    typedef Ref<TarnicObject> ObjectRef;

    int32_t GetLength() const { return m_Length; }
    const char16_t* GetChars() const
    {
        return reinterpret_cast<const char16_t*>(reinterpret_cast<const char*>(this) + kCharsOffset);
    }
    char16_t* GetMutableChars() { return reinterpret_cast<char16_t*>(reinterpret_cast<char*>(this) + kCharsOffset); }
    // Code unit at index, with the managed bounds test.
    char16_t operator[](int32_t index) const;
    int32_t get_Length() const { return m_Length; }
    char16_t get_Chars(int32_t index) const { return (*this)[index]; }

    // The managed operations of System.String (bodies in text/). Indexes and lengths are
    // checked and raise System.ArgumentOutOfRangeException; null arguments that the managed
    // methods refuse raise System.ArgumentNullException.
    static TarnicString* get_Empty();
    static bool IsNullOrEmpty(StringRef value);
    StringRef ToString() override { return this; }
    // Content equality and hash (the same hash as the collections' string keys).
    bool Equals(ObjectRef other) override;
    int32_t GetHashCode() override;

    // Null parts count as empty.
    static StringRef Concat(StringRef a, StringRef b);
    static StringRef Concat(StringRef a, StringRef b, StringRef c);
    static StringRef Concat(StringRef a, StringRef b, StringRef c, StringRef d);
    static StringRef Concat(Ref<Array<StringRef>> values);
    // Objects through their ToString (null as empty).
    static StringRef Concat(ObjectRef a, ObjectRef b);

    // Composite formatting in the invariant culture: "{index[,alignment][:format]}", with
    // "{{" and "}}" for braces. System.FormatException for a malformed format or an index
    // outside the arguments.
    static StringRef Format(StringRef format, Ref<Array<ObjectRef>> args);
    // A raw array pointer would convert equally to either overload.
    static StringRef Format(StringRef format, Array<ObjectRef>* args)
    {
        return Format(format, Ref<Array<ObjectRef>>(args));
    }
    static StringRef Format(StringRef format, ObjectRef arg0);
    static StringRef Format(StringRef format, ObjectRef arg0, ObjectRef arg1);
    static StringRef Format(StringRef format, ObjectRef arg0, ObjectRef arg1, ObjectRef arg2);

    // Ordinal equality.
    bool Equals(StringRef other) const;
    static bool Equals(StringRef a, StringRef b);
    static bool op_Equality(StringRef a, StringRef b) { return Equals(a, b); }
    static bool op_Inequality(StringRef a, StringRef b) { return !Equals(a, b); }
    // Unit-by-unit difference (null first).
    static int32_t CompareOrdinal(StringRef a, StringRef b);
    // Invariant-culture order: letters compare without case first (then lower case before
    // upper case); null first. Returns -1, 0 or 1.
    static int32_t Compare(StringRef a, StringRef b);
    static int32_t Compare(StringRef a, StringRef b, bool ignoreCase);
    int32_t CompareTo(StringRef other) const { return Compare(StringRef(const_cast<TarnicString*>(this)), other); }

    // Ordinal searches; -1 when absent. An empty value is found at the start position.
    int32_t IndexOf(char16_t value) const;
    int32_t IndexOf(char16_t value, int32_t startIndex) const;
    int32_t IndexOf(StringRef value) const;
    int32_t IndexOf(StringRef value, int32_t startIndex) const;
    int32_t IndexOfAny(Ref<Array<char16_t>> anyOf) const;
    int32_t LastIndexOf(char16_t value) const;
    int32_t LastIndexOf(StringRef value) const;
    bool Contains(StringRef value) const;
    bool StartsWith(StringRef value) const;
    bool EndsWith(StringRef value) const;

    // Pieces between any of the separators (null or empty: white space).
    Ref<Array<StringRef>> Split(Ref<Array<char16_t>> separator) const;
    Ref<Array<StringRef>> Split(Ref<Array<char16_t>> separator, int32_t options) const;
    Ref<Array<StringRef>> Split(char16_t separator) const;

    StringRef Substring(int32_t startIndex) const;
    StringRef Substring(int32_t startIndex, int32_t length) const;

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
// The UTF-8 copy, tarnic_string_to_utf8, is in Platform/tarnic/TarnicStringUtf8.h.

// Strict UTF-8 to UTF-16: writes at most `capacity` units and stores their count. Returns
// false (count 0) on malformed input, overlong forms, surrogates, values above U+10FFFF or
// when the output does not fit.
bool tarnic_utf8_to_utf16(const char* utf8, size_t byteCount, char16_t* out, size_t capacity, size_t* outCount);
bool tarnic_utf8_to_utf16_units(const char* utf8, size_t byteCount, uint16_t* out, size_t capacity, size_t* outCount);
