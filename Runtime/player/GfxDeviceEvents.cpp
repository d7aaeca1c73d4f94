#include "Runtime/player/GfxDeviceEvents.h"

#include "Runtime/GfxDevice/GfxPlugins.h"
#include "Runtime/foundation/callbacks/EngineCallbacks.h"

namespace {
int s_RendererCode = -1;
}

void SendDeviceEvent(GfxDevice*, int rendererCode, int eventType)
{
    if (eventType == kGfxDeviceEventInitialize) {
        s_RendererCode = rendererCode;
        SetPluginRendererType(rendererCode);
    }
    GetEngineCallbacks().onGfxDeviceEvent.Invoke(eventType);
    InvokePluginDeviceEventEntryPoints(eventType);
}

int GetDeviceEventRendererCode()
{
    return s_RendererCode;
}
