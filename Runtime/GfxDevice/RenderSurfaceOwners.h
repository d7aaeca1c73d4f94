// The map from device surfaces back to the render textures owning them: made with the
// graphics device and destroyed with it (made on first use when a device was installed
// without the creation path, as tests do). The render textures implement it
// (Runtime/textures/render/RenderTexture.cpp).
#pragma once

void CreateRenderSurfaceOwnerRegistry();
void DestroyRenderSurfaceOwnerRegistry();
