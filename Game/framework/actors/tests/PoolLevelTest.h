// Fixture: pool definitions written by the engine's writer beside a "Probe" prefab (a
// GameObject with the probe actor's script) and loaded through the persistent manager, pools
// created from them, and a level whose script marks and ticks a pool in the player loop.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Game/framework/actors/tests/ActorTestClasses.h"
#include "Game/framework/debug/DataAsset.h"
#include "Platform/tarnic/TarnicGC.h"
#include "Runtime/objects/references/PPtrToObject.h"
#include "Runtime/scripting/ManagedWrappers.h"
#include "Runtime/scripting/testing/LoadedLevelTest.h"
#include "Runtime/serialization/PersistentManager.h"
#include "Runtime/serialization/files/SerializedFileWriter.h"

namespace ActorTests {

// What a definition row names: the prefab, nothing, or the prefab's transform (an engine
// object that is no GameObject).
enum class RowObject
{
    kPrefab,
    kNone,
    kTransform,
};

struct RowSpec
{
    int32_t count;
    RowObject object = RowObject::kPrefab;
};

class PoolLevelTest : public LoadedLevelTest
{
protected:
    void TearDown() override
    {
        // The pools' objects are kept across loads: destroyed here, before the files unload.
        for (Ref<ProbePool>& pool : m_Pools) {
            for (int32_t r = 0; pool->m_Instances && r < pool->m_Instances->GetLength(); ++r) {
                Array<Ref<ProbeActor>>* slots = pool->m_Instances[r].Get();
                for (int32_t j = 0; slots != nullptr && j < slots->GetLength(); ++j) {
                    if (slots->Data()[j] && slots->Data()[j]->m_NativeObject != nullptr)
                        DestroyObjectImmediate(static_cast<::Object*>(
                            ManagedObjectGetNativePtr(slots->Data()[j]->get_gameObject().Get())));
                }
            }
        }
        m_Pools.clear();
        LoadedLevelTest::TearDown();
    }

    // Writes a definition with these rows and loads it back.
    Ref<Game::DataAsset> LoadDefinition(const std::vector<RowSpec>& rows)
    {
        const std::string path = m_Folder / ("pool" + std::to_string(m_Definitions++) + ".assets");
        ::Object* assetScript = CreateScriptAssetForClass(Game::DataAsset::StaticClass());
        ::Object* probeScript = CreateScriptAssetForClass(ProbeActor::StaticClass());
        ::ScriptBehaviour* asset = static_cast<::ScriptBehaviour*>(
            CreateObjectByClassID(::ScriptBehaviour::kClassID, 0, kMemLabelBaseObject, kCreateAndRegister));
        asset->Reset();
        asset->SetScript(assetScript->GetInstanceID());
        ::GameObject* prefab = CreateGameObjectWithTransform("Probe");
        EngineString error;
        ::Object* behaviour = AddComponentUnchecked(*prefab, 114, nullptr, &error);
        static_cast<::ScriptBehaviour*>(behaviour)->SetScript(probeScript->GetInstanceID());

        Game::DataAsset* data = dynamic_cast<Game::DataAsset*>(static_cast<TarnicObject*>(asset->GetInstance()));
        EXPECT_NE(nullptr, data);
        if (data == nullptr)
            return nullptr;
        data->m_Entries = Array<Ref<Game::DataAsset::Entry>>::New(static_cast<int32_t>(rows.size()));
        for (size_t i = 0; i < rows.size(); ++i) {
            ::Object* object = rows[i].object == RowObject::kPrefab      ? static_cast<::Object*>(prefab)
                               : rows[i].object == RowObject::kTransform ? prefab->GetTransform()
                                                                         : nullptr;
            Ref<VorlaEngine::Object> wrapper =
                object != nullptr ? static_cast<VorlaEngine::Object*>(GetManagedWrapper(object)) : nullptr;
            data->m_Entries[static_cast<int32_t>(i)] = TarnicNew<Game::DataAsset::Entry>(
                tarnic_string_new(("row" + std::to_string(i)).c_str()), wrapper, rows[i].count);
        }

        // Local ids in the order a preload reads them: the scripts, the prefab, then the
        // definition that refers to both.
        const std::vector<::Object*> objects = {assetScript, probeScript, prefab, prefab->GetTransform(),
                                                behaviour,   asset};
        const std::vector<int64_t> scriptOf = {0, 0, 0, 0, 2, 1};
        SerializedFileWriter writer(false, false);
        for (size_t i = 0; i < objects.size(); ++i)
            writer.MapInstanceID(objects[i]->GetInstanceID(), 0, static_cast<int64_t>(i + 1));
        for (size_t i = 0; i < objects.size(); ++i) {
            const LocalSerializedObjectIdentifier script{scriptOf[i] != 0 ? 0 : -1, scriptOf[i]};
            EXPECT_TRUE(writer.AddObject(static_cast<int64_t>(i + 1), *objects[i], script));
        }
        EXPECT_TRUE(writer.WriteToFile(path.c_str()));
        DestroyObjectImmediate(prefab);
        DestroyObjectImmediate(asset);
        DestroyObjectImmediate(assetScript);
        DestroyObjectImmediate(probeScript);

        m_Paths.push_back(path);
        // Read in file order, as a preload reads a file (a script object read before its script,
        // or a reference to an object of its file not read yet, would not resolve while
        // loading).
        ::Object* last = nullptr;
        for (int64_t local = 1; local <= static_cast<int64_t>(objects.size()); ++local)
            last = PPtrToObject(GetPersistentManager().PathAndLocalIDToInstanceID(path.c_str(), local));
        ::ScriptBehaviour* loaded = dynamic_cast<::ScriptBehaviour*>(last);
        EXPECT_NE(nullptr, loaded);
        if (loaded == nullptr)
            return nullptr;
        return dynamic_cast<Game::DataAsset*>(static_cast<TarnicObject*>(loaded->GetInstance()));
    }

    Ref<ProbePool> MakePool(int32_t kind, Ref<Game::DataAsset> definition)
    {
        Ref<ProbePool> pool = TarnicNew<ProbePool>();
        pool->Create(kind, definition);
        m_Pools.push_back(pool);
        return pool;
    }

    // A level whose script ticks the pool in every frame.
    Ref<PoolDriver> LoadDriver(Ref<ProbePool> pool)
    {
        std::vector<::ScriptBehaviour*> loaded = LoadLevel({PoolDriver::StaticClass()}, true);
        EXPECT_EQ(1u, loaded.size());
        if (loaded.empty())
            return nullptr;
        Ref<PoolDriver> driver = dynamic_cast<PoolDriver*>(static_cast<TarnicObject*>(loaded[0]->GetInstance()));
        if (driver)
            driver->m_Pool = pool;
        return driver;
    }

    // Spawns one object of the row at (x, y, z); null when the row gives nothing.
    Ref<ProbeActor> Spawn(Ref<ProbePool> pool, int32_t row, float x = 0, float y = 0, float z = 0)
    {
        Ref<ProbeActor> item;
        return pool->Spawn(row, item, x, y, z) ? item : nullptr;
    }

    int m_Definitions = 0;
    // In scanned memory, so that the pools live until the tear-down.
    std::vector<Ref<ProbePool>, TarnicScannedAllocator<Ref<ProbePool>>> m_Pools;
};

} // namespace ActorTests
