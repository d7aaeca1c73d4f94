// Feeds a damaged pool definition file (the definition, its prefab and their scripts) to the
// persistent manager, read in file order as a preload reads it, then builds an object pool
// from what was read: rows, prefabs and counts as stored, a prewarm, spawns, two tick passes,
// a kill and id look-ups, then the pool's teardown. With VORLA_FUZZ_WRITE_SEEDS=<folder> the start-up
// writes the seeds there.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "Game/framework/actors/ObjectPool.h"
#include "Game/testing/GameFuzzing.h"
#include "Game/testing/PoolDefinitionFile.h"
#include "Platform/tarnic/TarnicRegistration.h"

namespace FuzzPools {

class Shot final : public Game::Actor
{
    TARNIC_CLASS(Shot, Game::Actor)
    void OnInit() override {}
    void OnRelease() override {}
    void OnActivate(int32_t) override {}
    void OnDeactivate() override {}
    bool OnUpdate(int32_t, float) override { return m_Age < 0.1f; }
};

} // namespace FuzzPools

TARNIC_DEFINE_CLASS(FuzzPools::Shot, "FuzzPools", "Shot", [](TarnicClassBuilder& b) {
    TARNIC_VIRTUAL_METHOD(b, FuzzPools::Shot, OnInit);
    TARNIC_VIRTUAL_METHOD(b, FuzzPools::Shot, OnRelease);
    TARNIC_VIRTUAL_METHOD(b, FuzzPools::Shot, OnActivate);
    TARNIC_VIRTUAL_METHOD(b, FuzzPools::Shot, OnDeactivate);
    TARNIC_VIRTUAL_METHOD(b, FuzzPools::Shot, OnUpdate);
})

namespace {

using FuzzPools::Shot;
using GameTests::RowObject;
using GameTests::RowSpec;

void WriteSeeds(const std::string& folder)
{
    const struct
    {
        const char* name;
        std::vector<RowSpec> rows;
    } seeds[] = {
        {"rows", {{3}, {0}, {2, RowObject::kNone}, {2, RowObject::kTransform}, {1}}},
        {"one-row", {{4}}},
        {"empty", {}},
    };
    for (const auto& seed : seeds) {
        if (!GameTests::WritePoolDefinitionFile(folder + "/" + seed.name, seed.rows, Shot::StaticClass()))
            std::fprintf(stderr, "The seed '%s' could not be written\n", seed.name);
    }
}

void Play(const std::string& path)
{
    Ref<Game::DataAsset> definition = GameTests::ReadPoolDefinitionFile(path);
    Ref<Game::ObjectPool<Shot>> pool = TarnicNew<Game::ObjectPool<Shot>>();
    pool->Create(7, definition);
    if (pool->m_Rows) {
        pool->Prewarm(2);
        for (int32_t row = 0; row < pool->m_RowCount && row < 8; ++row) {
            for (int i = 0; i < 3; ++i)
                pool->SpawnAt(row, 0, 0, 0);
        }
        pool->MarkTick();
        pool->TickAll(0.05f);
        pool->KillRow(0);
        pool->TickAll(0.1f);
        Ref<Shot> found;
        for (int32_t raw = 0; raw < 4; ++raw)
            pool->TryGet(Game::ObjectId::FromRaw(Game::ObjectId::MakeKind(7) | Game::ObjectId::MakeIndex(raw)), found);
        pool->DeactivateAll();
        pool->Destroy();
    }
}

} // namespace

VORLA_STORED_ASSET_FUZZ_TARGET({.name = "pool", .writeSeeds = &WriteSeeds, .play = &Play});
