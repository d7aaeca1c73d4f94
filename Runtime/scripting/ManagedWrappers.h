// Managed wrappers of engine objects: created on demand and attached under the instance-id
// map lock; the questions bindings ask about wrappers; exception logging; the engine side of
// Object.Destroy and Resources.UnloadAsset; method lookups over a class and its bases; and
// the attachment of worker threads that run managed code.
#pragma once

#include <cstdint>

#include "Runtime/scripting/ScriptingTypes.h"
#include "Runtime/scripting/managed/ManagedTypes.h"

class Object;

// The wrapper of a native object, created when missing; null for null, for a script
// component (its wrapper is its script instance) and for objects without a managed class.
ScriptingObjectPtr GetManagedWrapper(Object* object);
ScriptingObjectPtr GetManagedWrapperForInstanceID(int32_t instanceID);
// The managed class of a class id, walking to base classes; null when none.
ScriptingClassPtr FindManagedClassForClassID(int32_t classID);
// Under the instance-id map lock: the object's existing wrapper, else this one, attached.
ScriptingObjectPtr AttachManagedWrapperToObject(ScriptingObjectPtr wrapper, Object* object);
ScriptingObjectPtr CreateManagedWrapperForObject(ScriptingClassPtr klass, Object* object);
// 0 for null and for a wrapper whose object is gone.
int32_t ManagedObjectGetInstanceID(ScriptingObjectPtr wrapper);
// The native class id a managed class stands for; -1 when none.
int32_t ManagedClassBuiltinBaseName(ScriptingClassPtr klass);
// Wrappers of the live objects of a System.Type: mode 0 all but hidden (flag 4), mode 1
// also only active scene objects, mode 2 everything.
ScriptingArrayPtr FindAllObjectsOfType(ScriptingObjectPtr systemType, int mode);
// One log entry (mode 0x20104) with the exception's message and managed trace.
void LogManagedException(ScriptingObjectPtr exception, int32_t instanceID, const char* prefix);
void DestroyObjectForScript(int32_t instanceID, float delay);
void UnloadAssetForScript(Object* object);
// A reusable object held through a collector handle stored in *slot; its first field
// receives the slot's address.
ScriptingObjectPtr GetOrCreateCachedManagedObject(ScriptingGCHandle* slot, ScriptingClassPtr klass);

ScriptingMethodPtr FindManagedMethod(ScriptingClassPtr klass, const char* name);
ScriptingMethodPtr FindManagedMethodInNamedClass(const char* assemblyName, const char* nameSpace, const char* className,
                                                 const char* methodName);
// Search flags of ManagedClassFindMethodByNameAndCount; bases searched unless bit 3.
ScriptingMethodPtr FindManagedMethodWithFlags(ScriptingClassPtr klass, const char* name, int flags);
// The class alone, then each base, stopping before the stop class.
ScriptingMethodPtr FindManagedMethodBelow(const char* name, ScriptingClassPtr klass, ScriptingClassPtr stopClass);

// Attach and detach of a worker thread that may run managed code (ScriptingThreadGuard,
// never on the main thread): four counted slots are shared; a thread that finds them taken
// is attached outside the table for its scope, so the collector sees every thread that
// runs managed code. The token goes back to the detach.
void* ScriptingThreadAttach();
void ScriptingThreadDetach(void* token);
// Installs the attach functions (and the log's managed stack-trace provider) at start-up.
void InstallScriptingThreadAttachFunctions();
