#include "Classes/Vorla/MetalHelper.h"

#include <cstdlib>

#include "Classes/Vorla/CVTextureCache.h"
#include "Classes/Vorla/GlesHelper.h"
#include "Classes/VorlaAppController.h"
#include "Platform/corevideo/CoreVideo.h"
#include "Platform/metal/Metal.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/metal/GfxDeviceMetal.h"
#include "Runtime/GfxDevice/metal/GpuProgramMetal.h"
#include "Runtime/GfxDevice/metal/shell/MetalGlue.h"
#include "Runtime/foundation/log/ConsoleOutput.h"

namespace {

template <class T> void Assign(T*& slot, T* object)
{
    if (object != nullptr)
        object->Retain();
    if (slot != nullptr)
        slot->Release();
    slot = object;
}

struct SurfaceDesc
{
    int width, height, samples;
};

SurfaceDesc TargetDesc(const VorlaDisplaySurfaceMTL& s)
{
    return SurfaceDesc{int(s.targetW), int(s.targetH), s.msaaSamples > 1 ? s.msaaSamples : 1};
}

SurfaceDesc SystemDesc(const VorlaDisplaySurfaceMTL& s)
{
    return SurfaceDesc{int(s.systemW), int(s.systemH), 1};
}

// A surface over the shell's textures (a storage-less one when texture is null); the
// record is refilled when given. A texture id is registered for a target that the final
// blit reads.
RenderSurface* SurfaceOver(RenderSurface* handle, bool color, MTLTexture* texture, MTLTexture* second,
                           const SurfaceDesc& desc, bool registerSecond = false)
{
    if (!IsGfxDevicePresent())
        return handle;
    GfxDevice& device = GetUnderlyingGfxDevice();
    RenderSurfaceMetal* record =
        handle != nullptr ? static_cast<RenderSurfaceMetal*>(device.GetRealRenderSurface(handle)) : nullptr;
    TextureID id = record != nullptr ? record->textureID : 0;
    MTLTexture* readable = registerSecond && second != nullptr ? second : texture;
    if (texture != nullptr && color)
        id = RegisterNativeTextureMetal(id, readable);
    RenderSurface* surface =
        CreateRenderSurfaceForNativeTexture(handle, color, 2, id, texture != nullptr ? 0 : kSurfaceCreateNeverUsed,
                                            desc.width, desc.height, desc.samples, true);
    record = static_cast<RenderSurfaceMetal*>(device.GetRealRenderSurface(surface));
    Assign(record->texture, texture);
    Assign(record->secondTexture, second);
    if (!color)
        static_cast<RenderSurfaceMetalDepth*>(record)->depthFormat = texture != nullptr ? 2 : 0;
    return surface;
}

// The display's surfaces are back-buffer surfaces, which the device's own destruction
// leaves alone.
void DestroyMetalSurfaceAndClear(RenderSurface*& surface)
{
    if (surface != nullptr && IsGfxDevicePresent()) {
        GfxDevice& device = GetUnderlyingGfxDevice();
        device.DestroyRenderSurfacePlatform(device.GetRealRenderSurface(surface));
        device.DeallocRenderSurface(surface);
    }
    surface = nullptr;
}

MTLTexture* NewTexture(MTLDevice* device, uint32_t type, uint32_t format, int width, int height, int samples,
                       const char* label)
{
    // The descriptor class comes from the kit's bundle, looked up once.
    static const MTLClass* s_DescriptorClass = MTLGetFrameworkBundle()->ClassNamed("MTLTextureDescriptor");
    if (device == nullptr || s_DescriptorClass == nullptr)
        return nullptr;
    MTLRef<MTLTextureDescriptor> d = MTLRef<MTLTextureDescriptor>::Adopt(new MTLTextureDescriptor());
    d->textureType = type;
    d->pixelFormat = format;
    d->width = width;
    d->height = height;
    d->depth = 1;
    d->arrayLength = 1;
    d->mipmapLevelCount = 1;
    d->sampleCount = samples;
    MTLTexture* texture = device->NewTextureWithDescriptor(d.Get());
    if (texture != nullptr && label != nullptr)
        texture->SetLabel(label);
    return texture;
}

template <class T> void ReleaseAndClear(T*& slot)
{
    if (slot != nullptr)
        slot->Release();
    slot = nullptr;
}
} // namespace

void InitRenderingMTL(VorlaDisplaySurfaceMTL* s)
{
    if (s->layer == nullptr)
        s->layer = new CAMetalLayer();
    if (s->device == nullptr) {
        MTLDevice* device = ShellGetSelectionDeviceMetal();
        Assign(s->device, device);
    }
    if (s->commandQueue == nullptr && s->device != nullptr)
        s->commandQueue = s->device->NewCommandQueue();
}

