// The loading half of the persistent manager: produce and read objects into the
// integration queue, then register and wake them in class-bucket order.
#include <algorithm>

#include "Runtime/foundation/log/LogAssert.h"
#include "Runtime/objects/BaseObject.h"
#include "Runtime/objects/TypeRegistry.h"
#include "Runtime/serialization/PersistentManager.h"
#include "Runtime/serialization/files/SerializedFile.h"
#include "Runtime/serialization/loading/AwakeAfterLoadQueue.h"
#include "Runtime/serialization/loading/InstanceIDRemapper.h"
#include "Runtime/serialization/loading/LoadProgress.h"
#include "Runtime/serialization/loading/PersistentManagerInternals.h"
#include "Runtime/serialization/transfer/TransferFlags.h"

namespace {
LoadedScriptBinder gScriptBinder = nullptr;

const int kAwakeFromLoad = 3;
const int32_t kScriptOwnerClassID = 114;

class ActiveReadFileScope
{
public:
    ActiveReadFileScope(int32_t& active, int32_t fileIndex) : m_Active(active), m_Previous(active)
    {
        m_Active = fileIndex;
    }
    ~ActiveReadFileScope() { m_Active = m_Previous; }

private:
    int32_t& m_Active;
    int32_t m_Previous;
};

// The one place objects are read from their file: the read, then the object's loading-thread
// awake step on the same thread. The file stays marked as being read through both, so a
// step that asks for another object is refused as a recursive load; no integration lock is
// held, so work it queues can be picked up by the main thread meanwhile.
void ReadFromFile(int32_t& activeReadFile, SerializedFile& file, int32_t fileIndex, int64_t localID, bool persistent,
                  const TypeTree** storedTree, bool* typeChanged, Object& object)
{
    ActiveReadFileScope scope(activeReadFile, fileIndex);
    file.ReadObject(localID, kTransferSerializedFile | kTransferLoadingThread, persistent, storedTree, typeChanged,
                    object);
    object.AwakeOnLoadingThread();
}
} // namespace

void SetLoadedScriptBinder(LoadedScriptBinder binder)
{
    gScriptBinder = binder;
}

Object* PersistentManager::FindReadObjectInQueue(int32_t instanceID)
{
    MutexAutoLock lock(m_IntegrationMutex);
    auto it = m_Queue->entries.find(instanceID);
    return it != m_Queue->entries.end() && it->second.readDone ? it->second.object : nullptr;
}

Object* PersistentManager::FindObjectInQueue(int32_t instanceID)
{
    MutexAutoLock lock(m_IntegrationMutex);
    auto it = m_Queue->entries.find(instanceID);
    return it != m_Queue->entries.end() ? it->second.object : nullptr;
}

size_t PersistentManager::GetIntegrationQueueSize()
{
    MutexAutoLock lock(m_IntegrationMutex);
    return m_Queue->entries.size();
}

Object* PersistentManager::IntegrateLoadedObject(int32_t instanceID)
{
    auto it = m_Queue->entries.find(instanceID);
    if (it == m_Queue->entries.end() || !it->second.readDone) {
        m_IntegrationMutex.Unlock();
        return nullptr;
    }
    Object* object = it->second.object;
    m_Queue->entries.erase(it);
    LockInstanceIDMap();
    object->SetCachedClassID(object->GetClassIDVirtual());
    object->RegisterInInstanceIDMap();
    UnlockInstanceIDMap();
    m_IntegrationMutex.Unlock();
    // Read from a file: repaired before it wakes, like a whole batch.
    ScriptingCurrentObjectSuspension suspension;
    object->CheckConsistency();
    object->AwakeAfterLoad(kAwakeFromLoad);
    return object;
}

Object* PersistentManager::ReadObject(int32_t instanceID)
{
    m_IntegrationMutex.Lock();
    if (Object* integrated = IntegrateLoadedObject(instanceID))
        return integrated;

    MutexAutoLock lock(m_Mutex);
    if (m_ActiveReadFile != -1) {
        ErrorString("Recursive Serialization is not supported. You can't dereference a PPtr while loading. "
                    "(Constructors of managed classes may not load objects either. See stacktrace.)");
        return nullptr;
    }
    Object* object = LoadObjectThreaded(instanceID);
    if (object != nullptr)
        LoadAndIntegrateAllQueuedObjects();
    return object;
}

