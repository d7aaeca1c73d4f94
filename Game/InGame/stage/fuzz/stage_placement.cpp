// Feeds damaged stage placement data to the stage environment as the game loads it: the bytes
// of a text asset, taken by the environment's data check and seek, then the camera's progress
// stepped from 0 to 1 with the placements due spawned each step into the hub's enemy pool
// (half the steps with the fight clock running, one step back as a loop would). A bad field
// raises the index error, which the target takes as a script invocation would. With
// VORLA_FUZZ_WRITE_SEEDS=<folder> the start-up writes the seeds there (a stage of records with
// parts and behaviour entries, shared triggers, spawn switches off, and cut copies).
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "Game/InGame/control/InGameControl.h"
#include "Game/InGame/effects/EffectPool.h"
#include "Game/InGame/enemies/base/EnemyPool.h"
#include "Game/InGame/enemies/base/PartsEnemy.h"
#include "Game/InGame/stage/IPlacedEnemy.h"
#include "Game/InGame/stage/MovePath.h"
#include "Game/InGame/stage/StageEnvironment.h"
#include "Game/InGame/stage/StageScenery.h"
#include "Game/InGame/stage/tests/PlacementFile.h"
#include "Game/InGame/system/InGameSystem.h"
#include "Game/testing/GameFuzzing.h"
#include "Game/testing/GameTestDomain.h"
#include "Game/testing/PoolDefinitionFile.h"
#include "Platform/tarnic/TarnicException.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/reflection/TarnicMethodInfo.h"
#include "Runtime/scripting/ManagedWrappers.h"
#include "Runtime/scripting/TextAsset.h"
#include "Runtime/serialization/PersistentManager.h"
#include "Scripting/VorlaEngine/TextAsset.h"
#include "Scripting/VorlaEngine/objects/GameObject.h"
#include "Scripting/VorlaEngine/objects/Transform.h"

namespace FuzzPlacement {

// A placement enemy that reads what the placement hands it as an enemy type would.
class ReadingEnemy final : public Game::InGame::PartsEnemy, public virtual Game::InGame::IPlacedEnemy
{
    TARNIC_CLASS(ReadingEnemy, Game::InGame::PartsEnemy)

public:
    void OnInit() override {}
    void OnRelease() override {}
    void OnActivate(int32_t) override {}
    void OnDeactivate() override {}
    bool OnUpdate(int32_t, float) override { return true; }
    bool ApplyEntry(Ref<Array<uint8_t>> data, int32_t record) override { return data[record] >= 0; }
    bool StartMovement(Ref<Array<uint8_t>>, int32_t, Ref<System::Object>) override { return true; }
    int32_t SetupGun(int32_t, bool, Ref<Array<uint8_t>> data, int32_t part, int32_t) override { return data[part]; }
};

} // namespace FuzzPlacement

TARNIC_DEFINE_CLASS(FuzzPlacement::ReadingEnemy, "GameTests", "ReadingEnemy", [](TarnicClassBuilder& b) {
    TarnicAddConstructor<FuzzPlacement::ReadingEnemy>(b);
    TARNIC_IMPLEMENTS(b, FuzzPlacement::ReadingEnemy, Game::InGame::IPlacedEnemy);
})

namespace {

using Game::InGame::InGameSystem;
using Game::InGame::StageEnvironment;
using StageTests::PlacementRecord;

void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out)
        std::fprintf(stderr, "The seed '%s' could not be written\n", path.c_str());
}

void WriteSeeds(const std::string& folder)
{
    std::vector<PlacementRecord> records(6);
    for (size_t i = 0; i < records.size(); ++i) {
        records[i].trigger = i % 2 == 0 ? 0.1f * static_cast<float>(i + 1) : 0;
        records[i].path = static_cast<int32_t>(i % 3) - 1;
        records[i].ground = static_cast<int32_t>(i % 2);
        records[i].guns = 1;
        records[i].children = i == 3 ? 2 : 0;
    }
    records[1].parts = {2, 1};
    records[4].parts = {1};
    records[2].spawn = 0;
    const std::vector<uint8_t> stage = StageTests::WritePlacement(records);
    WriteFile(folder + "/stage", stage);
    WriteFile(folder + "/empty", StageTests::WritePlacement({}));
    WriteFile(folder + "/cut-header", std::vector<uint8_t>(stage.begin(), stage.begin() + 19));
    WriteFile(folder + "/cut-record", std::vector<uint8_t>(stage.begin(), stage.end() - 100));
    std::vector<uint8_t> damaged = stage;
    StageTests::PutInt(damaged, 20 + 176, 0x7fffffff);
    WriteFile(folder + "/damaged-parts", damaged);
}

