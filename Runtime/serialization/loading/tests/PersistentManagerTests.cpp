// Paths, instance ids, aliases, unpersisting and the unused-file sweep of the persistent
// manager, and the order in which loaded objects wake.
#include <gtest/gtest.h>

#include <filesystem>

#include "Runtime/objects/BaseObject.h"
#include "Runtime/serialization/PersistentManager.h"
#include "Runtime/serialization/files/SerializedFile.h"
#include "Runtime/serialization/files/SerializedFileWriter.h"
#include "Runtime/serialization/loading/AwakeAfterLoadQueue.h"
#include "Runtime/serialization/loading/InstanceIDRemapper.h"
#include "Runtime/serialization/loading/LoadProgress.h"
#include "Runtime/serialization/loading/tests/PersistentTestSupport.h"

namespace {
class PersistentManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        CreatePersistentManager();
        gAwakeRecords.clear();
    }
    void TearDown() override
    {
        StoredNode::s_DuringTransfer = nullptr;
        DestroyPersistentManager();
    }
    PersistentManager& Manager() { return GetPersistentManager(); }

    // Writes count nodes with local ids 1..count; node i refers to node i + 1 as parent.
    std::string WriteChain(const char* name, int count, const dynamic_array<ExternalFileReference>* externals = nullptr)
    {
        SerializedFileWriter writer(true, false);
        if (externals != nullptr) {
            for (const ExternalFileReference& reference : *externals)
                writer.AddExternalReference(reference);
        }
        std::vector<StoredNode*> nodes;
        for (int i = 0; i < count; ++i) {
            nodes.push_back(static_cast<StoredNode*>(
                CreateObjectByClassID(StoredNode::kClassID, 0, kMemLabelBaseObject, kCreateAndRegister)));
            nodes.back()->m_Value = 100 + i;
            writer.MapInstanceID(nodes.back()->GetInstanceID(), 0, i + 1);
        }
        for (int i = 0; i < count; ++i) {
            nodes[i]->m_Parent.instanceID = i + 1 < count ? nodes[i + 1]->GetInstanceID() : 0;
            writer.AddObject(i + 1, *nodes[i]);
        }
        for (StoredNode* node : nodes)
            DestroySingleObject(node);
        const std::string path = folder.Path(name);
        EXPECT_TRUE(writer.WriteToFile(path.c_str()));
        return path;
    }

    StoredNode* Loaded(const std::string& path, int64_t localID)
    {
        return static_cast<StoredNode*>(
            Object::IDToPointer(Manager().PathAndLocalIDToInstanceID(path.c_str(), localID)));
    }

    TemporaryFolder folder;
};
} // namespace

TEST_F(PersistentManagerTest, PathsAreFoundWithoutLetterCaseAndKeepTheirFirstSpelling)
{
    const int32_t index = Manager().GetOrAddPathIndex("Assets/Level.assets", true);
    EXPECT_EQ(index, Manager().GetOrAddPathIndex("assets/LEVEL.assets", true));
    EXPECT_STREQ("Assets/Level.assets", Manager().PathIndexToPathName(index).c_str());
    EXPECT_EQ(-1, Manager().GetOrAddPathIndex("unknown", false));
    EXPECT_EQ(index + 1, Manager().GetOrAddPathIndex("next", true));

    Manager().SetPathAlias("library/vorla default resources", "/somewhere/Data/vorla default resources");
    EXPECT_STREQ("/somewhere/Data/vorla default resources",
                 Manager().ResolvePathAlias("library/vorla default resources").c_str());
    EXPECT_EQ('/', Manager().ResolvePathAlias("Library/vorla default resources").c_str()[0]);
    Manager().SetPathAlias("library/vorla default resources", "");
    EXPECT_STRNE("/somewhere/Data/vorla default resources",
                 Manager().ResolvePathAlias("library/vorla default resources").c_str());
}

