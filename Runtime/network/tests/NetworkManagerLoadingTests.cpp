// The network manager as the player gets it: a "globalgamemanagers" written with the
// engine's writer and loaded through the persistent manager with the game-manager loader.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/network/NetworkManager.h"
#include "Runtime/objects/gameobject/GameObject.h"
#include "Runtime/objects/managers/GlobalManagerLoading.h"
#include "Runtime/objects/managers/ManagerContext.h"
#include "Runtime/objects/managers/PreloadData.h"
#include "Runtime/objects/managers/tests/StoredObjectSupport.h"
#include "Runtime/serialization/transfer/StoredMap.h"

namespace {

NetworkAssetGUID Guid(uint32_t a, uint32_t b)
{
    NetworkAssetGUID guid;
    guid.data[0] = a;
    guid.data[1] = b;
    return guid;
}

// The manager as a build stores it, with the prefab entries in the order given (a GUID may
// repeat).
class StoredNetworkManager : public NetworkManager
{
public:
    StoredNetworkManager() : NetworkManager(kMemLabelBaseObject, kCreateUnregistered) {}

    typedef StoredPair<NetworkAssetGUID, PPtr<GameObject>> Pair;
    int32_t debugLevel = 2;
    float sendRate = 30.0f;
    std::vector<std::pair<NetworkAssetGUID, int32_t>> entries;

    template <class TransferFunction> void Fields(TransferFunction& transfer)
    {
        dynamic_array<Pair> items(kMemLabelTempAlloc);
        for (const auto& entry : entries)
            items.push_back(Pair{entry.first, PPtr<GameObject>(entry.second)});
        transfer.Transfer(debugLevel, "m_DebugLevel");
        transfer.Transfer(sendRate, "m_Sendrate");
        StoredMap<Pair> field{items};
        transfer.Transfer(field, "m_AssetToPrefab", 1);
    }
    void Transfer(StreamWriteTransfer& transfer) override { Fields(transfer); }
    void Transfer(TypeTreeGenerator& transfer) override
    {
        transfer.BeginField("Base", "NetworkManager", this, 0);
        Fields(transfer);
        transfer.EndField();
    }
};

class NetworkManagerLoadingTest : public StoredObjectTest
{
protected:
    void TearDown() override
    {
        SetManagerInContext(ManagerContext::kNetworkManager, nullptr);
        StoredObjectTest::TearDown();
    }
};

} // namespace

// Two GUIDs naming one prefab: the prefab's GUID is the one that sorts first; a GUID
// stored twice keeps its first prefab. Every byte order and form reads the same.
TEST_F(NetworkManagerLoadingTest, LoadedPrefabTableKeepsTheFirstGUIDOfEachPrefab)
{
    for (const bool typeTrees : {false, true}) {
        for (const bool swapped : {false, true}) {
            SCOPED_TRACE(std::to_string(typeTrees) + std::to_string(swapped));
            SetManagerInContext(ManagerContext::kNetworkManager, nullptr);
            const std::string index = std::to_string(m_Files++);
            const std::string path = m_Folder + "/globalgamemanagers" + index;
            GameObject* prefab = static_cast<GameObject*>(
                CreateObjectByClassID(GameObject::kClassID, 0, kMemLabelBaseObject, kCreateAndRegister));
            GameObject* other = static_cast<GameObject*>(
                CreateObjectByClassID(GameObject::kClassID, 0, kMemLabelBaseObject, kCreateAndRegister));
            prefab->Reset();
            other->Reset();
            {
                StoredNetworkManager stored;
                stored.entries = {{Guid(2, 0), prefab->GetInstanceID()},
                                  {Guid(1, 5), prefab->GetInstanceID()},
                                  {Guid(2, 0), other->GetInstanceID()},
                                  {Guid(3, 0), other->GetInstanceID()}};
                SerializedFileWriter writer(typeTrees, swapped);
                writer.MapInstanceID(prefab->GetInstanceID(), 0, 100);
                writer.MapInstanceID(other->GetInstanceID(), 0, 101);
                EXPECT_TRUE(writer.AddObject(ManagerContext::kNetworkManager + 1, stored));
                EXPECT_TRUE(writer.AddObject(100, *prefab));
                EXPECT_TRUE(writer.AddObject(101, *other));
                EXPECT_TRUE(writer.WriteToFile(path.c_str()));
            }
            DestroySingleObject(prefab);
            DestroySingleObject(other);
            const std::string assets = m_Folder + "/sharedassets" + index + ".assets";
            Object* preload = CreateObjectByClassID(PreloadData::kClassID, 0, kMemLabelBaseObject, kCreateAndRegister);
            EXPECT_TRUE(WriteObjectsToFile(assets, {preload}));
            DestroySingleObject(preload);
            EXPECT_STREQ(
                LoadGlobalGameManagers(path.c_str(), assets.c_str(), 1 << ManagerContext::kNetworkManager).c_str(), "");
            for (const std::string& file : {path, assets}) {
                for (int64_t id :
                     {int64_t(1), int64_t(ManagerContext::kNetworkManager + 1), int64_t(100), int64_t(101)}) {
                    const int32_t instanceID = GetPersistentManager().PathAndLocalIDToInstanceID(file.c_str(), id);
                    if (Object::IDToPointer(instanceID) != nullptr)
                        m_Loaded.push_back(instanceID);
                }
            }
            NetworkManager* manager = GetNetworkManagerPtr();
            ASSERT_NE(manager, nullptr);
            EXPECT_EQ(manager->GetDebugLevel(), 2);
            EXPECT_EQ(manager->GetSendRate(), 30.0f);
            const int32_t prefabID = GetPersistentManager().PathAndLocalIDToInstanceID(path.c_str(), 100);
            const int32_t otherID = GetPersistentManager().PathAndLocalIDToInstanceID(path.c_str(), 101);
            const std::map<NetworkAssetGUID, int32_t>& table = manager->GetAssetToPrefab();
            ASSERT_EQ(table.size(), 3u);
            EXPECT_EQ(table.at(Guid(2, 0)), prefabID);
            EXPECT_EQ(table.at(Guid(1, 5)), prefabID);
            EXPECT_EQ(table.at(Guid(3, 0)), otherID);
            const std::map<int32_t, NetworkAssetGUID>& prefabs = manager->GetPrefabToAsset();
            ASSERT_EQ(prefabs.size(), 2u);
            EXPECT_EQ(prefabs.at(prefabID), Guid(1, 5));
            EXPECT_EQ(prefabs.at(otherID), Guid(3, 0)); // its other GUID kept the first prefab
        }
    }
}
