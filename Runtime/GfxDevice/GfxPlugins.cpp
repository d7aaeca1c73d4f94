#include "Runtime/GfxDevice/GfxPlugins.h"

#include <cstring>
#include <map>
#include <vector>

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/foundation/callbacks/EngineCallbacks.h"
#include "Runtime/foundation/memory/LabelledStlAllocator.h"
#include "Runtime/foundation/memory/MemoryManager.h"
#include "Runtime/foundation/startup/InitCleanupCallbacks.h"

namespace {
struct GUIDLess
{
    bool operator()(const PluginInterfaceGUID& a, const PluginInterfaceGUID& b) const
    {
        return a.first != b.first ? a.first < b.first : a.second < b.second;
    }
};
typedef std::map<PluginInterfaceGUID, void*, GUIDLess,
                 LabelledStlAllocator<std::pair<const PluginInterfaceGUID, void*>, kMemLabelPermanent>>
    InterfaceMap;

// Main thread: plug-ins register while they load.
InterfaceMap* s_Interfaces = nullptr;
int s_RendererType = kGfxRendererNull;
std::vector<LoadedPlugin> s_Plugins;

void* GetInterface(PluginInterfaceGUID guid)
{
    if (s_Interfaces == nullptr)
        return nullptr;
    InterfaceMap::const_iterator it = s_Interfaces->find(guid);
    return it != s_Interfaces->end() ? it->second : nullptr;
}

void RegisterInterface(PluginInterfaceGUID guid, void* table)
{
    if (s_Interfaces != nullptr)
        s_Interfaces->emplace(guid, table);
}

int GetRenderer()
{
    return s_RendererType;
}

void RegisterDeviceEventCallback(PluginDeviceEventCallback callback)
{
    GetEngineCallbacks().onGfxDeviceEvent.Register(callback);
}

void UnregisterDeviceEventCallback(PluginDeviceEventCallback callback)
{
    GetEngineCallbacks().onGfxDeviceEvent.Unregister(callback);
}

PluginInterfaces s_PluginInterfaces = {GetInterface, RegisterInterface};
PluginGraphicsInterface s_GraphicsInterface = {GetRenderer, RegisterDeviceEventCallback, UnregisterDeviceEventCallback};

void CreateInterfaceRegistry(void*)
{
    if (s_Interfaces == nullptr)
        s_Interfaces = VorlaNew<InterfaceMap>(kMemLabelPermanent);
}

void DestroyInterfaceRegistry(void*)
{
    if (s_Interfaces != nullptr)
        VorlaDelete(s_Interfaces, kMemLabelPermanent);
    s_Interfaces = nullptr;
}

void RegisterGraphicsInterface(void*)
{
    RegisterInterface(kPluginGraphicsInterfaceGUID, &s_GraphicsInterface);
}

[[maybe_unused]] const int s_RegistryCallbacks =
    RegisterStartupCallbacks(0, CreateInterfaceRegistry, DestroyInterfaceRegistry, -1, nullptr);
[[maybe_unused]] const int s_GraphicsCallbacks =
    RegisterStartupCallbacks(0, RegisterGraphicsInterface, nullptr, 0, nullptr);
} // namespace

PluginInterfaces& GetPluginInterfaces()
{
    return s_PluginInterfaces;
}

void AddLoadedPlugin(const LoadedPlugin& plugin)
{
    s_Plugins.push_back(plugin);
}

void RemoveLoadedPlugin(const char* name)
{
    for (size_t i = 0; i < s_Plugins.size(); ++i) {
        if (std::strcmp(s_Plugins[i].name, name) == 0) {
            s_Plugins.erase(s_Plugins.begin() + static_cast<std::ptrdiff_t>(i));
            return;
        }
    }
}

int GetLoadedPluginCount()
{
    return static_cast<int>(s_Plugins.size());
}

const LoadedPlugin& GetLoadedPlugin(int index)
{
    return s_Plugins[static_cast<size_t>(index)];
}

int GetPluginRendererType()
{
    return s_RendererType;
}

void SetPluginRendererType(int rendererType)
{
    s_RendererType = rendererType;
}

void InvokePluginDeviceEventEntryPoints(int eventType)
{
    for (size_t i = 0; i < s_Plugins.size(); ++i) {
        if (s_Plugins[i].deviceEvent != nullptr)
            s_Plugins[i].deviceEvent(eventType);
    }
}

void GfxDevice::IssuePluginEvent(int eventID)
{
    if (!IsGfxDevicePresent())
        return;
    // With a device client the plug-in runs around the device that executes.
    GfxDevice& executing = GetUnderlyingGfxDevice();
    for (size_t i = 0; i < s_Plugins.size(); ++i) {
        if (s_Plugins[i].renderEvent == nullptr)
            continue;
        executing.BeforePluginEvent();
        s_Plugins[i].renderEvent(eventID);
        executing.AfterPluginEvent();
    }
}
