// The AssetBundle object: its asset index, preload slices, scene names and its six
// transfers, old stored layouts included.
#include <gtest/gtest.h>

#include <cstring>

#include "Runtime/objects/BaseObject.h"
#include "Runtime/objects/transfer/TransferUtility.h"
#include "Runtime/serialization/bundles/AssetBundle.h"
#include "Runtime/serialization/cache/MemoryCacheReader.h"
#include "Runtime/serialization/typetree/TypeTree.h"

namespace {
AssetBundle* NewBundle()
{
    return static_cast<AssetBundle*>(
        CreateObjectByClassID(AssetBundle::kClassID, 0, kMemLabelBaseObject, kCreateAndRegister));
}

void AddEntry(AssetBundle& bundle, const char* path, int32_t asset, int32_t index, int32_t size)
{
    AssetInfo info;
    info.preloadIndex = index;
    info.preloadSize = size;
    info.asset = PPtr<Object>(asset);
    bundle.m_Container.insert(AssetBundle::Container::value_type(EngineString(path), info));
}

std::vector<int32_t> Preload(const AssetBundle& bundle, int32_t asset, bool* found = nullptr)
{
    dynamic_array<int32_t> ids(kMemLabelTempAlloc);
    const bool ok = bundle.GetPreloadData(asset, ids);
    if (found != nullptr)
        *found = ok;
    return std::vector<int32_t>(ids.begin(), ids.end());
}

dynamic_array<uint8_t> WriteObject(Object& object)
{
    dynamic_array<uint8_t> data(kMemLabelTempAlloc);
    MemoryCacheWriter sink(data);
    StreamWriteTransfer transfer;
    transfer.GetCacheWriter().InitWrite(sink);
    object.Transfer(transfer);
    transfer.GetCacheWriter().CompleteWriting();
    return data;
}

struct OldPair
{
    EngineString first;
    PPtr<Object> second;
    static const char* GetTypeString() { return "pair"; }
    template <class T> void Transfer(T& transfer)
    {
        transfer.Transfer(first, "first");
        transfer.Transfer(second, "second");
    }
};

struct StoredPairs
{
    dynamic_array<OldPair>& items;
    static const char* GetTypeString() { return "map"; }
    template <class U> void Transfer(U& t)
    {
        if constexpr (std::is_same_v<U, TypeTreeGenerator>) {
            t.BeginArray(CommonStringAt(kCommonStringArray), CommonStringAt(kCommonStringArray), &items, 0);
            OldPair element;
            t.Transfer(element, CommonStringAt(kCommonStringData));
            t.EndVariableSizeField();
        } else {
            t.Transfer(items, "Array");
        }
    }
};

// A bundle as older builders stored it (version 1 or 2 of the root).
struct OldBundle
{
    int version = 1;
    EngineString m_Name;
    dynamic_array<OldPair> container{kMemLabelTempAlloc};
    PPtr<Object> mainAsset;
    dynamic_array<PPtr<Object>> preloadTable{kMemLabelTempAlloc};
    EngineString bundleName;

    static const char* GetTypeString() { return "AssetBundle"; }
    template <class T> void Transfer(T& transfer)
    {
        transfer.SetVersion(static_cast<int16_t>(version));
        transfer.Transfer(m_Name, "m_Name");
        if (version != 1)
            transfer.Transfer(preloadTable, "m_PreloadTable");
        // The container is a "map" of pairs: an "Array" like a vector's.
        StoredPairs map{container};
        transfer.Transfer(map, "m_Container");
        transfer.Transfer(mainAsset, "m_MainAsset");
        if (version != 1)
            transfer.Transfer(bundleName, "m_AssetBundleName");
    }
};

// Reads data stored with the tree into the bundle with the checked reader, as a file
// with another layout is read.
void CheckedRead(const TypeTree& tree, const dynamic_array<uint8_t>& data, AssetBundle& bundle)
{
    MemoryCacheReader source(data);
    CheckedReadTransfer transfer;
    BufferedCacheReader& reader =
        transfer.Setup(0, kMemLabelTempAlloc, 0, static_cast<int64_t>(data.size()), tree.Root());
    reader.InitRead(source, 0, data.size());
    bundle.Transfer(transfer);
    EXPECT_FALSE(reader.HasFailed());
    reader.EndRead();
}

void CheckedRead(OldBundle& stored, AssetBundle& bundle)
{
    TypeTree tree;
    TypeTreeGenerator generator(0, tree, &stored, sizeof(stored));
    generator.BeginField("Base", OldBundle::GetTypeString(), &stored, 0);
    stored.Transfer(generator);
    generator.EndField();
    dynamic_array<uint8_t> data(kMemLabelTempAlloc);
    {
        MemoryCacheWriter sink(data);
        StreamWriteTransfer transfer;
        transfer.GetCacheWriter().InitWrite(sink);
        stored.Transfer(transfer);
        transfer.GetCacheWriter().CompleteWriting();
    }
    CheckedRead(tree, data, bundle);
}

// The node of the name among the root's children.
TypeTreeIterator Field(const TypeTree& tree, const char* name)
{
    for (TypeTreeIterator it = tree.Root().FirstChild(); !it.IsNull(); it = it.Next())
        if (std::strcmp(it.Name(), name) == 0)
            return it;
    return TypeTreeIterator();
}
} // namespace

