#include "Runtime/GfxDevice/metal/shell/MetalGlue.h"

#include <cstring>

#include "Platform/metal/Metal.h"
#include "Runtime/GfxDevice/metal/GfxDeviceMetal.h"

namespace {
// Main thread only, like the device that calls these.
MTLRef<MTLDevice> s_Device;
int s_Width = 0;
int s_Height = 0;
MTLRef<CAMetalLayer> s_Layer;
MTLRef<MTLCommandQueue> s_Queue;
MTLRef<CAMetalDrawable> s_Drawable;
// The main display's surfaces; each texture pointer holds a reference.
RenderSurfaceMetal s_Color;
RenderSurfaceMetalDepth s_Depth;
ShellPresentCallbackMetal s_PresentCallback = nullptr;
const ShellMetalDisplayHooks* s_Hooks = nullptr;

void SetTexture(MTLTexture*& slot, MTLTexture* texture)
{
    if (texture != nullptr)
        texture->Retain();
    if (slot != nullptr)
        slot->Release();
    slot = texture;
}

void FillDisplayRecord(RenderSurfaceMetal& surface, bool color)
{
    surface.width = s_Width;
    surface.height = s_Height;
    surface.depth = 1;
    surface.samples = 1;
    surface.dimension = 2;
    surface.colorSurface = color ? 1 : 0;
    surface.backBuffer = 1;
}

GfxDeviceMetal* CurrentMetalDevice()
{
    GfxDevice* device = GetUnderlyingGfxDevicePtr();
    if (device == nullptr || device->GetRenderer() != kGfxRendererMetal)
        return nullptr;
    return static_cast<GfxDeviceMetal*>(device);
}
} // namespace

void ShellSetSelectionDeviceMetal(MTLDevice* device, int width, int height)
{
    s_Device.Reset(device);
    s_Width = width;
    s_Height = height;
}

MTLBundle* ShellGetMetalBundle()
{
    MTLBundle* bundle = MTLGetFrameworkBundle();
    bundle->Retain();
    bundle->Autorelease();
    return bundle;
}

MTLDevice* ShellGetMetalDevice()
{
    if (!s_Device)
        return nullptr;
    s_Device->Retain();
    s_Device->Autorelease();
    return s_Device.Get();
}

void ShellSetMetalDisplayHooks(const ShellMetalDisplayHooks* hooks)
{
    s_Hooks = hooks;
}

MTLDevice* ShellGetSelectionDeviceMetal()
{
    return s_Device.Get();
}

MTLCommandQueue* ShellGetMetalCommandQueue()
{
    if (s_Hooks != nullptr)
        return s_Hooks->mainDisplayCommandQueue();
    return s_Queue.Get();
}

void ShellInitMainDisplayRendering()
{
    if (s_Hooks != nullptr) {
        s_Hooks->initMainDisplayRendering();
        return;
    }
    if (!s_Device || s_Layer)
        return;
    CAMetalLayer* layer = new CAMetalLayer();
    layer->device = s_Device;
    layer->drawableWidth = s_Width;
    layer->drawableHeight = s_Height;
    s_Layer = MTLRef<CAMetalLayer>::Adopt(layer);
    s_Queue = MTLRef<MTLCommandQueue>::Adopt(s_Device->NewCommandQueue());

    FillDisplayRecord(s_Color, true);
    FillDisplayRecord(s_Depth, false);
    s_Depth.depthFormat = 2;
    MTLTextureDescriptor descriptor;
    descriptor.width = s_Width;
    descriptor.height = s_Height;
    descriptor.pixelFormat = MTLPixelFormatDepth32Float;
    MTLTexture* depth = s_Device->NewTextureWithDescriptor(&descriptor);
    descriptor.pixelFormat = MTLPixelFormatStencil8;
    MTLTexture* stencil = s_Device->NewTextureWithDescriptor(&descriptor);
    SetTexture(s_Depth.texture, depth);
    SetTexture(s_Depth.secondTexture, stencil);
    if (depth != nullptr)
        depth->Release();
    if (stencil != nullptr)
        stencil->Release();
}

void MetalShellStartFrameRendering()
{
    if (s_Hooks != nullptr) {
        s_Hooks->startFrameRendering();
        return;
    }
    if (!s_Layer)
        return;
    CAMetalDrawable* drawable = s_Layer->NextDrawable();
    s_Drawable.Reset(drawable);
    SetTexture(s_Color.texture, drawable != nullptr ? drawable->GetTexture() : nullptr);
}

void MetalShellEndFrameRendering()
{
    if (s_Hooks != nullptr) {
        s_Hooks->endFrameRendering();
        return;
    }
    GfxDeviceMetal* device = CurrentMetalDevice();
    if (device == nullptr || device->GetCurrentCommandBuffer() == nullptr || !s_Drawable)
        return;
    device->GetCurrentCommandBuffer()->PresentDrawable(s_Drawable.Get());
}

RenderSurfaceHandle ShellGetMainDisplayColorSurface()
{
    if (s_Hooks != nullptr)
        return s_Hooks->mainDisplayColorSurface();
    return s_Layer ? &s_Color : nullptr;
}

RenderSurfaceHandle ShellGetMainDisplayDepthSurface()
{
    if (s_Hooks != nullptr)
        return s_Hooks->mainDisplayDepthSurface();
    return s_Layer ? &s_Depth : nullptr;
}

void ShellBindMainDisplaySurfaces()
{
    GfxDeviceMetal* device = CurrentMetalDevice();
    RenderSurfaceHandle color = ShellGetMainDisplayColorSurface();
    if (device == nullptr || color == nullptr)
        return;
    RenderTargetSetup setup = {};
    setup.color[0] = color;
    setup.depth = ShellGetMainDisplayDepthSurface();
    setup.colorCount = 1;
    setup.mipLevel = 0;
    setup.cubemapFace = -1;
    device->ApplyRenderTargets(setup);
}

void ShellSetPresentCallbackMetal(ShellPresentCallbackMetal callback)
{
    s_PresentCallback = callback;
}

void ShellCallbackPresent(const VorlaFrameStats* stats)
{
    if (s_PresentCallback != nullptr && stats != nullptr)
        s_PresentCallback(*stats);
}

CAMetalLayer* ShellGetMainDisplayLayerMetal()
{
    if (s_Hooks != nullptr)
        return s_Hooks->mainDisplayLayer();
    return s_Layer.Get();
}

void ShellReleaseMetal()
{
    if (s_Queue)
        s_Queue->WaitUntilIdle();
    s_Drawable.Reset(nullptr);
    for (MTLTexture** slot : {&s_Color.texture, &s_Color.secondTexture, &s_Depth.texture, &s_Depth.secondTexture,
                              &s_Depth.resolvedDepth, &s_Depth.resolvedStencil})
        SetTexture(*slot, nullptr);
    std::memset(static_cast<void*>(&s_Color), 0, sizeof(s_Color));
    std::memset(static_cast<void*>(&s_Depth), 0, sizeof(s_Depth));
    s_Queue.Reset(nullptr);
    s_Layer.Reset(nullptr);
    s_Device.Reset(nullptr);
}
