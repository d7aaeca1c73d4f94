// Loading bundles through the preload manager: opened in place or fed as a download,
// staged in the cache or in "mem:/", mounted under "archive:/", checked and registered;
// every failure code the program reports, and unloading.
#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <atomic>
#include <filesystem>
#include <string>
#include <thread>

#include "Platform/system/ApplicationFolders.h"
#include "Runtime/foundation/utility/tests/TempFolder.h"
#include "Runtime/objects/BaseObject.h"
#include "Runtime/objects/delayed/DelayedCallManager.h"
#include "Runtime/objects/managers/ManagerContext.h"
#include "Runtime/objects/managers/PreloadData.h"
#include "Runtime/objects/references/PPtrToObject.h"
#include "Runtime/objects/scenes/RuntimeSceneManager.h"
#include "Runtime/objects/scenes/Scene.h"
#include "Runtime/objects/scenes/SceneManagerHooks.h"
#include "Runtime/player/AssetBundleUnload.h"
#include "Runtime/player/loading/AssetBundleLoadOperation.h"
#include "Runtime/player/loading/PreloadManager.h"
#include "Runtime/serialization/PersistentManager.h"
#include "Runtime/serialization/bundles/AssetBundle.h"
#include "Runtime/serialization/bundles/AssetBundleManager.h"
#include "Runtime/serialization/bundles/tests/BundleTestSupport.h"
#include "Runtime/serialization/caching/Cache.h"
#include "Runtime/serialization/caching/CachingManager.h"
#include "Runtime/serialization/files/SerializedFileWriter.h"
#include "Runtime/serialization/filesystem/FileSystem.h"

namespace fs = std::filesystem;

extern char** environ;

namespace {
// One bundle: its asset at local id 2 with a slice of two, and two more assets.
BundleSpec ForestSpec()
{
    BundleSpec spec;
    spec.name = "forest";
    spec.entries = {{"assets/tree", 2, 0, 2}, {"assets/rock", 3, 2, 1}};
    spec.preloadTable = {3, 4, 4};
    return spec;
}

class BundleLoadTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetApplicationFolder(kApplicationFolderPersistentData, m_Folder.Path().c_str());
        CleanupCachingManager();
        CreatePersistentManager();
        AcquireMemoryFileSystem();
    }
    void TearDown() override
    {
        ReleaseMemoryFileSystem();
        DestroyPersistentManager();
        CleanupCachingManager();
        SetApplicationFolder(kApplicationFolderPersistentData, nullptr);
    }

    // Queues the operation, runs the preload manager until it is done and drops the
    // creator's two references; returns the loaded bundle or null.
    template <class Operation> AssetBundle* Run(Operation* operation, uint32_t& code, std::string* error = nullptr)
    {
        QueueAssetBundleLoad(operation);
        GetPreloadManager().WaitForAllOperations();
        EXPECT_TRUE(operation->IsDone());
        code = operation->GetResultCode();
        if (error != nullptr)
            *error = operation->GetError().c_str();
        AssetBundle* bundle = static_cast<AssetBundle*>(Object::IDToPointer(operation->GetResult()));
        operation->Release();
        operation->Release();
        return bundle;
    }

    // Opens the archive in place and loads it.
    AssetBundle* LoadInPlace(const char* path, uint32_t& code, uint32_t expectedCRC = 0, uint32_t checks = 3,
                             const char* name = nullptr)
    {
        AssetBundleLoadFromAsyncOperation* operation =
            new AssetBundleLoadFromAsyncOperation(name != nullptr ? name : path);
        operation->SetExpectedCRC(expectedCRC);
        operation->SetCompatibilityChecks(checks);
        operation->OpenArchive(path, 0);
        return Run(operation, code);
    }

    // Feeds the archive's bytes in pieces, as a download arrives.
    AssetBundleLoadFromStreamAsyncOperation* Feed(const char* name, const Bytes& bytes, size_t piece,
                                                  const char* cacheEntry = nullptr, bool finish = true)
    {
        AssetBundleLoadFromStreamAsyncOperation* operation = new AssetBundleLoadFromStreamAsyncOperation(name);
        operation->SetCacheEntryName(cacheEntry);
        operation->SetConverterOption(true);
        for (size_t at = 0; at < bytes.size(); at += piece)
            if (!operation->FeedData(bytes.data() + at, std::min(piece, bytes.size() - at)))
                break;
        if (finish)
            operation->FinishData();
        return operation;
    }

    static int32_t AssetValue(const char* file, int64_t localID)
    {
        PersistentManager& manager = GetPersistentManager();
        Object* object = PPtrToObject(manager.PathAndLocalIDToInstanceID(file, localID));
        return object != nullptr && IsDerivedFrom(object, BundleAsset::kClassID)
                   ? static_cast<BundleAsset*>(object)->m_Value
                   : -1;
    }

    TempFolder m_Folder;
};
} // namespace

