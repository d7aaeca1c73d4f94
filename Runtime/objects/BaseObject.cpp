#include "Runtime/objects/BaseObject.h"

#include <algorithm>
#include <new>

#include "Runtime/foundation/containers/dynamic_array.h"
#include "Runtime/foundation/log/LogAssert.h"
#include "Runtime/foundation/memory/MemoryManager.h"
#include "Runtime/foundation/startup/InitCleanupCallbacks.h"
#include "Runtime/foundation/threads/Mutex.h"
#include "Runtime/objects/EventManager.h"
#include "Runtime/objects/InstanceIDMap.h"
#include "Runtime/objects/TypeRegistry.h"
#include "Runtime/objects/references/PPtrToObject.h"
#include "Runtime/scripting/ScriptingObjectHandles.h"
#include "Runtime/serialization/PersistentManager.h"

namespace {

// Guards the map's structure, the run-time id counter and the destruction sequence.
Mutex gInstanceIDMapMutex;
InstanceIDMap* gInstanceIDMap = nullptr;
// Each allocation subtracts 2 first: the first run-time id is -12.
int32_t gRunTimeInstanceIDCounter = -10;
bool gDisableImmediateDestruction = false;

// The classes whose objects live in storage of their own and the functions that free it.
// Filled during static initialisation (constant-initialised, so registration order across
// files does not matter) and only read afterwards.
struct StorageFreeEntry
{
    int32_t classID;
    ObjectStorageFree freeFunction;
};
constexpr int kMaxStorageFreeEntries = 8;
StorageFreeEntry gStorageFreeEntries[kMaxStorageFreeEntries];
int gStorageFreeCount = 0;

ObjectStorageFree FindStorageFree(const Object& object)
{
    if (gStorageFreeCount == 0)
        return nullptr;
    const int32_t classID = object.GetClassIDVirtual();
    for (int i = 0; i < gStorageFreeCount; ++i) {
        if (gStorageFreeEntries[i].classID == classID)
            return gStorageFreeEntries[i].freeFunction;
    }
    return nullptr;
}

// Ids that can never be map keys: none, and the map's empty and deleted keys.
bool IsMapKey(int32_t instanceID)
{
    return instanceID != 0 && instanceID != kInstanceIDMapEmptyKey && instanceID != kInstanceIDMapDeletedKey;
}

void InitializeObjectState(void*)
{
    if (gInstanceIDMap == nullptr)
        gInstanceIDMap = CreateInstanceIDMap();
    CreateTypeRegistryState();
}

void CleanupObjectState(void*)
{
    DestroyInstanceIDMap(gInstanceIDMap);
    gInstanceIDMap = nullptr;
    DestroyTypeRegistryState();
}

[[maybe_unused]] const int gObjectStateCallbacks =
    RegisterStartupCallbacks(0, &InitializeObjectState, &CleanupObjectState, 0, nullptr);

bool InsertIntoMap(Object* object)
{
    const int32_t instanceID = object->GetInstanceID();
    if (gInstanceIDMap == nullptr || !IsMapKey(instanceID)) {
        ErrorFormat("Object %d cannot be entered into the instance-id map", instanceID);
        return false;
    }
    return gInstanceIDMap->insert(InstanceIDMap::value_type(instanceID, object)).second;
}

int32_t InstanceIDOf(int32_t instanceID)
{
    return instanceID;
}

int32_t InstanceIDOf(const Object* object)
{
    return object->GetInstanceID();
}

template <class T, class Select> void CollectOfType(int32_t classID, dynamic_array<T>& out, bool sorted, Select select)
{
    if (gInstanceIDMap == nullptr)
        return;
    const size_t start = out.size();
    for (InstanceIDMap::const_iterator it = gInstanceIDMap->begin(); it != gInstanceIDMap->end(); ++it) {
        Object* object = it->second;
        if (object != nullptr && IsDerivedFrom(object->GetClassID(), classID))
            out.push_back(select(it->first, object));
    }
    if (sorted)
        std::sort(out.begin() + start, out.end(),
                  [&](const T& a, const T& b) { return InstanceIDOf(a) < InstanceIDOf(b); });
}

} // namespace

InstanceIDMap* CreateInstanceIDMap()
{
    // A table sized for one item less than half the buckets gets exactly that many buckets.
    InstanceIDMap* map = VorlaNew<InstanceIDMap>(kMemLabelBaseObject, kInstanceIDMapInitialBuckets / 2 - 1);
    map->set_empty_key(kInstanceIDMapEmptyKey);
    map->set_deleted_key(kInstanceIDMapDeletedKey);
    return map;
}

