// The object model, started as the engine does, with stand-ins for the managers whose
// code lives above it.
#include "Runtime/objects/managers/tests/StandInManagers.h"
#include "Runtime/objects/managers/tests/TestAsset.h"
#include "Runtime/testing/TestProgram.h"

VORLA_STAND_IN_MANAGER(129, "PlayerSettings")
VORLA_STAND_IN_MANAGER(13, "InputManager")
VORLA_STAND_IN_MANAGER(141, "BuildSettings")
VORLA_STAND_IN_MANAGER(30, "GraphicsSettings")
VORLA_STAND_IN_MANAGER(47, "QualitySettings")
VORLA_STAND_IN_MANAGER(300, "RuntimeInitializeOnLoadManager")

static void RegisterStandInManagers()
{
    StandInManager<129>::RegisterUnlessImplemented();
    StandInManager<13>::RegisterUnlessImplemented();
    StandInManager<141>::RegisterUnlessImplemented();
    StandInManager<30>::RegisterUnlessImplemented();
    StandInManager<47>::RegisterUnlessImplemented();
    StandInManager<300>::RegisterUnlessImplemented();
    RegisterTestAssetClass();
}

VORLA_TEST_PROGRAM({.startup = TestStartup::kObjectModel, .registerClasses = &RegisterStandInManagers});
