#include "Runtime/foundation/containers/UTF16String.h"

#include <cstring>

#include "Runtime/foundation/log/LogAssert.h"
#include "Runtime/foundation/memory/MemoryManager.h"
#include "Runtime/scripting/managed/ManagedUtf16.h"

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
    if (!ConvertUtf8ToUtf16(utf8, length32, units, &count)) {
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
