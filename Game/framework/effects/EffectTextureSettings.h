// Values that several effect components pass to the engine: the texture wrap and filter modes
// their textures use, and the screen aspect (height over width) their shaders are tuned for.
#pragma once

#include <cstdint>

namespace Game {
inline constexpr int32_t kWrapClamp = 1;
inline constexpr int32_t kBilinear = 1;
inline constexpr float kAspect = 0.5625f;
} // namespace Game
