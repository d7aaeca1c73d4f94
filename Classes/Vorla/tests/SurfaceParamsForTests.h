// The display surface tests' request: by default no multisampling, the display's own size,
// no sRGB, with depth, no capture of the view.
#pragma once

#include "Classes/Vorla/DisplayManager.h"

namespace display_surface_tests {

inline RenderingSurfaceParams Params(int samples = 0, int w = -1, int h = -1, int srgb = 0, int noDepth = 0, int cv = 0)
{
    return RenderingSurfaceParams{samples, w, h, srgb, noDepth, cv};
}

} // namespace display_surface_tests
