// The game's fixed step: the frame time every tick-counted duration is measured in (frame
// counts of sprite animations, the root manager's fixed frame time).
#pragma once

namespace Game {
inline constexpr float kTick = 0.016667f;
} // namespace Game
