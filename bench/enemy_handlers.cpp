// A wave of the stage's general enemies: 100 type A enemies from the enemy pool, configured
// from placement records as the spawner does (stay-and-hold, advance, approach's cruise and
// homing, a quarter each), each frame stepping their movement handler (through the class's
// handler table) and their gun timer, against a flat switch over the same fields and the
// same arithmetic on plain arrays (previous position, the handler's step, displacement,
// velocity, the position written back, the gun timer and its volleys). Both run interleaved
// per iteration. Goal: at most 1.5x.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "Game/InGame/control/InGameControl.h"
#include "Game/InGame/enemies/base/EnemyPool.h"
#include "Game/InGame/enemies/base/PartsEnemy.h"
#include "Game/InGame/enemies/parts/a/PartsEnemyTypeA.h"
#include "Game/InGame/system/DirectionTable.h"
#include "Game/InGame/system/InGameSettings.h"
#include "Game/InGame/system/InGameSystem.h"
#include "Game/framework/data/DataAsset.h"
#include "Runtime/objects/gameobject/Destruction.h"
#include "Runtime/scripting/ManagedWrappers.h"
#include "Scripting/VorlaEngine/objects/GameObject.h"
#include "Scripting/VorlaEngine/objects/ManagedAsset.h"
#include "Scripting/VorlaEngine/objects/Transform.h"
#include "bench/Interleaved.h"
#include "bench/ManagedBench.h"

