// Fixture of the bosses: the in-game control with its rig and cameras and the root manager
// (ControlTests::Control), the hub's enemy pool over a boss prefab made here, a bullet pool of
// bullets and shootable shots
// (row 4) over a published projectile table, the collision system, a HUD with its boss gauge,
// and a level script that ticks the enemy pool and the bullet pool every frame of the player
// loop while the control is still at its stage start (once the stage has ended the control runs
// the world's update itself, the HUD's with it: a test that gets there takes this HUD, which
// has only its boss gauge and gauge ring, out of the hub first).
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "Game/InGame/collision/CollisionSystem.h"
#include "Game/InGame/collision/HitBoxSet.h"
#include "Game/InGame/control/tests/ControlFixture.h"
#include "Game/InGame/effects/DisplayPool.h"
#include "Game/InGame/effects/EffectPool.h"
#include "Game/InGame/enemies/base/EnemyPart.h"
#include "Game/InGame/enemies/base/EnemyPool.h"
#include "Game/InGame/enemies/base/tests/ShooterFixture.h"
#include "Game/InGame/hud/HudMeter.h"
#include "Game/InGame/hud/InGameHud.h"
#include "Game/InGame/hud/RotatingGaugeRing.h"
#include "Game/InGame/player/Player.h"
#include "Game/InGame/projectiles/Bullet.h"
#include "Game/InGame/projectiles/BulletPool.h"
#include "Game/InGame/projectiles/BulletTable.h"
#include "Game/InGame/projectiles/Shot.h"
#include "Game/InGame/system/InGameSettings.h"
#include "Game/InGame/system/InGameSystem.h"
#include "Game/framework/data/DataAsset.h"
#include "Game/testing/FieldCraft.h"
#include "Game/testing/PoolDefinitionFile.h"
#include "Game/testing/PoolObjects.h"
#include "Runtime/testing/LogCapture.h"
#include "Scripting/VorlaEngine/rendering/Sprite.h"