Object* PersistentManager::ProduceObject(SerializedFile& file, int32_t fileIndex, int64_t localID, int32_t instanceID)
{
    int32_t classID = -1;
    LocalSerializedObjectIdentifier script;
    MemoryLabel label = kMemLabelBaseObject;
    {
        // Producing is part of reading the file: class code that runs while the file
        // checks a class's layout may not load objects either.
        ActiveReadFileScope scope(m_ActiveReadFile, fileIndex);
        if (!file.GetProduceData(localID, classID, script, label))
            return nullptr;
    }
    Object* object = CreateObjectByClassID(classID, instanceID, label, kCreateUnregistered);
    if (object == nullptr) {
        // A class registered without code (or unknown) is reported once, not per object.
        if (!m_Queue->reportedUnproducible.insert(classID).second)
            return nullptr;
        ErrorFormat(
            "Could not produce class with ID %d.\nThis could be caused by a class being stripped from the build "
            "even though it is needed. Make sure that every class the data needs is built into the player.",
            classID);
        return nullptr;
    }
    if (script.localIdentifierInFile == 0 || !IsDerivedFrom(classID, kScriptOwnerClassID))
        return object;

    const int32_t scriptID = ResolveInFile(fileIndex, script);
    Object* scriptObject = nullptr;
    auto it = m_Queue->entries.find(scriptID);
    if (it != m_Queue->entries.end()) {
        scriptObject = it->second.object;
    } else {
        LockInstanceIDMap();
        scriptObject = Object::IDToPointer(scriptID);
        UnlockInstanceIDMap();
    }
    if (gScriptBinder != nullptr)
        gScriptBinder(object, scriptID, scriptObject);
    return object;
}

void PersistentManager::BindScriptBeforeRead(SerializedFile& file, int32_t fileIndex, int64_t localID, Object& object)
{
    int32_t classID = -1;
    LocalSerializedObjectIdentifier script;
    MemoryLabel label = kMemLabelBaseObject;
    if (gScriptBinder == nullptr || !file.GetProduceData(localID, classID, script, label) ||
        script.localIdentifierInFile == 0 || !IsDerivedFrom(classID, kScriptOwnerClassID))
        return;
    const int32_t scriptID = ResolveInFile(fileIndex, script);
    if (scriptID == 0)
        return;
    LockInstanceIDMap();
    Object* scriptObject = Object::IDToPointer(scriptID);
    UnlockInstanceIDMap();
    // A script of the same load is read first (nothing is being read now).
    if (scriptObject == nullptr)
        scriptObject = LoadObjectThreaded(scriptID);
    if (scriptObject != nullptr)
        gScriptBinder(&object, scriptID, scriptObject);
}

IntegrationEntry* PersistentManager::GetOrProduceQueuedObject(SerializedFile& file, int32_t fileIndex, int64_t localID,
                                                              int32_t instanceID, bool loadStarted)
{
    MutexAutoLock lock(m_IntegrationMutex);
    auto it = m_Queue->entries.find(instanceID);
    if (it != m_Queue->entries.end()) {
        if (loadStarted)
            it->second.loadStarted = true;
        return &it->second;
    }
    Object* object = ProduceObject(file, fileIndex, localID, instanceID);
    if (object == nullptr)
        return nullptr;
    IntegrationEntry entry;
    entry.instanceID = instanceID;
    entry.object = object;
    entry.loadStarted = loadStarted;
    return &m_Queue->entries.insert(std::make_pair(instanceID, entry)).first->second;
}

void PersistentManager::ReadAndPrepare(SerializedFile& file, int32_t fileIndex, int64_t localID, int32_t instanceID,
                                       Object* object, bool persistent)
{
    // Queue entries move while the object is read (references add entries), so the
    // entry is found again by id afterwards.
    // A script component is bound to its script (read first) before its own read, with or
    // without type trees: its script's fields are read only into a bound instance, and a
    // lone managed asset is read before anything else of its load.
    BindScriptBeforeRead(file, fileIndex, localID, *object);
    const TypeTree* storedTree = nullptr;
    bool typeChanged = false;
    ReadFromFile(m_ActiveReadFile, file, fileIndex, localID, persistent, &storedTree, &typeChanged, *object);
    MutexAutoLock lock(m_IntegrationMutex);
    object->PrepareAfterLoad();
    auto it = m_Queue->entries.find(instanceID);
    if (it != m_Queue->entries.end()) {
        it->second.storedTree = storedTree;
        it->second.typeChanged = typeChanged;
        it->second.readDone = true;
    }
}

