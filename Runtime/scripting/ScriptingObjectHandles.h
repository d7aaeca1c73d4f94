// Collector handles and native pointers of managed wrappers, as the object model uses
// them: a wrapper is pinned while its native object lives, and detached when it dies.
#pragma once

#include "Runtime/scripting/ScriptingTypes.h"

ScriptingGCHandle ManagedHandleNewPinned(ScriptingObjectPtr object);
// Does not keep the object alive; its target reads null once the object is collected.
ScriptingGCHandle ManagedHandleNewWeak(ScriptingObjectPtr object);
void ManagedHandleFree(ScriptingGCHandle handle);
// Stores the native object pointer in the wrapper; null detaches it.
void ManagedObjectSetNativePtr(ScriptingObjectPtr object, void* native);
