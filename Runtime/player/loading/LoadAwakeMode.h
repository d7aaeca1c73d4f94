#pragma once

// Objects read from a file wake with the mode of loaded objects.
inline constexpr int kAwakeFromLoad = 3;
