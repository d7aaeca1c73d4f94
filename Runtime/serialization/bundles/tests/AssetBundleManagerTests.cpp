// The bundle registry: names, scenes, preload lists across dependencies, the objects of
// finished requests, and the compatibility checks.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <utility>
#include <vector>

#include "Runtime/objects/BaseObject.h"
#include "Runtime/player/AssetBundleUnload.h"
#include "Runtime/player/loading/PreloadManager.h"
#include "Runtime/player/loading/PreloadManagerOperation.h"
#include "Runtime/player/loading/UnloadUnusedAssetsOperation.h"
#include "Runtime/serialization/PersistentManager.h"
#include "Runtime/serialization/bundles/AssetBundle.h"
#include "Runtime/serialization/bundles/AssetBundleManager.h"
#include "Runtime/serialization/bundles/tests/BundleTestSupport.h"
#include "Runtime/serialization/files/SerializedFile.h"
#include "Runtime/serialization/filesystem/MemoryFileSystem.h"
#include "Runtime/testing/LogCapture.h"

namespace {
AssetBundle* NewBundle(const char* name, std::vector<EngineString> dependencies = {})
{
    AssetBundle* bundle = static_cast<AssetBundle*>(
        CreateObjectByClassID(AssetBundle::kClassID, 0, kMemLabelBaseObject, kCreateAndRegister));
    bundle->SetAssetBundleName(name);
    bundle->SetDependencies(dependencies);
    return bundle;
}

// An asset of the bundle with the slice of the given ids appended to its table.
void AddAsset(AssetBundle& bundle, const char* path, int32_t asset, const std::vector<int32_t>& slice)
{
    AssetInfo info;
    info.preloadIndex = static_cast<int32_t>(bundle.m_PreloadTable.size());
    info.preloadSize = static_cast<int32_t>(slice.size());
    info.asset = PPtr<Object>(asset);
    for (int32_t id : slice)
        bundle.m_PreloadTable.push_back(PPtr<Object>(id));
    bundle.m_Container.insert(AssetBundle::Container::value_type(EngineString(path), info));
    bundle.RebuildAssetIndex();
}

std::vector<int32_t> Collect(AssetBundle* context, const std::vector<ConstantString>& dependencies,
                             std::vector<int32_t> ids, int mode = kPreloadAllObjects)
{
    dynamic_array<int32_t> list(kMemLabelTempAlloc);
    for (int32_t id : ids)
        list.push_back(id);
    GetAssetBundleManager()->CollectPreloadData(context, dependencies, mode, list);
    return std::vector<int32_t>(list.begin(), list.end());
}

std::vector<ConstantString> Names(std::vector<const char*> names)
{
    std::vector<ConstantString> out(names.size());
    for (size_t i = 0; i < names.size(); ++i)
        out[i].Assign(names[i], kMemLabelTempAlloc);
    return out;
}
} // namespace

TEST(AssetBundleManager, NamesAndScenes)
{
    AssetBundleManager& manager = *GetAssetBundleManager();
    AssetBundle* first = NewBundle("shared");
    AssetBundle* second = NewBundle("shared");
    manager.AddAssetBundle(first);
    manager.AddAssetBundle(second);
    EXPECT_EQ(second, manager.FindAssetBundleByName("shared"));
    manager.RemoveAssetBundle(first);
    EXPECT_EQ(nullptr, manager.FindAssetBundleByName("shared"));
    manager.RemoveAssetBundle(second);
    manager.RemoveAssetBundle(nullptr);

    AssetBundle* forest = NewBundle("");
    AssetBundle* other = NewBundle("");
    for (AssetBundle* bundle : {forest, other}) {
        bundle->m_IsStreamedSceneAssetBundle = true;
        AddAsset(*bundle, "Levels/Forest.lvl", 0, {});
    }
    manager.AddAssetBundle(forest);
    {
        LogCapture log;
        manager.AddAssetBundle(other);
        EXPECT_TRUE(log.Contains("Level 'Forest' is already registered with another AssetBundle"));
    }
    // Removing the bundle that lost the scene leaves the scene with its first bundle.
    manager.RemoveAssetBundle(other);
    manager.RemoveAssetBundle(forest);
    for (AssetBundle* bundle : {first, second, forest, other})
        DestroySingleObject(bundle);
}