TEST(BundleNames, MountFoldersAndShownNames)
{
    const struct
    {
        const char* node;
        const char* folder;
    } folders[] = {
        {"CAB-1234", "CAB-1234/"},
        {"CustomAssetBundle-9", "CustomAssetBundle-9/"},
        {"BuildPlayer-Forest.sharedAssets", "BuildPlayer-Forest/"},
        {"BuildPlayer-Cave", "BuildPlayer-Cave/"},
        {"level.data", ""},
    };
    for (const auto& c : folders) {
        EXPECT_STREQ(c.folder, GetBundleFileFolder(c.node).c_str()) << c.node;
        EXPECT_EQ(std::string("archive:/") + c.folder, GetBundleMountPath(c.node).c_str()) << c.node;
    }
    const struct
    {
        const char* name;
        const char* shown;
    } names[] = {
        {"https://user:secret@cdn.example.com:8443/b/forest.bundle?token=x#part",
         "https://cdn.example.com:8443/b/forest.bundle"},
        {"http://cdn.example.com/b?sig=1", "http://cdn.example.com/b"},
        {"https://a@b@host/x", "https://host/x"},
        {"file:///data/forest.bundle", "file:///data/forest.bundle"},
        {"/data/odd?name.bundle", "/data/odd?name.bundle"},
    };
    for (const auto& c : names)
        EXPECT_STREQ(c.shown, GetAssetBundleDisplayName(c.name).c_str()) << c.name;
}

TEST_F(BundleLoadTest, ABundleOpenedInPlaceLoadsItsAssetsAndASecondCopyIsRefused)
{
    const dynamic_array<uint8_t> file = WriteBundleFile(ForestSpec());
    ASSERT_TRUE(WriteBundleArchive("mem:/forest.bundle", "CAB-forest", file));
    uint32_t code = 99;
    AssetBundle* bundle = LoadInPlace("mem:/forest.bundle", code);
    ASSERT_EQ(0u, code);
    ASSERT_NE(nullptr, bundle);
    const char* path = "archive:/CAB-forest/CAB-forest";
    EXPECT_TRUE(GetPersistentManager().IsFileOpen(path));
    EXPECT_TRUE(FileExists("archive:/CAB-forest/CAB-forest.resS"));
    EXPECT_EQ(bundle, GetAssetBundleManager()->FindAssetBundleByName("forest"));
    // The container's asset is the one stored at its "archive:/" path.
    const int32_t tree = GetPersistentManager().PathAndLocalIDToInstanceID(path, 2);
    dynamic_array<int32_t> slice(kMemLabelTempAlloc);
    ASSERT_TRUE(bundle->GetPreloadData(tree, slice));
    ASSERT_EQ(2u, slice.size());
    EXPECT_EQ(GetPersistentManager().PathAndLocalIDToInstanceID(path, 3), slice[0]);
    EXPECT_EQ(102, AssetValue(path, 2));
    EXPECT_EQ(104, AssetValue(path, 4));

    // The same files again: code 7, and the first bundle stays as it was.
    {
        LogCapture log;
        AssetBundle* second = LoadInPlace("mem:/forest.bundle", code);
        EXPECT_EQ(7u, code);
        EXPECT_EQ(nullptr, second);
        EXPECT_TRUE(log.Contains("The AssetBundle 'mem:/forest.bundle' can't be loaded because another AssetBundle "
                                 "with the same files is already loaded."));
    }
    EXPECT_EQ(bundle, GetAssetBundleManager()->FindAssetBundleByName("forest"));
    EXPECT_TRUE(GetPersistentManager().IsFileOpen(path));
    EXPECT_EQ(103, AssetValue(path, 3));

    // Unloading twice: the second time only reports it. The loaded assets stay.
    std::vector<int32_t> assets;
    for (int64_t localID : {2, 3, 4})
        assets.push_back(GetPersistentManager().PathAndLocalIDToInstanceID(path, localID));
    UnloadAssetBundle(bundle, false);
    for (int32_t asset : assets)
        EXPECT_NE(nullptr, Object::IDToPointer(asset));
    EXPECT_FALSE(GetPersistentManager().IsFileOpen(path));
    EXPECT_FALSE(FileExists(path));
    EXPECT_EQ(nullptr, GetAssetBundleManager()->FindAssetBundleByName("forest"));
    {
        LogCapture log;
        UnloadAssetBundle(bundle, false);
        EXPECT_TRUE(log.Contains("Resource file has already been unloaded."));
    }
    DestroySingleObject(bundle);
    for (int32_t asset : assets)
        DestroySingleObject(Object::IDToPointer(asset));
}