TEST_F(PersistentManagerTest, StoredObjectsGetEvenIdsAndRangesMapWithoutEntries)
{
    EXPECT_EQ(2, Manager().PathAndLocalIDToInstanceID("a", 10));
    EXPECT_EQ(4, Manager().PathAndLocalIDToInstanceID("b", 10));
    EXPECT_EQ(2, Manager().PathAndLocalIDToInstanceID("A", 10));

    InstanceIDRemapper remapper;
    for (int i = 1; i <= 49; ++i)
        remapper.SerializedObjectIDToInstanceID(SerializedObjectID{0, i});
    const size_t mapped = remapper.GetMappedCount();
    ASSERT_TRUE(remapper.PreallocateRange(3, 8, 8));
    EXPECT_EQ(100, remapper.GetRangeFirst());
    EXPECT_EQ(110, remapper.SerializedObjectIDToInstanceID(SerializedObjectID{3, 5}));
    SerializedObjectID back;
    ASSERT_TRUE(remapper.InstanceIDToSerializedObjectID(110, back));
    EXPECT_EQ(3, back.serializedFileIndex);
    EXPECT_EQ(5, back.localIdentifierInFile);
    EXPECT_EQ(mapped, remapper.GetMappedCount());
    // Outside the range the map is used, so the id cannot collide with a range id.
    const int32_t outside = remapper.SerializedObjectIDToInstanceID(SerializedObjectID{3, 9});
    EXPECT_GT(outside, remapper.GetRangeLast());
    EXPECT_FALSE(remapper.PreallocateRange(4, 1, 1));
    remapper.ClearRange();
    EXPECT_FALSE(remapper.InstanceIDToSerializedObjectID(110, back));
    EXPECT_FALSE(remapper.PreallocateRange(5, INT64_C(1) << 40, SIZE_MAX / 8));
    EXPECT_EQ(0, remapper.SerializedObjectIDToInstanceID(SerializedObjectID{-1, 3}));
}

TEST_F(PersistentManagerTest, RangesStayInProportionToTheObjectsAndReturnedRangesAreUsedAgain)
{
    InstanceIDRemapper remapper;
    // One object with a huge local id: no range (the ids would be spent for nothing).
    EXPECT_FALSE(remapper.PreallocateRange(1, 1000000000, 1));
    EXPECT_EQ(0, remapper.GetHighestInstanceID());

    ASSERT_TRUE(remapper.PreallocateRange(1, 100, 100));
    EXPECT_EQ(2, remapper.GetRangeFirst());
    EXPECT_EQ(202, remapper.GetRangeLast());
    remapper.ClearRange();
    ASSERT_TRUE(remapper.PreallocateRange(2, 10, 10));
    EXPECT_EQ(204, remapper.GetRangeFirst());
    remapper.ClearRange();

    // A range below the top goes to the free list and serves a later range that fits;
    // the top range lowers the highest id, folding the free one back in.
    remapper.ReturnRange(2, 202);
    EXPECT_EQ(1u, remapper.GetReturnedRangeCount());
    ASSERT_TRUE(remapper.PreallocateRange(3, 50, 50));
    EXPECT_EQ(2, remapper.GetRangeFirst());
    EXPECT_EQ(102, remapper.GetRangeLast());
    remapper.ClearRange();
    remapper.ReturnRange(2, 102);
    remapper.ReturnRange(204, 224);
    EXPECT_EQ(0, remapper.GetHighestInstanceID());
    EXPECT_EQ(0u, remapper.GetReturnedRangeCount());
    EXPECT_EQ(2, remapper.SerializedObjectIDToInstanceID(SerializedObjectID{4, 1}));
}

