// Fixture: pool definitions written by the engine's writer beside a "Probe" prefab (a
// GameObject with the probe actor's script) and loaded through the persistent manager, pools
// created from them, and a level whose script marks and ticks a pool in the player loop.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Game/framework/actors/tests/ActorTestClasses.h"
#include "Game/framework/data/DataAsset.h"
#include "Game/testing/PoolDefinitionFile.h"
#include "Platform/tarnic/TarnicGC.h"
#include "Runtime/scripting/ManagedWrappers.h"
#include "Runtime/scripting/testing/LoadedLevelTest.h"

namespace ActorTests {

using GameTests::ReadPoolDefinitionFile;
using GameTests::RowObject;
using GameTests::RowSpec;
using GameTests::WritePoolDefinitionFile;

class PoolLevelTest : public LoadedLevelTest
{
protected:
    void TearDown() override
    {
        // The pools' objects are kept across loads: destroyed here, before the files unload.
        for (Ref<ProbePool>& pool : m_Pools) {
            for (int32_t r = 0; pool->m_Instances && r < pool->m_Instances->GetLength(); ++r) {
                Array<Ref<ProbeActor>>* slots = pool->GetRowInstances(r).Get();
                for (int32_t j = 0; slots != nullptr && j < slots->GetLength(); ++j) {
                    if (slots->Data()[j] && slots->Data()[j]->m_NativeObject != nullptr)
                        DestroyObjectImmediate(static_cast<::Object*>(
                            ManagedObjectGetNativePtr(slots->Data()[j]->get_gameObject().Get())));
                }
            }
        }
        m_Pools.clear();
        // The level managers a load made and did not install go with its scene.
        for (Scene* scene : m_Scenes) {
            for (int i = 0; i < Scene::kLevelManagerCount; ++i) {
                ::Object* manager = scene->GetLevelManager(i);
                if (manager != nullptr && GetManagerPtrFromContext(ManagerContext::kSceneSettings + i) != manager)
                    DestroyObjectImmediate(manager);
            }
        }
        LoadedLevelTest::TearDown();
    }

    // Writes a definition with these rows and loads it back.
    Ref<Game::DataAsset> LoadDefinition(const std::vector<RowSpec>& rows)
    {
        const std::string path = m_Folder / ("pool" + std::to_string(m_Definitions++) + ".assets");
        EXPECT_TRUE(WritePoolDefinitionFile(path, rows, ProbeActor::StaticClass()));
        m_Paths.push_back(path);
        Ref<Game::DataAsset> definition = ReadPoolDefinitionFile(path);
        EXPECT_TRUE(definition);
        return definition;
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
