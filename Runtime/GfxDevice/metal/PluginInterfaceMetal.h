// The Metal interface table of native rendering plug-ins, registered at start-up.
#pragma once

#include "Runtime/GfxDevice/GfxPlugins.h"

const PluginInterfaceGUID kPluginMetalInterfaceGUID = {0x992C8EAEA95811E5ULL, 0x9A62C4B5B9876117ULL};

struct PluginMetalInterface
{
    void* (*MetalBundle)();
    void* (*MetalDevice)();
    void* (*CurrentCommandBuffer)();
    // None when no render pass is open.
    void* (*CurrentCommandEncoder)();
    // Ends the current pass; the engine's next draw opens a new one.
    void (*EndCurrentCommandEncoder)();
    void* (*RenderSurface)(void* surfaceHandle);
    void* (*TextureFromRenderSurface)(void* surface);
    // None for a depth surface.
    void* (*ResolveTextureFromRenderSurface)(void* surface);
    // None for a colour surface.
    void* (*StencilTextureFromRenderSurface)(void* surface);
};
