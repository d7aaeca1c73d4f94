// Float colour to bytes: each channel clamped to [0, 1], scaled to 255 and rounded.
#pragma once

#include "Runtime/foundation/math/Color.h"

struct ColorBytes
{
    // Channel c becomes (uint8)(clamp(c, 0, 1) * 255 + 0.5), in r, g, b, a order; NaN gives 0.
    static ColorRGBA32 FromColorRGBA(const ColorRGBA& color);
};