TEST(AssetBundleObject, AnAssetListedTwiceUsesTheEntryThatSortsFirst)
{
    AssetBundle* bundle = NewBundle();
    for (int32_t id : {11, 12, 13, 14})
        bundle->m_PreloadTable.push_back(PPtr<Object>(id));
    AddEntry(*bundle, "b/second", 500, 2, 2);
    AddEntry(*bundle, "a/first", 500, 0, 1);
    AddEntry(*bundle, "a/first/longer", 501, 1, 0);
    bundle->RebuildAssetIndex();
    EXPECT_EQ(std::vector<int32_t>({11}), Preload(*bundle, 500));
    // A slice of size 0 is found and adds nothing; a null or unknown asset is not found.
    bool found = false;
    EXPECT_TRUE(Preload(*bundle, 501, &found).empty());
    EXPECT_TRUE(found);
    for (int32_t absent : {0, -1, 777}) {
        Preload(*bundle, absent, &found);
        EXPECT_FALSE(found) << absent;
    }
    DestroySingleObject(bundle);
}

TEST(AssetBundleObject, DamagedSlicesAreClippedToThePreloadTable)
{
    const struct
    {
        int32_t index, size;
        std::vector<int32_t> expected;
    } cases[] = {
        {1, 2, {21, 22}}, {2, 5, {22}}, {3, 1, {}}, {9, 2, {}}, {-1, 2, {}}, {0, -3, {}}, {0, 0x7FFFFFFF, {20, 21, 22}},
    };
    for (const auto& c : cases) {
        AssetBundle* bundle = NewBundle();
        for (int32_t id : {20, 21, 22})
            bundle->m_PreloadTable.push_back(PPtr<Object>(id));
        AddEntry(*bundle, "asset", 300, c.index, c.size);
        bundle->RebuildAssetIndex();
        bool found = false;
        EXPECT_EQ(c.expected, Preload(*bundle, 300, &found)) << c.index << " " << c.size;
        EXPECT_TRUE(found);
        DestroySingleObject(bundle);
    }
}

TEST(AssetBundleObject, SceneNamesAreTheFileNamesOfAStreamedSceneBundle)
{
    AssetBundle* bundle = NewBundle();
    AddEntry(*bundle, "Assets/Levels/Forest.lvl", 1, 0, 0);
    AddEntry(*bundle, "Cave", 2, 0, 0);
    AddEntry(*bundle, "x.y/Mine.old.lvl", 3, 0, 0);
    std::vector<EngineString> names;
    bundle->GetSceneNames(names);
    EXPECT_TRUE(names.empty());
    bundle->m_IsStreamedSceneAssetBundle = true;
    bundle->GetSceneNames(names);
    ASSERT_EQ(3u, names.size());
    EXPECT_STREQ("Forest", names[0].c_str());
    EXPECT_STREQ("Cave", names[1].c_str());
    EXPECT_STREQ("Mine.old", names[2].c_str());
    DestroySingleObject(bundle);
}

