#include "Runtime/foundation/math/ColorBytes.h"

#include <cstdint>

namespace {
uint8_t ChannelToByte(float value)
{
    // Written so that NaN fails the first test and becomes 0.
    const float clamped = value > 0.0f ? (value < 1.0f ? value : 1.0f) : 0.0f;
    return static_cast<uint8_t>(clamped * 255.0f + 0.5f);
}
} // namespace

ColorRGBA32 ColorBytes::FromColorRGBA(const ColorRGBA& color)
{
    return ColorRGBA32(ChannelToByte(color.r), ChannelToByte(color.g), ChannelToByte(color.b), ChannelToByte(color.a));
}
