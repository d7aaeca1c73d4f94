// Object: the root of every engine class that is referenced by instance id,
// serialized, found by class and destroyed. Every live object is registered under its
// instance id in the one instance-id map; the object-map mutex guards the map, the
// run-time id counter and the destruction sequence.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>

#include "Runtime/foundation/memory/MemoryLabels.h"
#include "Runtime/objects/ObjectCreationMode.h"
#include "Runtime/scripting/ScriptingTypes.h"

class Object;
struct ClassTypeInfo;
struct EventEntry;
template <class T> class dynamic_array;
class StreamWriteTransfer;
class StreamReadTransfer;
class PPtrRemapTransfer;
class TypeTreeGenerator;
class SwappedStreamReadTransfer;
class CheckedReadTransfer;

// Listener attached to an object: (userData, sender, eventType).
typedef void (*ObjectEventCallback)(void* userData, Object* sender, int eventType);

// Event type sent by the teardown while the object is being destroyed.
const int kObjectEventBeingDestroyed = 2;

// Declares the per-class registration members inside an engine class deriving from
// BaseName. VORLA_IMPLEMENT_OBJECT_CLASS (or its abstract form) defines them.
#define VORLA_OBJECT_CLASS(ClassName, BaseName, kID)                                                                   \
public:                                                                                                                \
    typedef BaseName Super;                                                                                            \
    static constexpr int32_t kClassID = kID;                                                                           \
    static ClassTypeInfo s_TypeInfo;                                                                                   \
    static void RegisterTypeOnce();                                                                                    \
    static Object* Produce(MemoryLabel label, CreationMode mode);                                                      \
    int32_t GetClassIDVirtual() const override                                                                         \
    {                                                                                                                  \
        return kID;                                                                                                    \
    }                                                                                                                  \
                                                                                                                       \
private:

class Object
{
public:
    static constexpr int32_t kClassID = 0;
    static ClassTypeInfo s_TypeInfo;
    // Registers Object itself (abstract, without a factory).
    static void RegisterTypeOnce();

    explicit Object(MemoryLabel label);
    virtual ~Object();

    // The virtual interface, in slot order after the destructors.
    virtual void CleanupOnMainThread() {}
    virtual void AwakeAfterLoad(int mode) { (void)mode; }
    // Run by the persistent manager right after the object was read from its file, on the
    // thread that read it (the preload thread for background loads), before the object is
    // integrated and woken. It may queue work for other threads; it must neither load other
    // objects nor wait for the main thread.
    virtual void AwakeOnLoadingThread() {}
    virtual void PrepareAfterLoad() {}
    virtual void CheckConsistency() {}
    virtual void Reset() {}
    virtual void PostAddReset() {}
    virtual const char* GetName() const { return ""; }
    virtual void SetName(const char* name) { (void)name; }
    virtual bool IgnoreReferencesWhenCollecting() const { return false; }
    virtual void SetHideFlags(int flags);
    virtual size_t GetMemoryEstimate() const { return 0; }
    virtual int32_t GetClassIDVirtual() const { return kClassID; }
    // With a wrapper: pins it and stores handle and wrapper. With null: detaches the
    // wrapper from this object, frees the handle and clears both; nothing without one.
    virtual void SetManagedWrapper(ScriptingObjectPtr wrapper);
    virtual bool IsScriptHolder() const { return false; }
    // One transfer per backend; Object has no serialized fields of its own.
    virtual void Transfer(StreamWriteTransfer& transfer) { (void)transfer; }
    virtual void Transfer(StreamReadTransfer& transfer) { (void)transfer; }
    virtual void Transfer(PPtrRemapTransfer& transfer) { (void)transfer; }
    virtual void Transfer(TypeTreeGenerator& transfer) { (void)transfer; }
    virtual void Transfer(SwappedStreamReadTransfer& transfer) { (void)transfer; }
    virtual void Transfer(CheckedReadTransfer& transfer) { (void)transfer; }
    // Reserved slot: does nothing and is not overridden.
    virtual void ReservedVirtual() {}