TEST(AssetBundleObject, AStreamRoundTripKeepsEveryField)
{
    AssetBundle* bundle = NewBundle();
    bundle->SetName("forest");
    bundle->m_RuntimeCompatibility = 1;
    for (int32_t id : {31, 32})
        bundle->m_PreloadTable.push_back(PPtr<Object>(id));
    AddEntry(*bundle, "assets/tree", 600, 0, 2);
    AddEntry(*bundle, "assets/rock", 601, 1, 1);
    bundle->m_MainAsset.asset = PPtr<Object>(600);
    bundle->m_MainAsset.preloadSize = 2;
    bundle->m_ClassVersionMap.push_back(AssetBundleClassVersion{48, 1});
    bundle->m_ClassVersionMap.push_back(AssetBundleClassVersion{1001, 7});
    bundle->SetAssetBundleName("forest-bundle");
    bundle->SetDependencies({EngineString("shared"), EngineString("shaders")});
    bundle->m_IsStreamedSceneAssetBundle = true;
    const dynamic_array<uint8_t> data = WriteObject(*bundle);
    EXPECT_EQ(0u, data.size() % 4);

    AssetBundle* copy = NewBundle();
    copy->m_Container.insert(AssetBundle::Container::value_type(EngineString("stale"), AssetInfo()));
    MemoryCacheReader source(data);
    StreamReadTransfer transfer(0, kMemLabelTempAlloc);
    transfer.GetCacheReader().InitRead(source, 0, data.size());
    copy->Transfer(transfer);
    EXPECT_FALSE(transfer.GetCacheReader().HasFailed());
    transfer.GetCacheReader().EndRead();

    EXPECT_STREQ("forest", copy->GetName());
    EXPECT_EQ(1u, copy->m_RuntimeCompatibility);
    ASSERT_EQ(2u, copy->m_PreloadTable.size());
    EXPECT_EQ(32, copy->m_PreloadTable[1].GetInstanceID());
    ASSERT_EQ(2u, copy->m_Container.size());
    EXPECT_STREQ("assets/rock", copy->m_Container.begin()->first.c_str());
    EXPECT_EQ(601, copy->m_Container.begin()->second.asset.GetInstanceID());
    EXPECT_EQ(1, copy->m_Container.begin()->second.preloadIndex);
    EXPECT_EQ(600, copy->m_MainAsset.asset.GetInstanceID());
    EXPECT_EQ(2, copy->m_MainAsset.preloadSize);
    ASSERT_EQ(2u, copy->m_ClassVersionMap.size());
    EXPECT_EQ(1001, copy->m_ClassVersionMap[1].first);
    EXPECT_EQ(7, copy->m_ClassVersionMap[1].second);
    EXPECT_STREQ("forest-bundle", copy->GetAssetBundleName());
    ASSERT_EQ(2u, copy->GetDependencies().size());
    EXPECT_STREQ("shaders", copy->GetDependencies()[1].c_str());
    EXPECT_TRUE(copy->m_IsStreamedSceneAssetBundle);
    // The index is rebuilt from what was read.
    EXPECT_EQ(std::vector<int32_t>({31, 32}), Preload(*copy, 600));
    EXPECT_EQ(std::vector<int32_t>({32}), Preload(*copy, 601));
    DestroySingleObject(bundle);
    DestroySingleObject(copy);
}

