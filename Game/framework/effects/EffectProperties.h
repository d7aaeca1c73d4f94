// Shader property names that the game's presentation and effect components share.
#pragma once

namespace Game {
// The value a screen effect or the portrait window's highlight drives in its material.
inline constexpr const char* kVorlaEffectValue = "_VorlaEffectValue";
} // namespace Game
