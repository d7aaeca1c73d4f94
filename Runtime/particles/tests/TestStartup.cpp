// The engine as the player starts it, with its graphics part (the static vertex formats
// resolve): the particle module registers through the real
// start-up lists, and systems are driven by player-loop frames, with the time and quality
// managers the player loads with its global managers. After the engine's clean-up the
// module's interface and player-loop slots must be gone.
#include <cstdio>

#include "Runtime/foundation/modules/ModuleInterfaces.h"
#include "Runtime/objects/BaseObject.h"
#include "Runtime/objects/managers/ManagerContext.h"
#include "Runtime/foundation/modules/PlayerLoopCallbacks.h"
#include "Runtime/particles/tests/ParticleMessageListener.h"
#include "Runtime/testing/TestProgram.h"

namespace {

const int kManagerSlots[][2] = {{ManagerContext::kTimeManager, 5}, {ManagerContext::kQualitySettings, 47}};

int CreateManagers(int, char**)
{
    for (const auto& slot : kManagerSlots) {
        if (GetManagerFromContext(slot[0]) != nullptr)
            continue;
        Object* manager = CreateObjectByClassID(slot[1], 0, kMemLabelBaseObject, kCreateAndRegister);
        SetManagerInContext(slot[0], manager);
        manager->Reset();
        manager->AwakeAfterLoad(0);
    }
    return -1;
}

void DestroyManagers()
{
    for (const auto& slot : kManagerSlots) {
        if (Object* manager = GetManagerFromContext(slot[0])) {
            SetManagerInContext(slot[0], nullptr);
            DestroySingleObject(manager);
        }
    }
}

int CheckModuleCleanedUp(int result)
{
    if (GetParticleSystemInterface() != nullptr || GetPlayerLoopCallbacks().slots[28] != nullptr ||
        GetPlayerLoopCallbacks().slots[35] != nullptr) {
        std::fprintf(stderr, "The particle module outlived the engine's clean-up.\n");
        return 1;
    }
    return result;
}

} // namespace

VORLA_TEST_PROGRAM({.startup = TestStartup::kEngineGraphics,
                    .finishMessages = true,
                    .registerClasses = &RegisterParticleTestClasses,
                    .afterStart = &CreateManagers,
                    .beforeCleanup = &DestroyManagers,
                    .afterCleanup = &CheckModuleCleanedUp});
