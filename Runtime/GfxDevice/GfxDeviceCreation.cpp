#include "Runtime/GfxDevice/GfxDeviceCreation.h"

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/RenderSurfaceOwners.h"
#include "Runtime/GfxDevice/TextureHandleMap.h"
#include "Runtime/GfxDevice/metal/GfxDeviceMetal.h"
#include "Runtime/GfxDevice/null/GfxDeviceNull.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/foundation/callbacks/EngineCallbacks.h"
#include "Runtime/foundation/memory/MemoryManager.h"
#include "Runtime/foundation/platform/DeviceQueries.h"
#include "Runtime/foundation/utility/CommandLine.h"
#include "Runtime/settings/ActiveColorSpace.h"
#include "Runtime/settings/PlayerSettings.h"

namespace {
int s_ThreadingOption = 3;
// Renderer codes that go behind a device client (bits 0, 1, 2, 6, 12, 13, 14, 16, 20).
const uint32_t kClientRendererMask = 0x117047;
} // namespace

void SetBackBufferAsTarget(GfxDevice& device)
{
    RenderTargetSetup setup = {};
    setup.color[0] = device.GetBackBufferColorSurface();
    setup.depth = device.GetBackBufferDepthSurface();
    setup.colorCount = 1;
    setup.cubemapFace = -1;
    if (setup.color[0] != nullptr)
        device.SetRenderTargets(setup);
}

int GetGfxThreadingOption()
{
    return s_ThreadingOption;
}

void SetGfxThreadingOption(int mode)
{
    s_ThreadingOption = mode;
}

void ParseGfxThreadingOptions()
{
    if (HasCommandLineArgument("force-gfx-direct"))
        s_ThreadingOption = 0;
    else if (HasCommandLineArgument("force-gfx-st"))
        s_ThreadingOption = 2;
    else if (HasCommandLineArgument("force-gfx-mt"))
        s_ThreadingOption = 1;
}

int RendererCodeForRenderingAPI(int renderingAPI)
{
    switch (renderingAPI) {
    case 2:
        return kGfxRendererOpenGLES20;
    case 3:
        return kGfxRendererOpenGLES3x;
    case 4:
        return kGfxRendererMetal;
    default:
        return kGfxRendererNull;
    }
}

GfxCreationDecision DecideGfxDeviceCreation(int threadingOption, int renderingAPI, int processorCount,
                                            bool batchOrAutomated, uint32_t callerFlags)
{
    uint32_t threaded = 0;
    if (threadingOption == 1)
        threaded = 1;
    else if (processorCount > 1 && !batchOrAutomated && threadingOption != 2)
        threaded = 1;
    const uint32_t direct = threaded | kGfxCreateDirect;

    GfxCreationDecision decision;
    decision.rendererCode = RendererCodeForRenderingAPI(renderingAPI);
    uint32_t chosen = direct;
    const bool clientRenderer = decision.rendererCode >= 0 && decision.rendererCode < 32 &&
                                ((kClientRendererMask >> decision.rendererCode) & 1);
    if (clientRenderer)
        chosen = threadingOption == 0 ? direct : threaded;
    decision.flags = chosen | callerFlags;
    if (decision.flags & kGfxCreateDirect)
        decision.clientThreadingMode = 0;
    else
        decision.clientThreadingMode = (decision.flags & kGfxCreateThreaded) ? 1 : 2;
    return decision;
}

GfxDevice* CreateDirectGfxDevice(int rendererCode, bool)
{
    switch (rendererCode) {
    case kGfxRendererOpenGLES20:
    case kGfxRendererOpenGLES3x:
    case kGfxRendererOpenGLCore:
        // Null when no master context can be made or the driver lacks a core entry point.
        return CreateGfxDeviceGLES(rendererCode);
    case kGfxRendererMetal:
        // Null when the shell made no Metal device.
        return CreateMetalGfxDevice();
    default:
        return nullptr;
    }
}

GfxDevice* CreateGfxDevice(uint32_t flags)
{
    if (PlayerSettings* settings = GetPlayerSettingsIfAvailable()) {
        if (HasCommandLineArgument("force-gfx-jobs"))
            settings->m_GraphicsJobs = true;
    }
    if (!(flags & kGfxCreateDontInstall))
        GetEngineCallbacks().onBeforeGfxDeviceCreate.Invoke();

    const GfxCreationDecision decision =
        DecideGfxDeviceCreation(s_ThreadingOption, ShellGetRenderingAPI(), GetProcessorCount(), IsBatchMode(), flags);
    GfxDevice* device = CreateClientGfxDevice(decision.rendererCode, decision.flags);
    if (device == nullptr)
        return nullptr;

    if (flags & kGfxCreateDontInstall) {
        GetActiveColorSpace();
        FinishGraphicsCapsInit(GetGraphicsCapabilities());
        return device;
    }
    SetGfxDevice(device);
    // The colour space is decided once the device exists (it may lack sRGB support).
    GetActiveColorSpace();
    FinishGraphicsCapsInit(GetGraphicsCapabilities());
    CreateTextureHandleMap();
    CreateRenderSurfaceOwnerRegistry();
    SetBackBufferAsTarget(*device);
    return device;
}
