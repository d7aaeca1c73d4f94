// The GI solver's light and environment inputs, detected by hashes so that an unchanged
// scene sends nothing.
#include "Runtime/lighting/gi/EnlightenRuntimeManager.h"

void EnlightenRuntimeManager::UpdateEnvironment() {}

void EnlightenRuntimeManager::UpdateLights() {}