TEST_F(PersistentManagerTest, AFileWithOneObjectOfAHugeLocalIDLoadsAndLaterLoadsStillGetIds)
{
    SerializedFileWriter writer(false, false);
    StoredNode* node = static_cast<StoredNode*>(
        CreateObjectByClassID(StoredNode::kClassID, 0, kMemLabelBaseObject, kCreateAndRegister));
    node->m_Value = 7;
    ASSERT_TRUE(writer.AddObject(1000000000, *node));
    DestroySingleObject(node);
    const std::string sparse = folder.Path("sparse");
    ASSERT_TRUE(writer.WriteToFile(sparse.c_str()));

    for (int round = 0; round < 3; ++round) {
        const int64_t localID = 1000000000;
        int32_t id = 0;
        ASSERT_EQ(0, Manager().LoadWholeFile(sparse.c_str(), &localID, &id, 1, true, nullptr));
        Manager().IntegrateAllLoadedObjects();
        StoredNode* loaded = static_cast<StoredNode*>(Object::IDToPointer(id));
        ASSERT_NE(nullptr, loaded);
        EXPECT_EQ(7, loaded->m_Value);
        EXPECT_LT(Manager().GetRemapper().GetHighestInstanceID(), 1000);
        DestroySingleObject(loaded);
    }
    const std::string chain = WriteChain("chain", 3);
    int32_t ids[3] = {};
    const int64_t locals[3] = {1, 2, 3};
    ASSERT_EQ(0, Manager().LoadWholeFile(chain.c_str(), locals, ids, 3, true, nullptr));
    Manager().IntegrateAllLoadedObjects();
    for (int32_t id : ids) {
        ASSERT_NE(nullptr, Object::IDToPointer(id));
        DestroySingleObject(Object::IDToPointer(id));
    }
    // Unloaded, the scene's range is used again by the next load.
    Manager().ReturnInstanceIDRange(chain.c_str());
    int32_t again[3] = {};
    ASSERT_EQ(0, Manager().LoadWholeFile(chain.c_str(), locals, again, 3, true, nullptr));
    Manager().IntegrateAllLoadedObjects();
    EXPECT_EQ(ids[0], again[0]);
    for (int32_t id : again)
        DestroySingleObject(Object::IDToPointer(id));
}

TEST_F(PersistentManagerTest, ReferencesOutsideTheFilesTablesAreNull)
{
    dynamic_array<ExternalFileReference> externals(kMemLabelTempAlloc);
    const char* paths[] = {"../outside", "/etc/passwd", "other.assets"};
    for (const char* path : paths) {
        ExternalFileReference reference;
        reference.pathName = path;
        externals.push_back(reference);
    }
    SerializedFileWriter writer(false, false);
    for (const ExternalFileReference& reference : externals)
        writer.AddExternalReference(reference);
    const int32_t fileIDs[] = {1, 2, 3, 7};
    dynamic_array<StoredNode*> nodes(kMemLabelTempAlloc);
    for (int i = 0; i < 4; ++i) {
        StoredNode* node = static_cast<StoredNode*>(
            CreateObjectByClassID(StoredNode::kClassID, 0, kMemLabelBaseObject, kCreateAndRegister));
        node->m_Parent.instanceID = -1000 - i;
        writer.MapInstanceID(-1000 - i, fileIDs[i], 5);
        writer.AddObject(i + 1, *node);
        nodes.push_back(node);
    }
    for (StoredNode* node : nodes)
        DestroySingleObject(node);
    const std::string path = folder.Path("refs");
    writer.WriteToFile(path.c_str());

    LogCapture log;
    ASSERT_EQ(0, Manager().LoadWholeFileAndIntegrate(path.c_str()));
    EXPECT_TRUE(log.Contains("../outside"));
    EXPECT_TRUE(log.Contains("/etc/passwd"));
    EXPECT_EQ(0, Loaded(path, 1)->m_Parent.instanceID);
    EXPECT_EQ(0, Loaded(path, 2)->m_Parent.instanceID);
    EXPECT_EQ(Manager().PathAndLocalIDToInstanceID("other.assets", 5), Loaded(path, 3)->m_Parent.instanceID);
    EXPECT_EQ(0, Loaded(path, 4)->m_Parent.instanceID);
    EXPECT_EQ(0, Manager().FileAndLocalIDToInstanceID(LocalSerializedObjectIdentifier{0, 0}));
    for (int i = 1; i <= 4; ++i)
        DestroySingleObject(Loaded(path, i));
}

