// Parser of HTML-style colour texts: "#RGB", "#RGBA", "#RRGGBB", "#RRGGBBAA" or one of
// the named colours (ASCII case-insensitive).
#pragma once

#include <cstddef>

struct ColorRGBA32;

// On failure returns false and sets out to opaque white, as it starts.
bool ParseHtmlColor(const char* text, size_t length, ColorRGBA32& out);
bool ParseHtmlColor(const char* text, ColorRGBA32& out);
