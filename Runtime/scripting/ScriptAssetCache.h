// ScriptAssetCache: one per managed script class, shared by every script object and script
// component of the class: its script type and its message table (the methods the engine
// calls by message slot), built once with the "Script error" checks.
#pragma once

#include <atomic>
#include <cstdint>

#include "Runtime/foundation/containers/dynamic_array.h"
#include "Runtime/foundation/strings/EngineString.h"
#include "Runtime/scripting/managed/ManagedTypes.h"

class Object;
struct TransferCommandTable;

enum ScriptType : int32_t
{
    kScriptTypeScriptBehaviour = 0,
    kScriptTypeManagedAsset = 1,
    kScriptTypeNotInitialized = -1,
    kScriptTypeNotScriptBase = -2,
    kScriptTypeClassNotFound = -3,
    kScriptTypeClassIsAbstract = -4,
    kScriptTypeClassIsInterface = -5,
    kScriptTypeClassIsGeneric = -6,
    kScriptTypeNoClass = -7,
};

inline bool IsInstantiableScriptType(int32_t type)
{
    return type == kScriptTypeScriptBehaviour || type == kScriptTypeManagedAsset;
}
// The text of a script type error for a class name ("Unknown" when empty); "" for 0, 1 and
// codes outside the table.
EngineString DescribeScriptTypeError(int32_t type, const char* className);

// Message slots of the fixed table; engine messages follow from kMessageSlotCount.
enum ScriptMessageSlot
{
    kSlotUpdate = 0,
    kSlotLateUpdate = 1,
    kSlotFixedUpdate = 2,
    kSlotAwake = 3,
    kSlotInternalAwake = 4,
    kSlotStart = 5,
    kSlotMain = 6,
    kSlotOnRenderObject = 7,
    kSlotOnEnable = 8,
    kSlotOnDisable = 9,
    kSlotOnDisableInternal = 10,
    kSlotCoroutineStart = 11,
    kSlotCoroutineMain = 12,
    kSlotOnRenderImage = 13,
    kSlotOnDrawGizmos = 14,
    kSlotOnGUI = 15,
    kSlotOnValidate = 16,
    kSlotOnSerializeNetworkView = 17,
    kSlotOnNetworkInstantiate = 18,
    kSlotOnDestroy = 19,
    kSlotOnAudioFilterRead = 20,
    kSlotOnDidApplyAnimationProperties = 21,
    kMessageSlotCount = 29,
};

// A module's lookup of a message method: (found method, class, script object) -> the
// method to use or null.
typedef ScriptingMethodPtr (*MessageMethodLookup)(ScriptingMethodPtr method, ScriptingClassPtr klass, Object* script);
void RegisterExtraMessageMethod(int slot, MessageMethodLookup lookup, const char* name);
// Receives the name of every RPC method when a table is built (legacy networking).
void SetRPCMethodRegistrationCallback(void (*callback)(const char* methodName));

struct ScriptAssetCache
{
    std::atomic<int32_t> referenceCount;
    ScriptingClassPtr klass;
    dynamic_array<ScriptingMethodPtr> methods;
    int32_t scriptType;
    bool isStateMachineBehaviour;
    bool sharedBetweenAnimators;
    TransferCommandTable* transferCommands;

    ScriptingMethodPtr GetMethod(int slot) const
    {
        return slot >= 0 && static_cast<size_t>(slot) < methods.size() ? methods[slot] : nullptr;
    }

    // A new cache (reference count 1) with its message table.
    static ScriptAssetCache* BuildMessageTable(ScriptingClassPtr klass, Object* script);
    void Retain();
    // Drops a reference; when only the map still holds the cache, the map lets go too, and
    // at zero the cache is destroyed.
    void Release();

    // True when the method's parameters fit the expected classes; else false after one
    // "Script error" entry.
    static bool CheckMessageMethodSignature(ScriptingMethodPtr method, ScriptingClassPtr klass,
                                            const ScriptingClassPtr* expected, int count, Object* script);
};

ScriptingMethodPtr FindMessageMethodWithTwoParameters(ScriptingMethodPtr method, ScriptingClassPtr klass,
                                                      Object* script, ScriptingClassPtr a, ScriptingClassPtr b);

// The map's cache of the class, else a new table entered into the map; either way with one
// reference for the caller (any thread).
ScriptAssetCache* GetOrBuildScriptCache(ScriptingClassPtr klass, Object* script);
