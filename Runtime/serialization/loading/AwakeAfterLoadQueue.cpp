#include "Runtime/serialization/loading/AwakeAfterLoadQueue.h"

#include <algorithm>

#include "Runtime/objects/BaseObject.h"
#include "Runtime/objects/TypeRegistry.h"

namespace {
ScriptExecutionOrderFunction gScriptExecutionOrder = nullptr;
thread_local void* gScriptingCurrentObject = nullptr;

const int32_t kGameObjectClassID = 1;
const int32_t kComponentClassID = 2;
const int32_t kTransformClassID = 4;
const int32_t kGameManagerClassID = 9;
const int32_t kMaterialClassID = 21;
const int32_t kTextureClassID = 27;
const int32_t kShaderClassID = 48;
const int32_t kCollider2DClassID = 53;
const int32_t kAnimatorClassID = 95;
const int32_t kScriptBehaviourClassID = 114;
const int32_t kCanvasClassID = 223;
const int32_t kRectTransformClassID = 224;

const int kScriptBucket = 13;

// Ids are resolved again before waking: an object destroyed by an earlier awake is skipped.
Object* Resolve(int32_t instanceID)
{
    return Object::IDToPointer(instanceID);
}
} // namespace

int GetAwakeAfterLoadBucket(int32_t classID)
{
    if (classID == kGameObjectClassID)
        return 1;
    if (classID == kTransformClassID || classID == kRectTransformClassID)
        return 2;
    if (classID == kScriptBehaviourClassID)
        return kScriptBucket;
    if (classID == 156)
        return 6;
    if (classID == kAnimatorClassID)
        return 12;
    if (classID == 50 || classID == 54)
        return 9;
    if (IsDerivedFrom(classID, kCollider2DClassID))
        return 10;
    if (classID == kCanvasClassID)
        return 8;
    if (IsDerivedFrom(classID, kComponentClassID))
        return 11;
    if (IsDerivedFrom(classID, kGameManagerClassID))
        return 0;
    if (classID == kMaterialClassID)
        return 5;
    if (classID == kShaderClassID)
        return 4;
    if (IsDerivedFrom(classID, kTextureClassID))
        return 3;
    return 7;
}

void* GetScriptingCurrentObject()
{
    return gScriptingCurrentObject;
}

void SetScriptingCurrentObject(void* object)
{
    gScriptingCurrentObject = object;
}

void SetScriptExecutionOrderFunction(ScriptExecutionOrderFunction function)
{
    gScriptExecutionOrder = function;
}

AwakeAfterLoadQueue::AwakeAfterLoadQueue(MemoryLabel label)
{
    for (dynamic_array<Item>& bucket : m_Buckets)
        bucket.set_label(label);
}

void AwakeAfterLoadQueue::Reserve(size_t n)
{
    for (dynamic_array<Item>& bucket : m_Buckets)
        bucket.Reserve(n);
}

void AwakeAfterLoadQueue::Add(Object& object)
{
    const int32_t classID = object.GetClassIDVirtual();
    m_Buckets[GetAwakeAfterLoadBucket(classID)].push_back(Item{&object, object.GetInstanceID(), classID});
}

size_t AwakeAfterLoadQueue::GetItemCount() const
{
    size_t count = 0;
    for (const dynamic_array<Item>& bucket : m_Buckets)
        count += bucket.size();
    return count;
}

namespace {
DeferredReferenceResolver gDeferredReferenceResolver = nullptr;
} // namespace

void SetDeferredReferenceResolver(DeferredReferenceResolver resolver)
{
    gDeferredReferenceResolver = resolver;
}

void AwakeAfterLoadQueue::RegisterObjectsInInstanceIDMap()
{
    LockInstanceIDMap();
    for (dynamic_array<Item>& bucket : m_Buckets) {
        for (Item& item : bucket) {
            item.object->SetCachedClassID(item.classID);
            item.object->RegisterInInstanceIDMap();
        }
    }
    UnlockInstanceIDMap();
    if (gDeferredReferenceResolver != nullptr)
        gDeferredReferenceResolver();
}

void AwakeAfterLoadQueue::AwakeAfterLoadAll(int mode)
{
    ScriptingCurrentObjectSuspension suspension;
    for (dynamic_array<Item>& bucket : m_Buckets) {
        std::sort(bucket.begin(), bucket.end(),
                  [](const Item& a, const Item& b) { return a.instanceID < b.instanceID; });
        for (const Item& item : bucket) {
            if (Object* object = Resolve(item.instanceID))
                object->AwakeAfterLoad(mode);
        }
    }
}

void AwakeAfterLoadQueue::AwakeAfterLoadAllChecked(int mode, bool checkConsistency)
{
    ScriptingCurrentObjectSuspension suspension;
    if (checkConsistency) {
        for (int bucket = 1; bucket <= 2; ++bucket) {
            for (const Item& item : m_Buckets[bucket]) {
                if (Object* object = Resolve(item.instanceID))
                    object->CheckConsistency();
            }
        }
    }
    for (int bucket = 0; bucket < kBucketCount; ++bucket) {
        dynamic_array<Item>& items = m_Buckets[bucket];
        if (bucket == kScriptBucket) {
            auto order = [](const Item& item) {
                return gScriptExecutionOrder != nullptr ? gScriptExecutionOrder(item.object) : 0;
            };
            std::stable_sort(items.begin(), items.end(), [&](const Item& a, const Item& b) {
                const int orderA = order(a);
                const int orderB = order(b);
                return orderA != orderB ? orderA < orderB : a.instanceID > b.instanceID;
            });
        }
        if (checkConsistency && bucket != 1 && bucket != 2) {
            for (const Item& item : items) {
                if (Object* object = Resolve(item.instanceID))
                    object->CheckConsistency();
            }
        }
        for (const Item& item : items) {
            if (Object* object = Resolve(item.instanceID))
                object->AwakeAfterLoad(mode);
        }
    }
}

void AwakeAfterLoadQueue::ExportInstanceIDs(dynamic_array<int32_t>& out) const
{
    for (const dynamic_array<Item>& bucket : m_Buckets) {
        for (const Item& item : bucket)
            out.push_back(item.instanceID);
    }
}

void AwakeAfterLoadQueue::Clear()
{
    for (dynamic_array<Item>& bucket : m_Buckets) {
        dynamic_array<Item> empty(bucket.get_label());
        bucket.swap(empty);
    }
}
