// The managed EventType values the IMGUI sources compare an event's type with.
#pragma once

#include <cstdint>

namespace VorlaEngine {

inline constexpr int32_t kEventLayout = 8;

} // namespace VorlaEngine