Ref<StageEnvironment> g_Env;

// The hub's controller, an enemy pool of reading enemies, an empty effect pool and a scenery
// with one air and one ground path, kept for every input.
void Prepare()
{
    InGameSystem::Statics& s = InGameSystem::GetStatics();
    s.control = TarnicNew<Game::InGame::InGameControl>();
    s.control->stageRoot = TarnicNew<VorlaEngine::GameObject>(tarnic_string_new("Stage Root"))->get_transform();
    const std::string folder = std::filesystem::temp_directory_path() /
                               ("vorla-fuzz-placement-" + std::to_string(static_cast<long>(getpid())));
    std::filesystem::create_directories(folder);
    const std::string enemies = folder + "/enemies.assets";
    const std::string effects = folder + "/effects.assets";
    CreatePersistentManager();
    GameTests::WritePoolDefinitionFile(enemies, {{4}}, FuzzPlacement::ReadingEnemy::StaticClass());
    GameTests::WritePoolDefinitionFile(effects, {{0}}, FuzzPlacement::ReadingEnemy::StaticClass());
    s.enemyPool = TarnicNew<Game::InGame::EnemyPool>();
    s.enemyPool->Create(Game::InGame::EnemyPool::kKind, GameTests::ReadPoolDefinitionFile(enemies));
    s.effectPool = TarnicNew<Game::InGame::EffectPool>();
    s.effectPool->Create(2, GameTests::ReadPoolDefinitionFile(effects));
    s.enemyPool->PrewarmRows(Array<int32_t>::New(1), 4);

    g_Env = TarnicNew<StageEnvironment>();
    s.stageEnvironment = g_Env;
    g_Env->Initialize();
    Ref<Game::InGame::StageScenery> scenery =
        TarnicNew<VorlaEngine::GameObject>(tarnic_string_new("Scenery"))->AddComponent<Game::InGame::StageScenery>();
    scenery->airPaths = Array<Ref<Game::InGame::MovePath>>::New(1);
    scenery->groundPaths = Array<Ref<Game::InGame::MovePath>>::New(1);
    g_Env->scenery = scenery;
    g_Env->stageNumber = 1;
}

void Play(const uint8_t* data, size_t size)
{
    ::TextAsset* asset =
        static_cast<::TextAsset*>(CreateObjectByClassID(49, 0, kMemLabelBaseObject, kCreateAndRegister));
    asset->SetScript(EngineString(reinterpret_cast<const char*>(data), size), false);
    Ref<VorlaEngine::TextAsset> managed(static_cast<VorlaEngine::TextAsset*>(GetManagedWrapper(asset)));
    g_Env->progress = 0;
    g_Env->SetStageData(managed->get_bytes(), tarnic_string_new("stage1_1"));
    DestroySingleObject(asset);
    g_Env->SeekStageData(false);
    for (int32_t step = 0; step <= 20; ++step) {
        g_Env->progress = static_cast<float>(step) / 20.0f;
        if (step == 12) {
            g_Env->progress = 0.3f; // a loop back
            g_Env->SeekStageData(false);
        }
        InGameSystem::GetStatics().control->clockRunning = step % 2 == 1;
        g_Env->SpawnDue();
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    StartGameFuzzing({.name = "vorla-fuzz-stage-placement"});
    if (const char* seeds = std::getenv("VORLA_FUZZ_WRITE_SEEDS"); seeds != nullptr)
        WriteSeeds(seeds);
    Prepare();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    try {
        Play(data, size);
    } catch (const TarnicExceptionWrapper&) {
        // A managed error is what a script invocation would log.
    }
    InGameSystem::GetStatics().enemyPool->DeactivateAll();
    return 0;
}