TEST(AssetBundleManager, PreloadDataFollowsDependencySlicesOnceInFileOrder)
{
    CreatePersistentManager();
    AcquireMemoryFileSystem();
    // Two files known to the persistent manager; local id 5 of the second is a script.
    BundleSpec spec;
    spec.withBundle = false;
    spec.assetCount = 5;
    spec.scripts = {5};
    const dynamic_array<uint8_t> file = WriteBundleFile(spec);
    for (const char* path : {"mem:/a.assets", "mem:/b.assets"})
        ASSERT_TRUE(WriteFileBytes(path, Bytes(file.begin(), file.end())));
    PersistentManager& persistent = GetPersistentManager();
    ASSERT_TRUE(persistent.LoadExternalStream("mem:/a.assets", "mem:/a.assets", 0));
    ASSERT_TRUE(persistent.LoadExternalStream("mem:/b.assets", "mem:/b.assets", 0));
    auto a = [&](int64_t local) { return persistent.PathAndLocalIDToInstanceID("mem:/a.assets", local); };
    auto b = [&](int64_t local) { return persistent.PathAndLocalIDToInstanceID("mem:/b.assets", local); };

    AssetBundleManager& manager = *GetAssetBundleManager();
    // main -> shared -> base; shared's asset needs base's asset, which needs a script.
    AssetBundle* base = NewBundle("base");
    AddAsset(*base, "base/asset", b(2), {b(5), a(3)});
    AssetBundle* shared = NewBundle("shared", {EngineString("base")});
    AddAsset(*shared, "shared/asset", b(4), {b(2), b(3), a(3)});
    AssetBundle* main = NewBundle("main", {EngineString("shared")});
    AddAsset(*main, "main/asset", a(6), {b(4), a(2)});
    for (AssetBundle* bundle : {base, shared, main})
        manager.AddAssetBundle(bundle);

    // Without dependencies the ids are only ordered: script first, then file, then local id.
    EXPECT_EQ(std::vector<int32_t>({b(5), a(3), a(4), b(2)}), Collect(nullptr, {}, {b(2), a(3), b(5), a(4)}));
    // With them the slices of assets in dependency bundles join, transitively, each id once.
    EXPECT_EQ(std::vector<int32_t>({b(5), a(2), a(3), a(6), b(2), b(3), b(4)}),
              Collect(nullptr, Names({"main", "shared"}), {a(6), b(4), a(3)}));
    EXPECT_EQ(std::vector<int32_t>({b(5), a(2), a(3), b(2), b(3), b(4)}),
              Collect(main, main->GetDependencies(), {b(4), a(2)}));
    // Mode 1 keeps only the script objects.
    EXPECT_EQ(std::vector<int32_t>({b(5)}), Collect(nullptr, Names({"shared"}), {b(4)}, kPreloadScriptsOnly));
    EXPECT_TRUE(Collect(nullptr, Names({"shared"}), {}).empty());

    for (AssetBundle* bundle : {base, shared, main}) {
        manager.RemoveAssetBundle(bundle);
        DestroySingleObject(bundle);
    }
    persistent.UnloadStream("mem:/a.assets", true);
    persistent.UnloadStream("mem:/b.assets", true);
    ReleaseMemoryFileSystem();
    DestroyPersistentManager();
}

TEST(AssetBundleManager, FinishedRequestsKeepTheirObjects)
{
    AssetBundleManager& manager = *GetAssetBundleManager();
    AssetBundleAssetRequest* finished = new AssetBundleAssetRequest(nullptr, BundleAsset::kClassID);
    AssetBundleAssetRequest* pending = new AssetBundleAssetRequest(nullptr, BundleAsset::kClassID);
    for (int32_t id : {9, 3, 7})
        finished->m_PreloadIDs.push_back(id);
    for (int32_t id : {7, 1})
        finished->m_KeptIDs.push_back(id);
    finished->m_Done = true;
    pending->m_PreloadIDs.push_back(5);
    manager.AddPendingRequest(finished);
    manager.AddPendingRequest(pending);
    dynamic_array<int32_t> kept(kMemLabelTempAlloc);
    manager.CollectRequestObjects(kept);
    EXPECT_EQ(std::vector<int32_t>({1, 3, 7, 9}), std::vector<int32_t>(kept.begin(), kept.end()));
    manager.RemovePendingRequest(finished);
    manager.RemovePendingRequest(pending);
    finished->Release();
    pending->Release();
}

