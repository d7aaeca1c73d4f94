// The persistent manager: knows which serialized files exist and which are open, maps
// every stored object (file index, local id) to a positive instance id and back, and
// loads stored objects in two phases: produce and read (any loading thread, under the
// main mutex), then integrate (register and wake in class-bucket order).
//
// Locks: the main mutex guards the stream slots, path and name-space tables, the
// remapper and the active file indices; the integration mutex guards the integration
// queue; the loaded-path mutex guards only the loaded-path set. Order: main, then
// integration, then the object-map mutex.
#pragma once

#include <cstdint>

#include "Runtime/foundation/containers/dynamic_array.h"
#include "Runtime/foundation/strings/EngineString.h"
#include "Runtime/foundation/threads/Mutex.h"
#include "Runtime/serialization/loading/SerializedObjectID.h"
#include "Runtime/serialization/transfer/ObjectReferenceConversion.h"

class Object;
class SerializedFile;
class InstanceIDRemapper;
class AwakeAfterLoadQueue;
class TypeTree;
struct ExternalFileReference;
struct LoadProgress;
struct PersistentManagerTables;
struct IntegrationQueue;
struct IntegrationEntry;

// Modes of PersistentManager::MakeObjectUnpersistent.
enum UnpersistMode : int
{
    kDontDestroyFromFile = 0, // the object is unloaded; the file keeps it
    kDestroyFromFile = 1,     // the object is destroyed; the file's copy counts as gone
};

// One per file index.
struct StreamSlot
{
    SerializedFile* stream = nullptr;               // null while closed
    dynamic_array<int64_t>* destroyedIDs = nullptr; // created on first use; treated as absent
    int32_t loadResult = 0;                         // 0 opened, 1 version too new, -1 other failure
    bool refused = false;                           // the file was refused; not opened again
    // Instance ids reserved by the file's last whole-file load with preallocation; 0 when none.
    int32_t rangeFirst = 0;
    int32_t rangeLast = 0;
};

// Binds a loaded script component to its script (found in the queue or among live
// objects; null when absent) and creates its managed instance. Installed by the
// scripting layer; without it script components load without their script.
typedef void (*LoadedScriptBinder)(Object* component, int32_t scriptInstanceID, Object* script);
void SetLoadedScriptBinder(LoadedScriptBinder binder);

class PersistentManager
{
public:
    PersistentManager();
    virtual ~PersistentManager();

    // Path bookkeeping of the concrete manager.
    virtual int32_t InsertExternalReference(const ExternalFileReference& reference, bool create) = 0;
    // The index of the path (matched without letter case); -1 when absent and not create.
    virtual int32_t GetOrAddPathIndex(const char* path, bool create) = 0;
    // The path as first given; empty for unknown indices.
    virtual EngineString PathIndexToPathName(int32_t fileIndex) = 0;

    // Files and paths.
    // An empty target removes the alias; keys match exactly.
    void SetPathAlias(const char* from, const char* to);
    EngineString ResolvePathAlias(const char* path);
    StreamSlot& GetStreamOpenIfNeeded(int32_t fileIndex);
    bool LoadExternalStream(const char* pathName, const char* realPath, uint32_t options, int64_t a = 0,
                            int64_t b = -1);
    SerializedFile* FindSerializedFile(const char* path);
    bool IsFileOpen(const char* path);
    bool IsStreamLoaded(const char* path);
    void UnloadStream(const char* path, bool freeDestroyedIDs);
    void UnloadUnkeptFiles();
    EngineString GetLoadError(const char* path);
    void GetLoadableLocalIDs(const char* path, dynamic_array<int64_t>& out);
    void GetLocalIDsAndClassIDs(const char* path, dynamic_array<int64_t>& localIDs, dynamic_array<int32_t>& classIDs);

    // Identifiers and instance ids.
    int32_t PathAndLocalIDToInstanceID(const char* path, int64_t localID);
    int32_t PathAndLocalIDToClassID(const char* path, int64_t localID);
    bool InstanceIDToSerializedObjectID(int32_t instanceID, SerializedObjectID& out);
    int32_t GetSerializedClassID(int32_t instanceID);
    bool IsObjectAvailable(int32_t instanceID);
    SerializedFile* GetSerializedFileForObject(int32_t fileIndex, int64_t localID);
    // Relative to the file being read.
    int32_t FileAndLocalIDToInstanceID(const LocalSerializedObjectIdentifier& identifier);
    // Relative to the file being written; (0, 0) when no file is being written.
    void InstanceIDToFileAndLocalID(int32_t instanceID, LocalSerializedObjectIdentifier& out);
    // Nothing happens when the object is alive and not persistent.
    void MakeObjectUnpersistent(int32_t instanceID, int mode);
    bool ForgetInstanceIDsOfFile(const char* path);
    // Ascending ids of the file's objects that are alive.
    void GetInstanceIDsLoadedFromPath(const char* path, dynamic_array<int32_t>& out);