IntegrationEntry* PersistentManager::QueueStoredObject(int32_t instanceID, bool loadStarted,
                                                       SerializedObjectID& identifier, SerializedFile*& file)
{
    if (!m_Remapper->InstanceIDToSerializedObjectID(instanceID, identifier))
        return nullptr;
    file = GetSerializedFileForObject(identifier.serializedFileIndex, identifier.localIdentifierInFile);
    if (file == nullptr)
        return nullptr;
    return GetOrProduceQueuedObject(*file, identifier.serializedFileIndex, identifier.localIdentifierInFile, instanceID,
                                    loadStarted);
}

Object* PersistentManager::LoadObjectThreaded(int32_t instanceID)
{
    {
        MutexAutoLock lock(m_IntegrationMutex);
        auto it = m_Queue->entries.find(instanceID);
        if (it != m_Queue->entries.end() && it->second.loadStarted)
            return it->second.object;
    }
    SerializedObjectID identifier;
    SerializedFile* file = nullptr;
    IntegrationEntry* entry = QueueStoredObject(instanceID, true, identifier, file);
    if (entry == nullptr)
        return nullptr;
    Object* object = entry->object;
    const bool persistent = !m_Remapper->IsInRange(identifier.serializedFileIndex, identifier.localIdentifierInFile);
    ReadAndPrepare(*file, identifier.serializedFileIndex, identifier.localIdentifierInFile, instanceID, object,
                   persistent);
    return object;
}

void PersistentManager::LoadRemainingQueuedObjects()
{
    for (;;) {
        dynamic_array<int32_t> ids(kMemLabelTempAlloc);
        ids.Reserve(100);
        {
            MutexAutoLock lock(m_IntegrationMutex);
            for (const auto& entry : m_Queue->entries) {
                if (!entry.second.loadStarted)
                    ids.push_back(entry.first);
            }
        }
        if (ids.empty())
            return;
        for (int32_t id : ids) {
            if (LoadObjectThreaded(id) != nullptr)
                continue;
            // Its file went away: the object can never be read, so it leaves the queue
            // rather than being asked for again. Objects read earlier may point at it: it
            // loses its id (so every repair drops those references) and is freed after
            // the batch is integrated.
            MutexAutoLock lock(m_IntegrationMutex);
            auto it = m_Queue->entries.find(id);
            if (it != m_Queue->entries.end() && !it->second.loadStarted) {
                Object* object = it->second.object;
                m_Queue->entries.erase(it);
                object->SetInstanceID(0);
                m_Queue->dropped.push_back(object);
            }
        }
    }
}

void PersistentManager::LoadAndIntegrateAllQueuedObjects()
{
    MutexAutoLock lock(m_Mutex);
    for (;;) {
        {
            MutexAutoLock queueLock(m_IntegrationMutex);
            if (m_Queue->entries.empty())
                return;
        }
        LoadRemainingQueuedObjects();
        IntegrateAllLoadedObjects();
    }
}

void PersistentManager::IntegrateAllLoadedObjects()
{
    AwakeAfterLoadQueue queue(kMemLabelTempAlloc);
    std::vector<Object*> dropped;
    {
        MutexAutoLock lock(m_IntegrationMutex);
        // Ascending instance id, so that the wake order within a bucket does not depend
        // on the hash map's layout.
        dynamic_array<Object*> objects(kMemLabelTempAlloc);
        objects.Reserve(m_Queue->entries.size());
        for (const auto& entry : m_Queue->entries)
            objects.push_back(entry.second.object);
        std::sort(objects.begin(), objects.end(),
                  [](const Object* a, const Object* b) { return a->GetInstanceID() < b->GetInstanceID(); });
        queue.Reserve(objects.size());
        for (Object* object : objects)
            queue.Add(*object);
        m_Queue->entries.clear();
        dropped.swap(m_Queue->dropped);
    }
    queue.RegisterObjectsInInstanceIDMap();
    // Stored data is not trusted: every object is repaired before anything wakes on it.
    queue.AwakeAfterLoadAllChecked(kAwakeFromLoad, true);
    for (Object* object : dropped)
        DeleteObjectStorage(object);
}