TEST(AssetBundleManager, UnloadingUnusedAssetsSparesWhatFinishedRequestsHold)
{
    std::vector<int32_t> ids;
    for (int i = 0; i < 3; ++i) {
        Object* asset = CreateObjectByClassID(BundleAsset::kClassID, 0, kMemLabelBaseObject, kCreateAndRegister);
        asset->SetIsPersistent(true);
        ids.push_back(asset->GetInstanceID());
    }
    AssetBundleAssetRequest* finished = new AssetBundleAssetRequest(nullptr, BundleAsset::kClassID);
    AssetBundleAssetRequest* pending = new AssetBundleAssetRequest(nullptr, BundleAsset::kClassID);
    finished->m_PreloadIDs.push_back(ids[0]);
    finished->m_Done = true;
    pending->m_PreloadIDs.push_back(ids[1]);
    GetAssetBundleManager()->AddPendingRequest(finished);
    GetAssetBundleManager()->AddPendingRequest(pending);
    UnloadUnusedAssetsOperation::Start(false)->Release();
    GetPreloadManager().WaitForAllOperations();
    EXPECT_NE(nullptr, Object::IDToPointer(ids[0]));
    EXPECT_EQ(nullptr, Object::IDToPointer(ids[1]));
    EXPECT_EQ(nullptr, Object::IDToPointer(ids[2]));
    GetAssetBundleManager()->RemovePendingRequest(finished);
    GetAssetBundleManager()->RemovePendingRequest(pending);
    finished->Release();
    pending->Release();
    DestroySingleObject(Object::IDToPointer(ids[0]));
}

TEST(AssetBundleManager, CompatibilityChecks)
{
    AssetBundle* bundle = NewBundle("checked");
    EngineString error;
    bundle->m_RuntimeCompatibility = 1;
    EXPECT_TRUE(CheckRuntimeCompatibility(*bundle, "checked", error));
    EXPECT_TRUE(error.empty());
    bundle->m_RuntimeCompatibility = 0;
    EXPECT_FALSE(CheckRuntimeCompatibility(*bundle, "checked", error));
    EXPECT_STREQ("The AssetBundle 'checked' could not be loaded because it is not compatible with this newer version "
                 "of the Vorla runtime. Rebuild the AssetBundle to fix this error.",
                 error.c_str());

    // Class 48 (registered at start-up, lowest accepted version 1) in the file's classes.
    ClassIDBitSet classes;
    classes.bitCount = ClassIDBitSet::kMinimumBitCount;
    classes.words.resize((classes.bitCount + 31) / 32);
    for (size_t i = 0; i < classes.words.size(); ++i)
        classes.words[i] = 0;
    EXPECT_TRUE(CheckClassVersions(*bundle, classes, "checked", error));
    classes.words[48 / 32] |= 1u << (48 % 32);
    EXPECT_FALSE(CheckClassVersions(*bundle, classes, "checked", error));
    EXPECT_STREQ("The AssetBundle 'checked' could not be loaded because it contains run-time classes of incompatible "
                 "version. Rebuild the AssetBundle to fix this error. Incompatible class: Shader",
                 error.c_str());
    bundle->m_ClassVersionMap.push_back(AssetBundleClassVersion{28, 2});
    bundle->m_ClassVersionMap.push_back(AssetBundleClassVersion{48, 1});
    EXPECT_TRUE(CheckClassVersions(*bundle, classes, "checked", error));
    // A version below the lowest accepted one fails too.
    RegisterClassVersion(48, 3, 2);
    EXPECT_FALSE(CheckClassVersions(*bundle, classes, "checked", error));
    RegisterClassVersion(48, 1, 1);
    DestroySingleObject(bundle);
}

namespace {
// Gathers preload data on the preload thread, as a scene load does, over and over.
class GatherOperation : public PreloadManagerOperation
{
public:
    GatherOperation(std::vector<ConstantString> dependencies, int32_t first, std::atomic<bool>& started)
        : m_Dependencies(std::move(dependencies)), m_First(first), m_Started(started)
    {
    }
    void Perform() override
    {
        m_Started.store(true);
        for (int pass = 0; pass < 200; ++pass) {
            dynamic_array<int32_t> ids(kMemLabelTempAlloc);
            ids.push_back(m_First);
            GetAssetBundleManager()->CollectPreloadData(nullptr, m_Dependencies, kPreloadAllObjects, ids);
            m_Gathered = std::max(m_Gathered, ids.size());
        }
    }
    size_t m_Gathered = 0;

private:
    std::vector<ConstantString> m_Dependencies;
    int32_t m_First;
    std::atomic<bool>& m_Started;
};
} // namespace