TEST_F(BundleLoadTest, TheFirstNodeNameChoosesTheMountFolder)
{
    const struct
    {
        const char* node;
        const char* path;
    } cases[] = {
        {"CAB-abc", "archive:/CAB-abc/CAB-abc"},
        {"BuildPlayer-Forest.sharedAssets", "archive:/BuildPlayer-Forest/BuildPlayer-Forest.sharedAssets"},
        {"plain", "archive:/plain"},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(WriteBundleArchive("mem:/mount.bundle", c.node, WriteBundleFile(ForestSpec())));
        uint32_t code = 99;
        AssetBundle* bundle = LoadInPlace("mem:/mount.bundle", code);
        ASSERT_EQ(0u, code) << c.node;
        EXPECT_TRUE(GetPersistentManager().IsFileOpen(c.path)) << c.node;
        EXPECT_EQ(102, AssetValue(c.path, 2)) << c.node;
        UnloadAssetBundle(bundle, true);
        EXPECT_FALSE(FileExists(c.path)) << c.node;
    }
}

TEST_F(BundleLoadTest, FailuresOfABundleOpenedInPlace)
{
    BundleSpec noBundle = ForestSpec();
    noBundle.withBundle = false;
    BundleSpec incompatible = ForestSpec();
    incompatible.runtimeCompatibility = 0;
    BundleSpec swapped = ForestSpec();
    swapped.otherByteOrder = true;
    ASSERT_TRUE(WriteBundleArchive("mem:/swapped.bundle", "CAB-swapped", WriteBundleFile(swapped)));
    // A damaged last block (in the resource node): only a CRC check reads it.
    ASSERT_TRUE(WriteBundleArchive("mem:/tail.bundle", "CAB-tail", WriteBundleFile(ForestSpec()), 0));
    Bytes tail = ReadFileBytes("mem:/tail.bundle");
    tail.back() ^= 0x5A;
    ASSERT_TRUE(WriteFileBytes("mem:/tail.bundle", tail));
    ASSERT_TRUE(WriteBundleArchive("mem:/good.bundle", "CAB-good", WriteBundleFile(ForestSpec())));
    ASSERT_TRUE(WriteBundleArchive("mem:/none.bundle", "CAB-none", WriteBundleFile(ForestSpec()), 2, false));
    ASSERT_TRUE(WriteBundleArchive("mem:/empty.bundle", "CAB-empty", WriteBundleFile(noBundle)));
    ASSERT_TRUE(WriteBundleArchive("mem:/old.bundle", "CAB-old", WriteBundleFile(incompatible)));
    Bytes good = ReadFileBytes("mem:/good.bundle");
    ArchiveStorageReader* reader = new ArchiveStorageReader();
    ASSERT_EQ(0, reader->Initialize("mem:/good.bundle"));
    Bytes data;
    ASSERT_TRUE(ReadAllData(*reader, data));
    reader->Release();
    const uint32_t crc = CrcOf(data);

    const struct
    {
        const char* path;
        uint32_t expectedCRC;
        uint32_t checks;
        uint32_t code;
        const char* message;
    } cases[] = {
        {"mem:/good.bundle", 0, 3, 0, nullptr},
        {"mem:/good.bundle", crc, 3, 0, nullptr},
        {"mem:/swapped.bundle", 0, 3, 0, nullptr},
        {"mem:/tail.bundle", 0, 3, 0, nullptr},
        {"mem:/tail.bundle", crc, 3, 2, "CRC Mismatch. Provided"},
        {"mem:/none.bundle", 0, 3, 5, "doesn't have serialized data."},
        {"mem:/empty.bundle", 0, 3, 6, "is not compatible with this newer version of the Vorla runtime."},
        {"mem:/empty.bundle", 0, 1, 0, nullptr},
        {"mem:/old.bundle", 0, 3, 6, "is not compatible with this newer version of the Vorla runtime."},
        {"mem:/old.bundle", 0, 5, 0, nullptr},
    };
    for (const auto& c : cases) {
        LogCapture log;
        uint32_t code = 99;
        AssetBundle* bundle = LoadInPlace(c.path, code, c.expectedCRC, c.checks);
        EXPECT_EQ(c.code, code) << c.path << " " << c.checks;
        if (c.message != nullptr) {
            EXPECT_EQ(nullptr, bundle);
            EXPECT_TRUE(log.Contains(c.message)) << c.path;
        } else {
            ASSERT_NE(nullptr, bundle) << c.path;
            EXPECT_TRUE(log.messages.empty()) << log.messages[0];
            // The container was read whatever the byte order.
            if (!bundle->m_Container.empty()) {
                dynamic_array<int32_t> slice(kMemLabelTempAlloc);
                EXPECT_TRUE(bundle->GetPreloadData(bundle->m_Container.rbegin()->second.asset.GetInstanceID(), slice));
                EXPECT_EQ(2u, slice.size()) << c.path;
            }
            UnloadAssetBundle(bundle, true);
        }
    }

    // An empty bundle is made when the file has none: with the runtime check off it loads.
    {
        uint32_t code = 99;
        AssetBundle* bundle = LoadInPlace("mem:/empty.bundle", code, 0, 0);
        ASSERT_NE(nullptr, bundle);
        EXPECT_EQ(0u, bundle->m_RuntimeCompatibility);
        EXPECT_TRUE(bundle->m_Container.empty());
        UnloadAssetBundle(bundle, true);
    }
    // A wrong CRC, with the address shown without its secrets.
    {
        LogCapture log;
        uint32_t code = 99;
        EXPECT_EQ(nullptr, LoadInPlace("mem:/good.bundle", code, crc ^ 1, 3,
                                       "https://user:secret@cdn.example.com/good.bundle?token=x"));
        EXPECT_EQ(2u, code);
        char expected[256];
        std::snprintf(expected, sizeof(expected),
                      "CRC Mismatch. Provided %x, calculated %x from data. Will not load AssetBundle "
                      "'https://cdn.example.com/good.bundle'",
                      crc ^ 1, crc);
        EXPECT_TRUE(log.Contains(expected));
        for (const std::string& message : log.messages) {
            EXPECT_EQ(std::string::npos, message.find("secret")) << message;
            EXPECT_EQ(std::string::npos, message.find("token")) << message;
        }
    }
    // A cancelled load is done without an error in the log.
    {
        LogCapture log;
        AssetBundleLoadFromAsyncOperation* operation = new AssetBundleLoadFromAsyncOperation("mem:/good.bundle");
        operation->OpenArchive("mem:/good.bundle", 0);
        operation->Cancel();
        EXPECT_TRUE(operation->IsDone());
        uint32_t code = 99;
        EXPECT_EQ(nullptr, Run(operation, code));
        EXPECT_EQ(1u, code);
        EXPECT_TRUE(log.messages.empty());
        EXPECT_FALSE(GetPersistentManager().IsFileOpen("archive:/CAB-good/CAB-good"));
    }
}

