// The engine-wide block of callback lists. Each list belongs to the code that
// invokes it; registration happens at start-up.
#pragma once

#include "Runtime/foundation/callbacks/EngineCallbackList.h"
#include "Runtime/foundation/strings/EngineString.h"

struct EngineCallbacks
{
    // Every log report: (message, stripped stack trace, log type, is main thread).
    EngineCallbackList<void(const EngineString& message, const EngineString& strippedStackTrace, int logType,
                            bool isMainThread)>
        logMessage;
};

EngineCallbacks& GetEngineCallbacks();
