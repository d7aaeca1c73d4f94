#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <thread>
#include <vector>

#include "Platform/tarnic/TarnicGC.h"
#include "Platform/tarnic/TarnicObject.h"
#include "Runtime/foundation/containers/dynamic_array.h"
#include "Runtime/objects/BaseObject.h"
#include "Runtime/objects/InstanceIDMap.h"
#include "Runtime/objects/TypeRegistry.h"
#include "Runtime/objects/events/EventEntryPool.h"
#include "Runtime/objects/tests/TestClasses.h"
#include "Runtime/serialization/PersistentManager.h"

namespace {

Object* NewTestObject(int32_t classID = TestObject::kClassID, int32_t instanceID = 0,
                      CreationMode mode = kCreateAndRegister)
{
    return CreateObjectByClassID(classID, instanceID, kMemLabelBaseObject, mode);
}

// Allocates and deletes one run-time object; returns its id.
int32_t AllocateProbeID()
{
    Object* probe = NewTestObject();
    const int32_t id = probe->GetInstanceID();
    DeleteObject(probe);
    return id;
}

TEST(InstanceIDs, FirstRunTimeIdsAreMinus12ThenMinus14)
{
    EXPECT_EQ(-12, gFirstRunTimeInstanceIDs[0]);
    EXPECT_EQ(-14, gFirstRunTimeInstanceIDs[1]);
}

TEST(InstanceIDs, RunTimeIdsDecreaseByTwoAndAreNeverReused)
{
    Object* a = NewTestObject();
    Object* b = NewTestObject();
    EXPECT_EQ(a->GetInstanceID() - 2, b->GetInstanceID());
    const int32_t freedID = b->GetInstanceID();
    DeleteObject(b);
    Object* c = NewTestObject();
    EXPECT_EQ(freedID - 2, c->GetInstanceID());
    EXPECT_EQ(0, c->GetInstanceID() % 2);
    DeleteObject(a);
    DeleteObject(c);
}

TEST(CreateObjectByClassID, RegistersAsTheModeSays)
{
    struct Case
    {
        int32_t instanceID;
        CreationMode mode;
        bool inMap;
    };
    const Case cases[] = {
        {0, kCreateAndRegister, true},    {0, kCreateUnregistered, true},     {0, kCreateAndRegisterNoLock, true},
        {1000, kCreateAndRegister, true}, {1002, kCreateUnregistered, false}, {1004, kCreateAndRegisterNoLock, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "id " << c.instanceID << " mode " << c.mode);
        if (c.mode == kCreateAndRegisterNoLock)
            LockInstanceIDMap();
        Object* object = CreateObjectByClassID(TestDerivedObject::kClassID, c.instanceID, kMemLabelBaseObject, c.mode);
        if (c.mode == kCreateAndRegisterNoLock)
            UnlockInstanceIDMap();
        ASSERT_NE(nullptr, object);
        if (c.instanceID != 0)
            EXPECT_EQ(c.instanceID, object->GetInstanceID());
        else
            EXPECT_LT(object->GetInstanceID(), -10);
        EXPECT_EQ(TestDerivedObject::kClassID, object->GetClassID());
        EXPECT_STREQ("TestDerivedObject", object->GetClassName());
        EXPECT_EQ(kMemLabelBaseObject, object->GetMemoryLabel());
        EXPECT_EQ(c.inMap ? object : nullptr, Object::IDToPointer(object->GetInstanceID()));
        DeleteObject(object);
    }
}

TEST(CreateObjectByClassID, ClassesWithoutInstancesGiveNullAndAllocateNoId)
{
    LogCapture log;
    const int32_t before = AllocateProbeID();
    // Object, abstract classes, unregistered ids (every described engine class has code now).
    for (int32_t classID : {0, TestAbstractObject::kClassID, 93, 8, 324, 326, 500, -3}) {
        EXPECT_EQ(nullptr, NewTestObject(classID)) << classID;
        EXPECT_EQ(nullptr, NewTestObject(classID, 3000, kCreateUnregistered)) << classID;
    }
    EXPECT_EQ(before - 2, AllocateProbeID());
    EXPECT_TRUE(log.messages.empty());
}

TEST(CreateObjectByClassID, KeepsTheLabelAndEngineClassesAreCreatable)
{
    Object* object = CreateObjectByClassID(18, 0, kMemLabelManager, kCreateAndRegister);
    ASSERT_NE(nullptr, object);
    EXPECT_STREQ("EditorExtension", object->GetClassName());
    EXPECT_EQ(kMemLabelManager, object->GetMemoryLabel());
    EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(object) % 16);
    DeleteObject(object);
}