TEST(AssetBundleManager, UnloadingDependencyBundlesWhileThePreloadThreadGathers)
{
    // A chain of bundles: the asset of each needs the asset of the next, named only as a
    // dependency of the bundle before it. The ids stand for objects not in memory.
    constexpr int kChain = 64;
    constexpr int32_t kFirstAsset = 1000001;
    LogCapture log;
    for (int round = 0; round < 10; ++round) {
        std::vector<AssetBundle*> chain;
        for (int i = 0; i < kChain; ++i) {
            const std::string name = "chain" + std::to_string(i);
            std::vector<EngineString> next;
            if (i + 1 < kChain)
                next.push_back(EngineString(("chain" + std::to_string(i + 1)).c_str()));
            AssetBundle* bundle = NewBundle(name.c_str(), next);
            std::vector<int32_t> slice = {kFirstAsset + 2 * i + 1};
            if (i + 1 < kChain)
                slice.push_back(kFirstAsset + 2 * (i + 1));
            AddAsset(*bundle, ("chain/asset" + std::to_string(i)).c_str(), kFirstAsset + 2 * i, slice);
            GetAssetBundleManager()->AddAssetBundle(bundle);
            chain.push_back(bundle);
        }
        std::atomic<bool> started(false);
        GatherOperation* gather = new GatherOperation(Names({"chain0"}), kFirstAsset, started);
        GetPreloadManager().AddToQueue(gather);
        while (!started.load()) {
        }
        // The main thread unloads the bundles from the far end while the thread reads them.
        for (int i = kChain; i-- > 0;)
            UnloadAssetBundle(chain[i], true);
        GetPreloadManager().WaitForAllOperations();
        EXPECT_LE(gather->m_Gathered, static_cast<size_t>(2 * kChain));
        gather->Release();
        EXPECT_EQ(nullptr, GetAssetBundleManager()->FindAssetBundleByName("chain0"));
    }
}

TEST(AssetBundleManager, ARequestReadAfterItsBundleIsUnloadedFindsNoBundle)
{
    Object* asset = CreateObjectByClassID(BundleAsset::kClassID, 0, kMemLabelBaseObject, kCreateAndRegister);
    AssetBundle* bundle = NewBundle("requested", {EngineString("elsewhere")});
    AddAsset(*bundle, "requested/asset", asset->GetInstanceID(), {});
    GetAssetBundleManager()->AddAssetBundle(bundle);
    AssetBundleAssetRequest* request = new AssetBundleAssetRequest(bundle, BundleAsset::kClassID);
    request->m_Entries = bundle->m_Container;
    EXPECT_EQ(bundle, request->GetBundle());
    {
        LogCapture log;
        UnloadAssetBundle(bundle, true);
    }
    EXPECT_EQ(nullptr, request->GetBundle());
    // The request still answers from the entries it copied.
    EXPECT_EQ(asset, request->GetFirstAsset());
    dynamic_array<Object*> all(kMemLabelTempAlloc);
    request->GetAllAssets(all);
    EXPECT_EQ(1u, all.size());
    request->Release();
    DestroySingleObject(asset);
}

TEST(AssetBundleManager, ADestroyedBundleLeavesOnlyItsOwnRegistration)
{
    AssetBundleManager& manager = *GetAssetBundleManager();
    AssetBundle* old = NewBundle("shared");
    manager.AddAssetBundle(old);
    manager.RemoveAssetBundle(old);
    AssetBundle* current = NewBundle("shared");
    manager.AddAssetBundle(current);
    // The old bundle's object dies after the new one took its name.
    DestroySingleObject(old);
    EXPECT_EQ(current, manager.FindAssetBundleByName("shared"));
    // A bundle destroyed without an unload leaves the registry too.
    DestroySingleObject(current);
    EXPECT_EQ(nullptr, manager.FindAssetBundleByName("shared"));
}
