#include "Runtime/foundation/callbacks/EngineCallbacks.h"

#include "Runtime/foundation/log/LogAssert.h"

namespace {
// Zero-initialised before any dynamic initialiser runs, so static initialisers may register.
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