TEST_F(BundleLoadTest, ADownloadIsCachedAndLoadsAgainFromTheCache)
{
    ASSERT_TRUE(WriteBundleArchive("mem:/streamed.bundle", "CAB-streamed", WriteBundleFile(ForestSpec()),
                                   1 | kArchiveBlockStreamed));
    const Bytes bytes = ReadFileBytes("mem:/streamed.bundle");
    AssetBundleLoadFromStreamAsyncOperation* operation = Feed("https://cdn/streamed.bundle", bytes, 333, "entry1");
    EXPECT_EQ(bytes.size(), operation->GetArchiveFileSize());
    EXPECT_FLOAT_EQ(0.9f, operation->GetProgress());
    const std::string folder = (fs::path(m_Folder.Path()) / "VorlaCache" / "entry1").string();
    uint32_t code = 99;
    AssetBundle* bundle = Run(operation, code);
    ASSERT_EQ(0u, code);
    ASSERT_NE(nullptr, bundle);
    EXPECT_TRUE(fs::exists(folder + "/__data"));
    EXPECT_TRUE(fs::exists(folder + "/__info"));
    EXPECT_FALSE(fs::exists(folder + "/__lock"));
    EXPECT_TRUE(bundle->IsStagingPathCacheEntry());
    EXPECT_EQ(103, AssetValue("archive:/CAB-streamed/CAB-streamed", 3));
    UnloadAssetBundle(bundle, true);
    EXPECT_TRUE(fs::exists(folder + "/__data"));

    // The next run opens the cached data in place.
    CleanupCachingManager();
    EXPECT_TRUE(GetCachingManager().GetCurrentCache().IsRecorded(folder.c_str()));
    bundle = LoadInPlace((folder + "/__data").c_str(), code);
    ASSERT_EQ(0u, code);
    EXPECT_EQ(104, AssetValue("archive:/CAB-streamed/CAB-streamed", 4));
    UnloadAssetBundle(bundle, true);
}

