// Values that the effect components pass to the engine: the texture wrap and filter modes
// their textures use, the screen aspect (height over width) their shaders are tuned for, the
// hide flags of the materials they make and the formats of their temporaries (numbers of the
// engine's render-texture format list).
#pragma once

#include <cstdint>

namespace Game {
inline constexpr int32_t kWrapClamp = 1;
inline constexpr int32_t kBilinear = 1;
inline constexpr float kAspect = 0.5625f;
inline constexpr int32_t kEffectHideFlags = 52;
// The bloom's temporaries: the default format.
inline constexpr int32_t kBloomTextureFormat = 7;
// The blurred copy's temporaries: format 16, one byte a pixel.
inline constexpr int32_t kBlurTextureFormat = 16;
} // namespace Game
