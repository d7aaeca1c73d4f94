// Methods by (class, name), cached: a message sent by name finds its method once. Entries
// keep the name, so two names whose hashes collide never share a method.
#pragma once

#include "Runtime/scripting/managed/ManagedTypes.h"

// The instance method of that name with any parameter count in the class or its bases
// (null when none), cached.
ScriptingMethodPtr GetMethodByNameCached(ScriptingClassPtr klass, const char* name);
// The 32-bit hash the cache keys names by.
uint32_t ScriptMethodNameHash(const char* name);
// Empties the cache (at shut-down, and when the classes are reloaded).
void ClearScriptMethodNameCache();