TEST_F(BundleLoadTest, WithoutRoomInTheCacheTheDownloadIsStagedInMemory)
{
    ASSERT_TRUE(WriteBundleArchive("mem:/streamed.bundle", "CAB-streamed", WriteBundleFile(ForestSpec()),
                                   1 | kArchiveBlockStreamed));
    const Bytes bytes = ReadFileBytes("mem:/streamed.bundle");
    GetCachingManager().SetMaximumDiskSpace(64);
    LogCapture log;
    AssetBundleLoadFromStreamAsyncOperation* operation = Feed("streamed", bytes, 4096, "entry2");
    uint32_t code = 99;
    AssetBundle* bundle = Run(operation, code);
    ASSERT_EQ(0u, code);
    ASSERT_NE(nullptr, bundle);
    EXPECT_TRUE(log.Contains("Not enough space in cache to write file."));
    EXPECT_FALSE(bundle->IsStagingPathCacheEntry());
    EXPECT_EQ(0u, bundle->GetStagingPath().find("mem:/VorlaAssetBundle"));
    EXPECT_FALSE(fs::exists((fs::path(m_Folder.Path()) / "VorlaCache" / "entry2").string()));
    EXPECT_EQ(102, AssetValue("archive:/CAB-streamed/CAB-streamed", 2));
    const EngineString staging = bundle->GetStagingPath();
    UnloadAssetBundle(bundle, true);
    EXPECT_FALSE(DirectoryExists(staging.c_str()));
}

