#include "Runtime/serialization/caching/CacheInfoFile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "Runtime/foundation/log/LogAssert.h"
#include "Runtime/foundation/utility/PathUtility.h"

const char* const kCacheInfoFileName = "__info";

namespace {
// An "__info" file holds a few short names; anything larger is not one of ours.
constexpr long kMaximumInfoFileSize = 1 << 20;

// Digits only, no sign or space, no overflow.
bool ParseUnsigned(const char* text, size_t length, uint64_t& value)
{
    if (length == 0 || length > 20)
        return false;
    value = 0;
    for (size_t i = 0; i < length; ++i) {
        if (text[i] < '0' || text[i] > '9')
            return false;
        const uint64_t digit = static_cast<uint64_t>(text[i] - '0');
        if (value > (UINT64_MAX - digit) / 10)
            return false;
        value = value * 10 + digit;
    }
    return true;
}

// The next line of [cursor, end) without its '\n'; false at the end of the text.
bool NextLine(const char*& cursor, const char* end, const char*& line, size_t& length)
{
    if (cursor >= end)
        return false;
    const char* newline = static_cast<const char*>(memchr(cursor, '\n', static_cast<size_t>(end - cursor)));
    line = cursor;
    length = static_cast<size_t>((newline != nullptr ? newline : end) - cursor);
    cursor = newline != nullptr ? newline + 1 : end;
    return true;
}
} // namespace

bool IsValidCacheName(const char* name, size_t length)
{
    if (name == nullptr || length == 0)
        return false;
    if (length == 1 && name[0] == '.')
        return false;
    for (size_t i = 0; i < length; ++i) {
        if (name[i] == '/' || name[i] == '\\' || name[i] == '\0')
            return false;
        if (name[i] == '.' && i + 1 < length && name[i + 1] == '.')
            return false;
    }
    return true;
}

bool ReadCacheInfoFile(const char* folder, uint64_t* time, std::vector<EngineString>& paths)
{
    const EngineString path = PathAppend(folder, kCacheInfoFileName);
    FILE* file = fopen(path.c_str(), "rb");
    if (file == nullptr)
        return false;
    std::vector<char> text;
    long size = -1;
    if (fseek(file, 0, SEEK_END) == 0)
        size = ftell(file);
    if (size >= 0 && size <= kMaximumInfoFileSize && fseek(file, 0, SEEK_SET) == 0) {
        text.resize(static_cast<size_t>(size));
        if (size > 0 && fread(text.data(), 1, text.size(), file) != text.size())
            size = -1;
    }
    fclose(file);
    if (size < 0 || size > kMaximumInfoFileSize) {
        ErrorFormat("Refused cache info file '%s': unreadable or too large", path.c_str());
        return false;
    }

    const char* cursor = text.data();
    const char* end = cursor + text.size();
    const char* line = nullptr;
    size_t length = 0;
    uint64_t entryTime = 0;
    uint64_t count = 0;
    if (!NextLine(cursor, end, line, length) || !ParseUnsigned(line, length, entryTime) ||
        !NextLine(cursor, end, line, length) || !ParseUnsigned(line, length, count)) {
        ErrorFormat("Refused cache info file '%s': malformed time or count", path.c_str());
        return false;
    }
    // Each name takes at least two bytes, so a count larger than what is left is a lie.
    if (count > static_cast<uint64_t>(end - cursor) / 2 + 1) {
        ErrorFormat("Refused cache info file '%s': count %llu exceeds its names", path.c_str(),
                    static_cast<unsigned long long>(count));
        return false;
    }
    std::vector<EngineString> names;
    names.reserve(static_cast<size_t>(count));
    for (uint64_t i = 0; i < count; ++i) {
        if (!NextLine(cursor, end, line, length)) {
            ErrorFormat("Refused cache info file '%s': %llu names announced, %llu found", path.c_str(),
                        static_cast<unsigned long long>(count), static_cast<unsigned long long>(i));
            return false;
        }
        if (!IsValidCacheName(line, length)) {
            ErrorFormat("Refused cache info file '%s': invalid name on line %llu", path.c_str(),
                        static_cast<unsigned long long>(i + 3));
            return false;
        }
        names.emplace_back(line, length);
    }
    if (cursor != end) {
        ErrorFormat("Refused cache info file '%s': text after its names", path.c_str());
        return false;
    }
    if (time != nullptr)
        *time = entryTime;
    paths.swap(names);
    return true;
}

size_t WriteCacheInfoFile(const char* folder, const std::vector<EngineString>& names)
{
    return WriteCacheInfoFile(folder, names, static_cast<uint64_t>(::time(nullptr)));
}

size_t WriteCacheInfoFile(const char* folder, const std::vector<EngineString>& names, uint64_t time)
{
    EngineString text;
    char number[32];
    snprintf(number, sizeof number, "%llu\n", static_cast<unsigned long long>(time));
    text += number;
    snprintf(number, sizeof number, "%zu\n", names.size());
    text += number;
    for (const EngineString& name : names) {
        if (!IsValidCacheName(name.data(), name.size())) {
            ErrorFormat("Refused cache entry name '%s' for '%s'", name.c_str(), folder);
            return 0;
        }
        text += name;
        text += '\n';
    }

    // Written beside, then renamed over: a reader never sees half a file.
    const EngineString path = PathAppend(folder, kCacheInfoFileName);
    const EngineString temporary = EngineString::Concat(path, ".new");
    FILE* file = fopen(temporary.c_str(), "wb");
    if (file == nullptr) {
        ErrorFormat("Unable to write cache info file '%s': error code - %d", path.c_str(), errno);
        return 0;
    }
    const bool written = fwrite(text.data(), 1, text.size(), file) == text.size();
    const bool closed = fclose(file) == 0;
    if (!written || !closed || rename(temporary.c_str(), path.c_str()) != 0) {
        ErrorFormat("Unable to write cache info file '%s': error code - %d", path.c_str(), errno);
        remove(temporary.c_str());
        return 0;
    }
    return text.size();
}
