#include "Runtime/objects/collection/UnusedAssetCollection.h"

#include <atomic>
#include <chrono>
#include <functional>

#include <sparsehash/dense_hash_map>

#include "Runtime/foundation/callbacks/EngineCallbacks.h"
#include "Runtime/foundation/containers/dynamic_array.h"
#include "Runtime/foundation/log/ConsoleOutput.h"
#include "Runtime/foundation/log/LogAssert.h"
#include "Runtime/foundation/memory/LabelledStlAllocator.h"
#include "Runtime/foundation/memory/MemoryManager.h"
#include "Runtime/objects/BaseObject.h"
#include "Runtime/objects/InstanceIDMap.h"
#include "Runtime/objects/TypeRegistry.h"
#include "Runtime/objects/behaviour/ScriptingHooks.h"
#include "Runtime/objects/collection/GenericSlowGarbageCollector.h"
#include "Runtime/objects/gameobject/BuiltinClassIDs.h"
#include "Runtime/objects/gameobject/Component.h"
#include "Runtime/objects/gameobject/GameObject.h"
#include "Runtime/objects/lifecycle/BatchDelete.h"
#include "Runtime/objects/managers/ManagerContext.h"
#include "Runtime/objects/transform/Transform.h"
#include "Runtime/serialization/bundles/AssetBundleManager.h"

namespace {

const uint32_t kClassIDBits = 0x1FFFFFFFu;
const uint32_t kMarkedBit = 1u << 29;
const uint32_t kPersistentBit = 1u << 30;
const uint32_t kKeepBit = 1u << 31;

// Objects marked but never followed: TagManager, NetworkManager, ScriptAsset,
// ResourceManager, PreloadData, the texture classes, AssetBundle and Mesh.
const int32_t kLeafClasses[] = {78, 149, 115, 147, 150, 27, 28, 117, 187, 89, 84, 142, 43};

UnusedAssetReferenceWalk gReferenceWalks[kClassIDBound];

double Seconds()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

} // namespace

struct CollectedObject
{
    Object* object;
    uint32_t flags;

    int32_t ClassID() const { return static_cast<int32_t>(flags & kClassIDBits); }
    bool IsPersistent() const { return (flags & kPersistentBit) != 0; }
};

typedef google::dense_hash_map<int32_t, int32_t, InstanceIDHash, std::equal_to<int32_t>,
                               LabelledStlAllocator<std::pair<const int32_t, int32_t>, kMemLabelTempAlloc>>
    CollectionIndexMap;

struct UnusedAssetCollection
{
    UnusedAssetCollection() : objects(kMemLabelTempAlloc), roots(kMemLabelDynamicArray) {}

    dynamic_array<CollectedObject> objects;
    dynamic_array<int32_t> roots;
    CollectionIndexMap* indices = nullptr;
    bool traceManagedReferences = false;
    ManagedReferenceWalk* walk = nullptr;
};

bool IsUnusedAssetLeafClass(int32_t classID)
{
    for (int32_t leaf : kLeafClasses)
        if (leaf == classID)
            return true;
    return false;
}

void RegisterUnusedAssetReferenceWalk(int32_t classID, UnusedAssetReferenceWalk walk)
{
    if (classID < 0 || classID >= kClassIDBound)
        return;
    gReferenceWalks[classID] = walk;
}