void CreateSystemRenderingSurfaceMTL(VorlaDisplaySurfaceMTL* s)
{
    ReleaseAndClear(s->systemColorRB);
    CAMetalLayer* layer = s->layer;
    if (layer == nullptr)
        return;
    layer->presentsWithTransaction = false;
    layer->drawsAsynchronously = true;
    layer->backgroundColor[0] = layer->backgroundColor[1] = layer->backgroundColor[2] = 0.0;
    layer->backgroundColor[3] = 1.0;
    layer->device.Reset(s->device);
    s->colorFormat = s->srgb ? MTLPixelFormatBGRA8Unorm_sRGB : MTLPixelFormatBGRA8Unorm;
    layer->pixelFormat = s->colorFormat;
    layer->framebufferOnly = false;
    layer->drawableWidth = int(s->systemW);
    layer->drawableHeight = int(s->systemH);
}

void DestroySystemRenderingSurfaceMTL(VorlaDisplaySurfaceMTL* s)
{
    ReleaseAndClear(s->systemColorRB);
    ReleaseAndClear(s->drawable);
}

void DestroyRenderingSurfaceMTL(VorlaDisplaySurfaceMTL* s)
{
    ReleaseAndClear(s->targetColorRT);
    ReleaseAndClear(s->targetAAColorRT);
    ReleaseCVTextureCacheObjects(&s->cvTextureCacheTexture, &s->cvPixelBuffer, &s->cvTextureCache);
}

void CreateRenderingSurfaceMTL(VorlaDisplaySurfaceMTL* s)
{
    DestroyRenderingSurfaceMTL(s);
    if (s->targetW != s->systemW || s->targetH != s->systemH || s->useCVTextureCache) {
        const uint32_t format = s->srgb ? MTLPixelFormatBGRA8Unorm_sRGB : MTLPixelFormatBGRA8Unorm;
        if (s->useCVTextureCache)
            s->cvTextureCache = CreateCVTextureCache();
        if (s->cvTextureCache != nullptr) {
            // A BGRA pixel buffer the engine renders into; its texture is always BGRA8.
            s->cvTextureCacheTexture =
                CreateReadableRTFromCVTextureCache(s->cvTextureCache, s->targetW, s->targetH, &s->cvPixelBuffer);
            if (s->cvTextureCacheTexture != nullptr) {
                Assign(s->targetColorRT, GetMetalTextureFromCVTextureCache(s->cvTextureCacheTexture));
                s->targetColorRT->SetLabel("targetColorRT");
            }
        }
        if (s->targetColorRT == nullptr)
            s->targetColorRT =
                NewTexture(s->device, MTLTextureType2D, format, int(s->targetW), int(s->targetH), 1, "targetColorRT");
    }
    if (s->msaaSamples > 1) {
        const uint32_t format = s->srgb ? MTLPixelFormatBGRA8Unorm_sRGB : MTLPixelFormatBGRA8Unorm;
        s->targetAAColorRT = NewTexture(s->device, MTLTextureType2DMultisample, format, int(s->targetW),
                                        int(s->targetH), s->msaaSamples, "targetAAColorRT");
    }
}

void CreateSharedDepthbufferMTL(VorlaDisplaySurfaceMTL* s)
{
    DestroySharedDepthbufferMTL(s);
    const bool msaa = s->msaaSamples > 1;
    const uint32_t type = msaa ? MTLTextureType2DMultisample : MTLTextureType2D;
    const int samples = msaa ? s->msaaSamples : 1;
    s->depthRB =
        NewTexture(s->device, type, MTLPixelFormatDepth32Float, int(s->targetW), int(s->targetH), samples, nullptr);
    s->stencilRB =
        NewTexture(s->device, type, MTLPixelFormatStencil8, int(s->targetW), int(s->targetH), samples, nullptr);
}

void DestroySharedDepthbufferMTL(VorlaDisplaySurfaceMTL* s)
{
    ReleaseAndClear(s->depthRB);
    ReleaseAndClear(s->stencilRB);
}

void CreateEngineRenderBuffersMTL(VorlaDisplaySurfaceMTL* s)
{
    DestroyEngineRenderBuffersMTL(s);
    const SurfaceDesc target = TargetDesc(*s);
    const SurfaceDesc system = SystemDesc(*s);
    if (s->targetAAColorRT != nullptr)
        s->engineColorBuffer = SurfaceOver(nullptr, true, s->targetAAColorRT, s->targetColorRT, target, true);
    else if (s->targetColorRT != nullptr)
        s->engineColorBuffer = SurfaceOver(nullptr, true, s->targetColorRT, nullptr, target);
    else
        s->engineColorBuffer = SurfaceOver(nullptr, true, nullptr, nullptr, system);
    s->engineDepthBuffer = SurfaceOver(nullptr, false, s->depthRB, s->stencilRB, target);
    s->systemColorBuffer = SurfaceOver(nullptr, true, nullptr, nullptr, system);
    s->systemDepthBuffer = SurfaceOver(nullptr, false, nullptr, nullptr, system);
}

void DestroyEngineRenderBuffersMTL(VorlaDisplaySurfaceMTL* s)
{
    DestroyMetalSurfaceAndClear(s->engineColorBuffer);
    DestroyMetalSurfaceAndClear(s->engineDepthBuffer);
    DestroyMetalSurfaceAndClear(s->systemColorBuffer);
    DestroyMetalSurfaceAndClear(s->systemDepthBuffer);
}

