// The engine's view of managed objects and collector handles: an opaque pointer to a
// managed object and an integer handle that pins one.
#pragma once

#include <cstdint>

class TarnicObject;
typedef TarnicObject* ScriptingObjectPtr;
// 0 = no handle.
typedef uintptr_t ScriptingGCHandle;