TEST_F(PersistentManagerTest, DestroyedObjectsLeaveTheirFileAndKeepItOpen)
{
    const std::string kept = WriteChain("kept", 2);
    const std::string untouched = WriteChain("untouched", 1);
    ASSERT_EQ(0, Manager().LoadWholeFileAndIntegrate(kept.c_str()));
    ASSERT_EQ(0, Manager().LoadWholeFileAndIntegrate(untouched.c_str()));
    StoredNode* first = Loaded(kept, 1);
    const int32_t id = first->GetInstanceID();
    const int32_t index = Manager().GetOrAddPathIndex(kept.c_str(), false);
    EXPECT_TRUE(Manager().IsObjectAvailable(id));
    DestroySingleObject(first);
    EXPECT_EQ(nullptr, Manager().GetSerializedFileForObject(index, 1));
    EXPECT_FALSE(Manager().IsObjectAvailable(id));
    dynamic_array<int64_t> loadable(kMemLabelTempAlloc);
    Manager().GetLoadableLocalIDs(kept.c_str(), loadable);
    ASSERT_EQ(1u, loadable.size());
    EXPECT_EQ(2, loadable[0]);

    LogCapture log;
    Manager().UnloadUnkeptFiles();
    EXPECT_TRUE(Manager().IsFileOpen(kept.c_str()));
    EXPECT_FALSE(Manager().IsFileOpen(untouched.c_str()));
    EXPECT_TRUE(log.Contains("Unloading 1 Unused Serialized files (Serialized files now loaded: 1)"));

    dynamic_array<int32_t> alive(kMemLabelTempAlloc);
    Manager().GetInstanceIDsLoadedFromPath(kept.c_str(), alive);
    ASSERT_EQ(1u, alive.size());
    DestroySingleObject(Object::IDToPointer(alive[0]));
    DestroySingleObject(Loaded(untouched, 1));
}

namespace {
size_t OpenDescriptorCount()
{
    size_t count = 0;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        (void)entry;
        ++count;
    }
    return count;
}
} // namespace

TEST_F(PersistentManagerTest, FilesLetGoOfTheirDescriptorsOnceTheirObjectsAreUnloaded)
{
    const int kFiles = 300;
    std::vector<std::string> paths;
    for (int i = 0; i < kFiles; ++i)
        paths.push_back(WriteChain(("file" + std::to_string(i)).c_str(), 2));
    // Damaged files: cut after their header.
    std::vector<std::string> damaged;
    for (int i = 0; i < kFiles; ++i) {
        damaged.push_back(folder.Path(("damaged" + std::to_string(i)).c_str()));
        std::filesystem::copy_file(paths[0], damaged.back());
        std::filesystem::resize_file(damaged.back(), 40);
    }
    const size_t before = OpenDescriptorCount();
    {
        LogCapture log;
        for (int i = 0; i < kFiles; ++i) {
            ASSERT_EQ(0, Manager().LoadWholeFileAndIntegrate(paths[i].c_str()));
            EXPECT_NE(0, Manager().LoadWholeFileAndIntegrate(damaged[i].c_str()));
        }
    }
    const size_t loaded = OpenDescriptorCount();
    // The objects are unloaded: destroyed (a scene's) or unloaded from memory (an asset's).
    for (int i = 0; i < kFiles; ++i) {
        if (i % 2 == 0) {
            DestroySingleObject(Loaded(paths[i], 1));
            UnloadObject(Manager().PathAndLocalIDToInstanceID(paths[i].c_str(), 2));
        } else {
            UnloadObject(Manager().PathAndLocalIDToInstanceID(paths[i].c_str(), 1));
            UnloadObject(Manager().PathAndLocalIDToInstanceID(paths[i].c_str(), 2));
        }
    }
    // The player's sweep after a scene change: the files whose objects were destroyed stay
    // known, the others close; none keeps its descriptor.
    Manager().UnloadUnkeptFiles();
    EXPECT_EQ(before, OpenDescriptorCount());
    EXPECT_GT(loaded, before);
    // A kept file's descriptor, and a closed file, open again when they are read.
    EXPECT_TRUE(Manager().IsFileOpen(paths[0].c_str()));
    EXPECT_FALSE(Manager().IsFileOpen(paths[1].c_str()));
    for (const auto& [path, localID] : {std::make_pair(paths[0], 2), std::make_pair(paths[1], 1)}) {
        StoredNode* again =
            static_cast<StoredNode*>(Manager().ReadObject(Manager().PathAndLocalIDToInstanceID(path.c_str(), localID)));
        ASSERT_NE(nullptr, again);
        EXPECT_EQ(99 + localID, again->m_Value);
        DestroySingleObject(again);
    }
}