void StartFrameRenderingMTL(VorlaDisplaySurfaceMTL* s)
{
    if (s->layer == nullptr)
        return;
    CAMetalDrawable* drawable = s->layer->NextDrawable();
    if (drawable == nullptr)
        return;
    Assign(s->drawable, drawable);
    Assign(s->systemColorRB, drawable->GetTexture());
    if (s->systemColorRB == nullptr) {
        ShellDisplayBuffersGone(s->engineColorBuffer, s->engineDepthBuffer);
        return;
    }
    s->systemColorBuffer = SurfaceOver(s->systemColorBuffer, true, s->systemColorRB, nullptr, SystemDesc(*s));
    if (s->targetColorRT == nullptr) {
        if (s->targetAAColorRT != nullptr)
            s->engineColorBuffer =
                SurfaceOver(s->engineColorBuffer, true, s->targetAAColorRT, s->systemColorRB, TargetDesc(*s), true);
        else
            s->engineColorBuffer = SurfaceOver(s->engineColorBuffer, true, s->systemColorRB, nullptr, TargetDesc(*s));
    }
}

void EndFrameRenderingMTL(VorlaDisplaySurfaceMTL* s)
{
    ReleaseAndClear(s->systemColorRB);
    ReleaseAndClear(s->drawable);
}

void PreparePresentMTL(VorlaDisplaySurfaceMTL* s)
{
    if (s->targetColorRT != nullptr && s->engineColorBuffer != nullptr && s->systemColorBuffer != nullptr &&
        IsGfxDevicePresent()) {
        // The final blit: the engine's resolved target drawn over the drawable.
        PrepareFinalBlit(GetUnderlyingGfxDevice().GetRealRenderSurface(s->systemColorBuffer));
        EncodeFinalBlit(GetUnderlyingGfxDevice().GetRealRenderSurface(s->engineColorBuffer)->textureID);
    }
    ShellNotifyFrameResolved();
}

void PresentMTL(VorlaDisplaySurfaceMTL* s)
{
    GfxDevice* device = GetUnderlyingGfxDevicePtr();
    if (s->drawable == nullptr || device == nullptr || device->GetRenderer() != kGfxRendererMetal)
        return;
    if (MTLCommandBuffer* buffer = static_cast<GfxDeviceMetal*>(device)->GetCurrentCommandBuffer())
        buffer->PresentDrawable(s->drawable);
}

void ReleaseSurfaceMTL(VorlaDisplaySurfaceMTL* s)
{
    DestroyEngineRenderBuffersMTL(s);
    DestroySystemRenderingSurfaceMTL(s);
    DestroyRenderingSurfaceMTL(s);
    DestroySharedDepthbufferMTL(s);
    if (s->commandQueue != nullptr)
        s->commandQueue->WaitUntilIdle();
    ReleaseAndClear(s->commandQueue);
    ReleaseAndClear(s->layer);
    ReleaseAndClear(s->device);
}

// --- the device's display hooks -------------------------------------------------------

namespace {
VorlaDisplaySurfaceMTL* MainSurfaceMTL()
{
    DisplayConnection* main = DisplayManager::Instance().MainDisplay();
    VorlaDisplaySurfaceBase* surface = main != nullptr ? main->GetSurface() : nullptr;
    return surface != nullptr && surface->api == apiMetal ? static_cast<VorlaDisplaySurfaceMTL*>(surface) : nullptr;
}

// The layer, device and queue; the surfaces follow once the device exists.
void HookInitMainDisplay()
{
    if (DisplayConnection* main = DisplayManager::Instance().MainDisplay())
        main->InitRendering();
}

MTLCommandQueue* HookCommandQueue()
{
    VorlaDisplaySurfaceMTL* s = MainSurfaceMTL();
    return s != nullptr ? s->commandQueue : nullptr;
}

void HookStartFrame()
{
    ShellStartFrameRendering();
}

void HookEndFrame()
{
    ShellEndFrameRendering();
}

RenderSurfaceHandle HookColor()
{
    VorlaDisplaySurfaceMTL* s = MainSurfaceMTL();
    return s != nullptr ? s->engineColorBuffer : nullptr;
}

RenderSurfaceHandle HookDepth()
{
    VorlaDisplaySurfaceMTL* s = MainSurfaceMTL();
    return s != nullptr ? s->engineDepthBuffer : nullptr;
}

CAMetalLayer* HookLayer()
{
    VorlaDisplaySurfaceMTL* s = MainSurfaceMTL();
    return s != nullptr ? s->layer : nullptr;
}

const ShellMetalDisplayHooks kHooks = {HookInitMainDisplay, HookCommandQueue, HookStartFrame, HookEndFrame,
                                       HookColor,           HookDepth,        HookLayer};
} // namespace

void InstallMetalDisplayHooks()
{
    ShellSetMetalDisplayHooks(&kHooks);
}

void RemoveMetalDisplayHooks()
{
    ShellSetMetalDisplayHooks(nullptr);
}