TEST(InstanceIDMapTest, DuplicateIdKeepsTheFirstObject)
{
    Object* first = NewTestObject(TestObject::kClassID, 2000);
    Object* second = NewTestObject(TestObject::kClassID, 2000, kCreateUnregistered);
    EXPECT_FALSE(second->RegisterInInstanceIDMapLocked());
    EXPECT_EQ(first, Object::IDToPointer(2000));
    // Destroying the one that never got the entry leaves the registered one found.
    DeleteObject(second);
    EXPECT_EQ(first, Object::IDToPointer(2000));
    DeleteObject(first);
    EXPECT_EQ(nullptr, Object::IDToPointer(2000));
}

TEST(InstanceIDMapTest, NoneAndReservedKeysAreNeverFound)
{
    for (int32_t id : {0, -1, -2}) {
        EXPECT_EQ(nullptr, Object::IDToPointer(id));
        EXPECT_FALSE(IsObjectAvailable(id));
        EXPECT_EQ(nullptr, FindObjectThreadSafe(id, true));
    }
    LogCapture log;
    Object* object = NewTestObject(TestObject::kClassID, -1, kCreateUnregistered);
    EXPECT_FALSE(object->RegisterInInstanceIDMap());
    EXPECT_EQ(1u, log.messages.size());
    DeleteObject(object);
}

TEST(InstanceIDMapTest, StartsWith131072BucketsAndHolds65536WithoutRebuild)
{
    InstanceIDMap* map = CreateInstanceIDMap();
    EXPECT_EQ(kInstanceIDMapInitialBuckets, map->bucket_count());
    for (int32_t i = 1; i <= 65536; ++i)
        map->insert(InstanceIDMap::value_type(i * 2, nullptr));
    EXPECT_EQ(kInstanceIDMapInitialBuckets, map->bucket_count());
    map->insert(InstanceIDMap::value_type(-12, nullptr));
    EXPECT_EQ(2 * kInstanceIDMapInitialBuckets, map->bucket_count());
    DestroyInstanceIDMap(map);
}

TEST(InstanceIDMapTest, JenkinsHashKnownValues)
{
    const uint32_t cases[][2] = {
        {0u, 0x6B4ED927u}, {1u, 0xB48681B6u}, {2u, 0xE267B84Cu}, {0xFFFFFFF4u, 0x8A5E3B9Bu}, {0x7FFFFFFFu, 0xEB5744B1u},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c[1], HashInstanceID(c[0])) << c[0];
}

TEST(ObjectBits, FieldsDoNotDisturbEachOther)
{
    Object* object = NewTestObject();
    object->SetHideFlags(0xFF);
    EXPECT_EQ(0x3F, object->GetHideFlags());
    object->SetIsPersistent(true);
    EXPECT_TRUE(object->IsPersistent());
    EXPECT_EQ(kMemLabelBaseObject, object->GetMemoryLabel());
    EXPECT_EQ(TestObject::kClassID, object->GetClassID());
    object->SetHideFlags(0);
    object->SetIsPersistent(false);
    EXPECT_EQ(0, object->GetHideFlags());
    EXPECT_FALSE(object->IsPersistent());
    EXPECT_EQ(TestObject::kClassID, object->GetClassID());
    // The scripting layer reads ids through this offset.
    int32_t stored;
    std::memcpy(&stored, reinterpret_cast<const char*>(object) + GetInstanceIDOffset(), sizeof(stored));
    EXPECT_EQ(object->GetInstanceID(), stored);
    DeleteObject(object);
}

struct EventRecord
{
    Object* sender;
    int eventType;
    Object* foundByID;
};

std::vector<EventRecord> gEvents;
int32_t gEventObjectID = 0;

void RecordEvent(void* userData, Object* sender, int eventType)
{
    (void)userData;
    gEvents.push_back(EventRecord{sender, eventType, Object::IDToPointer(gEventObjectID)});
}

void RemoveOtherListener(void* userData, Object* sender, int eventType)
{
    RecordEvent(userData, sender, eventType);
    sender->RemoveEvent(&RecordEvent, userData);         // an entry still ahead of the walk
    sender->RemoveEvent(&RemoveOtherListener, userData); // itself
    sender->AddEvent(&RecordEvent, nullptr);             // not called by this walk
}