TEST_F(PersistentManagerTest, AlreadyLoadedStreamIsRefused)
{
    const std::string path = WriteChain("external", 1);
    EXPECT_TRUE(Manager().LoadExternalStream("archive-name", path.c_str(), 0));
    EXPECT_TRUE(Manager().IsStreamLoaded("archive-name"));
    LogCapture log;
    EXPECT_FALSE(Manager().LoadExternalStream("archive-name", path.c_str(), 0));
    EXPECT_TRUE(log.Contains("Tryng to load a stream which is already loaded."));
    Manager().UnloadUnkeptFiles();
    EXPECT_TRUE(Manager().IsFileOpen("archive-name"));
    Manager().UnloadStream("archive-name", true);
    EXPECT_FALSE(Manager().IsStreamLoaded("archive-name"));
    EXPECT_FALSE(Manager().IsFileOpen("archive-name"));
}

TEST_F(PersistentManagerTest, ObjectsLoadOnDemandAndBatchesSkipLiveOnes)
{
    const std::string path = WriteChain("chain", 3);
    const int32_t first = Manager().PathAndLocalIDToInstanceID(path.c_str(), 1);
    Object* object = Manager().ReadObject(first);
    ASSERT_NE(nullptr, object);
    EXPECT_EQ(object, Object::IDToPointer(first));
    StoredNode* node = static_cast<StoredNode*>(object);
    EXPECT_EQ(1, node->m_Prepared);
    ASSERT_EQ(1u, gAwakeRecords.size());
    EXPECT_EQ(3, gAwakeRecords[0].mode);

    node->m_Value = -5;
    const int32_t ids[] = {first, Manager().PathAndLocalIDToInstanceID(path.c_str(), 2),
                           Manager().PathAndLocalIDToInstanceID(path.c_str(), 3)};
    LoadProgress progress;
    float reported = 0.0f;
    progress.progress = &reported;
    progress.total = 3.0f;
    Manager().LoadObjects(ids, 3, &progress);
    EXPECT_FLOAT_EQ(1.0f, reported);
    EXPECT_EQ(-5, node->m_Value);
    dynamic_array<int32_t> exported(kMemLabelTempAlloc);
    Manager().ExportQueuedInstanceIDs(exported);
    EXPECT_EQ(2u, exported.size());
    Manager().IntegrateAllLoadedObjects();
    EXPECT_EQ(101, static_cast<StoredNode*>(Object::IDToPointer(ids[1]))->m_Value);
    EXPECT_EQ(ids[2], static_cast<StoredNode*>(Object::IDToPointer(ids[1]))->m_Parent.instanceID);
    for (int32_t id : ids)
        DestroySingleObject(Object::IDToPointer(id));
}

TEST_F(PersistentManagerTest, PreallocatedWholeFileLoadsAreNotPersistent)
{
    const std::string path = WriteChain("whole", 3);
    Manager().PathAndLocalIDToInstanceID("something else", 1);
    const int64_t locals[] = {2, 1};
    int32_t ids[2] = {};
    ASSERT_EQ(0, Manager().LoadWholeFile(path.c_str(), locals, ids, 2, true, nullptr));
    EXPECT_EQ(ids[1] + 2, ids[0]);
    EXPECT_EQ(2u, Manager().GetIntegrationQueueSize());
    AwakeAfterLoadQueue queue(kMemLabelTempAlloc);
    Manager().ExtractIntoAwakeQueue(ids, 2, queue);
    EXPECT_EQ(0u, Manager().GetIntegrationQueueSize());
    queue.RegisterObjectsInInstanceIDMap();
    queue.AwakeAfterLoadAll(3);
    StoredNode* last = static_cast<StoredNode*>(Object::IDToPointer(ids[0]));
    ASSERT_NE(nullptr, last);
    EXPECT_FALSE(last->IsPersistent());
    EXPECT_EQ(101, last->m_Value);
    // Inside the range references are computed; node 3 lies outside it and gets a map id.
    EXPECT_EQ(ids[0], static_cast<StoredNode*>(Object::IDToPointer(ids[1]))->m_Parent.instanceID);
    EXPECT_GT(last->m_Parent.instanceID, ids[0]);
    EXPECT_EQ(last->m_Parent.instanceID, Manager().PathAndLocalIDToInstanceID(path.c_str(), 3));
    for (int32_t id : ids)
        DestroySingleObject(Object::IDToPointer(id));
}

