// The timer value below which a sprite component treats its timer as run out.
#pragma once

namespace Game {
inline constexpr float kStill = 0.00001f;
} // namespace Game