    int32_t GetInstanceID() const { return m_InstanceID; }
    // Used by creation and by the persistent manager, which assigns the ids of stored objects.
    void SetInstanceID(int32_t instanceID) { m_InstanceID = instanceID; }

    MemoryLabel GetMemoryLabel() const { return static_cast<MemoryLabel>(m_ObjectBits & kLabelMask); }
    // The class id cached in the object when it was registered.
    int32_t GetClassID() const { return static_cast<int32_t>(m_ObjectBits >> kClassIDShift); }
    // The registered name of the cached class id, "" when unknown.
    const char* GetClassName() const;
    int GetHideFlags() const { return static_cast<int>((m_ObjectBits >> kHideFlagsShift) & kHideFlagsMask); }
    bool IsPersistent() const { return (m_ObjectBits & kPersistentBit) != 0; }
    void SetIsPersistent(bool persistent);

    // Run-time id allocation: counter -= 2, the id, the class id, then the map entry.
    // The first form takes the object-map mutex, the second expects the caller to hold it.
    void AllocateInstanceID();
    void AllocateInstanceIDNoLock();
    // Enter {instance id, this} into the map; false when the id is already present
    // (the existing entry stays). The plain form does not lock.
    bool RegisterInInstanceIDMap();
    bool RegisterInInstanceIDMapLocked();
    // Writes the class id into the object first.
    bool RegisterInInstanceIDMapWithClassID();

    // The common core of destruction: destroy event, leave the map, clean up, id 0,
    // detach the managed wrapper. The caller holds the object-map mutex.
    void Teardown();

    // Lookup by id in the map (main thread, no lock); null for 0 and absent ids.
    static Object* IDToPointer(int32_t instanceID);
    // Every live object whose class derives from classID; with sorted, by ascending id.
    static void FindObjectsOfType(int32_t classID, dynamic_array<Object*>& out, bool sorted);

    // Event listeners (added in front; main thread only).
    void AddEvent(ObjectEventCallback callback, void* userData);
    void RemoveEvent(ObjectEventCallback callback, void* userData);
    bool HasEvent(ObjectEventCallback callback, void* userData) const;
    void InvokeEvent(int eventType);
    bool HasEventList() const { return m_EventList != nullptr; }

    ScriptingGCHandle GetManagedHandle() const { return m_ManagedHandle; }
    ScriptingObjectPtr GetManagedWrapper() const { return m_ManagedWrapper; }

    // Writes the class id into bits 21-31 (done when the object is registered).
    void SetCachedClassID(int32_t classID);

    static const uint32_t kLabelMask = 0xFFF;
    static const uint32_t kHideFlagsShift = 14;
    static const uint32_t kHideFlagsMask = 0x3F;
    static const uint32_t kPersistentBit = 1u << 20;
    static const uint32_t kClassIDShift = 21;
    // Hide flag that keeps an object alive through unused-asset collection.
    static const int kHideFlagDontUnloadUnusedAsset = 32;

private:
    friend size_t GetInstanceIDOffset();

    int32_t m_InstanceID;
    uint32_t m_ObjectBits;
    EventEntry* m_EventList;
    ScriptingGCHandle m_ManagedHandle;
    ScriptingObjectPtr m_ManagedWrapper;
};

// Creates an object of the class through its factory (null for unknown, factory-less
// and abstract classes) and registers it as the mode says. Instance id 0 allocates a
// run-time id; modes 0 and 1 then take the mutex, mode 2 expects it held.
Object* CreateObjectByClassID(int32_t classID, int32_t instanceID, MemoryLabel label, CreationMode mode);

void LockInstanceIDMap();
void UnlockInstanceIDMap();

// Off the main thread (fromLoadingThread) the map is searched under the mutex and then
// the persistent manager's queue of read objects not yet integrated.
Object* FindObjectThreadSafe(int32_t instanceID, bool fromLoadingThread);
// True when the map holds the object, else whether a loaded file has an object for the id.
bool IsObjectAvailable(int32_t instanceID);
// Replaces by 0 every id of the array that the map holds. Does not lock.
void ClearLoadedInstanceIDs(int32_t* ids, size_t count);
void FindInstanceIDsOfType(int32_t classID, dynamic_array<int32_t>& out, bool sorted);

