#pragma once

#include "Runtime/GfxDevice/GraphicsCaps.h"

// The process-wide capabilities, as the GLES device files read them.
inline const GraphicsCaps& Caps()
{
    return GetGraphicsCapabilities();
}
