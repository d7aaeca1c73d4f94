#include "Runtime/GfxDevice/GfxDevice.h"

// Devices without a stencil reference of their own ignore it.
void GfxDevice::SetStencilRefOnly(int) {}