namespace {

using Game::InGame::PartsEnemyTypeA;
using VorlaEngine::Vector3;

constexpr int kEnemies = 100;
constexpr float kStillStep = 1e-5f;

// A stored placement record of 184 bytes.
struct Record
{
    uint8_t bytes[PartsEnemyTypeA::kRecordSize] = {};
    template <class T> Record& Put(int32_t at, T value)
    {
        std::memcpy(bytes + at, &value, 4);
        return *this;
    }
    Ref<Array<uint8_t>> Data() const
    {
        Ref<Array<uint8_t>> data = Array<uint8_t>::New(PartsEnemyTypeA::kRecordSize);
        std::memcpy(data->Data(), bytes, sizeof(bytes));
        return data;
    }
};

// Enemy i's record: its movement type, a run far longer than the benchmark's frames, guns
// on with a 30-frame interval starting i % 30 frames in.
int32_t TypeOf(int i)
{
    static const int32_t types[] = {PartsEnemyTypeA::kStay, PartsEnemyTypeA::kAdvance, PartsEnemyTypeA::kApproach,
                                    PartsEnemyTypeA::kHoming};
    return types[i % 4];
}
Record RecordOf(int i)
{
    Record r;
    r.Put(32, static_cast<float>(i % 10) * 3 - 15).Put(36, 0.0f).Put(40, static_cast<float>(i / 10) * 4 - 20);
    r.Put(44, i % 16).Put(48, 1e7f).Put(52, 0.01f).Put(56, 1.0f).Put(60, 0);
    r.Put(64, i % 30).Put(68, 30).Put(72, TypeOf(i) == PartsEnemyTypeA::kStay ? 2 : 1).Put(76, 2000000000);
    r.Put(108, 1.0f).Put(112, 1.0f).Put(120, 16).Put(136, TypeOf(i)).Put(160, 1);
    return r;
}

// The flat form: the same numbers on plain arrays, the handler chosen by a switch.
struct FlatEnemies
{
    std::vector<int32_t> type, step, volleys, flags;
    std::vector<float> timer, duration, stayTime, speed, gunTimer, gunInterval;
    std::vector<Vector3> position, previous, displacement, velocity, from, to, facing, written;
};

__attribute__((noinline)) void FlatFrame(FlatEnemies& f, int count, float dt)
{
    for (int i = 0; i < count; ++i) {
        f.previous[i] = f.position[i];
        switch (f.type[i]) {
        case PartsEnemyTypeA::kStay:
            if (f.step[i] == 2) {
                f.timer[i] += dt;
                if (f.timer[i] >= f.stayTime[i])
                    f.step[i] = 3;
            }
            break;
        case PartsEnemyTypeA::kAdvance:
        case PartsEnemyTypeA::kApproach:
            f.timer[i] += dt;
            if (f.timer[i] < f.duration[i]) {
                const float t = f.timer[i] / f.duration[i];
                const Vector3 a = f.from[i], b = f.to[i];
                f.position[i] = Vector3(a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t);
            } else {
                f.position[i] = f.to[i];
                f.step[i] = 4;
            }
            break;
        case PartsEnemyTypeA::kHoming:
            f.position[i] = f.position[i] + f.facing[i] * f.speed[i] * dt;
            break;
        default:
            break;
        }
        f.displacement[i] = f.position[i] - f.previous[i];
        f.velocity[i] = dt > kStillStep ? f.displacement[i] / dt : Vector3(0, 0, 0);
        f.written[i] = f.position[i];
        if ((f.flags[i] & PartsEnemyTypeA::kVolleysSuppressed) > 0)
            continue;
        f.gunTimer[i] -= dt;
        if (f.gunTimer[i] > kStillStep)
            continue;
        f.volleys[i] += 1;
        f.gunTimer[i] =
            f.gunInterval[i] > 0 ? f.gunInterval[i] + std::fmod(f.gunTimer[i], f.gunInterval[i]) : -f.gunTimer[i];
    }
}

void TypeAStepsAgainstAFlatSwitch(benchmark::State& state)
{
    if (!BenchManaged::StartDomain("vorla-bench-enemies")) {
        state.SkipWithError("the managed domain did not start");
        return;
    }
    Game::InGame::InGameSystem::Statics& hub = Game::InGame::InGameSystem::GetStatics();
    hub.settings = VorlaEngine::ManagedAsset::CreateInstance<Game::InGame::InGameSettings>();
    hub.control = TarnicNew<Game::InGame::InGameControl>();
    // The prefab: a field enemy (layer 11) with its main sprite child.
    Ref<VorlaEngine::GameObject> prefab = TarnicNew<VorlaEngine::GameObject>(tarnic_string_new("TypeA"));
    prefab->set_layer(Game::InGame::PartsEnemy::kFieldLayer);
    prefab->AddComponent<PartsEnemyTypeA>();
    prefab->SetActive(false);
    Ref<Game::DataAsset> definition = VorlaEngine::ManagedAsset::CreateInstance<Game::DataAsset>();
    definition->m_Entries = Array<Ref<Game::DataAsset::Entry>>::New(1);
    definition->m_Entries[0] = TarnicNew<Game::DataAsset::Entry>(tarnic_string_new("typeA"), prefab, kEnemies);
    Ref<Game::InGame::EnemyPool> pool = TarnicNew<Game::InGame::EnemyPool>();
    pool->Create(Game::InGame::EnemyPool::kKind, definition);
    hub.enemyPool = pool;

    std::vector<Ref<PartsEnemyTypeA>> enemies;
    FlatEnemies flat;
    for (int i = 0; i < kEnemies; ++i) {
        Ref<Game::Actor> actor;
        if (!pool->Spawn(0, actor, 0, 0, 0)) {
            state.SkipWithError("the pool gave fewer enemies than asked");
            return;
        }
        Ref<PartsEnemyTypeA> enemy(static_cast<PartsEnemyTypeA*>(actor.Get()));
        Ref<Array<uint8_t>> data = RecordOf(i).Data();
        if (!enemy->ApplyEntry(data, 0) || !enemy->StartMovement(data, 0, nullptr)) {
            state.SkipWithError("an enemy refused its record");
            return;
        }
        // Each handler's first frame (set-up), so both sides start in the steady step.
        enemy->StepMovement(PartsEnemyTypeA::kFrame);
        enemies.push_back(enemy);
        flat.type.push_back(enemy->movementType);
        flat.step.push_back(enemy->step);
        flat.volleys.push_back(enemy->volleys);
        flat.flags.push_back(enemy->StateFlags);
        flat.timer.push_back(enemy->timer);
        flat.duration.push_back(enemy->duration);
        flat.stayTime.push_back(enemy->stayTime);
        flat.speed.push_back(enemy->speed);
        flat.gunTimer.push_back(enemy->gunTimer);
        flat.gunInterval.push_back(enemy->gunInterval);
        flat.position.push_back(enemy->position);
        flat.previous.push_back(enemy->previousPosition);
        flat.displacement.push_back(enemy->displacement);
        flat.velocity.push_back(enemy->velocity);
        flat.from.push_back(enemy->waypoints[0]);
        flat.to.push_back(enemy->waypoints[enemy->movementType == PartsEnemyTypeA::kApproach ? 1 : 2]);
        flat.facing.push_back(enemy->facing);
        flat.written.push_back(enemy->position);
    }
    const float dt = PartsEnemyTypeA::kFrame;
    BenchInterleaved::Run(
        state, "type A handlers + gun timers vs flat switch x" + std::to_string(kEnemies),
        [&] {
            for (const Ref<PartsEnemyTypeA>& enemy : enemies) {
                enemy->StepMovement(dt);
                enemy->UpdateGunTimer(dt);
            }
        },
        [&] { FlatFrame(flat, kEnemies, dt); });
    state.SetItemsProcessed(state.iterations() * kEnemies * 2);
    // Both sides did the same steps: the same volleys, and every enemy still in its step.
    for (int i = 0; i < kEnemies; ++i) {
        if (enemies[i]->step != flat.step[i] || enemies[i]->volleys != flat.volleys[i] || !enemies[i]->IsActive()) {
            state.SkipWithError("an enemy left its steady step during the run");
            break;
        }
    }
    if (pool->GetActiveCount() != kEnemies)
        state.SkipWithError("enemies left the pool during the run");
    pool->Destroy();
    enemies.clear();
    hub = Game::InGame::InGameSystem::Statics{};
    DestroyObjectImmediate(static_cast<::Object*>(ManagedObjectGetNativePtr(prefab.Get())));
    DestroyObjectImmediate(static_cast<::Object*>(ManagedObjectGetNativePtr(definition.Get())));
}
BENCHMARK(TypeAStepsAgainstAFlatSwitch)->Unit(benchmark::kMicrosecond);

} // namespace
