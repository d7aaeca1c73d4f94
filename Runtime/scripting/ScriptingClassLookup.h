// Lookups of managed classes and methods by name, and the fill and release lists of the
// per-module class tables.
#pragma once

#include "Runtime/scripting/managed/ManagedTypes.h"

// The class by namespace and name; "Outer/Inner" walks nested classes (exact names). The
// assembly name does not narrow the search. Null when absent.
ScriptingClassPtr FindManagedClassByName(const char* assemblyName, const char* nameSpace, const char* name);
// The same, logging "Unable to find type [%s]%s.%s" when absent.
ScriptingClassPtr RequireManagedClassByName(const char* assemblyName, const char* nameSpace, const char* name);
// The method by name with any parameter count in the class and its bases; null when the
// class or the method is absent.
ScriptingMethodPtr FindManagedMethodByName(const char* assemblyName, const char* nameSpace, const char* className,
                                           const char* methodName);
// The same, logging "Unable to find method %s in [%s]%s.%s" when absent.
ScriptingMethodPtr RequireManagedMethodByName(const char* assemblyName, const char* nameSpace, const char* className,
                                              const char* methodName);
// The class of that name in the engine assembly, trying its namespaces in order.
ScriptingClassPtr FindEngineClassByName(const char* name);

typedef void (*ScriptingClassTableCallback)();
// Every module with a class table registers its fill and release callbacks once.
void RegisterScriptingClassTableCallbacks(ScriptingClassTableCallback fill, ScriptingClassTableCallback release);
// Runs the fill list in registration order.
void InvokeScriptingClassTableFillCallbacks();
