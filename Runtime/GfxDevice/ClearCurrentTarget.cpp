#include "Runtime/GfxDevice/ClearCurrentTarget.h"

#include "Runtime/GfxDevice/GfxDevice.h"

void ClearCurrentTarget(uint32_t clearFlags, const ColorRGBA& color, float depth, uint32_t stencil)
{
    if (IsGfxDevicePresent())
        GetGfxDevice().Clear(clearFlags, color, depth, stencil);
}
