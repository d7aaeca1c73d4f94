#pragma once

#include <cstdint>

namespace Game {

// The managed type attribute that marks a class as serializable (its fields are saved with the asset).
inline constexpr uint32_t kSerializableTypeAttribute = 0x2000;

} // namespace Game
