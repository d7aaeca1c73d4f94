// Shader property names that two effect components share, so that one shader family reads
// both: the tint of the blurred copy is the colour overlay's colour, and the point effect's
// centre is the ring effect's ring vector.
#pragma once

namespace Game {
inline constexpr const char* kVorlaTint = "_VorlaTint";
inline constexpr const char* kVorlaCenter = "_VorlaCenter";
} // namespace Game