TEST(Teardown, DestroyEventReachesEachListenerOnceWhileStillFoundById)
{
    gEvents.clear();
    Object* object = NewTestObject();
    gEventObjectID = object->GetInstanceID();
    int tags[3];
    for (int& tag : tags)
        object->AddEvent(&RecordEvent, &tag);
    EXPECT_TRUE(object->HasEvent(&RecordEvent, &tags[1]));
    EXPECT_FALSE(object->HasEvent(&RecordEvent, nullptr));

    const int cleanedUp = TestObject::s_CleanedUp;
    const int destroyed = TestObject::s_Destroyed;
    DeleteObject(object);
    ASSERT_EQ(3u, gEvents.size());
    for (const EventRecord& record : gEvents) {
        EXPECT_EQ(object, record.sender);
        EXPECT_EQ(kObjectEventBeingDestroyed, record.eventType);
        EXPECT_EQ(object, record.foundByID);
    }
    EXPECT_EQ(nullptr, Object::IDToPointer(gEventObjectID));
    EXPECT_EQ(cleanedUp + 1, TestObject::s_CleanedUp);
    EXPECT_EQ(destroyed + 1, TestObject::s_Destroyed);
}

TEST(Teardown, ListenersChangedDuringTheWalk)
{
    gEvents.clear();
    Object* object = NewTestObject();
    gEventObjectID = object->GetInstanceID();
    int a = 0, b = 0;
    object->AddEvent(&RecordEvent, &a);
    object->AddEvent(&RecordEvent, &b);
    object->RemoveEvent(&RecordEvent, &b); // same callback, other user data: only this one goes
    EXPECT_TRUE(object->HasEvent(&RecordEvent, &a));
    object->AddEvent(&RemoveOtherListener, &a); // head: runs first, removes the &a entry

    object->InvokeEvent(7);
    ASSERT_EQ(1u, gEvents.size());
    EXPECT_EQ(7, gEvents[0].eventType);
    EXPECT_FALSE(object->HasEvent(&RemoveOtherListener, &a));
    EXPECT_FALSE(object->HasEvent(&RecordEvent, &a));
    EXPECT_TRUE(object->HasEvent(&RecordEvent, nullptr));

    gEvents.clear();
    DeleteObject(object);
    ASSERT_EQ(1u, gEvents.size()); // the entry added during the first walk
    EXPECT_EQ(kObjectEventBeingDestroyed, gEvents[0].eventType);
}

void RemoveSelf(void* userData, Object* sender, int eventType)
{
    RecordEvent(userData, sender, eventType);
    sender->RemoveEvent(&RemoveSelf, userData);
}

TEST(Teardown, EntryRemovedDuringTheWalkIsNotCalledAgainAndReturnsToThePool)
{
    gEvents.clear();
    Object* object = NewTestObject();
    gEventObjectID = object->GetInstanceID();
    // The pool hands out its last freed block first: the listener's entry takes this one.
    void* block = AllocateEventEntryBlock();
    FreeEventEntryBlock(block);
    object->AddEvent(&RemoveSelf, nullptr);

    object->InvokeEvent(7);
    object->InvokeEvent(8);
    ASSERT_EQ(1u, gEvents.size());
    EXPECT_EQ(7, gEvents[0].eventType);
    void* again = AllocateEventEntryBlock();
    EXPECT_EQ(block, again); // the entry's block went back once the walk was done
    FreeEventEntryBlock(again);
    DeleteObject(object);
}

TEST(Teardown, NullObjectsAreIgnored)
{
    DeleteObject(nullptr);
    DeleteObjectUnderLock(nullptr);
    DestroySingleObject(nullptr);
    DeleteObjectStorage(nullptr);
    UnloadObject(0);
    UnloadObject(123456);
}

TEST(Teardown, StorageDeletionSkipsTheTeardown)
{
    Object* object = NewTestObject();
    const int32_t id = object->GetInstanceID();
    const int cleanedUp = TestObject::s_CleanedUp;
    LockInstanceIDMap();
    object->Teardown();
    UnlockInstanceIDMap();
    EXPECT_EQ(0, object->GetInstanceID());
    EXPECT_EQ(nullptr, Object::IDToPointer(id));
    const int destroyed = TestObject::s_Destroyed;
    DeleteObjectStorage(object);
    EXPECT_EQ(cleanedUp + 1, TestObject::s_CleanedUp);
    EXPECT_EQ(destroyed + 1, TestObject::s_Destroyed);
}

TEST(Teardown, PersistentObjectsLeaveTheirFileFirst)
{
    CreatePersistentManager();
    Object* stored = NewTestObject(TestObject::kClassID, 4000);
    stored->SetIsPersistent(true);
    GetPersistentManager().MakeObjectUnpersistent(4000, kDestroyFromFile);
    EXPECT_FALSE(stored->IsPersistent());
    stored->SetIsPersistent(true);
    DestroySingleObject(stored);
    EXPECT_EQ(nullptr, Object::IDToPointer(4000));

    Object* unloaded = NewTestObject(TestObject::kClassID, 4002);
    unloaded->SetIsPersistent(true);
    const int destroyed = TestObject::s_Destroyed;
    UnloadObject(4002);
    EXPECT_EQ(destroyed + 1, TestObject::s_Destroyed);
    EXPECT_EQ(nullptr, Object::IDToPointer(4002));
    EXPECT_FALSE(IsObjectAvailable(4002));
    DestroyPersistentManager();
}