namespace BossTests {

using Game::InGame::InGameControl;
using Game::InGame::InGameSystem;
using VorlaEngine::GameObject;
using VorlaEngine::Vector3;

// The world's update of the hub while the control is at its stage start.
class WorldDriver final : public VorlaEngine::ScriptBehaviour
{
    TARNIC_CLASS(WorldDriver, VorlaEngine::ScriptBehaviour)

public:
    void Update()
    {
        if (g_BeforeTick)
            g_BeforeTick();
        InGameSystem::Statics& s = InGameSystem::GetStatics();
        // The game's step, as the control hands it to the world.
        Ref<Game::GameManager> manager = Game::GameManager::GetStatics().instance;
        const float dt = manager ? manager->m_ScaledFrameTime : VorlaEngine::Time::get_deltaTime();
        if (s.control && s.control->state == InGameControl::kStageStart) {
            if (s.enemyPool)
                s.enemyPool->TickAll(dt);
            if (s.projectilePool) {
                s.projectilePool->MarkTick();
                s.projectilePool->TickAll(dt);
            }
        }
        if (g_Hook)
            g_Hook();
    }
    static inline std::function<void()> g_BeforeTick;
    static inline std::function<void()> g_Hook;
};

class BossTest : public ControlTests::Control
{
protected:
    void SetUp() override
    {
        Control::SetUp();
        InGameSystem::Statics& s = InGameSystem::GetStatics();
        s.settings = VorlaEngine::ManagedAsset::CreateInstance<Game::InGame::InGameSettings>();
        s.collisionSystem = TarnicNew<Game::InGame::CollisionSystem>();
        s.collisionSystem->Setup();
        m_Control->state = InGameControl::kStageStart;
        m_Driver->get_gameObject()->AddComponent<WorldDriver>();
        MakeProjectiles();
        // The HUD with its boss gauge.
        Ref<GameObject> hud = Object("Hud", nullptr);
        m_Hud = hud->AddComponent<Game::InGame::InGameHud>();
        m_Gauge = Object("Boss Gauge", hud)->AddComponent<Game::InGame::HudMeter>();
        m_Hud->m_BossGauge = m_Gauge;
        m_Hud->m_GaugeRing = Object("Ring", hud)->AddComponent<Game::InGame::RotatingGaugeRing>();
        s.hud = m_Hud;
    }
    void TearDown() override
    {
        WorldDriver::g_Hook = nullptr;
        WorldDriver::g_BeforeTick = nullptr;
        Game::InGame::BulletTable::GetStatics().instance = nullptr;
        DestroyPool(m_Enemies);
        DestroyPool(m_Projectiles);
        m_Enemies = nullptr;
        m_Projectiles = nullptr;
        m_Hud = nullptr;
        m_Gauge = nullptr;
        Control::TearDown();
    }
    template <class P> void DestroyPool(const Ref<P>& pool) { GameTests::DestroyPoolObjects(pool.Get()); }
    void MakeProjectiles()
    {
        const std::string path = m_Folder / "boss-projectiles.assets";
        PublishTable();
        ASSERT_TRUE(GameTests::WritePoolDefinitionFile(path, {{512}, {8}, {0}, {0}, {32}},
                                                       Game::InGame::Bullet::StaticClass()));
        m_Paths.push_back(path);
        m_Projectiles = TarnicNew<Game::InGame::BulletPool>();
        m_Projectiles->Create(Game::InGame::BulletPool::kKind, GameTests::ReadPoolDefinitionFile(path));
        Ref<GameObject> orb = Object("Orb", nullptr);
        orb->AddComponent<Game::InGame::Shot>();
        m_Projectiles->m_Rows[4].Prefab = orb;
        InGameSystem::GetStatics().projectilePool = m_Projectiles;
    }
    // A projectile table of 30 rows, each one frame of radius 4.
    void PublishTable()
    {
        LogCapture log; // the component's own Awake at AddComponent finds no rows
        Ref<GameObject> holder = Object("Projectile Table", nullptr);
        Ref<Game::InGame::BulletTable> table = holder->AddComponent<Game::InGame::BulletTable>();
        for (int32_t i = 0; i < 30; ++i) {
            Ref<Game::InGame::BulletTable::DefinitionEntry> entry =
                TarnicNew<Game::InGame::BulletTable::DefinitionEntry>();
            Ref<Game::InGame::BulletDef> def = TarnicNew<Game::InGame::BulletDef>();
            def->radius = 4;
            entry->definition = def;
            entry->sprites = Array<Ref<VorlaEngine::Sprite>>::New(1);
            table->definitionEntries->Add(entry);
        }
        for (int32_t i = 0; i < 5; ++i) {
            Ref<Game::InGame::BulletTable::VanishEntry> entry = TarnicNew<Game::InGame::BulletTable::VanishEntry>();
            entry->sprites = Array<Ref<VorlaEngine::Sprite>>::New(2);
            table->vanishEntries->Add(entry);
        }
        table->Awake();
    }
    Ref<GameObject> Object(const char* name, Ref<GameObject> parent, Vector3 at = Vector3(0, 0, 0))
    {
        Ref<GameObject> object = TarnicNew<GameObject>(tarnic_string_new(name));
        if (parent)
            object->get_transform()->SetParent(parent->get_transform(), false);
        else
            m_Roots.push_back(object->GetInstanceID());
        object->get_transform()->set_localPosition(at);
        return object;
    }
    // A craft in the player manager's slot 0, seen at screen point (x, y): it stands on the
    // field plane as in play. Its caches are set as its pool's Init would; `init` runs its
    // OnInit too (its state handlers).
    Ref<Game::InGame::Player> PlaceCraftSeenAt(float x, float y, bool init = false)
    {
        Ref<GameObject> object = Object("Craft", nullptr);
        Ref<Game::InGame::Player> craft = object->AddComponent<Game::InGame::Player>();
        craft->m_CachedGameObject = object;
        craft->m_CachedTransform = object->get_transform();
        if (init)
            craft->OnInit();
        const Vector3 at = GameTests::FieldPointSeenAt(m_Control->fieldCamera, x, y);
        craft->SetPosition(at.x, at.y, at.z);
        Ref<Game::InGame::PlayerManager>& players = InGameSystem::GetStatics().playerManager;
        if (!players)
            players = TarnicNew<Game::InGame::PlayerManager>();
        players->m_SlotActive[0] = true;
        players->m_CurrentPlayers[0] = craft;
        return craft;
    }
    // A part (its hit points the owner's) with one circle hit box of `radius`.
    Ref<Game::InGame::EnemyPart> Part(const char* name, Ref<GameObject> parent, Vector3 at, float radius)
    {
        Ref<GameObject> object = Object(name, parent, at);
        Ref<Game::HitBoxSet> boxes = object->AddComponent<Game::HitBoxSet>();
        boxes->m_HitBoxes = Array<Game::HitBox>::New(1);
        boxes->m_HitBoxes[0].radius = radius;
        Ref<Game::InGame::EnemyPart> part = object->AddComponent<Game::InGame::EnemyPart>();
        part->damageable = true;
        part->hitPointsFromOwner = true;
        return part;
    }
    // The enemy pool (the hub's slot 7) with `prefab` as its only row.
    void MakeEnemyPool(Ref<GameObject> prefab, int32_t count = 1)
    {
        prefab->SetActive(false);
        Ref<Game::DataAsset> definition = VorlaEngine::ManagedAsset::CreateInstance<Game::DataAsset>();
        definition->m_Entries = Array<Ref<Game::DataAsset::Entry>>::New(1);
        definition->m_Entries[0] = TarnicNew<Game::DataAsset::Entry>(tarnic_string_new("boss"), prefab, count);
        m_Enemies = TarnicNew<Game::InGame::EnemyPool>();
        m_Enemies->Create(Game::InGame::EnemyPool::kKind, definition);
        InGameSystem::GetStatics().enemyPool = m_Enemies;
    }
    template <class T> Ref<T> SpawnBoss()
    {
        Ref<Game::Actor> actor;
        EXPECT_TRUE(m_Enemies->Spawn(0, actor, 0, 0, 0));
        return Ref<T>(dynamic_cast<T*>(actor.Get()));
    }

    Ref<Game::InGame::EnemyPool> m_Enemies;
    Ref<Game::InGame::BulletPool> m_Projectiles;
    Ref<Game::InGame::InGameHud> m_Hud;
    Ref<Game::InGame::HudMeter> m_Gauge;
};

} // namespace BossTests
