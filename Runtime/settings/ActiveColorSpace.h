// The active colour space (0 gamma, 1 linear; -1 while no PlayerSettings exist). The
// player settings install the function that asks them for the colour space the device
// supports; without one there are no PlayerSettings.
#pragma once

#include <cstdint>

typedef int32_t (*DesiredColorSpaceFunction)();

void SetDesiredColorSpaceFunction(DesiredColorSpaceFunction function);
// Asks the player settings, caches the answer and returns it; -1 without them.
int32_t GetActiveColorSpace();
// The value cached by the last GetActiveColorSpace, without asking (-1 before).
int32_t GetCachedActiveColorSpace();
