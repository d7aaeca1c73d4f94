// Graphics device events (0 initialise, 1 shutdown) sent to the engine's device-event
// callbacks and the loaded plug-ins. The initialise event also sets the renderer type
// plug-ins are told.
#pragma once

class GfxDevice;

enum GfxDeviceEventType
{
    kGfxDeviceEventInitialize = 0,
    kGfxDeviceEventShutdown = 1,
};

// For the initialise event records the renderer code, then invokes the device-event
// callback list in registration order.
void SendDeviceEvent(GfxDevice* device, int rendererCode, int eventType);
// The renderer code recorded by the last initialise event (-1 before any).
int GetDeviceEventRendererCode();
