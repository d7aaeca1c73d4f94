// The engine-wide block of four module callback lists through which the engine modules
// hook their start-up and clean-up into engine start-up and shut-down:
// 0 modules initialise (run by engine start-up), 1 never run, 2 modules clean up (run by
// engine shut-down), 3 run once with the block when the modules have registered.
#pragma once

#include "Runtime/foundation/callbacks/EngineCallbackList.h"

struct GlobalCallbacks
{
    EngineCallbackList<void()> onModulesInitialize;
    EngineCallbackList<void()> unused;
    EngineCallbackList<void()> onModulesCleanup;
    EngineCallbackList<void(GlobalCallbacks& block)> onModulesRegister;
    bool initCallbacksRun;
};

// The block, allocated and cleared on the first call; freed at shut-down.
GlobalCallbacks& GetGlobalCallbacks();

// The modules, in the order their registrations run.
enum EngineModule
{
    kEngineModuleAnimation = 0,
    kEngineModuleParticles,
    kEngineModulePhysics,
    kEngineModulePhysics2D,
    kEngineModuleTextRendering,
    kEngineModuleUI,
    kEngineModuleIMGUI,
    kEngineModuleCount
};

// A module's registration adds, in this order, a function that does nothing to list 1,
// its start-up to list 0 and its clean-up to list 2. An empty slot registers nothing.
typedef void (*EngineModuleRegistration)(GlobalCallbacks& block);
void SetEngineModuleRegistration(EngineModule module, EngineModuleRegistration registration);

// On the first call only: the module registrations in module order, the pending start-up
// callbacks, then list 3 with the block. Later calls return at once.
void EnsureEngineInitCallbacksRun(GlobalCallbacks& block);
