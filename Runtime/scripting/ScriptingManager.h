// ScriptingManager: the global manager in context slot 5 that maps native class ids to
// managed classes and back and holds the core library's classes; ScriptAssemblyManager
// (class 116) is its stored form, with the script objects and the script images.
#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <set>
#include <utility>
#include <vector>

#include "Runtime/foundation/containers/dynamic_array.h"
#include "Runtime/foundation/strings/EngineString.h"
#include "Runtime/objects/managers/GameManager.h"
#include "Runtime/objects/references/PPtr.h"
#include "Runtime/scripting/managed/ManagedTypes.h"

// The core library's classes and methods the bridge uses.
struct CommonScriptingClasses
{
    ScriptingImagePtr engineImage = nullptr;
    ScriptingClassPtr enumClass = nullptr;
    ScriptingClassPtr iEnumerator = nullptr;
    ScriptingClassPtr systemObject = nullptr;
    ScriptingClassPtr intPtr = nullptr;
    ScriptingClassPtr uInt16 = nullptr;
    ScriptingClassPtr uInt32 = nullptr;
    ScriptingClassPtr int16 = nullptr;
    ScriptingClassPtr int64 = nullptr;
    ScriptingClassPtr boolean = nullptr;
    ScriptingClassPtr multicastDelegate = nullptr;
    ScriptingClassPtr hashtable = nullptr;
    ScriptingClassPtr arrayList = nullptr;
    ScriptingClassPtr dateTime = nullptr;
    ScriptingClassPtr iDictionary = nullptr;
    ScriptingClassPtr iList = nullptr;
    ScriptingClassPtr byteClass = nullptr;
    ScriptingClassPtr charClass = nullptr;
    ScriptingClassPtr int32 = nullptr;
    ScriptingClassPtr string = nullptr;
    ScriptingClassPtr single = nullptr;
    ScriptingClassPtr floatArray = nullptr;
    ScriptingClassPtr doubleClass = nullptr;
    ScriptingMethodPtr iEnumeratorMoveNext = nullptr;
    ScriptingMethodPtr iEnumeratorGetCurrent = nullptr;
    ScriptingMethodPtr iDisposableDispose = nullptr;
};

// Class ids above the native ids that stand for managed classes in message parameters;
// 100003 stands for any managed object and has no class.
enum ScriptingPseudoClassID : int32_t
{
    kPseudoClassInt32 = 100000,
    kPseudoClassBoolean = 100001,
    kPseudoClassSingle = 100002,
    kPseudoClassAnyObject = 100003,
    kPseudoClassCollision = 100004,
    kPseudoClassCollision2D = 100007,
};

struct ScriptAssetCache;
class ScriptAsset;

class ScriptingManager : public GlobalGameManager
{
public:
    ScriptingManager(MemoryLabel label, CreationMode mode) : GlobalGameManager(label, mode) {}

    // Rebuilds the class-id table and the (class, class id) pairs from the registered
    // classes and the engine assembly.
    virtual void RebuildClassIDToScriptingClass();
    virtual int ReservedScriptingSlot() { return 0; }

    // The table entry of a registered class id; null outside the table.
    ScriptingClassPtr ManagedClassForClassID(int32_t classID) const;
    // The class id of an engine class (or of a pseudo class); -1 for other classes.
    int32_t ClassIDForManagedClass(ScriptingClassPtr klass) const;
    // A new managed object of the class without constructor; null for null.
    ScriptingObjectPtr CreateInstance(ScriptingClassPtr klass);

    const CommonScriptingClasses& GetCommonClasses() const { return m_CommonClasses; }
    // Runs every class-table fill callback, then resolves the core library's classes.
    void FillCommonScriptingClasses();

    // The known script objects and the script caches are shared with the loading threads,
    // which bind loaded script components and register loaded scripts while the main thread
    // adds and releases others: both live under m_ScriptsMutex.

    // Instance ids of the known script objects (a copy).
    std::set<int32_t> GetScriptIDs() const;
    void RegisterScript(int32_t instanceID);
    // The first known script (by instance id) of that class name or class; entries whose
    // object is gone are dropped. Null when none.
    ScriptAsset* FindScriptByClassName(const char* className);
    ScriptAsset* FindScriptByClass(ScriptingClassPtr klass);

    // The shared script caches by class. The map holds one reference of each entry.
    // The class's cache without a reference (main thread, tests); null when none.
    ScriptAssetCache* FindScriptCache(ScriptingClassPtr klass) const;
    // The class's cache with a reference added for the caller; null when none.
    ScriptAssetCache* AcquireScriptCache(ScriptingClassPtr klass);
    // Enters a new cache (its reference becomes the map's) unless its class has one, which
    // is used instead and the new one let go; the result carries a reference for the caller.
    ScriptAssetCache* AddScriptCache(ScriptAssetCache* cache);
    // When only the map still holds the class's cache (and it is this one): removes it and
    // lets it go. The cache is not touched before it is found in the map.
    void ReleaseScriptCache(ScriptingClassPtr klass, ScriptAssetCache* cache);
    // Releases the map's references (on the main thread, before the manager is deleted).
    void CleanupOnMainThread() override;

protected:
    // The script list and the cache map.
    mutable std::mutex m_ScriptsMutex;
    std::set<int32_t> m_Scripts;
    CommonScriptingClasses m_CommonClasses;
    std::vector<ScriptingClassPtr> m_ClassIDToClass;
    std::vector<std::pair<ScriptingClassPtr, int32_t>> m_ClassIDPairs;
    std::map<ScriptingClassPtr, ScriptAssetCache*> m_ScriptCaches;
};

class ScriptAssemblyManager : public ScriptingManager
{
    VORLA_OBJECT_CLASS(ScriptAssemblyManager, ScriptingManager, 116)
    VORLA_DECLARE_OBJECT_TRANSFER

public:
    ScriptAssemblyManager(MemoryLabel label, CreationMode mode);

    // Once the managed domain is up, runs the load-completed step.
    void AwakeAfterLoad(int mode) override;
    // The unhandled-exception handler, the class tables, the class-id table.
    void OnLoadCompleted();
    // The index of the image's assembly name in the stored list; -1 when absent.
    int GetAssemblyIndex(ScriptingImagePtr image) const;
    // Puts the engine API's assembly first in the list unless it is there.
    void EnsureEngineAssemblyListed();

    dynamic_array<PPtr<Object>> m_StoredScripts;
    dynamic_array<EngineString> m_AssemblyNames;
};

// The manager in context slot 5; null before it exists.
ScriptingManager* GetScriptingManager();
