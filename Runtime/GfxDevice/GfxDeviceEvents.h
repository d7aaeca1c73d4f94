// Static device event lists for device-wide resets that caches must follow: the font
// textures to rebuild and the cached text meshes to drop. Subscribers register at start-up;
// a back-end that loses its resources raises them.
#pragma once

#include "Runtime/foundation/callbacks/EngineCallbackList.h"

struct GfxDeviceEvents
{
    static EngineCallbackList<void()>& FontTextureReset();
    static EngineCallbackList<void()>& TextMeshFlush();
    // A reload of the device's resources: the textures upload again, the render textures
    // give back their surfaces (made again on their next use).
    static EngineCallbackList<void()>& TextureReload();
    static EngineCallbackList<void()>& RenderTextureRelease();
};
