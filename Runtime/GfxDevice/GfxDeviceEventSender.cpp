#include "Runtime/GfxDevice/GfxDeviceEventSender.h"

#include "Runtime/GfxDevice/GfxPlugins.h"
#include "Runtime/foundation/callbacks/EngineCallbacks.h"

namespace {
int s_RendererCode = -1;
// The device whose start was announced: a device and the shell both announce it, and
// listeners hear each start and stop of one device once.
GfxDevice* s_StartedDevice = nullptr;
} // namespace

void SendDeviceEvent(GfxDevice* device, int rendererCode, int eventType)
{
    if (device != nullptr) {
        if (eventType == kGfxDeviceEventInitialize) {
            if (s_StartedDevice == device)
                return;
            s_StartedDevice = device;
        } else if (eventType == kGfxDeviceEventShutdown) {
            if (s_StartedDevice != device)
                return;
            s_StartedDevice = nullptr;
        }
    }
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
