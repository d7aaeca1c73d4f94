// Rich-text format changes as the text parser makes them, and the stack of formats that
// layout and glyph caching walk through.
#pragma once

#include <cstdint>

#include "Runtime/foundation/containers/dynamic_array.h"

enum TextFormatFlags : uint32_t
{
    kTextFormatBold = 1u << 0,
    kTextFormatItalic = 1u << 1,
    kTextFormatColor = 1u << 2,
    kTextFormatSize = 1u << 3,
    kTextFormatMaterial = 1u << 4,
    kTextFormatClosing = 1u << 15,
};

// One tag of rich text as the markup scan records it: where it starts and how many units
// it occupies, the values it sets, and for a quad its uv rectangle.
struct TextFormatChange
{
    int32_t position = 0; // index of the tag's "<"
    int32_t length = 0;   // units from "<" to ">" inclusive
    uint32_t color = 0xFFFFFFFFu;
    int32_t size = 0;
    int32_t material = 0;
    float x = 0.0f, y = 0.0f, width = 1.0f, height = 1.0f;
    uint32_t flags = 0;
};
typedef TextFormatChange RichTextTag;

struct TextFormat
{
    uint32_t style = 0;
    uint32_t color = 0;
    int32_t size = 0;
    int32_t material = 0;
    uint8_t reserved[8] = {};
    float factors[2] = {1.0f, 1.0f};
};

class TextFormatStack
{
public:
    TextFormatStack(uint32_t color, int32_t size, uint32_t style);

    // A closing change pops the top (the bottom entry stays); any other pushes a copy of
    // the top with the change's bold, italic, colour, size and material applied.
    void PushFormat(const TextFormatChange& change);
    const TextFormat& Top() const { return m_Formats.back(); }
    size_t Depth() const { return m_Formats.size(); }

private:
    dynamic_array<TextFormat> m_Formats;
};
