// Internal calls of VorlaEngine.iOS.Device: the device generation code.
#include <cstdint>

#include "Runtime/foundation/platform/DeviceQueries.h"
#include "Runtime/scripting/bindings/BindingSupport.h"
#include "Runtime/scripting/bindings/RegisterAllInternalCalls.h"

namespace {

int32_t Device_get_generation()
{
    return DeviceGetGeneration();
}

} // namespace

void RegisterDeviceBindings()
{
    RegisterBinding("VorlaEngine.iOS.Device::get_generation", &Device_get_generation);
}
