// Identifiers and their text forms, yes/no preferences and the copy buffer.
#include <cstdio>
#include <cstring>

#include "Platform/system/PlatformRandom.h"
#include "Platform/system/PlayerPrefs.h"
#include "Runtime/foundation/log/LogAssert.h"
#include "Runtime/foundation/utility/CommandLine.h"

namespace {
const char kHexDigits[] = "0123456789abcdef";

// The value of a hexadecimal digit, or -1.
int HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// The process's copy buffer: empty at start, released at exit. It has no lock.
EngineString g_CopyBuffer;
} // namespace

void GenerateUUID(uint8_t out[16])
{
    if (!PlatformGetRandomBytes(out, 16))
        ErrorString("Failed to read random bytes for an identifier");
}

EngineString GUIDToString(const uint8_t bytes[16])
{
    char text[32];
    for (int word = 0; word < 4; ++word) {
        uint32_t value;
        memcpy(&value, bytes + word * 4, sizeof(value));
        for (int digit = 0; digit < 8; ++digit)
            text[word * 8 + digit] = kHexDigits[(value >> (digit * 4)) & 0xF];
    }
    return EngineString(text, sizeof(text));
}

EngineString BytesToHexString(const uint8_t bytes[16])
{
    char text[33];
    for (int i = 0; i < 16; ++i)
        snprintf(text + i * 2, 3, "%02hhx", bytes[i]);
    return EngineString(text, 32);
}

bool HexStringToBytes(const char* text, size_t byteCount, uint8_t* out)
{
    size_t i = 0;
    for (; i < byteCount; ++i) {
        int high = text != nullptr ? HexValue(text[i * 2]) : -1;
        int low = high >= 0 ? HexValue(text[i * 2 + 1]) : -1;
        if (high < 0 || low < 0)
            break;
        out[i] = static_cast<uint8_t>(high << 4 | low);
    }
    if (i == byteCount)
        return true;
    memset(out + i, 0, byteCount - i);
    ErrorFormat("Invalid hexadecimal text '%s': %zu bytes expected", text != nullptr ? text : "", byteCount);
    return false;
}

EngineString BytesToHexText(const void* bytes, size_t byteCount)
{
    const uint8_t* data = static_cast<const uint8_t*>(bytes);
    EngineString text;
    text.resize(byteCount * 2);
    for (size_t i = 0; i < byteCount; ++i) {
        text[i * 2] = kHexDigits[data[i] >> 4];
        text[i * 2 + 1] = kHexDigits[data[i] & 0xF];
    }
    return text;
}

void ClearIdentifier(uint8_t bytes[16])
{
    memset(bytes, 0, 16);
}

bool GetPlayerPrefsBool(const char* key, bool defaultValue)
{
    EngineString value = PlayerPrefs::GetString(key, "");
    if (value == "yes")
        return true;
    if (value == "no")
        return false;
    return defaultValue;
}

void SetPlayerPrefsBool(const char* key, bool value)
{
    PlayerPrefs::SetString(key, value ? "yes" : "no");
}

EngineString GetSystemCopyBuffer()
{
    return g_CopyBuffer;
}

void SetSystemCopyBuffer(const char* text)
{
    g_CopyBuffer = text != nullptr ? text : "";
}
