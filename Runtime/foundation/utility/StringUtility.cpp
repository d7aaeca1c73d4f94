#include "Runtime/foundation/utility/StringUtility.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {
constexpr size_t kFormatBufferSize = 10240;
} // namespace

EngineString FormatStringV(const char* format, va_list arguments)
{
    char buffer[kFormatBufferSize];
    int written = vsnprintf(buffer, sizeof(buffer), format, arguments);
    if (written < 0)
        return EngineString();
    size_t length = static_cast<size_t>(written) < sizeof(buffer) ? static_cast<size_t>(written) : sizeof(buffer) - 1;
    return EngineString(buffer, length);
}

EngineString FormatString(const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    EngineString result = FormatStringV(format, arguments);
    va_end(arguments);
    return result;
}

EngineString IntToString(int value)
{
    return FormatString("%i", value);
}

EngineString UnsignedIntToString(unsigned value)
{
    return FormatString("%u", value);
}

long StringToLong(const char* text)
{
    return text != nullptr ? strtol(text, nullptr, 10) : 0;
}

float ParseSimpleFloat(const char* text, size_t& consumed)
{
    size_t i = 0;
    bool negative = false;
    if (text[i] == '+' || text[i] == '-') {
        negative = text[i] == '-';
        ++i;
    }
    double value = 0.0;
    while (text[i] >= '0' && text[i] <= '9')
        value = value * 10.0 + (text[i++] - '0');
    if (text[i] == '.') {
        ++i;
        double weight = 0.1;
        while (text[i] >= '0' && text[i] <= '9') {
            value += (text[i++] - '0') * weight;
            weight *= 0.1;
        }
    }
    consumed = i;
    return static_cast<float>(negative ? -value : value);
}

SmallString ByteSizeToText(int64_t n)
{
    char buffer[64];
    if (n < 0)
        snprintf(buffer, sizeof(buffer), "Unknown");
    else if (n < 512)
        snprintf(buffer, sizeof(buffer), "%lld B", static_cast<long long>(n));
    else if (n < 524288)
        snprintf(buffer, sizeof(buffer), "%01.1f KB", n / 1024.0);
    else if (n < 536870912)
        snprintf(buffer, sizeof(buffer), "%01.1f MB", (n / 1024) / 1024.0);
    else
        snprintf(buffer, sizeof(buffer), "%01.2f GB", (n / 1048576) / 1024.0);
    return SmallString(buffer, kMemLabelString);
}

bool StartsWith(StringRef text, StringRef prefix)
{
    return prefix.size() <= text.size() && memcmp(text.data(), prefix.data(), prefix.size()) == 0;
}

bool EndsWith(const char* text, size_t length, const char* suffix, size_t suffixLength)
{
    return suffixLength <= length && memcmp(text + length - suffixLength, suffix, suffixLength) == 0;
}

bool EndsWithCaseInsensitive(const char* text, size_t length, const char* suffix, size_t suffixLength)
{
    if (suffixLength > length)
        return false;
    const char* tail = text + length - suffixLength;
    for (size_t i = 0; i < suffixLength; ++i)
        if (ToLowerAscii(tail[i]) != ToLowerAscii(suffix[i]))
            return false;
    return true;
}

int StrCmp(const char* a, const char* b)
{
    const unsigned char* x = reinterpret_cast<const unsigned char*>(a);
    const unsigned char* y = reinterpret_cast<const unsigned char*>(b);
    while (*x != 0 && *x == *y)
        ++x, ++y;
    return static_cast<int>(*x) - static_cast<int>(*y);
}

int StrICmp(const char* a, const char* b)
{
    for (;; ++a, ++b) {
        int x = static_cast<unsigned char>(ToLowerAscii(*a));
        int y = static_cast<unsigned char>(ToLowerAscii(*b));
        if (x != y || x == 0)
            return x - y;
    }
}

EngineString ConcatStrings(StringRef a, StringRef b)
{
    EngineString result;
    result.reserve(a.size() + b.size());
    result.Append(a.data(), a.size());
    result.Append(b.data(), b.size());
    return result;
}

EngineString ConcatWithSeparator(StringRef a, StringRef separator, StringRef b)
{
    EngineString result;
    result.reserve(a.size() + separator.size() + b.size());
    result.Append(a.data(), a.size());
    if (!a.empty() && !b.empty())
        result.Append(separator.data(), separator.size());
    result.Append(b.data(), b.size());
    return result;
}

EngineString TrimString(StringRef text, const char* characters)
{
    auto inSet = [characters](char c) {
        return characters != nullptr && c != '\0' && strchr(characters, c) != nullptr;
    };
    size_t begin = 0;
    size_t end = text.size();
    while (begin < end && inSet(text[begin]))
        ++begin;
    while (end > begin && inSet(text[end - 1]))
        --end;
    return EngineString(text.data() + begin, end - begin);
}

void SplitString(StringRef text, char separator, dynamic_array<EngineString>& out, int maximum)
{
    if (maximum == 1) {
        if (!text.empty())
            out.emplace_back(text.data(), text.size());
        return;
    }
    int taken = 0;
    size_t start = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != separator)
            continue;
        if (i > start) {
            out.emplace_back(text.data() + start, i - start);
            ++taken;
        }
        start = i + 1;
        if (maximum >= 2 && taken == maximum - 1)
            break;
    }
    if (start < text.size())
        out.emplace_back(text.data() + start, text.size() - start);
}

dynamic_array<EngineString> SplitByCharacter(const char* text, size_t length, char separator)
{
    dynamic_array<EngineString> result(kMemLabelString);
    SplitString(StringRef(text, length), separator, result, 0);
    return result;
}
