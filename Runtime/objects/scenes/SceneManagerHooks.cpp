#include "Runtime/objects/scenes/SceneManagerHooks.h"

#include "Runtime/foundation/memory/MemoryManager.h"
#include "Runtime/foundation/startup/InitCleanupCallbacks.h"
#include "Runtime/objects/scenes/RuntimeSceneManager.h"

namespace {
RuntimeSceneManager* s_SceneManager = nullptr;

void CreateSceneManager(void*)
{
    if (s_SceneManager == nullptr)
        s_SceneManager = VorlaNew<RuntimeSceneManager>(kMemLabelSceneManager);
}

// Also runs when start-up never did: then there is nothing to destroy.
void DestroySceneManager(void*)
{
    VorlaDelete(s_SceneManager, kMemLabelSceneManager);
    s_SceneManager = nullptr;
}

[[maybe_unused]] const int s_SceneManagerCallbacks =
    RegisterStartupCallbacks(0, &CreateSceneManager, &DestroySceneManager, 0, nullptr);
} // namespace

RuntimeSceneManager* GetSceneManager()
{
    return s_SceneManager;
}
