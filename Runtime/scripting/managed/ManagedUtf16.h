// UTF-8 to UTF-16 conversion shared by the engine's text code and the managed runtime.
#pragma once

#include <cstdint>

// Converts `length` bytes of UTF-8 into `units` (room for at least `length` units: UTF-16
// never needs more units than UTF-8 has bytes), code points above U+FFFF as surrogate pairs,
// and writes the unit count. Malformed input (stray or missing continuation bytes, overlong
// forms, surrogate code points, values above U+10FFFF) writes count 0 and returns false.
bool ConvertUtf8ToUtf16(const char* bytes, int32_t length, uint16_t* units, int32_t* count);
