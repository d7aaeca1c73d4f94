// Native rendering plug-ins: the interface registry they look tables up in by a 128-bit
// identifier, the graphics interface (renderer query, device-event callbacks), and the
// list of loaded plug-ins with the entry points the engine calls back.
#pragma once

#include <cstdint>

struct PluginInterfaceGUID
{
    uint64_t first;
    uint64_t second;
};

typedef void (*PluginDeviceEventCallback)(int eventType);
typedef void (*PluginRenderEventFunction)(int eventID);

struct PluginInterfaces
{
    void* (*GetInterface)(PluginInterfaceGUID guid);
    void (*RegisterInterface)(PluginInterfaceGUID guid, void* table);
};

struct PluginGraphicsInterface
{
    int (*GetRenderer)();
    void (*RegisterDeviceEventCallback)(PluginDeviceEventCallback callback);
    void (*UnregisterDeviceEventCallback)(PluginDeviceEventCallback callback);
};

const PluginInterfaceGUID kPluginGraphicsInterfaceGUID = {0x7CBA0A9CA4DDB544ULL, 0x8C5AD4926EB17B11ULL};

// The table handed to plug-ins; the registry exists between start-up and shut-down.
PluginInterfaces& GetPluginInterfaces();

// A loaded plug-in's entry points (null when it has none).
struct LoadedPlugin
{
    const char* name;
    PluginRenderEventFunction renderEvent;
    PluginDeviceEventCallback deviceEvent;
};
// The plug-in list, in load order. Nothing loads native plug-ins on this platform; the
// list is filled by whoever does (tests).
void AddLoadedPlugin(const LoadedPlugin& plugin);
void RemoveLoadedPlugin(const char* name);
int GetLoadedPluginCount();
const LoadedPlugin& GetLoadedPlugin(int index);

// The renderer type plug-ins are told: 4 until an initialise device event gives one.
int GetPluginRendererType();
void SetPluginRendererType(int rendererType);
// Every loaded plug-in's device-event entry point, in load order.
void InvokePluginDeviceEventEntryPoints(int eventType);