// Destruction entry points; null objects are ignored.
void DeleteObjectUnderLock(Object* object);
void DeleteObject(Object* object);
void DestroySingleObject(Object* object);
void UnloadObject(int32_t instanceID);
// Destructor and free with the object's label, no teardown (objects already torn down).
void DeleteObjectStorage(Object* object);

// Set while physics, animation-event and similar callbacks run.
void SetDisableImmediateDestruction(bool disable);
bool GetDisableImmediateDestruction();

// Byte position of the instance id inside every object.
size_t GetInstanceIDOffset();

// Defines the members declared by VORLA_OBJECT_CLASS for a concrete class whose
// constructor takes (MemoryLabel, CreationMode).
#define VORLA_IMPLEMENT_OBJECT_CLASS(ClassName)                                                                        \
    ClassTypeInfo ClassName::s_TypeInfo;                                                                               \
    Object* ClassName::Produce(MemoryLabel label, CreationMode mode)                                                   \
    {                                                                                                                  \
        void* memory = AllocateObjectMemory(sizeof(ClassName), alignof(ClassName), label);                             \
        return new (memory) ClassName(label, mode);                                                                    \
    }                                                                                                                  \
    VORLA_IMPLEMENT_OBJECT_CLASS_REGISTRATION(ClassName, false)

// The same for a class whose objects live in storage of its own: allocateFunction(size,
// label) hands out the memory of one object, freeFunction(memory, label) takes it back
// (DeleteObjectStorage calls it for objects of exactly this class). Both must be safe on
// any thread, since objects are also made and freed on loading threads.
#define VORLA_IMPLEMENT_OBJECT_CLASS_WITH_STORAGE(ClassName, allocateFunction, freeFunction)                           \
    ClassTypeInfo ClassName::s_TypeInfo;                                                                               \
    Object* ClassName::Produce(MemoryLabel label, CreationMode mode)                                                   \
    {                                                                                                                  \
        void* memory = allocateFunction(sizeof(ClassName), label);                                                     \
        return new (memory) ClassName(label, mode);                                                                    \
    }                                                                                                                  \
    [[maybe_unused]] static const bool ClassName##StorageRegistered =                                                  \
        RegisterObjectStorageFree(ClassName::kClassID, &freeFunction);                                                 \
    VORLA_IMPLEMENT_OBJECT_CLASS_REGISTRATION(ClassName, false)

// The same for an abstract class: its factory returns null.
#define VORLA_IMPLEMENT_ABSTRACT_OBJECT_CLASS(ClassName)                                                               \
    ClassTypeInfo ClassName::s_TypeInfo;                                                                               \
    Object* ClassName::Produce(MemoryLabel, CreationMode)                                                              \
    {                                                                                                                  \
        return nullptr;                                                                                                \
    }                                                                                                                  \
    VORLA_IMPLEMENT_OBJECT_CLASS_REGISTRATION(ClassName, true)

#define VORLA_IMPLEMENT_OBJECT_CLASS_REGISTRATION(ClassName, isAbstract)                                               \
    void ClassName::RegisterTypeOnce()                                                                                 \
    {                                                                                                                  \
        if (FindTypeInfoByClassID(Super::kClassID) == nullptr)                                                         \
            Super::RegisterTypeOnce();                                                                                 \
        RegisterTypeInfo(kClassID, &s_TypeInfo, &Super::s_TypeInfo, #ClassName, sizeof(ClassName),                     \
                         &ClassName::Produce, isAbstract);                                                             \
    }

// Storage for a new object: the label, alignment at least 16.
void* AllocateObjectMemory(size_t size, size_t alignment, MemoryLabel label);

// Takes back the storage of an object whose class keeps its objects in storage of its own.
typedef void (*ObjectStorageFree)(void* memory, MemoryLabel label);
// Makes DeleteObjectStorage free the objects of exactly classID (not of derived classes)
// through freeFunction. Run during static initialisation; true when recorded (a class
// named twice keeps its first function, and the table has room for a few classes only).
bool RegisterObjectStorageFree(int32_t classID, ObjectStorageFree freeFunction);
