// The Metal table native rendering plug-ins look up: the kit's bundle and device, the
// current command buffer and encoder, ending the pass, and the textures of surfaces.
#include "Runtime/GfxDevice/metal/PluginInterfaceMetal.h"

#include "Platform/metal/Metal.h"
#include "Runtime/GfxDevice/GfxPlugins.h"
#include "Runtime/GfxDevice/metal/GfxDeviceMetal.h"
#include "Runtime/GfxDevice/metal/shell/MetalGlue.h"
#include "Runtime/foundation/startup/InitCleanupCallbacks.h"

namespace {
GfxDeviceMetal* MetalDevice()
{
    GfxDevice* device = GetUnderlyingGfxDevicePtr();
    return device != nullptr && device->GetRenderer() == kGfxRendererMetal ? static_cast<GfxDeviceMetal*>(device)
                                                                           : nullptr;
}

// Retained for the caller's autorelease pool.
void* Autoreleased(MTLObject* object)
{
    if (object == nullptr)
        return nullptr;
    object->Retain();
    object->Autorelease();
    return object;
}

void* MetalBundle()
{
    return ShellGetMetalBundle();
}

void* Device()
{
    GfxDeviceMetal* device = MetalDevice();
    return device != nullptr ? Autoreleased(&device->GetMetalDevice()) : nullptr;
}

void* CurrentCommandBuffer()
{
    GfxDeviceMetal* device = MetalDevice();
    return device != nullptr ? Autoreleased(device->GetCurrentCommandBuffer()) : nullptr;
}

void* CurrentCommandEncoder()
{
    GfxDeviceMetal* device = MetalDevice();
    return device != nullptr && device->IsRenderPassOpen() ? Autoreleased(device->GetCurrentEncoder()) : nullptr;
}

void EndCurrentCommandEncoder()
{
    if (GfxDeviceMetal* device = MetalDevice())
        device->EndRenderPass();
}

void* RenderSurfaceOf(void* surface)
{
    if (surface == nullptr || !IsGfxDevicePresent())
        return nullptr;
    return GetGfxDevice().GetRealRenderSurface(static_cast<RenderSurfaceHandle>(surface));
}

void* TextureOf(void* surface)
{
    return surface != nullptr ? Autoreleased(static_cast<RenderSurfaceMetal*>(surface)->texture) : nullptr;
}

void* ResolveTextureOf(void* surface)
{
    const RenderSurfaceMetal* s = static_cast<RenderSurfaceMetal*>(surface);
    return s != nullptr && s->colorSurface ? Autoreleased(s->secondTexture) : nullptr;
}

void* StencilTextureOf(void* surface)
{
    const RenderSurfaceMetal* s = static_cast<RenderSurfaceMetal*>(surface);
    return s != nullptr && !s->colorSurface ? Autoreleased(s->secondTexture) : nullptr;
}

PluginMetalInterface s_Table;

void RegisterMetalPluginInterface(void*)
{
    s_Table = PluginMetalInterface{
        MetalBundle,     Device,    CurrentCommandBuffer, CurrentCommandEncoder, EndCurrentCommandEncoder,
        RenderSurfaceOf, TextureOf, ResolveTextureOf,     StencilTextureOf};
    GetPluginInterfaces().RegisterInterface(kPluginMetalInterfaceGUID, &s_Table);
}

[[maybe_unused]] const int s_MetalInterfaceCallbacks =
    RegisterStartupCallbacks(0, RegisterMetalPluginInterface, nullptr, 0, nullptr);
} // namespace
