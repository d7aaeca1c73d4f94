#include "Runtime/network/VRDeviceRegistry.h"

#include <cstring>

#include "Runtime/foundation/containers/dynamic_array.h"
#include "Runtime/foundation/modules/ModuleInterfaces.h"
#include "Runtime/foundation/modules/VRModuleInterface.h"
#include "Runtime/foundation/startup/InitCleanupCallbacks.h"
#include "Runtime/settings/BuildSettings.h"

namespace {

// Freed at process exit.
dynamic_array<VRDeviceDescriptor>& Devices()
{
    static dynamic_array<VRDeviceDescriptor> devices(kMemLabelVR);
    return devices;
}

PluginVRDeviceInterface s_Interface = {nullptr, nullptr};

[[maybe_unused]] const int s_VRDeviceInterfaceRegistered =
    RegisterStartupCallbacks(0, &RegisterVRDeviceInterface, nullptr, 0, nullptr);

bool SameNameIgnoringCase(const char* a, size_t aLength, const char* b, size_t bLength)
{
    if (aLength != bLength)
        return false;
    for (size_t i = 0; i < aLength; ++i) {
        char x = a[i];
        char y = b[i];
        if (x >= 'A' && x <= 'Z')
            x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z')
            y = static_cast<char>(y - 'A' + 'a');
        if (x != y)
            return false;
    }
    return true;
}

const char* NameOf(const VRDeviceDescriptor& descriptor)
{
    return reinterpret_cast<const char*>(descriptor.bytes);
}

} // namespace

void VRDeviceRegistry::AddDevice(const void* descriptor)
{
    if (descriptor == nullptr)
        return;
    VRDeviceDescriptor copy;
    std::memcpy(copy.bytes, descriptor, VRDeviceDescriptor::kSize);
    const void* terminator = std::memchr(copy.bytes, 0, VRDeviceDescriptor::kSize);
    if (terminator == nullptr)
        return;
    const char* name = NameOf(copy);
    const size_t length = static_cast<size_t>(static_cast<const uint8_t*>(terminator) - copy.bytes);

    const BuildSettings* build = GetBuildSettingsIfAvailable();
    if (build == nullptr)
        return;
    bool enabled = false;
    for (const EngineString& entry : build->enabledVRDevices)
        enabled = enabled || SameNameIgnoringCase(entry.c_str(), entry.size(), name, length);
    if (!enabled)
        return;

    dynamic_array<VRDeviceDescriptor>& devices = Devices();
    for (size_t i = 0; i < devices.size(); ++i) {
        const char* kept = NameOf(devices[i]);
        if (SameNameIgnoringCase(kept, std::strlen(kept), name, length)) {
            devices.erase(devices.begin() + i);
            break;
        }
    }
    devices.push_back(copy);
}

int VRDeviceRegistry::ForwardToVRModule()
{
    IVRModule* module = GetVRModuleInterface();
    return module != nullptr ? module->UpdateDevices() : 0;
}

size_t VRDeviceRegistry::GetDeviceCount()
{
    return Devices().size();
}

const char* VRDeviceRegistry::GetDeviceName(size_t index)
{
    return index < Devices().size() ? NameOf(Devices()[index]) : nullptr;
}

void VRDeviceRegistry::Clear()
{
    Devices().clear();
}

void RegisterVRDeviceInterface(void*)
{
    s_Interface.AddDevice = &VRDeviceRegistry::AddDevice;
    s_Interface.ForwardToVRModule = &VRDeviceRegistry::ForwardToVRModule;
    GetPluginInterfaces().RegisterInterface(kPluginVRDeviceInterfaceGUID, &s_Interface);
}