TEST(AssetBundleObject, OldStoredLayoutsReadThroughTheCheckedReader)
{
    // Version 1: paths straight to assets; nothing else is taken.
    OldBundle v1;
    v1.m_Name = "old";
    v1.container.push_back(OldPair{EngineString("b/tree"), PPtr<Object>(700)});
    v1.container.push_back(OldPair{EngineString("a/rock"), PPtr<Object>(701)});
    v1.mainAsset = PPtr<Object>(700);
    AssetBundle* bundle = NewBundle();
    bundle->SetAssetBundleName("stale");
    CheckedRead(v1, *bundle);
    EXPECT_STREQ("old", bundle->GetName());
    EXPECT_EQ(0u, bundle->m_RuntimeCompatibility);
    EXPECT_TRUE(bundle->m_PreloadTable.empty());
    EXPECT_STREQ("", bundle->GetAssetBundleName());
    EXPECT_TRUE(bundle->GetDependencies().empty());
    ASSERT_EQ(2u, bundle->m_Container.size());
    for (const auto& entry : bundle->m_Container) {
        EXPECT_EQ(0, entry.second.preloadIndex);
        EXPECT_EQ(0, entry.second.preloadSize);
    }
    EXPECT_EQ(701, bundle->m_Container.begin()->second.asset.GetInstanceID());
    EXPECT_EQ(700, bundle->m_MainAsset.asset.GetInstanceID());
    bool found = false;
    EXPECT_TRUE(Preload(*bundle, 701, &found).empty());
    EXPECT_TRUE(found);
    DestroySingleObject(bundle);

    // Version 2 does not store the compatibility marker: it stays 0.
    OldBundle v2;
    v2.version = 2;
    v2.preloadTable.push_back(PPtr<Object>(800));
    v2.bundleName = "second";
    bundle = NewBundle();
    CheckedRead(v2, *bundle);
    EXPECT_EQ(0u, bundle->m_RuntimeCompatibility);
    ASSERT_EQ(1u, bundle->m_PreloadTable.size());
    EXPECT_EQ(800, bundle->m_PreloadTable[0].GetInstanceID());
    EXPECT_STREQ("second", bundle->GetAssetBundleName());
    DestroySingleObject(bundle);
}

TEST(AssetBundleObject, TheTypeTreeDescribesTheStoredLayoutAndReadsBackChecked)
{
    AssetBundle* bundle = NewBundle();
    bundle->m_RuntimeCompatibility = 1;
    bundle->m_PreloadTable.push_back(PPtr<Object>(41));
    AddEntry(*bundle, "assets/b", 900, 0, 1);
    AddEntry(*bundle, "assets/a", 901, 0, 0);
    bundle->m_ClassVersionMap.push_back(AssetBundleClassVersion{48, 1});
    bundle->SetAssetBundleName("checked");
    bundle->SetDependencies({EngineString("base")});
    TypeTree tree;
    GenerateTypeTree(*bundle, tree);
    EXPECT_EQ(3, tree.Root().GetNode().m_Version);
    EXPECT_STREQ("AssetBundle", tree.Root().Type());
    const struct
    {
        const char* name;
        const char* type;
    } fields[] = {
        {"m_PreloadTable", "vector"},
        {"m_Container", "map"},
        {"m_MainAsset", "AssetInfo"},
        {"m_ClassVersionMap", "map"},
        {"m_RuntimeCompatibility", "unsigned int"},
        {"m_AssetBundleName", "string"},
        {"m_Dependencies", "vector"},
        {"m_IsStreamedSceneAssetBundle", "bool"},
    };
    for (const auto& f : fields) {
        const TypeTreeIterator node = Field(tree, f.name);
        ASSERT_FALSE(node.IsNull()) << f.name;
        EXPECT_STREQ(f.type, node.Type()) << f.name;
    }
    const TypeTreeIterator pair = Field(tree, "m_Container").FirstChild().FirstChild().Next();
    ASSERT_FALSE(pair.IsNull());
    EXPECT_STREQ("pair", pair.Type());
    EXPECT_STREQ("AssetInfo", pair.FirstChild().Next().Type());
    EXPECT_TRUE(Field(tree, "m_IsStreamedSceneAssetBundle").GetNode().m_MetaFlag & kMetaFlagAlignAfter);

    AssetBundle* copy = NewBundle();
    CheckedRead(tree, WriteObject(*bundle), *copy);
    EXPECT_EQ(1u, copy->m_RuntimeCompatibility);
    ASSERT_EQ(2u, copy->m_Container.size());
    EXPECT_EQ(901, copy->m_Container.begin()->second.asset.GetInstanceID());
    EXPECT_EQ(std::vector<int32_t>({41}), Preload(*copy, 900));
    ASSERT_EQ(1u, copy->m_ClassVersionMap.size());
    EXPECT_EQ(48, copy->m_ClassVersionMap[0].first);
    EXPECT_STREQ("checked", copy->GetAssetBundleName());
    ASSERT_EQ(1u, copy->GetDependencies().size());
    EXPECT_STREQ("base", copy->GetDependencies()[0].c_str());
    DestroySingleObject(bundle);
    DestroySingleObject(copy);
}
