// Feeds damaged stage bytes as one part entry (a turret's 16-byte settings) with its 140-byte
// fire patterns to a type A enemy taken from its enemy pool: the enemy applies a placement
// record, sets up its gun from the bytes, and the pool ticks it 60 frames in every movement
// state, its turret updating and its patterns timing their shots (an input may log; nothing
// may crash or hang). The enemy is returned to its pool after each input.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "Game/InGame/control/InGameControl.h"
#include "Game/InGame/enemies/base/EnemyPart.h"
#include "Game/InGame/enemies/base/EnemyPool.h"
#include "Game/InGame/enemies/guns/GunPortPattern.h"
#include "Game/InGame/enemies/guns/GunPortTurret.h"
#include "Game/InGame/enemies/parts/a/PartsEnemyTypeA.h"
#include "Game/InGame/system/InGameSystem.h"
#include "Game/framework/data/DataAsset.h"
#include "Game/testing/GameFuzzing.h"
#include "Game/testing/GameTestDomain.h"
#include "Platform/tarnic/TarnicGC.h"
#include "Scripting/VorlaEngine/objects/GameObject.h"
#include "Scripting/VorlaEngine/objects/Transform.h"
#include "Scripting/VorlaEngine/rendering/Camera.h"
#include "Scripting/VorlaEngine/rendering/Sprite.h"
#include "Scripting/VorlaEngine/rendering/SpriteRenderer.h"

namespace {

using Game::InGame::PartsEnemyTypeA;
using VorlaEngine::GameObject;
using VorlaEngine::Vector3;

TarnicGCHandle gPool;

Ref<GameObject> Object(const char* name, const Ref<GameObject>& parent)
{
    Ref<GameObject> object = TarnicNew<GameObject>(tarnic_string_new(name));
    object->set_layer(Game::InGame::PartsEnemy::kFieldLayer);
    if (parent)
        object->get_transform()->SetParent(parent->get_transform(), false);
    return object;
}

// A field enemy with one part and a turret of two port groups (1 and 3 points).
Ref<GameObject> MakePrefab()
{
    Ref<GameObject> root = Object("TypeA", nullptr);
    Ref<GameObject> part = Object("Part", root);
    Ref<GameObject> main = Object("Main", part);
    part->AddComponent<Game::InGame::EnemyPart>();
    Ref<VorlaEngine::SpriteRenderer> sprite = main->AddComponent<VorlaEngine::SpriteRenderer>();
    Ref<Game::InGame::GunPortTurret> turret = main->AddComponent<Game::InGame::GunPortTurret>();
    turret->directionSprites = Array<Ref<VorlaEngine::Sprite>>::New(16);
    turret->barrelOffset = Vector3(0, -20, 0);
    turret->portGroups = Array<Ref<Game::InGame::GUN_PORT>>::New(2);
    for (int32_t g = 0; g < 2; ++g) {
        turret->portGroups[g] = TarnicNew<Game::InGame::GUN_PORT>();
        turret->portGroups[g]->points = Array<Vector3>::New(g == 0 ? 1 : 3);
        for (int32_t i = 0; i < turret->portGroups[g]->points->GetLength(); ++i)
            turret->portGroups[g]->points[i] = Vector3(10.0f * i - 10, 0, 0);
    }
    root->AddComponent<PartsEnemyTypeA>()->mainSprite = sprite;
    root->SetActive(false);
    return root;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    StartGameFuzzing({.name = "vorla-fuzz-gun-port-patterns"});
    Ref<Game::InGame::InGameControl> control = TarnicNew<Game::InGame::InGameControl>();
    Ref<GameObject> cameraObject = Object("Field", nullptr);
    control->fieldCamera = cameraObject->AddComponent<VorlaEngine::Camera>();
    control->fieldCamera->set_orthographic(true);
    cameraObject->get_transform()->set_position(Vector3(0, 0, 10));
    Game::InGame::InGameSystem::GetStatics().control = control;

    Ref<Game::DataAsset> definition = VorlaEngine::ManagedAsset::CreateInstance<Game::DataAsset>();
    definition->m_Entries = Array<Ref<Game::DataAsset::Entry>>::New(1);
    definition->m_Entries[0] = TarnicNew<Game::DataAsset::Entry>(tarnic_string_new("typeA"), MakePrefab(), 1);
    Ref<Game::InGame::EnemyPool> pool = TarnicNew<Game::InGame::EnemyPool>();
    pool->Create(Game::InGame::EnemyPool::kKind, definition);
    Game::InGame::InGameSystem::GetStatics().enemyPool = pool;
    gPool = tarnic_gchandle_new_pinned(pool.Get());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 1 << 16)
        return 0;
    auto* pool = static_cast<Game::InGame::EnemyPool*>(tarnic_gchandle_get_target(gPool));
    Ref<Game::Actor> actor;
    if (!pool->Spawn(0, actor, 0, 0, 0))
        return 0;
    PartsEnemyTypeA& enemy = *static_cast<PartsEnemyTypeA*>(actor.Get());
    // A record with the guns on and the first volley due at once.
    Ref<Array<uint8_t>> record = Array<uint8_t>::New(PartsEnemyTypeA::kRecordSize);
    const int32_t on = 1;
    std::memcpy(record->Data() + 160, &on, 4);
    enemy.ApplyEntry(record, 0);
    enemy.StartMovement(record, 0, nullptr);
    Ref<Array<uint8_t>> bytes = Array<uint8_t>::New(static_cast<int32_t>(size));
    if (size > 0)
        std::memcpy(bytes->Data(), data, size);
    enemy.SetupGun(0, true, bytes, 0);
    for (int32_t frame = 0; frame < 60; ++frame) {
        enemy.SetState(1 << (frame / 20));
        pool->TickAll(PartsEnemyTypeA::kFrame);
    }
    actor->Kill();
    pool->TickAll(PartsEnemyTypeA::kFrame);
    return 0;
}
