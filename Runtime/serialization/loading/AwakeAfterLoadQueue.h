// Objects that wake together (a load, an activation, a clone), in 14 buckets chosen by
// class: managers first, then game objects, transforms, textures, shaders, materials,
// ..., other components, animators, and script components last.
#pragma once

#include <cstdint>

#include "Runtime/foundation/containers/dynamic_array.h"

class Object;

// Bucket chosen by the first matching class row (class derivation through the type
// registry).
int GetAwakeAfterLoadBucket(int32_t classID);

// The execution order of an object's script, used to order script components when
// waking checked; installed by the scripting layer (null: every order is 0).
typedef int (*ScriptExecutionOrderFunction)(Object* object);
void SetScriptExecutionOrderFunction(ScriptExecutionOrderFunction function);

// Resolves the references a loading thread could not resolve while reading (a script's
// field naming an object of the same load read after it); installed by the scripting layer,
// run on the main thread once a load's objects are registered, before any of them wakes.
typedef void (*DeferredReferenceResolver)();
void SetDeferredReferenceResolver(DeferredReferenceResolver resolver);

// The calling thread's scripting current-object slot: the object whose script code runs.
// Awake and repair loops clear it for their duration (a script woken there must not see
// the object of the code that started the load) and restore it afterwards.
void* GetScriptingCurrentObject();
void SetScriptingCurrentObject(void* object);

class ScriptingCurrentObjectSuspension
{
public:
    ScriptingCurrentObjectSuspension() : m_Saved(GetScriptingCurrentObject()) { SetScriptingCurrentObject(nullptr); }
    ~ScriptingCurrentObjectSuspension() { SetScriptingCurrentObject(m_Saved); }
    ScriptingCurrentObjectSuspension(const ScriptingCurrentObjectSuspension&) = delete;
    ScriptingCurrentObjectSuspension& operator=(const ScriptingCurrentObjectSuspension&) = delete;

private:
    void* m_Saved;
};

class AwakeAfterLoadQueue
{
public:
    static const int kBucketCount = 14;

    struct Item
    {
        Object* object;
        int32_t instanceID;
        int32_t classID;
    };

    explicit AwakeAfterLoadQueue(MemoryLabel label);

    // Room for n entries per bucket.
    void Reserve(size_t n);
    void Add(Object& object);
    size_t GetItemCount() const;
    const dynamic_array<Item>& GetBucket(int bucket) const { return m_Buckets[bucket]; }

    // Under the object-map mutex: caches each class id in its object and registers it
    // in the instance-id map; then the deferred references resolve (a load's objects are
    // registered only here, so this is where they can be found).
    void RegisterObjectsInInstanceIDMap();
    // Bucket by bucket, each sorted by ascending instance id: AwakeAfterLoad(mode) on
    // every entry whose id still resolves.
    void AwakeAfterLoadAll(int mode);
    // Insertion order, except script components (by script execution order, ties by
    // descending instance id); with checkConsistency, CheckConsistency first (game
    // objects and transforms before any bucket, the others with their bucket).
    void AwakeAfterLoadAllChecked(int mode, bool checkConsistency);
    // Hands every instance id to out, bucket by bucket.
    void ExportInstanceIDs(dynamic_array<int32_t>& out) const;
    void Clear();

private:
    dynamic_array<Item> m_Buckets[kBucketCount];
};
