// Clears the active render target (the flags of kGfxClear*) with the device's own clear.
#pragma once

#include <cstdint>

struct ColorRGBA;

void ClearCurrentTarget(uint32_t clearFlags, const ColorRGBA& color, float depth, uint32_t stencil);
