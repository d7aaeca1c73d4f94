// A frame of play's bullets: the bullet pool's tick over N live hostile bullets of the
// projectile table (animation, motion, field edge, collider centre) followed by the
// collision pass sweeping the craft's two hit boxes against the current half of the enemy
// bullets, against a flat loop of the same arithmetic on plain arrays (the same frame
// counters, motion, edge test and circle-against-box rejection, the halves alternating).
// Both run interleaved per iteration. Goal: at most 1.3x at 2,000 bullets.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "Game/InGame/collision/CollisionSystem.h"
#include "Game/InGame/control/InGameControl.h"
#include "Game/InGame/projectiles/Bullet.h"
#include "Game/InGame/projectiles/BulletPool.h"
#include "Game/InGame/projectiles/BulletTable.h"
#include "Game/InGame/system/InGameSystem.h"
#include "Platform/tarnic/TarnicMetadata.h"
#include "Runtime/foundation/startup/InitCleanupCallbacks.h"
#include "Runtime/objects/gameobject/ComponentAdding.h"
#include "Runtime/objects/gameobject/Destruction.h"
#include "Runtime/objects/gameobject/GameObject.h"
#include "Runtime/objects/managers/ManagerContext.h"
#include "Runtime/player/EngineInitialization.h"
#include "Runtime/scripting/ManagedWrappers.h"
#include "Runtime/scripting/ScriptingBridge.h"
#include "Runtime/scripting/ScriptingManager.h"
#include "Runtime/scripting/behaviour/ScriptBehaviour.h"
#include "Runtime/scripting/bindings/RegisterAllInternalCalls.h"
#include "Runtime/scripting/managed/ManagedRuntime.h"
#include "Scripting/VorlaEngine/rendering/Sprite.h"
#include "bench/FlatBullets.h"
#include "bench/Interleaved.h"