TEST_F(BundleLoadTest, FailuresOfADownload)
{
    ASSERT_TRUE(WriteBundleArchive("mem:/none.bundle", "CAB-none", WriteBundleFile(ForestSpec()),
                                   1 | kArchiveBlockStreamed, false));
    ASSERT_TRUE(
        WriteBundleArchive("mem:/good.bundle", "CAB-good", WriteBundleFile(ForestSpec()), 1 | kArchiveBlockStreamed));
    const Bytes none = ReadFileBytes("mem:/none.bundle");
    Bytes truncated = ReadFileBytes("mem:/good.bundle");
    truncated.resize(truncated.size() - 10);
    const struct
    {
        const Bytes* bytes;
        uint32_t code;
        const char* message;
    } cases[] = {
        {&none, 4, "The 'https://cdn/b.bundle' file is not a valid AssetBundle."},
        {&truncated, 9, "Failed to decompress data for the AssetBundle 'https://cdn/b.bundle'."},
    };
    for (const auto& c : cases) {
        LogCapture log;
        AssetBundleLoadFromStreamAsyncOperation* operation = Feed("https://u:p@cdn/b.bundle?k=v", *c.bytes, 500);
        EXPECT_FALSE(operation->FeedData(c.bytes->data(), 1));
        uint32_t code = 99;
        EXPECT_EQ(nullptr, Run(operation, code));
        EXPECT_EQ(c.code, code);
        EXPECT_TRUE(log.Contains(c.message)) << c.message;
        for (const std::string& message : log.messages) {
            EXPECT_EQ(std::string::npos, message.find("u:p")) << message;
            EXPECT_EQ(std::string::npos, message.find("k=v")) << message;
        }
    }
}

TEST_F(BundleLoadTest, FeedingFromAnotherThreadWhileTheMainThreadPolls)
{
    ASSERT_TRUE(WriteBundleArchive("mem:/streamed.bundle", "CAB-threaded", WriteBundleFile(ForestSpec()),
                                   1 | kArchiveBlockStreamed));
    const Bytes bytes = ReadFileBytes("mem:/streamed.bundle");
    AssetBundleLoadFromStreamAsyncOperation* operation = new AssetBundleLoadFromStreamAsyncOperation("threaded");
    std::atomic<bool> finished(false);
    std::thread download([&] {
        for (size_t at = 0; at < bytes.size(); at += 100)
            operation->FeedData(bytes.data() + at, std::min<size_t>(100, bytes.size() - at));
        operation->FinishData();
        finished.store(true);
    });
    float progress = 0.0f;
    while (!finished.load()) {
        progress = std::max(progress, operation->GetProgress());
        operation->SetPriority(static_cast<int>(progress * 4));
        EXPECT_FALSE(operation->IsDone());
        EXPECT_EQ(0u, operation->GetResultCode());
    }
    download.join();
    EXPECT_EQ(bytes.size(), operation->GetArchiveFileSize());
    uint32_t code = 99;
    AssetBundle* bundle = Run(operation, code);
    ASSERT_EQ(0u, code);
    EXPECT_EQ(102, AssetValue("archive:/CAB-threaded/CAB-threaded", 2));
    UnloadAssetBundle(bundle, true);
}

TEST_F(BundleLoadTest, AStreamedSceneBundleProvidesItsSceneToTheSceneManager)
{
    BundleSpec spec;
    spec.streamedScenes = true;
    spec.entries = {{"Assets/Levels/Forest.lvl", 2, 0, 0}};
    ASSERT_TRUE(WriteBundleArchive("mem:/scenes.bundle", "BuildPlayer-Forest", WriteBundleFile(spec)));
    uint32_t code = 99;
    AssetBundle* bundle = LoadInPlace("mem:/scenes.bundle", code);
    ASSERT_EQ(0u, code);
    const char* scenePath = "archive:/BuildPlayer-Forest/BuildPlayer-Forest";
    EXPECT_STREQ(scenePath, GetAssetBundleManager()->GetScenePath("Forest").c_str());
    EXPECT_STREQ("", GetAssetBundleManager()->GetScenePath("Cave").c_str());
    SceneLoadRequest request;
    ASSERT_TRUE(RuntimeSceneManager::ResolveSceneToLoad("Forest", -1, request));
    EXPECT_STREQ(scenePath, request.scenePath.c_str());
    EXPECT_STREQ(scenePath, request.dataFile.c_str());
    EXPECT_STREQ("archive:/BuildPlayer-Forest/BuildPlayer-Forest.sharedAssets", request.sharedAssetsPath.c_str());
    UnloadAssetBundle(bundle, true);
    EXPECT_STREQ("", GetAssetBundleManager()->GetScenePath("Forest").c_str());
}

