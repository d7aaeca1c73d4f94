// The per-character and per-line records of generated UI text, shared with scripts byte for
// byte: a character's cursor (top of its line at its pen position, y up) and advance; a
// line's first character, height and top.
#pragma once

#include <cstddef>
#include <cstdint>

#include "Runtime/foundation/math/Vector2.h"

struct UICharInfo
{
    Vector2f cursorPosition;
    float charWidth;
};
static_assert(sizeof(UICharInfo) == 12, "UICharInfo is the scripts' 12-byte record");

struct UILineInfo
{
    int32_t startCharIndex;
    int32_t height;
    float topY;
};
static_assert(sizeof(UILineInfo) == 12, "UILineInfo is the scripts' 12-byte record");
static_assert(offsetof(UILineInfo, topY) == 8, "UILineInfo: two ints, then the top");