void PersistentManager::RemoveHandledIDs(int32_t* ids, size_t count)
{
    {
        MutexAutoLock lock(m_IntegrationMutex);
        for (size_t i = 0; i < count; ++i) {
            if (m_Queue->entries.find(ids[i]) != m_Queue->entries.end())
                ids[i] = 0;
        }
    }
    LockInstanceIDMap();
    ClearLoadedInstanceIDs(ids, count);
    UnlockInstanceIDMap();
}

void PersistentManager::LoadObjects(const int32_t* instanceIDs, int count, LoadProgress* progress)
{
    MutexAutoLock lock(m_Mutex);
    if (count <= 0)
        return;
    dynamic_array<int32_t> ids(kMemLabelTempAlloc);
    ids.AssignRange(instanceIDs, instanceIDs + count);
    RemoveHandledIDs(ids.data(), ids.size());
    for (int32_t id : ids) {
        if (progress != nullptr)
            progress->Step();
        if (id == 0)
            continue;
        SerializedObjectID identifier;
        if (!m_Remapper->InstanceIDToSerializedObjectID(id, identifier))
            continue;
        SerializedFile* file =
            GetSerializedFileForObject(identifier.serializedFileIndex, identifier.localIdentifierInFile);
        if (file == nullptr)
            continue;
        IntegrationEntry* entry =
            GetOrProduceQueuedObject(*file, identifier.serializedFileIndex, identifier.localIdentifierInFile, id, true);
        if (entry == nullptr)
            continue;
        Object* object = entry->object;
        ReadAndPrepare(*file, identifier.serializedFileIndex, identifier.localIdentifierInFile, id, object, true);
        if (progress != nullptr)
            progress->ObjectLoaded(object);
    }
    LoadRemainingQueuedObjects();
}

int PersistentManager::LoadWholeFile(const char* path, const int64_t* localIDs, int32_t* outIDs, int count,
                                     bool preallocate, LoadProgress* progress)
{
    MutexAutoLock lock(m_Mutex);
    const int32_t index = GetOrAddPathIndex(path, true);
    SerializedFile* file = GetStreamOpenIfNeeded(index).stream;
    if (file == nullptr)
        return 1;

    dynamic_array<int64_t> locals(kMemLabelTempAlloc);
    if (count == -1 || localIDs == nullptr) {
        GetLoadableLocalIDs(path, locals);
        if (progress != nullptr)
            progress->total += static_cast<float>(locals.size());
        outIDs = nullptr;
    } else if (count > 0) {
        locals.AssignRange(localIDs, localIDs + count);
    }
    dynamic_array<int32_t> ids(locals.size(), 0, kMemLabelTempAlloc);

    // A range needs every local id to fit the id space and to be in proportion to the
    // file's object count; otherwise the ids go through the map.
    bool ranged = false;
    if (preallocate) {
        int64_t largest = 0;
        bool valid = true;
        for (int64_t localID : locals) {
            largest = std::max(largest, localID);
            valid = valid && localID >= 0;
        }
        ranged = valid && m_Remapper->PreallocateRange(index, largest, file->GetObjectCount());
        if (ranged) {
            StreamSlot& slot = m_Tables->slots[index];
            slot.rangeFirst = m_Remapper->GetRangeFirst();
            slot.rangeLast = m_Remapper->GetRangeLast();
        }
    }
    for (size_t i = 0; i < locals.size(); ++i) {
        SerializedObjectID identifier;
        identifier.serializedFileIndex = index;
        identifier.localIdentifierInFile = locals[i];
        ids[i] = m_Remapper->SerializedObjectIDToInstanceID(identifier);
    }
    if (outIDs != nullptr)
        std::copy(ids.begin(), ids.end(), outIDs);
    if (!ranged)
        RemoveHandledIDs(ids.data(), ids.size());

    if (!(preallocate && locals.empty())) {
        ActiveReadFileScope scope(m_ActiveReadFile, index);
        for (size_t i = 0; i < locals.size(); ++i) {
            if (progress != nullptr)
                progress->Step();
            if (ids[i] == 0)
                continue;
            IntegrationEntry* entry = GetOrProduceQueuedObject(*file, index, locals[i], ids[i], true);
            if (entry == nullptr)
                continue;
            Object* object = entry->object;
            ReadAndPrepare(*file, index, locals[i], ids[i], object, !ranged);
            if (progress != nullptr)
                progress->ObjectLoaded(object);
        }
    }
    LoadRemainingQueuedObjects();
    if (ranged)
        m_Remapper->ClearRange();
    return 0;
}