namespace {

bool IsLeaf(const CollectedObject& entry)
{
    return IsUnusedAssetLeafClass(entry.ClassID()) || entry.object->IgnoreReferencesWhenCollecting();
}

// Marks the entry; true when its references are to be visited.
bool MarkEntry(CollectedObject& entry)
{
    if (entry.flags & kMarkedBit)
        return false;
    entry.flags |= kMarkedBit;
    return !IsLeaf(entry);
}

void MarkManagedWrapper(UnusedAssetCollection& collection, ScriptingObjectPtr object)
{
    const ScriptingHooks& hooks = GetScriptingHooks();
    if (collection.walk != nullptr && object != nullptr && hooks.managedWalkVisit != nullptr)
        hooks.managedWalkVisit(object, collection.walk);
}

void MarkGameObjectOf(GenericSlowGarbageCollector& collector, Object& object)
{
    GameObject* gameObject = static_cast<Component&>(object).GetGameObjectPtr();
    if (gameObject != nullptr)
        MarkInstanceID(collector, gameObject->GetInstanceID());
}

void ProcessObject(GenericSlowGarbageCollector& collector, int32_t index)
{
    UnusedAssetCollection& collection = collector.GetCollection();
    const CollectedObject entry = collection.objects[index];
    Object& object = *entry.object;
    const int32_t classID = entry.ClassID();

    if (IsDerivedFrom(classID, GameObject::kClassID)) {
        if (entry.IsPersistent()) {
            const GameObject& gameObject = static_cast<GameObject&>(object);
            for (size_t i = 0; i < gameObject.GetComponentCount(); ++i)
                if (Component* component = gameObject.GetComponentAtIndex(i))
                    MarkInstanceID(collector, component->GetInstanceID());
        }
        return;
    }
    if (IsDerivedFrom(classID, Transform::kClassID)) {
        const Transform& transform = static_cast<Transform&>(object);
        if (entry.IsPersistent())
            MarkGameObjectOf(collector, object);
        for (size_t i = 0; i < transform.GetChildCount(); ++i)
            if (Transform* child = transform.GetChild(i))
                MarkInstanceID(collector, child->GetInstanceID());
        if (Transform* parent = transform.GetParent())
            MarkInstanceID(collector, parent->GetInstanceID());
        return;
    }
    if (classID == kScriptBehaviourClassID && IsDerivedFrom(&object, Component::kClassID)) {
        Component& behaviour = static_cast<Component&>(object);
        if (entry.IsPersistent())
            MarkGameObjectOf(collector, object);
        if (collection.traceManagedReferences) {
            const ScriptingHooks& hooks = GetScriptingHooks();
            if (hooks.behaviourScriptInstanceID != nullptr)
                MarkInstanceID(collector, hooks.behaviourScriptInstanceID(&behaviour));
            MarkManagedWrapper(collection, object.GetManagedWrapper());
            if (hooks.behaviourKeptObjects != nullptr) {
                dynamic_array<ScriptingObjectPtr> kept(kMemLabelTempAlloc);
                hooks.behaviourKeptObjects(&behaviour, kept);
                for (ScriptingObjectPtr managed : kept)
                    MarkManagedWrapper(collection, managed);
            }
            return;
        }
    }
    if (classID >= 0 && classID < kClassIDBound && gReferenceWalks[classID] != nullptr) {
        if (entry.IsPersistent() && IsDerivedFrom(classID, Component::kClassID))
            MarkGameObjectOf(collector, object);
        gReferenceWalks[classID](object, collector);
        return;
    }
    object.Transfer(collector.GetTransfer());
}

void ReportManagedFind(Object* object, void* userData)
{
    if (object != nullptr)
        MarkInstanceID(*static_cast<GenericSlowGarbageCollector*>(userData), object->GetInstanceID());
}

void* AllocateWalkMemory(size_t size)
{
    return VORLA_MALLOC(kMemLabelGarbageCollector, size);
}

void FreeWalkMemory(void* memory)
{
    VORLA_FREE(kMemLabelGarbageCollector, memory);
}

// Takes roots from the end of the roots array through a shared counter; after each root,
// the pending work it produced.
void ProcessAll(GenericSlowGarbageCollector& collector, std::atomic<int32_t>& nextRoot)
{
    UnusedAssetCollection& collection = collector.GetCollection();
    dynamic_array<int32_t>& pending = collector.GetPending();
    for (;;) {
        const int32_t root = nextRoot.fetch_sub(1) - 1;
        if (root >= 0) {
            ProcessObject(collector, collection.roots[root]);
            ++collector.processedRoots;
        }
        while (!pending.empty()) {
            const int32_t index = pending.back();
            pending.pop_back();
            ProcessObject(collector, index);
        }
        if (root < 0)
            return;
    }
}

} // namespace

