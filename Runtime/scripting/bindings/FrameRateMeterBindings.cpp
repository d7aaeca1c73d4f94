// Internal calls of Game.FrameRateMeter: the game's native memory and time figures.
#include "Runtime/ios/PlatformServices.h"
#include "Runtime/scripting/bindings/BindingSupport.h"
#include "Runtime/scripting/bindings/RegisterAllInternalCalls.h"

namespace {

int32_t FrameRateMeter_NativeGetResidentMemory()
{
    return NativeGetResidentMemory();
}

int32_t FrameRateMeter_NativeGetFreeMemory()
{
    return NativeGetFreeMemory();
}

int32_t FrameRateMeter_NativeGetUserTimeMs()
{
    return NativeGetUserTimeMs();
}

int32_t FrameRateMeter_NativeGetSystemTimeMs()
{
    return NativeGetSystemTimeMs();
}

} // namespace

void RegisterFrameRateMeterBindings()
{
    RegisterBinding("Game.FrameRateMeter::NativeGetResidentMemory", &FrameRateMeter_NativeGetResidentMemory);
    RegisterBinding("Game.FrameRateMeter::NativeGetFreeMemory", &FrameRateMeter_NativeGetFreeMemory);
    RegisterBinding("Game.FrameRateMeter::NativeGetUserTimeMs", &FrameRateMeter_NativeGetUserTimeMs);
    RegisterBinding("Game.FrameRateMeter::NativeGetSystemTimeMs", &FrameRateMeter_NativeGetSystemTimeMs);
}