void DestroyInstanceIDMap(InstanceIDMap* map)
{
    VorlaDelete(map, kMemLabelBaseObject);
}

InstanceIDMap* GetInstanceIDMap()
{
    return gInstanceIDMap;
}

ClassTypeInfo Object::s_TypeInfo;

void Object::RegisterTypeOnce()
{
    RegisterTypeInfo(kClassID, &s_TypeInfo, nullptr, "Object", sizeof(Object), nullptr, true);
}

Object::Object(MemoryLabel label)
    // The class-id bits start cleared: fresh storage holds no meaningful class id.
    : m_InstanceID(0), m_ObjectBits(static_cast<uint32_t>(label) & kLabelMask), m_EventList(nullptr),
      m_ManagedHandle(0), m_ManagedWrapper(nullptr)
{
}

Object::~Object() {}

const char* Object::GetClassName() const
{
    return ClassIDToString(GetClassID());
}

void Object::SetHideFlags(int flags)
{
    m_ObjectBits = (m_ObjectBits & ~(kHideFlagsMask << kHideFlagsShift)) |
                   ((static_cast<uint32_t>(flags) & kHideFlagsMask) << kHideFlagsShift);
}

void Object::SetIsPersistent(bool persistent)
{
    if (persistent)
        m_ObjectBits |= kPersistentBit;
    else
        m_ObjectBits &= ~kPersistentBit;
}

void Object::SetCachedClassID(int32_t classID)
{
    m_ObjectBits = (m_ObjectBits & ((1u << kClassIDShift) - 1)) | (static_cast<uint32_t>(classID) << kClassIDShift);
}

void Object::AllocateInstanceID()
{
    MutexAutoLock lock(gInstanceIDMapMutex);
    AllocateInstanceIDNoLock();
}

void Object::AllocateInstanceIDNoLock()
{
    gRunTimeInstanceIDCounter -= 2;
    m_InstanceID = gRunTimeInstanceIDCounter;
    SetCachedClassID(GetClassIDVirtual());
    InsertIntoMap(this);
}

bool Object::RegisterInInstanceIDMap()
{
    return InsertIntoMap(this);
}

bool Object::RegisterInInstanceIDMapLocked()
{
    MutexAutoLock lock(gInstanceIDMapMutex);
    return InsertIntoMap(this);
}

bool Object::RegisterInInstanceIDMapWithClassID()
{
    SetCachedClassID(GetClassIDVirtual());
    return InsertIntoMap(this);
}

void Object::SetManagedWrapper(ScriptingObjectPtr wrapper)
{
    if (wrapper != nullptr) {
        m_ManagedHandle = ManagedHandleNewPinned(wrapper);
        m_ManagedWrapper = wrapper;
        return;
    }
    if (m_ManagedWrapper == nullptr)
        return;
    ManagedObjectSetNativePtr(m_ManagedWrapper, nullptr);
    ManagedHandleFree(m_ManagedHandle);
    m_ManagedHandle = 0;
    m_ManagedWrapper = nullptr;
}

void Object::Teardown()
{
    if (m_EventList != nullptr) {
        EventManager::InvokeEvent(m_EventList, this, kObjectEventBeingDestroyed);
        EventManager::ReleaseList(m_EventList);
    }
    // Only this object's own entry leaves the map: an unregistered object that carries
    // the id of a live one must not take that one's entry with it.
    if (gInstanceIDMap != nullptr && IsMapKey(m_InstanceID)) {
        InstanceIDMap::iterator it = gInstanceIDMap->find(m_InstanceID);
        if (it != gInstanceIDMap->end() && it->second == this)
            gInstanceIDMap->erase(it);
    }
    CleanupOnMainThread();
    m_InstanceID = 0;
    if (m_ManagedWrapper != nullptr)
        SetManagedWrapper(nullptr);
}

Object* Object::IDToPointer(int32_t instanceID)
{
    if (gInstanceIDMap == nullptr || !IsMapKey(instanceID))
        return nullptr;
    InstanceIDMap::const_iterator it = gInstanceIDMap->find(instanceID);
    return it != gInstanceIDMap->end() ? it->second : nullptr;
}

void Object::FindObjectsOfType(int32_t classID, dynamic_array<Object*>& out, bool sorted)
{
    CollectOfType(classID, out, sorted, [](int32_t, Object* object) { return object; });
}

void FindInstanceIDsOfType(int32_t classID, dynamic_array<int32_t>& out, bool sorted)
{
    CollectOfType(classID, out, sorted, [](int32_t instanceID, Object*) { return instanceID; });
}

