// Fixture for the stage enemies: the attack-pattern fixture's bullet pool, projectile table,
// collision system and field camera (also the world camera the stage part bits choose), an
// effect pool of stand-in actors in rows 0-7 that takes the enemies' blasts, a stage
// environment whose wait a defeat ends, and the hub's enemy pool over one prefab (enemy ->
// part with a hit box -> whatever the test adds), ticked by the pool every frame of the
// player loop.
#pragma once

#include <functional>
#include <string>

#include "Game/InGame/collision/HitBoxSet.h"
#include "Game/InGame/effects/EffectPool.h"
#include "Game/InGame/enemies/base/EnemyPart.h"
#include "Game/InGame/enemies/base/EnemyPool.h"
#include "Game/InGame/enemies/base/PartsEnemy.h"
#include "Game/InGame/enemies/tests/PatternFixture.h"
#include "Game/InGame/stage/StageEnvironment.h"
#include "Game/framework/data/DataAsset.h"
#include "Scripting/VorlaEngine/math/Random.h"
#include "Scripting/VorlaEngine/rendering/SpriteRenderer.h"

namespace StageEnemyTests {

using VorlaEngine::GameObject;
using VorlaEngine::Vector3;

class StageEnemyTest : public PatternTests::PatternTest
{
protected:
    void SetUp() override
    {
        PatternTest::SetUp();
        MakePool(8, 0);
        VorlaEngine::Random::InitState(2255);
        const std::string path = m_Folder / "effects.assets";
        ASSERT_TRUE(GameTests::WritePoolDefinitionFile(path, {{4}, {4}, {4}, {4}, {4}, {4}, {4}, {4}},
                                                       Game::InGame::Bullet::StaticClass()));
        m_Paths.push_back(path);
        m_Effects = TarnicNew<Game::InGame::EffectPool>();
        m_Effects->Create(2, GameTests::ReadPoolDefinitionFile(path));
        Statics().effectPool = m_Effects;
        m_Stage = TarnicNew<Game::InGame::StageEnvironment>();
        Statics().stageEnvironment = m_Stage;
        Statics().control->backgroundCamera = Statics().control->fieldCamera;
    }
    void TearDown() override
    {
        PatternTests::g_FrameHook = nullptr;
        DestroyRows(m_Enemies.Get());
        DestroyRows(m_Effects.Get());
        m_Enemies = nullptr;
        m_Effects = nullptr;
        m_Stage = nullptr;
        PatternTest::TearDown();
    }
    template <class P> void DestroyRows(P* pool) { GameTests::DestroyPoolObjects(pool); }
    Ref<GameObject> Object(const char* name, Ref<GameObject> parent)
    {
        Ref<GameObject> object = TarnicNew<GameObject>(tarnic_string_new(name));
        object->set_layer(Game::InGame::PartsEnemy::kFieldLayer);
        if (parent)
            object->get_transform()->SetParent(parent->get_transform(), false);
        else
            m_Roots.push_back(object->GetInstanceID());
        return object;
    }
    // The enemy pool over a prefab of T with one part; `build`(enemy, part) adds the rest.
    template <class T> void MakeEnemies(std::function<void(T&, Ref<GameObject>)> build)
    {
        Ref<GameObject> prefab = Object("Enemy", nullptr);
        Ref<GameObject> part = Object("Part", prefab);
        part->AddComponent<VorlaEngine::SpriteRenderer>();
        part->AddComponent<Game::InGame::EnemyPart>();
        Ref<Game::HitBoxSet> boxes = part->AddComponent<Game::HitBoxSet>();
        boxes->m_HitBoxes = Array<Game::HitBox>::New(1);
        boxes->m_HitBoxes[0] = Game::HitBox{0, 20, VorlaEngine::Vector2(0, 0), Vector3(0, 0, 0), 0};
        Ref<T> enemy = prefab->AddComponent<T>();
        build(*enemy, part);
        prefab->SetActive(false);
        Ref<Game::DataAsset> definition = VorlaEngine::ManagedAsset::CreateInstance<Game::DataAsset>();
        definition->m_Entries = Array<Ref<Game::DataAsset::Entry>>::New(1);
        definition->m_Entries[0] = TarnicNew<Game::DataAsset::Entry>(tarnic_string_new("enemy"), prefab, 1);
        m_Enemies = TarnicNew<Game::InGame::EnemyPool>();
        m_Enemies->Create(Game::InGame::EnemyPool::kKind, definition);
        Statics().enemyPool = m_Enemies;
        PatternTests::g_FrameHook = [this](float dt) { m_Enemies->TickAll(dt); };
    }
    template <class T> Ref<T> Spawn()
    {
        Ref<Game::Actor> actor;
        EXPECT_TRUE(m_Enemies->Spawn(0, actor, 0, 0, 0));
        return Ref<T>(static_cast<T*>(actor.Get()));
    }

    Ref<Game::InGame::EnemyPool> m_Enemies;
    Ref<Game::InGame::EffectPool> m_Effects;
    Ref<Game::InGame::StageEnvironment> m_Stage;
};

} // namespace StageEnemyTests