void PersistentManager::ReturnInstanceIDRange(const char* path)
{
    MutexAutoLock lock(m_Mutex);
    const int32_t index = GetOrAddPathIndex(path, false);
    if (index < 0)
        return;
    StreamSlot& slot = m_Tables->slots[index];
    if (slot.rangeLast != 0)
        m_Remapper->ReturnRange(slot.rangeFirst, slot.rangeLast);
    slot.rangeFirst = slot.rangeLast = 0;
}

int PersistentManager::LoadWholeFileAndIntegrate(const char* path)
{
    LoadProgress progress;
    const int result = LoadWholeFile(path, nullptr, nullptr, -1, false, &progress);
    if (result == 0)
        IntegrateAllLoadedObjects();
    return result;
}

bool PersistentManager::ReloadFromDisk(Object* object)
{
    if (object == nullptr)
        return false;
    MutexAutoLock lock(m_Mutex);
    const int32_t instanceID = object->GetInstanceID();
    SerializedObjectID identifier;
    if (!m_Remapper->InstanceIDToSerializedObjectID(instanceID, identifier)) {
        ErrorStringObject("Trying to reload asset from disk that is not stored on disk", instanceID);
        return false;
    }
    SerializedFile* file = GetSerializedFileForObject(identifier.serializedFileIndex, identifier.localIdentifierInFile);
    if (file == nullptr) {
        ErrorStringObject("Trying to reload asset but can't find object on disk", instanceID);
        return false;
    }
    ReadFromFile(m_ActiveReadFile, *file, identifier.serializedFileIndex, identifier.localIdentifierInFile, true,
                 nullptr, nullptr, *object);
    {
        ActiveReadFileScope scope(m_ActiveReadFile, identifier.serializedFileIndex);
        object->PrepareAfterLoad();
    }
    {
        ScriptingCurrentObjectSuspension suspension;
        object->AwakeAfterLoad(kAwakeFromLoad);
    }
    LoadAndIntegrateAllQueuedObjects();
    return true;
}

Object* PersistentManager::ProduceObjectForReference(int32_t instanceID)
{
    if (instanceID == 0)
        return nullptr;
    LockInstanceIDMap();
    Object* live = Object::IDToPointer(instanceID);
    UnlockInstanceIDMap();
    if (live != nullptr)
        return live;
    if (Object* queued = FindObjectInQueue(instanceID))
        return queued;
    MutexAutoLock lock(m_Mutex);
    SerializedObjectID identifier;
    SerializedFile* file = nullptr;
    IntegrationEntry* entry = QueueStoredObject(instanceID, false, identifier, file);
    return entry != nullptr ? entry->object : nullptr;
}

void PersistentManager::ExtractIntoAwakeQueue(const int32_t* instanceIDs, int count, AwakeAfterLoadQueue& queue)
{
    MutexAutoLock lock(m_IntegrationMutex);
    for (int i = 0; i < count; ++i) {
        auto it = m_Queue->entries.find(instanceIDs[i]);
        if (it == m_Queue->entries.end())
            continue;
        queue.Add(*it->second.object);
        m_Queue->entries.erase(it);
    }
}

void PersistentManager::ExportQueuedInstanceIDs(dynamic_array<int32_t>& out)
{
    MutexAutoLock lock(m_IntegrationMutex);
    AwakeAfterLoadQueue queue(kMemLabelTempAlloc);
    queue.Reserve(m_Queue->entries.size());
    for (const auto& entry : m_Queue->entries)
        queue.Add(*entry.second.object);
    queue.ExportInstanceIDs(out);
}