GenericSlowGarbageCollector::GenericSlowGarbageCollector(UnusedAssetCollection& collection)
    : m_Collection(collection), m_Pending(kMemLabelDynamicArray), m_Transfer(0x2002000, false)
{
    m_Transfer.SetGenerateIDFunctor(this);
}

GenericSlowGarbageCollector::~GenericSlowGarbageCollector() {}

int32_t GenericSlowGarbageCollector::GenerateInstanceID(int32_t instanceID, int32_t)
{
    MarkInstanceID(*this, instanceID);
    return instanceID;
}

void MarkInstanceID(GenericSlowGarbageCollector& collector, int32_t instanceID)
{
    if (instanceID == 0 || instanceID == kInstanceIDMapEmptyKey || instanceID == kInstanceIDMapDeletedKey)
        return;
    UnusedAssetCollection& collection = collector.GetCollection();
    if (collection.indices == nullptr)
        return;
    CollectionIndexMap::const_iterator it = collection.indices->find(instanceID);
    if (it == collection.indices->end())
        return;
    if (MarkEntry(collection.objects[it->second]))
        collector.GetPending().push_back(it->second);
}

void CollectUnusedAssets(bool traceManagedReferences)
{
    InstanceIDMap* map = GetInstanceIDMap();
    if (map == nullptr)
        return;
    const double start = Seconds();
    const size_t liveBefore = map->size();

    // Live objects, in bucket order.
    UnusedAssetCollection collection;
    collection.objects.Reserve(liveBefore);
    for (InstanceIDMap::const_iterator it = map->begin(); it != map->end(); ++it) {
        Object* object = it->second;
        if (object == nullptr)
            continue;
        uint32_t flags = static_cast<uint32_t>(object->GetClassID()) & kClassIDBits;
        if (object->IsPersistent())
            flags |= kPersistentBit;
        if (object->GetHideFlags() & Object::kHideFlagDontUnloadUnusedAsset)
            flags |= kKeepBit;
        collection.objects.push_back(CollectedObject{object, flags});
    }
    const double foundLive = Seconds();

    // Roots; objects that are never deleted here leave the array.
    dynamic_array<CollectedObject>& objects = collection.objects;
    for (size_t i = 0; i < objects.size();) {
        CollectedObject& entry = objects[i];
        const int32_t classID = entry.ClassID();
        const bool persistent = entry.IsPersistent();
        bool remove = false;
        bool root = false;
        if (!persistent &&
            (IsDerivedFrom(classID, GameObject::kClassID) || IsDerivedFrom(classID, Transform::kClassID)))
            remove = true;
        else if (classID == kAssetBundleClassID)
            remove = true;
        else if (!persistent && classID == kScriptBehaviourClassID && IsDerivedFrom(entry.object, Component::kClassID))
            root = static_cast<Component*>(entry.object)->GetGameObjectPtr() != nullptr || (entry.flags & kKeepBit);
        else if (!persistent && IsDerivedFrom(classID, Component::kClassID))
            root = true;
        else
            root = (entry.flags & kKeepBit) != 0;
        if (remove) {
            entry = objects.back();
            objects.pop_back();
            continue;
        }
        if (root && MarkEntry(entry))
            collection.roots.push_back(static_cast<int32_t>(i));
        ++i;
    }

    // The mapping of the candidates.
    CollectionIndexMap indices(objects.size() * 2);
    indices.set_empty_key(kInstanceIDMapEmptyKey);
    indices.set_deleted_key(kInstanceIDMapDeletedKey);
    for (size_t i = 0; i < objects.size(); ++i) {
        if ((objects[i].flags & kMarkedBit) == 0)
            indices[objects[i].object->GetInstanceID()] = static_cast<int32_t>(i);
    }
    collection.indices = &indices;
    const double mapped = Seconds();

    // Marking.
    GenericSlowGarbageCollector collector(collection);
    for (int slot = 0; slot < ManagerContext::kGlobalManagerCount; ++slot)
        if (Object* manager = GetManagerFromContext(slot))
            MarkInstanceID(collector, manager->GetInstanceID());
    // What finished asset-bundle requests still hold.
    if (AssetBundleManager* bundles = GetAssetBundleManager()) {
        dynamic_array<int32_t> requested(kMemLabelTempAlloc);
        bundles->CollectRequestObjects(requested);
        for (size_t i = 0; i < requested.size(); ++i)
            MarkInstanceID(collector, requested[i]);
    }
    const ScriptingHooks& hooks = GetScriptingHooks();
    if (traceManagedReferences && hooks.managedWalkCreate != nullptr)
        collection.walk = hooks.managedWalkCreate(objects.size(), &ReportManagedFind, &collector, &AllocateWalkMemory,
                                                  &FreeWalkMemory);
    // Without a walk, script components are walked like every other object.
    collection.traceManagedReferences = collection.walk != nullptr;
    GetEngineCallbacks().onCollectUnusedAssets.Invoke(collector);
    if (collection.walk != nullptr && hooks.managedWalkVisitStatics != nullptr)
        hooks.managedWalkVisitStatics(collection.walk);
    std::atomic<int32_t> nextRoot(static_cast<int32_t>(collection.roots.size()));
    ProcessAll(collector, nextRoot);
    if (collection.walk != nullptr && hooks.managedWalkEnd != nullptr)
        hooks.managedWalkEnd(collection.walk);
    collection.walk = nullptr;
    const double marked = Seconds();
    collector.markingSeconds = marked - mapped;

    if (map->size() != liveBefore)
        ErrorString("UnloadUnusedAssets incorrect caused some assets to load. This can easily cause deadlocks or "
                    "crashes.");

    // Deletion: script components first get their unload callbacks.
    dynamic_array<int32_t> doomed(kMemLabelTempAlloc);
    dynamic_array<int32_t> doomedBehaviours(kMemLabelTempAlloc);
    for (const CollectedObject& entry : objects) {
        if (entry.flags & kMarkedBit)
            continue;
        doomed.push_back(entry.object->GetInstanceID());
        if (entry.ClassID() == kScriptBehaviourClassID && IsDerivedFrom(entry.object, Component::kClassID))
            doomedBehaviours.push_back(entry.object->GetInstanceID());
    }
    if (hooks.behaviourPrepareForUnload != nullptr) {
        for (int32_t id : doomedBehaviours) {
            // A callback may have destroyed it already.
            Object* behaviour = Object::IDToPointer(id);
            if (behaviour != nullptr)
                hooks.behaviourPrepareForUnload(static_cast<Component*>(behaviour));
        }
    }
    BatchDeleteObjects(doomed.data(), doomed.size());
    const double deleted = Seconds();

    const size_t liveAfter = map->size();
    PrintfConsole("\nUnloading %d unused Assets to reduce memory usage. Loaded Objects now: %d.\n",
                  static_cast<int>(liveBefore) - static_cast<int>(liveAfter), static_cast<int>(liveAfter));
    PrintfConsole("Total: %f ms (FindLiveObjects: %f ms CreateObjectMapping: %f ms MarkObjects: %f ms  DeleteObjects: "
                  "%f ms)\n\n",
                  (deleted - start) * 1000.0, (foundLive - start) * 1000.0, (mapped - foundLive) * 1000.0,
                  (marked - mapped) * 1000.0, (deleted - marked) * 1000.0);
}