void* AllocateObjectMemory(size_t size, size_t alignment, MemoryLabel label)
{
    return LabelledMalloc(size, label, alignment > 16 ? alignment : 16, "", 0);
}

bool RegisterObjectStorageFree(int32_t classID, ObjectStorageFree freeFunction)
{
    for (int i = 0; i < gStorageFreeCount; ++i) {
        if (gStorageFreeEntries[i].classID == classID)
            return false;
    }
    if (freeFunction == nullptr || gStorageFreeCount == kMaxStorageFreeEntries)
        return false;
    gStorageFreeEntries[gStorageFreeCount++] = StorageFreeEntry{classID, freeFunction};
    return true;
}

Object* CreateObjectByClassID(int32_t classID, int32_t instanceID, MemoryLabel label, CreationMode mode)
{
    const ClassTypeInfo* record = FindTypeInfoByClassID(classID);
    if (record == nullptr || record->factory == nullptr)
        return nullptr;
    Object* object = record->factory(label, mode);
    if (object == nullptr)
        return nullptr;

    if (instanceID != 0) {
        object->SetInstanceID(instanceID);
        object->SetCachedClassID(object->GetClassIDVirtual());
        if (mode == kCreateAndRegisterNoLock)
            object->RegisterInInstanceIDMap();
        else if (mode != kCreateUnregistered)
            object->RegisterInInstanceIDMapLocked();
    } else if (mode == kCreateAndRegisterNoLock)
        object->AllocateInstanceIDNoLock();
    else
        object->AllocateInstanceID();
    return object;
}

void LockInstanceIDMap()
{
    gInstanceIDMapMutex.Lock();
}

void UnlockInstanceIDMap()
{
    gInstanceIDMapMutex.Unlock();
}

Object* FindObjectThreadSafe(int32_t instanceID, bool fromLoadingThread)
{
    if (!fromLoadingThread)
        return PPtrToObject(instanceID);
    if (instanceID == 0)
        return nullptr;
    Object* object;
    {
        MutexAutoLock lock(gInstanceIDMapMutex);
        object = Object::IDToPointer(instanceID);
    }
    if (object == nullptr) {
        if (PersistentManager* manager = GetPersistentManagerPtr())
            object = manager->FindReadObjectInQueue(instanceID);
    }
    return object;
}

bool IsObjectAvailable(int32_t instanceID)
{
    if (instanceID == 0)
        return false;
    if (Object::IDToPointer(instanceID) != nullptr)
        return true;
    PersistentManager* manager = GetPersistentManagerPtr();
    return manager != nullptr && manager->IsObjectAvailable(instanceID);
}

void ClearLoadedInstanceIDs(int32_t* ids, size_t count)
{
    for (size_t i = 0; i < count; ++i) {
        if (Object::IDToPointer(ids[i]) != nullptr)
            ids[i] = 0;
    }
}

void DeleteObjectUnderLock(Object* object)
{
    if (object == nullptr)
        return;
    object->Teardown();
    DeleteObjectStorage(object);
}

void DeleteObject(Object* object)
{
    if (object == nullptr)
        return;
    MutexAutoLock lock(gInstanceIDMapMutex);
    DeleteObjectUnderLock(object);
}

void DestroySingleObject(Object* object)
{
    if (object == nullptr)
        return;
    if (object->IsPersistent()) {
        if (PersistentManager* manager = GetPersistentManagerPtr())
            manager->MakeObjectUnpersistent(object->GetInstanceID(), kDestroyFromFile);
    }
    DeleteObject(object);
}

void UnloadObject(int32_t instanceID)
{
    if (PersistentManager* manager = GetPersistentManagerPtr())
        manager->MakeObjectUnpersistent(instanceID, kDontDestroyFromFile);
    DeleteObject(Object::IDToPointer(instanceID));
}

void DeleteObjectStorage(Object* object)
{
    if (object == nullptr)
        return;
    const MemoryLabel label = object->GetMemoryLabel();
    // Asked before the destructor runs: the class is the object's own (its virtual table).
    const ObjectStorageFree freeFunction = FindStorageFree(*object);
    object->~Object();
    if (freeFunction != nullptr)
        freeFunction(object, label);
    else
        LabelledFree(object, label);
}

void SetDisableImmediateDestruction(bool disable)
{
    gDisableImmediateDestruction = disable;
}

bool GetDisableImmediateDestruction()
{
    return gDisableImmediateDestruction;
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
size_t GetInstanceIDOffset()
{
    return offsetof(Object, m_InstanceID);
}
#pragma GCC diagnostic pop
