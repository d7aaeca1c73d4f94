// The managed VorlaEngine.AsyncOperation handle of an engine operation.
#pragma once

#include "Runtime/scripting/managed/ManagedRuntime.h"

class AsyncOperation;

// A new handle that takes over the caller's reference to the operation (released with the
// handle); null for a null operation.
ScriptingObjectPtr NewManagedAsyncOperation(AsyncOperation* operation);
// The same with a handle of the given subclass of AsyncOperation (an asset-bundle create or
// asset request).
ScriptingObjectPtr NewManagedAsyncOperationOfClass(AsyncOperation* operation, ScriptingClassPtr handleClass);