TEST_F(BundleLoadTest, ASceneLoadPreloadsWhatItsAssetsNeedFromLoadedBundles)
{
    ASSERT_TRUE(WriteBundleArchive("mem:/forest.bundle", "CAB-forest", WriteBundleFile(ForestSpec())));
    uint32_t code = 99;
    AssetBundle* bundle = LoadInPlace("mem:/forest.bundle", code);
    ASSERT_EQ(0u, code);
    const char* path = "archive:/CAB-forest/CAB-forest";
    PersistentManager& persistent = GetPersistentManager();
    auto loaded = [&](int64_t localID) {
        return Object::IDToPointer(persistent.PathAndLocalIDToInstanceID(path, localID)) != nullptr;
    };
    ASSERT_FALSE(loaded(2) || loaded(3) || loaded(4));

    // The scene's PreloadData names the bundle's tree asset and depends on the bundle.
    {
        SerializedFileWriter writer(true, false);
        ExternalFileReference reference;
        reference.pathName = path;
        const int32_t fileID = writer.AddExternalReference(reference);
        const int32_t tree = persistent.PathAndLocalIDToInstanceID(path, 2);
        writer.MapInstanceID(tree, fileID, 2);
        PreloadData* preload = static_cast<PreloadData*>(
            CreateObjectByClassID(PreloadData::kClassID, 0, kMemLabelBaseObject, kCreateAndRegister));
        preload->m_Assets.push_back(PPtr<Object>(tree));
        preload->m_Dependencies.push_back(EngineString("forest"));
        ASSERT_TRUE(writer.AddObject(1, *preload));
        DestroySingleObject(preload);
        ASSERT_TRUE(writer.WriteToFile("mem:/level.sharedAssets"));
        BundleSpec scene;
        scene.withBundle = false;
        scene.assetCount = 1;
        const dynamic_array<uint8_t> sceneFile = WriteBundleFile(scene);
        ASSERT_TRUE(WriteFileBytes("mem:/level", Bytes(sceneFile.begin(), sceneFile.end())));
    }
    DelayedCallManager* delayed = static_cast<DelayedCallManager*>(
        CreateObjectByClassID(DelayedCallManager::kClassID, 0, kMemLabelBaseObject, kCreateAndRegister));
    SetManagerInContext(ManagerContext::kDelayedCallManager, delayed);
    RuntimeSceneManager& scenes = *GetSceneManager();
    Scene* scene =
        scenes.LoadScene("Forest", "mem:/level", "mem:/level.sharedAssets", SceneLoadToken{}, -1, kSceneLoadAdditive);
    ASSERT_NE(nullptr, scene);
    // The tree, and the slice it needs from its bundle.
    EXPECT_TRUE(loaded(2));
    EXPECT_TRUE(loaded(3));
    EXPECT_TRUE(loaded(4));
    // The last scene stays loaded: its objects go by hand, so later tests start clean.
    for (const char* file : {"mem:/level", "mem:/level.sharedAssets"}) {
        dynamic_array<int32_t> ids(kMemLabelTempAlloc);
        persistent.GetInstanceIDsLoadedFromPath(file, ids);
        for (size_t i = 0; i < ids.size(); ++i)
            DestroySingleObject(Object::IDToPointer(ids[i]));
    }
    SetManagerInContext(ManagerContext::kDelayedCallManager, nullptr);
    DestroySingleObject(delayed);
    UnloadAssetBundle(bundle, true);
}

