// The engine as the player starts it, with its graphics part (the static vertex formats
// resolve, cameras render on the device a test makes): the render settings' class start-up makes the light
// list, the graphics settings' the halo registry, the animation module takes bindings; the
// test renderer of the light-probe node fill is registered with the engine's classes. The
// objects left at the end (the built-in texture set among them) are destroyed as the
// player's clean-up destroys them.
#include "Runtime/lighting/tests/LightProbeTestSupport.h"
#include "Runtime/objects/TypeRegistry.h"
#include "Runtime/player/PlayerInitialization.h"
#include "Runtime/testing/TestProgram.h"

namespace {
void RegisterLightingTestClasses()
{
    RegisterClassID(ProbeBoxRenderer::kClassID, &ProbeBoxRenderer::RegisterTypeOnce, nullptr, nullptr, nullptr);
}
} // namespace

VORLA_TEST_PROGRAM({.startup = TestStartup::kEngineGraphics,
                    .finishMessages = true,
                    .registerClasses = &RegisterLightingTestClasses,
                    .beforeCleanup = &CleanupAllObjects});