    void Lock() { m_Mutex.Lock(); }
    void Unlock() { m_Mutex.Unlock(); }

    // Loading.
    Object* ReadObject(int32_t instanceID);
    void LoadObjects(const int32_t* instanceIDs, int count, LoadProgress* progress);
    // localIDs may be null with count -1 (every loadable object; outIDs then receives
    // nothing). 0 on success, 1 when the file cannot be opened.
    int LoadWholeFile(const char* path, const int64_t* localIDs, int32_t* outIDs, int count, bool preallocate,
                      LoadProgress* progress);
    int LoadWholeFileAndIntegrate(const char* path);
    // Gives back the instance ids reserved by the file's last preallocated load, once its
    // objects are gone (a scene unload), so that they are used again.
    void ReturnInstanceIDRange(const char* path);
    bool ReloadFromDisk(Object* object);
    Object* ProduceObjectForReference(int32_t instanceID);
    // The queued object when its read is done (integration mutex only).
    Object* FindReadObjectInQueue(int32_t instanceID);
    Object* FindObjectInQueue(int32_t instanceID);
    void IntegrateAllLoadedObjects();
    // Called with the integration mutex held; releases it.
    Object* IntegrateLoadedObject(int32_t instanceID);
    void LoadAndIntegrateAllQueuedObjects();
    void ExtractIntoAwakeQueue(const int32_t* instanceIDs, int count, AwakeAfterLoadQueue& queue);
    void ExportQueuedInstanceIDs(dynamic_array<int32_t>& out);
    size_t GetIntegrationQueueSize();

    InstanceIDRemapper& GetRemapper() { return *m_Remapper; }
    int32_t GetActiveReadFileIndex() const { return m_ActiveReadFile; }

protected:
    // The name-space tables of a new index.
    void AddFileTables();

private:
    void BuildNameSpaceTables(int32_t fileIndex);
    void ClearNameSpaceTables(int32_t fileIndex);
    void CloseSlot(StreamSlot& slot, bool freeDestroyedIDs);
    bool IsLoadableExternalPath(const EngineString& path);
    bool IsDestroyed(const StreamSlot& slot, int64_t localID) const;

    Object* LoadObjectThreaded(int32_t instanceID);
    // The queue entry of a stored object by instance id (produced when missing), with
    // its file and identifier; null when the id names no loadable stored object.
    IntegrationEntry* QueueStoredObject(int32_t instanceID, bool loadStarted, SerializedObjectID& identifier,
                                        SerializedFile*& file);
    IntegrationEntry* GetOrProduceQueuedObject(SerializedFile& file, int32_t fileIndex, int64_t localID,
                                               int32_t instanceID, bool loadStarted);
    Object* ProduceObject(SerializedFile& file, int32_t fileIndex, int64_t localID, int32_t instanceID);
    // A script component of a file with type trees is bound to its script before its read
    // (the script is read first when it is not live), so that the file compares the stored
    // tree with the bound script's layout and an unchanged class reads on the fast path.
    void BindScriptBeforeRead(SerializedFile& file, int32_t fileIndex, int64_t localID, Object& object);
    void ReadAndPrepare(SerializedFile& file, int32_t fileIndex, int64_t localID, int32_t instanceID, Object* object,
                        bool persistent);
    void LoadRemainingQueuedObjects();
    void RemoveHandledIDs(int32_t* ids, size_t count);
    // A file-relative reference of the file with that index.
    int32_t ResolveInFile(int32_t fileIndex, const LocalSerializedObjectIdentifier& identifier);

    Mutex m_Mutex;
    Mutex m_IntegrationMutex;
    Mutex m_LoadedPathMutex;
    PersistentManagerTables* m_Tables;
    InstanceIDRemapper* m_Remapper;
    IntegrationQueue* m_Queue;
    int32_t m_ActiveReadFile;
    int32_t m_ActiveWriteFile;
};

// Identifies files by path name.
class PathNamePersistentManager : public PersistentManager
{
public:
    PathNamePersistentManager();
    ~PathNamePersistentManager() override;

    int32_t InsertExternalReference(const ExternalFileReference& reference, bool create) override;
    int32_t GetOrAddPathIndex(const char* path, bool create) override;
    EngineString PathIndexToPathName(int32_t fileIndex) override;

    struct Paths;

private:
    Paths* m_Paths;
};

// Creates the global persistent manager (label kMemLabelManager).
void CreatePersistentManager();
// Destroys it, then the asynchronous read manager.
void DestroyPersistentManager();
// Null while no persistent manager exists.
PersistentManager* GetPersistentManagerPtr();
PersistentManager& GetPersistentManager();
// Installs the persistent manager's reference conversions again (or none without a
// manager), after a writer has used its own.
void RestoreObjectReferenceConversion();
