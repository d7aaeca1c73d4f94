#include "Runtime/foundation/math/HtmlColor.h"

#include <cstdint>
#include <cstring>

#include "Runtime/foundation/math/Color.h"

namespace {
struct NamedColor
{
    const char* name;
    uint8_t r, g, b;
};

const NamedColor kNamedColors[] = {
    {"red", 255, 0, 0},           {"cyan", 0, 255, 255},    {"blue", 0, 0, 255},       {"darkblue", 0, 0, 160},
    {"lightblue", 173, 216, 230}, {"purple", 128, 0, 128},  {"yellow", 255, 255, 0},   {"lime", 0, 255, 0},
    {"fuchsia", 255, 0, 255},     {"white", 255, 255, 255}, {"silver", 192, 192, 192}, {"grey", 128, 128, 128},
    {"black", 0, 0, 0},           {"orange", 255, 165, 0},  {"brown", 165, 42, 42},    {"maroon", 128, 0, 0},
    {"green", 0, 128, 0},         {"olive", 128, 128, 0},   {"navy", 0, 0, 128},       {"teal", 0, 128, 128},
    {"aqua", 0, 255, 255},        {"magenta", 255, 0, 255},
};

int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

char ToLowerAscii(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Whole-text ASCII case-insensitive comparison with a lower-case name.
bool EqualsIgnoreCase(const char* text, size_t length, const char* name)
{
    const size_t nameLength = std::strlen(name);
    if (length != nameLength)
        return false;
    for (size_t i = 0; i < length; ++i)
        if (ToLowerAscii(text[i]) != name[i])
            return false;
    return true;
}

bool ParseHex(const char* text, size_t length, ColorRGBA32& out)
{
    if (length > 9)
        return false;
    int digits[8];
    for (size_t i = 1; i < length; ++i) {
        digits[i - 1] = HexDigit(text[i]);
        if (digits[i - 1] < 0)
            return false;
    }
    uint8_t channels[4] = {255, 255, 255, 255};
    switch (length) {
    case 4: // #RGB
    case 5: // #RGBA
        for (size_t i = 0; i + 1 < length; ++i)
            channels[i] = static_cast<uint8_t>(digits[i] * 17);
        break;
    case 7: // #RRGGBB
    case 9: // #RRGGBBAA
        for (size_t i = 0; 2 * i + 1 < length; ++i)
            channels[i] = static_cast<uint8_t>(digits[2 * i] * 16 + digits[2 * i + 1]);
        break;
    default:
        return false;
    }
    out = ColorRGBA32(channels[0], channels[1], channels[2], channels[3]);
    return true;
}
} // namespace

bool ParseHtmlColor(const char* text, size_t length, ColorRGBA32& out)
{
    out = ColorRGBA32(255, 255, 255, 255);
    if (text == nullptr)
        return false;
    bool ok = false;
    if (length > 0 && text[0] == '#')
        ok = ParseHex(text, length, out);
    else {
        for (const NamedColor& named : kNamedColors)
            if (EqualsIgnoreCase(text, length, named.name)) {
                out = ColorRGBA32(named.r, named.g, named.b, 255);
                ok = true;
                break;
            }
    }
    if (!ok)
        out = ColorRGBA32(255, 255, 255, 255);
    return ok;
}

bool ParseHtmlColor(const char* text, ColorRGBA32& out)
{
    return ParseHtmlColor(text, text != nullptr ? std::strlen(text) : 0, out);
}
