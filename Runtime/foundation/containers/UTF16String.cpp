#include "Runtime/foundation/containers/UTF16String.h"

#include <cstring>

#include "Runtime/foundation/log/LogAssert.h"
#include "Runtime/foundation/memory/MemoryManager.h"

namespace {
// Strict UTF-8 to UTF-16: rejects stray continuation bytes, truncated and overlong
// sequences, surrogate code points and values above U+10FFFF. units must hold at least
// length entries (UTF-16 never needs more units than UTF-8 has bytes). On malformed
// input the count is 0 and the result false.
bool Utf8ToUtf16(const unsigned char* bytes, int32_t length, UTF16Char* units, int32_t* outCount)
{
    int32_t count = 0;
    int32_t i = 0;
    while (i < length) {
        uint32_t lead = bytes[i];
        int extra;
        uint32_t code;
        uint32_t minimum;
        if (lead < 0x80) {
            units[count++] = static_cast<UTF16Char>(lead);
            ++i;
            continue;
        } else if ((lead & 0xE0) == 0xC0)
            extra = 1, code = lead & 0x1F, minimum = 0x80;
        else if ((lead & 0xF0) == 0xE0)
            extra = 2, code = lead & 0x0F, minimum = 0x800;
        else if ((lead & 0xF8) == 0xF0)
            extra = 3, code = lead & 0x07, minimum = 0x10000;
        else {
            *outCount = 0;
            return false;
        }
        if (length - i - 1 < extra) {
            *outCount = 0;
            return false;
        }
        for (int k = 1; k <= extra; ++k) {
            uint32_t next = bytes[i + k];
            if ((next & 0xC0) != 0x80) {
                *outCount = 0;
                return false;
            }
            code = (code << 6) | (next & 0x3F);
        }
        if (code < minimum || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
            *outCount = 0;
            return false;
        }
        if (code >= 0x10000) {
            code -= 0x10000;
            units[count++] = static_cast<UTF16Char>(0xD800 | (code >> 10));
            units[count++] = static_cast<UTF16Char>(0xDC00 | (code & 0x3FF));
        } else
            units[count++] = static_cast<UTF16Char>(code);
        i += extra + 1;
    }
    *outCount = count;
    return true;
}
} // namespace

UTF16String::UTF16String(const char* utf8)
{
    if (utf8 == nullptr || utf8[0] == '\0')
        return;
    size_t byteCount = std::strlen(utf8);
    if (byteCount > 0x3FFFFFFF) {
        ErrorString("UTF16String: text too long");
        return;
    }
    int32_t length32 = static_cast<int32_t>(byteCount);
    UTF16Char* units = static_cast<UTF16Char*>(VORLA_MALLOC_ALIGNED(kMemLabelUTF16String, byteCount * 2, 16));
    int32_t count = 0;
    if (!Utf8ToUtf16(reinterpret_cast<const unsigned char*>(utf8), length32, units, &count)) {
        WarningString("UTF16String: the text is not valid UTF-8");
        VORLA_FREE(kMemLabelUTF16String, units);
        return;
    }
    text = units;
    length = count;
    owned = true;
}

UTF16String::UTF16String(const UTF16String& other)
{
    CopyFrom(other);
}

UTF16String& UTF16String::operator=(const UTF16String& other)
{
    if (this != &other) {
        Release();
        CopyFrom(other);
    }
    return *this;
}

void UTF16String::CopyFrom(const UTF16String& other)
{
    if (other.length <= 0 || other.text == nullptr)
        return;
    size_t bytes = static_cast<size_t>(other.length) * sizeof(UTF16Char);
    UTF16Char* units = static_cast<UTF16Char*>(VORLA_MALLOC_ALIGNED(kMemLabelUTF16String, bytes, 16));
    std::memcpy(units, other.text, bytes);
    text = units;
    length = other.length;
    owned = true;
}

void UTF16String::BorrowManagedCharacters(const UTF16Char* characters, int32_t characterCount)
{
    Release();
    if (characters == nullptr || characterCount <= 0)
        return;
    text = characters;
    length = characterCount;
}

void UTF16String::Release()
{
    if (owned && text != nullptr)
        VORLA_FREE(kMemLabelUTF16String, const_cast<UTF16Char*>(text));
    text = nullptr;
    length = 0;
    owned = false;
}
