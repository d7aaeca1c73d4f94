// Colour channels of the GI outputs and debug views as bytes.
#pragma once

#include <algorithm>
#include <cstdint>

// A channel in 0..1 (clamped) as a rounded byte.
inline uint8_t GIChannelToByte(float v)
{
    return static_cast<uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f);
}