TEST(Lookups, AvailabilityAndClearingLoadedIds)
{
    Object* live = NewTestObject();
    Object* dead = NewTestObject();
    const int32_t deadID = dead->GetInstanceID();
    DeleteObject(dead);
    EXPECT_TRUE(IsObjectAvailable(live->GetInstanceID()));
    EXPECT_FALSE(IsObjectAvailable(deadID));

    int32_t ids[] = {live->GetInstanceID(), deadID, 0, -1, 9998};
    ClearLoadedInstanceIDs(ids, 5);
    const int32_t expected[] = {0, deadID, 0, -1, 9998};
    EXPECT_TRUE(std::equal(ids, ids + 5, expected));
    DeleteObject(live);
}

TEST(Lookups, FindsFromALoadingThread)
{
    Object* object = NewTestObject();
    const int32_t id = object->GetInstanceID();
    Object* found = nullptr;
    Object* absent = object;
    std::thread loader([&] {
        found = FindObjectThreadSafe(id, true);
        absent = FindObjectThreadSafe(id - 1000, true);
    });
    loader.join();
    EXPECT_EQ(object, found);
    EXPECT_EQ(nullptr, absent);
    EXPECT_EQ(object, FindObjectThreadSafe(id, false));
    DeleteObject(object);
}

TEST(Lookups, FindByClassFollowsDerivationAndSorts)
{
    std::vector<Object*> created;
    for (int i = 0; i < 3; ++i)
        created.push_back(NewTestObject(TestDerivedObject::kClassID));
    created.push_back(NewTestObject(TestObject::kClassID));
    created.push_back(NewTestObject(TestDerivedObject::kClassID, 6000));

    dynamic_array<int32_t> ids(kMemLabelTempAlloc);
    FindInstanceIDsOfType(TestAbstractObject::kClassID, ids, true);
    std::vector<int32_t> expected;
    for (Object* object : created) {
        if (object->GetClassID() == TestDerivedObject::kClassID)
            expected.push_back(object->GetInstanceID());
    }
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(expected, std::vector<int32_t>(ids.begin(), ids.end()));

    dynamic_array<Object*> objects(kMemLabelTempAlloc);
    Object::FindObjectsOfType(18, objects, true);
    ASSERT_EQ(created.size(), objects.size());
    for (size_t i = 1; i < objects.size(); ++i)
        EXPECT_LT(objects[i - 1]->GetInstanceID(), objects[i]->GetInstanceID());

    objects.clear();
    Object::FindObjectsOfType(TestObject::kClassID, objects, false);
    ASSERT_EQ(1u, objects.size());
    EXPECT_EQ(created[3], objects[0]);

    for (Object* object : created)
        DeleteObject(object);
    ids.clear();
    FindInstanceIDsOfType(0, ids, false);
    EXPECT_TRUE(ids.empty());
}

TEST(ManagedWrapper, WrapperIsPinnedAndDetachedAtTeardown)
{
    // A managed engine object: the managed header, then its native pointer.
    struct Wrapper
    {
        void* header[3];
        void* nativeObject;
    };
    static_assert(offsetof(Wrapper, nativeObject) == kTarnicObjectHeaderSize, "layout of a managed engine object");
    Wrapper* memory = static_cast<Wrapper*>(tarnic_gc_alloc(sizeof(Wrapper), false));
    ScriptingObjectPtr wrapper = reinterpret_cast<ScriptingObjectPtr>(memory);

    Object* object = NewTestObject();
    memory->nativeObject = object;
    object->SetManagedWrapper(wrapper);
    const ScriptingGCHandle handle = object->GetManagedHandle();
    ASSERT_NE(0u, handle);
    EXPECT_EQ(wrapper, object->GetManagedWrapper());
    EXPECT_EQ(wrapper, tarnic_gchandle_get_target(handle));

    DeleteObject(object);
    EXPECT_EQ(nullptr, memory->nativeObject);
    EXPECT_EQ(nullptr, tarnic_gchandle_get_target(handle));
}

TEST(ManagedWrapper, DetachingWithoutWrapperDoesNothing)
{
    Object* object = NewTestObject();
    object->SetManagedWrapper(nullptr);
    EXPECT_EQ(nullptr, object->GetManagedWrapper());
    EXPECT_EQ(0u, object->GetManagedHandle());
    DeleteObject(object);
}

} // namespace