TEST_F(BundleLoadTest, ADownloadStagedInMemoryPastItsBudgetFailsWithCode3)
{
    ASSERT_TRUE(WriteBundleArchive("mem:/streamed.bundle", "CAB-large", WriteBundleFile(ForestSpec()),
                                   1 | kArchiveBlockStreamed));
    const Bytes bytes = ReadFileBytes("mem:/streamed.bundle");
    EXPECT_EQ(kDefaultAssetBundleMemoryStagingBudget, GetAssetBundleMemoryStagingBudget());
    // The staged data is larger than the archive: a budget of the archive's size is short.
    SetAssetBundleMemoryStagingBudget(bytes.size());
    LogCapture log;
    AssetBundleLoadFromStreamAsyncOperation* operation = Feed("https://cdn/large.bundle", bytes, 4096);
    uint32_t code = 99;
    std::string error;
    EXPECT_EQ(nullptr, Run(operation, code, &error));
    SetAssetBundleMemoryStagingBudget(kDefaultAssetBundleMemoryStagingBudget);
    EXPECT_EQ(3u, code);
    const std::string expected = "more than the " + std::to_string(bytes.size()) + " bytes a download may take.";
    EXPECT_NE(std::string::npos, error.find(expected)) << error;
    EXPECT_TRUE(log.Contains(expected.c_str()));

    // Within the budget the same download loads.
    operation = Feed("https://cdn/large.bundle", bytes, 4096);
    AssetBundle* bundle = Run(operation, code);
    ASSERT_EQ(0u, code);
    UnloadAssetBundle(bundle, true);
}

TEST_F(BundleLoadTest, TheCacheClearsStagingFoldersOfKilledDownloadsAndKeepsALiveOne)
{
    // Three runs of this program, each killed in the middle of a cached download.
    const std::string temp = (fs::path(m_Folder.Path()) / "VorlaCache" / "Temp").string();
    for (int run = 0; run < 3; ++run) {
        std::string option = kKilledDownloadOption;
        std::string folder = m_Folder.Path();
        char* argv[] = {option.data(), option.data(), folder.data(), nullptr};
        pid_t child = -1;
        ASSERT_EQ(0, posix_spawn(&child, "/proc/self/exe", nullptr, nullptr, argv, environ));
        int status = 0;
        ASSERT_EQ(child, waitpid(child, &status, 0));
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
    }
    auto stagingFolders = [&] {
        size_t count = 0;
        std::error_code error;
        for (fs::directory_iterator it(temp, error), end; !error && it != end; it.increment(error))
            ++count;
        return count;
    };
    // Each run cleared what the run before it left when it opened the cache: the last
    // run's folder is left.
    ASSERT_EQ(1u, stagingFolders());
    GetCachingManager().GetCurrentCache();
    EXPECT_EQ(0u, stagingFolders());

    // A download of this run is staging while the cache opens again: its folder stays.
    ASSERT_TRUE(WriteBundleArchive("mem:/streamed.bundle", "CAB-live", WriteBundleFile(ForestSpec()),
                                   1 | kArchiveBlockStreamed));
    const Bytes bytes = ReadFileBytes("mem:/streamed.bundle");
    AssetBundleLoadFromStreamAsyncOperation* live = new AssetBundleLoadFromStreamAsyncOperation("live");
    live->SetCacheEntryName("live");
    live->SetConverterOption(true);
    ASSERT_TRUE(live->FeedData(bytes.data(), bytes.size() / 2));
    ASSERT_EQ(1u, stagingFolders());
    CleanupCachingManager();
    GetCachingManager().GetCurrentCache();
    EXPECT_EQ(1u, stagingFolders());
    ASSERT_TRUE(live->FeedData(bytes.data() + bytes.size() / 2, bytes.size() - bytes.size() / 2));
    ASSERT_TRUE(live->FinishData());
    uint32_t code = 99;
    AssetBundle* bundle = Run(live, code);
    ASSERT_EQ(0u, code);
    UnloadAssetBundle(bundle, true);
    EXPECT_EQ(0u, stagingFolders());
}

int RunKilledDownload(const char* persistentDataFolder)
{
    SetApplicationFolder(kApplicationFolderPersistentData, persistentDataFolder);
    CreatePersistentManager();
    AcquireMemoryFileSystem();
    if (!WriteBundleArchive("mem:/streamed.bundle", "CAB-killed", WriteBundleFile(ForestSpec()),
                            1 | kArchiveBlockStreamed))
        return 1;
    const Bytes bytes = ReadFileBytes("mem:/streamed.bundle");
    AssetBundleLoadFromStreamAsyncOperation* operation = new AssetBundleLoadFromStreamAsyncOperation("killed");
    operation->SetCacheEntryName("killed");
    operation->SetConverterOption(true);
    if (!operation->FeedData(bytes.data(), bytes.size() / 2))
        return 1;
    raise(SIGKILL);
    return 1;
}
