#include "Runtime/player/EngineInitialization.h"

#include "Runtime/GfxDevice/ShaderPassState.h"
#include "Runtime/foundation/callbacks/GlobalCallbacks.h"
#include "Runtime/foundation/jobs/JobSystem.h"
#include "Runtime/foundation/threads/CurrentThread.h"
#include "Runtime/meshes/StaticVertexFormat.h"
#include "Runtime/objects/TypeRegistry.h"
#include "Runtime/objects/lifecycle/BatchDelete.h"
#include "Runtime/objects/managers/ManagerContext.h"
#include "Runtime/objects/messages/MessageHandlerRegistration.h"
#include "Runtime/physics/2d/Physics2DManager.h"
#include "Runtime/physics/PhysicsModule.h"
#include "Runtime/serialization/workers/BackgroundJobQueue.h"
#include "Runtime/settings/ScreenManager.h"
#include "Runtime/shaders/ShaderDescModule.h"
#include "Runtime/text-and-ui/text/TextRenderingModule.h"
#include "Runtime/textures/render/RenderTexturePool.h"

bool InitializeEngine()
{
    InitializeBatchDelete();
    SetMainThreadID(GetCurrentThreadID());
    RegisterEngineClasses();
    InitializeClassRegistry();
    // Classes register their message handlers from their initialize callbacks, so the
    // registry is open before them; the manager context needs the class ids.
    InitializeMessageRegistry();
    InitializeManagerContext();
    CallClassInitializeCallbacks();
    // The engine modules register their start-up and clean-up callbacks once.
    GlobalCallbacks& modules = GetGlobalCallbacks();
    SetEngineModuleRegistration(kEngineModulePhysics, &RegisterPhysicsModule);
    SetEngineModuleRegistration(kEngineModulePhysics2D, &RegisterPhysics2DModule);
    SetEngineModuleRegistration(kEngineModuleTextRendering, &RegisterTextRenderingModule);
    EnsureEngineInitCallbacksRun(modules);
    modules.onModulesInitialize.Invoke();
    // Made by the factory the application shell may have replaced; the shell's input
    // start-up follows once it exists.
    InitScreenManager();
    return true;
}

void InitializeEngineGraphics()
{
    CreateGlobalShaderPassState();
    InitGlobalMaximumShaderLODOnce();
    CallClassPostInitializeCallbacks();
    FinishMessageRegistration();
    CreateJobQueue("Vorla Job System", "Worker Thread");
    GetBackgroundJobQueue().Initialize();
    InitializeStaticVertexFormats();
}

void CleanupEngine()
{
    GlobalCallbacks& modules = GetGlobalCallbacks();
    EnsureEngineInitCallbacksRun(modules);
    modules.onModulesCleanup.Invoke();
    DestroyGlobalShaderPassState();
    CallClassCleanupCallbacks();
    RenderTexturePool::CleanupClass();
    CleanupBatchDelete();
    DestroyJobQueue();
    GetBackgroundJobQueue().Cleanup();
    CleanupMessageRegistry();
}