namespace {

using BenchFlat::FlatBox;
using BenchFlat::FlatBullets;
using BenchFlat::FlatFrame;
using Game::InGame::Bullet;
using Game::InGame::BulletDef;
using Game::InGame::BulletPool;
using Game::InGame::BulletTable;
using Game::InGame::CollisionSystem;
using Game::InGame::InGameSystem;

bool Setup()
{
    static const bool done = [] {
        ExecuteInitCallbacks();
        InitializeEngine();
        namespace fs = std::filesystem;
        const fs::path data = fs::temp_directory_path() / ("vorla-bench-bullets-" + std::to_string(getpid()));
        fs::create_directories(data / "Managed" / "Metadata");
        std::string error;
        const bool written =
            tarnic_metadata_write_file((data / "Managed" / "Metadata" / "global-metadata.dat").c_str(), &error);
        const bool started = written && ManagedRuntimeInitDomain(data.c_str(), &RegisterAllInternalCalls);
        fs::remove_all(data);
        if (!started)
            return false;
        InstallScriptingBridge();
        auto* manager = static_cast<ScriptAssemblyManager*>(
            CreateObjectByClassID(ScriptAssemblyManager::kClassID, 0, kMemLabelBaseObject, kCreateAndRegister));
        SetManagerInContext(ManagerContext::kScriptAssemblyManager, manager);
        manager->AwakeAfterLoad(0);
        return true;
    }();
    return done;
}

// Row i of the table: a circle of radius 4 + i % 11, held i % 4 frames, two frames.
constexpr int32_t kRowsUsed = 20;
float RowRadius(int32_t row)
{
    return 4.0f + static_cast<float>(row % 11);
}
int32_t RowHold(int32_t row)
{
    return row % 4;
}

// The component's own Awake, at AddComponent, finds no rows and logs so; the filled table's
// Awake then publishes it.
Ref<BulletTable> PublishTable(GameObject* holder)
{
    auto* behaviour = static_cast<::ScriptBehaviour*>(AddComponent(*holder, 114, BulletTable::StaticClass(), nullptr));
    Ref<BulletTable> table(static_cast<BulletTable*>(behaviour->GetInstance()));
    for (int32_t i = 0; i < BulletTable::kRowCount; ++i) {
        Ref<BulletTable::DefinitionEntry> entry = TarnicNew<BulletTable::DefinitionEntry>();
        entry->definition = TarnicNew<BulletDef>();
        entry->definition->radius = RowRadius(i);
        entry->definition->frameTicks = RowHold(i);
        entry->sprites = Array<Ref<VorlaEngine::Sprite>>::New(2);
        table->definitionEntries->Add(entry);
    }
    for (int32_t i = 0; i < BulletTable::kVanishCount; ++i) {
        Ref<BulletTable::VanishEntry> entry = TarnicNew<BulletTable::VanishEntry>();
        entry->sprites = Array<Ref<VorlaEngine::Sprite>>::New(4);
        table->vanishEntries->Add(entry);
    }
    table->Awake();
    return table;
}

void PoolAndCollisionAgainstAFlatLoop(benchmark::State& state)
{
    if (!Setup()) {
        state.SkipWithError("the managed domain did not start");
        return;
    }
    const int count = static_cast<int>(state.range(0));
    constexpr int kOwners = 3; // the firing owner and the two hit boxes' owners
    GameObject* prefab = CreateGameObjectWithTransform("Bullet");
    AddComponent(*prefab, 114, Bullet::StaticClass(), nullptr);
    GameObject* tableHolder = CreateGameObjectWithTransform("Bullet Table");
    Ref<BulletTable> table = PublishTable(tableHolder);
    Ref<Game::DataAsset> definition = static_cast<Game::DataAsset*>(
        CreateManagedAssetFromType(ManagedClassGetSystemType(Game::DataAsset::StaticClass()), false));
    definition->m_Entries = Array<Ref<Game::DataAsset::Entry>>::New(2);
    auto* prefabObject = static_cast<VorlaEngine::Object*>(GetManagedWrapper(prefab));
    definition->m_Entries[0] = TarnicNew<Game::DataAsset::Entry>(nullptr, prefabObject, count);
    definition->m_Entries[1] = TarnicNew<Game::DataAsset::Entry>(nullptr, prefabObject, kOwners);
    Ref<BulletPool> pool = TarnicNew<BulletPool>();
    pool->Create(BulletPool::kKind, definition);
    pool->Prewarm(std::max(count, kOwners));
    InGameSystem::Statics& hub = InGameSystem::GetStatics();
    hub.collisionSystem = TarnicNew<CollisionSystem>();
    hub.collisionSystem->Setup();
    hub.control = TarnicNew<Game::InGame::InGameControl>();
    hub.projectilePool = pool;

    // The owners, and the craft's two boxes at the bottom of the field, clear of the bullets.
    Ref<Game::Actor> owners[kOwners];
    for (Ref<Game::Actor>& owner : owners)
        pool->Spawn(1, owner, 0, -500, 0);
    const FlatBox boxes[2] = {{0, -500, 4, 4, std::sqrt(32.0f)}, {0, -490, 20, 12, std::sqrt(20.0f * 20 + 12 * 12)}};
    for (int k = 0; k < 2; ++k) {
        Ref<Game::InGame::Collider> box =
            hub.collisionSystem->Register(0, static_cast<Bullet*>(owners[k + 1].Get()), nullptr, 0);
        box->SetBox(boxes[k].halfWidth * 2, boxes[k].halfHeight * 2, 0);
        box->m_Centre = VorlaEngine::Vector3(boxes[k].x, boxes[k].y, 0);
    }

    // The bullets on a grid over the upper field, drifting slowly so none leaves it.
    FlatBullets flat;
    for (int i = 0; i < count; ++i) {
        const float x = -400.0f + static_cast<float>((i * 37) % 800);
        const float y = -300.0f + static_cast<float>((i * 53) % 850);
        const float angle = static_cast<float>(i % 360) * 0.0174533f;
        VorlaEngine::Vector3 direction(std::cos(angle), std::sin(angle), 0);
        Ref<Game::Actor> item;
        if (!pool->Spawn(0, item, x, y, 0) ||
            !static_cast<Bullet*>(item.Get())
                 ->Init(owners[0], i % kRowsUsed, direction, false, false, 0.01f, 0.0f, 0.0f)) {
            state.SkipWithError("the pool gave fewer bullets than asked");
            return;
        }
        flat.x.push_back(x);
        flat.y.push_back(y);
        flat.dx.push_back(direction.x);
        flat.dy.push_back(direction.y);
        flat.speed.push_back(0.01f);
        flat.acceleration.push_back(0.0f);
        flat.vx.push_back(0);
        flat.vy.push_back(0);
        flat.radius.push_back(RowRadius(i % kRowsUsed));
        flat.tick.push_back(0);
        flat.hold.push_back(RowHold(i % kRowsUsed));
        flat.frame.push_back(0);
        flat.frames.push_back(2);
        flat.half.push_back(i % 2);
    }
    const float dt = 1.0f / 60.0f;
    int flatHalf = 0;
    BenchInterleaved::Run(
        state, "bullet pool tick + collision pass vs flat arrays x" + std::to_string(count),
        [&] {
            pool->MarkTick();
            pool->TickAll(dt);
            hub.collisionSystem->Update(dt);
        },
        [&] {
            benchmark::DoNotOptimize(FlatFrame(flat, boxes, 2, flatHalf, dt));
            flatHalf ^= 1;
        });
    state.SetItemsProcessed(state.iterations() * count * 2);
    if (pool->ActiveCountInRow(0) != count)
        state.SkipWithError("bullets left the pool during the run");
    pool->Destroy();
    hub = InGameSystem::Statics{};
    table = nullptr;
    BulletTable::GetStatics().instance = nullptr;
    DestroyObjectImmediate(tableHolder);
    DestroyObjectImmediate(prefab);
    if (::Object* asset = static_cast<::Object*>(ManagedObjectGetNativePtr(definition.Get())))
        DestroyObjectImmediate(asset);
}
BENCHMARK(PoolAndCollisionAgainstAFlatLoop)->Arg(2000)->Unit(benchmark::kMicrosecond);

} // namespace
