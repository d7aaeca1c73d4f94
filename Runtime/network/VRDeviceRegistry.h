// The plug-in interface through which a native VR plug-in announces its devices, and the
// registry of the announced devices a VR module would read. This player has neither a VR
// plug-in nor a VR module: the registry stays empty unless a plug-in calls in.
#pragma once

#include <cstddef>
#include <cstdint>

#include "Runtime/GfxDevice/GfxPlugins.h"

// A device as a plug-in announces it: 304 bytes beginning with its NUL-terminated name.
struct VRDeviceDescriptor
{
    static const size_t kSize = 304;
    uint8_t bytes[kSize];
};

const PluginInterfaceGUID kPluginVRDeviceInterfaceGUID = {0x3C1FEEFF22F14E65ULL, 0x80CCBA4F19682DF3ULL};

// The table registered under kPluginVRDeviceInterfaceGUID, in this order.
struct PluginVRDeviceInterface
{
    void (*AddDevice)(const void* descriptor);
    int (*ForwardToVRModule)();
};

class VRDeviceRegistry
{
public:
    // Keeps a copy of the descriptor when its name is one of the build settings'
    // enabledVRDevices (compared without ASCII case); an earlier descriptor of the same
    // name goes. A null descriptor, or one whose name has no terminator within its 304
    // bytes, is ignored.
    static void AddDevice(const void* descriptor);
    // What the VR module answers; 0 without one (always, in this player).
    static int ForwardToVRModule();

    static size_t GetDeviceCount();
    // The name of the index-th kept descriptor.
    static const char* GetDeviceName(size_t index);
    static void Clear();
};

// Start-up: fills the interface table and registers it with the plug-in registry.
void RegisterVRDeviceInterface(void*);
