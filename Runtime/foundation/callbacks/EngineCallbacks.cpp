#include "Runtime/foundation/callbacks/EngineCallbacks.h"

#include <cstddef>

#include "Runtime/foundation/log/LogAssert.h"

// Every list has the layout of the plain one, so the block is 48 lists in a row.
static_assert(sizeof(EngineCallbacks) == kEngineCallbackListCount * sizeof(EngineCallbacks::Slot));
#define VORLA_CHECK_ENGINE_CALLBACK_POSITION(list, position)                                                           \
    static_assert(offsetof(EngineCallbacks, list) == (position) * sizeof(EngineCallbacks::Slot))
VORLA_CHECK_ENGINE_CALLBACK_POSITION(onSceneUnloaded, 2);
VORLA_CHECK_ENGINE_CALLBACK_POSITION(onSceneLoadedBeforeAwake, 5);
VORLA_CHECK_ENGINE_CALLBACK_POSITION(onSceneLoaded, 6);
VORLA_CHECK_ENGINE_CALLBACK_POSITION(onCollectUnusedAssets, 7);
VORLA_CHECK_ENGINE_CALLBACK_POSITION(onGlobalManagersLoaded, 10);
VORLA_CHECK_ENGINE_CALLBACK_POSITION(onObjectsDestroyed, 16);
VORLA_CHECK_ENGINE_CALLBACK_POSITION(onPauseChanged, 23);
VORLA_CHECK_ENGINE_CALLBACK_POSITION(onPlayerQuit, 25);
VORLA_CHECK_ENGINE_CALLBACK_POSITION(onFirstSceneLoadStarted, 30);
VORLA_CHECK_ENGINE_CALLBACK_POSITION(onCullingFinished, 33);
VORLA_CHECK_ENGINE_CALLBACK_POSITION(visibleRenderers, 34);
VORLA_CHECK_ENGINE_CALLBACK_POSITION(logMessage, 44);
VORLA_CHECK_ENGINE_CALLBACK_POSITION(onActiveSceneChanged, 45);
VORLA_CHECK_ENGINE_CALLBACK_POSITION(onGfxDeviceEvent, 47);
#undef VORLA_CHECK_ENGINE_CALLBACK_POSITION

namespace {
// Constant (zero) initialisation: every list is empty before any dynamic initialiser runs,
// so a static initialiser in any translation unit may register without being wiped by a
// later clearing pass.
constinit EngineCallbacks g_EngineCallbacks = {};
} // namespace

EngineCallbacks& GetEngineCallbacks()
{
    return g_EngineCallbacks;
}

void ReportEngineCallbackRegistrationFailed()
{
    ReportLogMessage("Callback registration failed. Increase kMaxCallback.", 0, "", __LINE__,
                     kLogModeError | kLogModeFatal, 0, 0, 0);
}
