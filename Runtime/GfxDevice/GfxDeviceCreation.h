// Which graphics device the engine gets and whether its commands run on a render thread.
#pragma once

#include <cstdint>

class GfxDevice;

enum GfxCreationFlags : uint32_t
{
    kGfxCreateThreaded = 1 << 0,
    kGfxCreatePassOn = 1 << 1,
    kGfxCreateDirect = 1 << 2,
    kGfxCreateNoRealDevice = 1 << 3,
    kGfxCreateNoRenderThread = 1 << 4,
    kGfxCreateDontInstall = 1 << 5,
};

// 0 "force-gfx-direct", 1 "force-gfx-mt", 2 "force-gfx-st", 3 automatic (the start value).
int GetGfxThreadingOption();
void SetGfxThreadingOption(int mode);
// Reads the three switches, in that order; the first present decides.
void ParseGfxThreadingOptions();

// The renderer code for the shell's rendering API: 2 -> 8, 3 -> 11, 4 -> 16, else 4.
int RendererCodeForRenderingAPI(int renderingAPI);

struct GfxCreationDecision
{
    int rendererCode;
    uint32_t flags;
    // Threading mode the device layer ends in: 0 direct, 1 threaded client, 2 client on
    // the calling thread.
    int clientThreadingMode;
};
GfxCreationDecision DecideGfxDeviceCreation(int threadingOption, int renderingAPI, int processorCount,
                                            bool batchOrAutomated, uint32_t callerFlags);

// The screen's colour and depth surfaces become the device's active target (nothing while
// the device has no back buffer).
void SetBackBufferAsTarget(GfxDevice& device);

// The device for the shell's selected API, installed as the global device unless flag
// bit 5 is given; null when no device can be made.
GfxDevice* CreateGfxDevice(uint32_t flags);
GfxDevice* CreateClientGfxDevice(int rendererCode, uint32_t flags);
GfxDevice* CreateDirectGfxDevice(int rendererCode, bool passOnFlag);
