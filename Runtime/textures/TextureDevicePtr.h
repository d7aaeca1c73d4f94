// The graphics device textures upload to, when one is present.
#pragma once

#include "Runtime/GfxDevice/GfxDevice.h"

// Null while no device is present (textures then keep their pixels for a later upload).
inline GfxDevice* PresentTextureDevice()
{
    return IsGfxDevicePresent() ? &GetGfxDevice() : nullptr;
}
