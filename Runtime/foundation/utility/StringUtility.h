// Small string and number utilities: formatting, comparison, splitting, byte-size text.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <cstdint>

#include "Runtime/foundation/containers/dynamic_array.h"
#include "Runtime/foundation/strings/EngineString.h"
#include "Runtime/foundation/strings/SmallString.h"
#include "Runtime/foundation/utility/StringRef.h"

// printf-style text; longer results are cut at 10239 characters.
EngineString FormatString(const char* format, ...) __attribute__((format(printf, 1, 2)));
EngineString FormatStringV(const char* format, va_list arguments);
EngineString IntToString(int value);
EngineString UnsignedIntToString(unsigned value);
// Decimal text to long, as the C library reads it.
long StringToLong(const char* text);
// An optional sign, digits, optionally "." and digits; no exponent, no spaces. consumed
// counts the sign, digits and a "." even without digits after it.
float ParseSimpleFloat(const char* text, size_t& consumed);
// "511 B", "0.5 KB", "1.5 MB", "0.50 GB"; "Unknown" below 0.
SmallString ByteSizeToText(int64_t bytes);

// Bytewise and case-sensitive.
bool StartsWith(StringRef text, StringRef prefix);
bool EndsWith(const char* text, size_t length, const char* suffix, size_t suffixLength);
bool EndsWithCaseInsensitive(const char* text, size_t length, const char* suffix, size_t suffixLength);
// Difference of the first differing bytes, as unsigned bytes.
int StrCmp(const char* a, const char* b);
// The same after folding A-Z to a-z (bytes above 127 are not folded).
int StrICmp(const char* a, const char* b);
inline char ToLowerAscii(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + ('a' - 'A')) : c;
}

EngineString ConcatStrings(StringRef a, StringRef b);
// a + separator + b; the separator only when both are non-empty.
EngineString ConcatWithSeparator(StringRef a, StringRef separator, StringRef b);
// Without the leading and trailing characters of the set.
EngineString TrimString(StringRef text, const char* characters);
// Pieces between separators, empty pieces skipped, appended to out. With maximum 1 the
// whole text is one piece; with maximum n >= 2 the rest after the (n-1)th piece's
// separator is the last piece; 0 or less means no limit.
void SplitString(StringRef text, char separator, dynamic_array<EngineString>& out, int maximum = 0);
// The non-empty pieces between separators.
dynamic_array<EngineString> SplitByCharacter(const char* text, size_t length, char separator);

inline uint32_t BitsToWords(uint32_t bits)
{
    return (bits + 31u) / 32u;
}