TEST_F(PersistentManagerTest, ReadingDuringAReadIsRefusedAndTheLoadGoesOn)
{
    const std::string path = WriteChain("recursive", 2);
    static int32_t other;
    static Object* result;
    other = Manager().PathAndLocalIDToInstanceID(path.c_str(), 2);
    result = reinterpret_cast<Object*>(1);
    StoredNode::s_DuringTransfer = [](StoredNode&) {
        if (result == reinterpret_cast<Object*>(1))
            result = GetPersistentManager().ReadObject(other);
    };
    LogCapture log;
    Object* object = Manager().ReadObject(Manager().PathAndLocalIDToInstanceID(path.c_str(), 1));
    StoredNode::s_DuringTransfer = nullptr;
    EXPECT_EQ(nullptr, result);
    EXPECT_TRUE(log.Contains("Recursive Serialization is not supported. You can't dereference a PPtr while loading."));
    ASSERT_NE(nullptr, object);
    EXPECT_EQ(100, static_cast<StoredNode*>(object)->m_Value);
    DestroySingleObject(object);
}

TEST(AwakeAfterLoadQueue, BucketsFollowTheClassTable)
{
    const struct
    {
        int32_t classID;
        int bucket;
    } cases[] = {{1, 1}, {4, 2},  {114, 13}, {95, 12}, {53, 10}, {2, 11}, {33, 11},
                 {5, 0}, {21, 5}, {48, 4},   {28, 3},  {89, 3},  {49, 7}, {7, 7}};
    for (const auto& c : cases)
        EXPECT_EQ(c.bucket, GetAwakeAfterLoadBucket(c.classID)) << c.classID;
}

TEST(AwakeAfterLoadQueue, WakesByBucketThenByIdOrScriptOrder)
{
    struct Probe
    {
        int32_t id;
        int32_t classID;
    };
    const Probe probes[] = {{900, 114}, {902, 21}, {904, 4}, {906, 1}, {940, 28}, {912, 28}, {926, 28}, {950, 114}};
    dynamic_array<Object*> created(kMemLabelTempAlloc);
    AwakeAfterLoadQueue queue(kMemLabelTempAlloc);
    for (const Probe& probe : probes) {
        void* memory = AllocateObjectMemory(sizeof(AwakeProbe), alignof(AwakeProbe), kMemLabelBaseObject);
        AwakeProbe* object = new (memory) AwakeProbe(kMemLabelBaseObject, probe.classID);
        object->SetInstanceID(probe.id);
        queue.Add(*object);
        created.push_back(object);
    }
    queue.RegisterObjectsInInstanceIDMap();

    gAwakeRecords.clear();
    queue.AwakeAfterLoadAll(3);
    const int32_t sorted[] = {906, 904, 912, 926, 940, 902, 900, 950};
    ASSERT_EQ(8u, gAwakeRecords.size());
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(sorted[i], gAwakeRecords[i].instanceID) << i;

    // Checked: equal script orders wake the larger id first.
    gAwakeRecords.clear();
    queue.AwakeAfterLoadAllChecked(3, true);
    ASSERT_EQ(8u, gAwakeRecords.size());
    EXPECT_EQ(950, gAwakeRecords[6].instanceID);
    EXPECT_EQ(900, gAwakeRecords[7].instanceID);
    for (Object* object : created)
        DestroySingleObject(object);
}
