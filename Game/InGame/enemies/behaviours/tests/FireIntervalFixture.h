// Fixture for the behaviours begun at an enemy's fire interval: the attack-pattern fixture's
// real bullet pool, projectile table and field camera, plus the hub's enemy pool over a
// type A prefab (enemy -> part -> the behaviour's object) configured from a placement
// record. The part begins its behaviours when the record is applied; the enemy's gun timer,
// which runs only while no part is busy, begins them again after the record's first delay
// and then at its interval (both far off unless a test asks). Each frame of the player loop runs the play step's pool
// order (bullet tick marked, the enemy pool's tick, the bullet pool's tick) and then notes
// every bullet that started since the last frame: its row, generation, mover and fade, so
// that a test can follow the families a splitting bullet makes.
#pragma once

#include <cstring>
#include <limits>
#include <map>
#include <vector>

#include "Game/InGame/enemies/base/EnemyPart.h"
#include "Game/InGame/enemies/base/EnemyPool.h"
#include "Game/InGame/enemies/base/PatternFire.h"
#include "Game/InGame/enemies/parts/a/PartsEnemyTypeA.h"
#include "Game/InGame/enemies/tests/PatternFixture.h"
#include "Game/InGame/system/InGameSettings.h"
#include "Game/framework/data/DataAsset.h"
#include "Scripting/VorlaEngine/math/Random.h"
#include "Scripting/VorlaEngine/rendering/SpriteRenderer.h"

namespace FireIntervalTests {

using Game::InGame::Bullet;
using Game::InGame::PartsEnemyTypeA;
using VorlaEngine::GameObject;
using VorlaEngine::Vector3;

// One bullet as first seen after the frame it started in.
struct Seen
{
    uint64_t id;
    int born;
    int32_t row;
    int32_t generation; // scratch int 0
    bool mover;
    bool fading;
    Vector3 position;
    Vector3 direction;
    float speed;
    Bullet* bullet;
};

class FireIntervalTest : public PatternTests::PatternTest
{
protected:
    void SetUp() override
    {
        PatternTest::SetUp();
        Statics().settings = VorlaEngine::ManagedAsset::CreateInstance<Game::InGame::InGameSettings>();
        VorlaEngine::Random::InitState(2237);
    }
    void TearDown() override
    {
        PatternTests::g_FrameHook = nullptr;
        DestroyEnemies();
        PatternTest::TearDown();
    }
    void DestroyEnemies()
    {
        GameTests::DestroyPoolObjects(m_Enemies.Get());
        m_Enemies = nullptr;
        m_Enemy = nullptr;
    }
    // Between the cases of a table: no enemy, no bullet in flight, nothing noted.
    void Clear()
    {
        PatternTests::g_FrameHook = nullptr;
        DestroyEnemies();
        m_Pool->DeactivateAll();
        m_Live.clear();
        m_Born.clear();
    }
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
    // A type A enemy at the origin of the field carrying behaviour T (one gun port at
    // `port`, `configure` run on the prefab's component), spawned from the enemy pool and
    // configured from a record that stays put, with its gun timer's first delay and interval
    // in frames.
    template <class T, class Configure>
    Ref<T> SpawnEnemy(Configure&& configure, Vector3 port = Vector3(0, 0, 0), int32_t firstDelayFrames = 100000,
                      int32_t intervalFrames = 100000)
    {
        Ref<GameObject> prefab = Object("Enemy", nullptr);
        Ref<GameObject> part = Object("Part", prefab);
        Ref<GameObject> main = Object("Main", part);
        Ref<GameObject> gun = Object("Gun", part);
        part->AddComponent<VorlaEngine::SpriteRenderer>();
        part->AddComponent<Game::InGame::EnemyPart>();
        Ref<VorlaEngine::SpriteRenderer> sprite = main->AddComponent<VorlaEngine::SpriteRenderer>();
        Ref<T> prefabGun = gun->AddComponent<T>();
        prefabGun->m_GunPortCount = 1;
        prefabGun->m_GunPortOffsets = Array<Vector3>::New(1);
        prefabGun->m_GunPortOffsets[0] = port;
        configure(*prefabGun);
        prefab->AddComponent<PartsEnemyTypeA>()->mainSprite = sprite;
        prefab->SetActive(false);

        Ref<Game::DataAsset> definition = VorlaEngine::ManagedAsset::CreateInstance<Game::DataAsset>();
        definition->m_Entries = Array<Ref<Game::DataAsset::Entry>>::New(1);
        definition->m_Entries[0] = TarnicNew<Game::DataAsset::Entry>(tarnic_string_new("enemy"), prefab, 1);
        m_Enemies = TarnicNew<Game::InGame::EnemyPool>();
        m_Enemies->Create(Game::InGame::EnemyPool::kKind, definition);
        Statics().enemyPool = m_Enemies;

        Ref<Game::Actor> actor;
        EXPECT_TRUE(m_Enemies->Spawn(0, actor, 0, 0, 0));
        m_Enemy = Ref<PartsEnemyTypeA>(static_cast<PartsEnemyTypeA*>(actor.Get()));
        Ref<Array<uint8_t>> record = Array<uint8_t>::New(PartsEnemyTypeA::kRecordSize);
        const int32_t guns = 1;
        std::memcpy(record->Data() + 160, &guns, 4);
        std::memcpy(record->Data() + 64, &firstDelayFrames, 4);
        std::memcpy(record->Data() + 68, &intervalFrames, 4);
        EXPECT_TRUE(m_Enemy->ApplyEntry(record, 0));
        EXPECT_TRUE(m_Enemy->StartMovement(record, 0, nullptr));
        m_Seen.assign(1, std::vector<uint64_t>());
        PatternTests::g_FrameHook = [this](float dt) { Step(dt); };
        Ref<T> live = m_Enemy->GetComponentInChildren<T>(true);
        EXPECT_TRUE(live);
        return live;
    }
    // The play step's pool order, then the note of every live bullet.
    void Step(float dt)
    {
        m_Pool->MarkTick();
        m_Enemies->TickAll(dt);
        m_Pool->TickAll(dt);
        NoteLive();
    }
    void NoteLive()
    {
        Array<Ref<Game::Actor>>* slots = m_Pool->GetRowInstances(0).Get();
        Ref<Array<Ref<Game::InGame::BulletDef>>> rows = Game::InGame::BulletTable::GetDefinitions();
        for (int32_t j = 0; slots != nullptr && j < slots->GetLength(); ++j) {
            auto* b = static_cast<Bullet*>(slots->Data()[j].Get());
            if (b == nullptr || !b->IsActive() || b->m_Definition == nullptr)
                continue;
            int32_t row = -1;
            for (int32_t r = 0; rows && r < rows->GetLength(); ++r)
                if (rows[r].Get() == b->m_Definition.Get())
                    row = r;
            const uint64_t id = b->m_Id.GetRaw();
            if (!m_Born.emplace(id, PatternTests::g_Frame).second)
                continue;
            m_Live.push_back({id, PatternTests::g_Frame, row, b->m_ScratchInts[0], b->HasState(Bullet::kHasMover),
                              b->HasState(Bullet::kFading), b->m_FieldPosition, b->m_Direction, b->m_Speed, b});
        }
    }
    // The bullets first seen in frames [from, to) that match `keep`.
    template <class Keep> std::vector<Seen> Born(int from, int to, Keep&& keep) const
    {
        std::vector<Seen> out;
        for (const Seen& s : m_Live)
            if (s.born >= from && s.born < to && keep(s))
                out.push_back(s);
        return out;
    }
    std::vector<Seen> Born(int from, int to) const
    {
        return Born(from, to, [](const Seen&) { return true; });
    }
    // The frames in which bullets matching `keep` were first seen, in order, once each.
    template <class Keep> std::vector<int> BirthFrames(Keep&& keep) const
    {
        std::vector<int> frames;
        for (const Seen& s : m_Live)
            if (keep(s) && (frames.empty() || frames.back() != s.born))
                frames.push_back(s.born);
        return frames;
    }
    // A bullet fired by the enemy from `at` along `direction` with `mover`, as a splitting
    // attack fires its parents (generation 0, the endless fade) but at a chosen place.
    Bullet* FireAt(Vector3 at, Vector3 direction, Ref<System::Object> mover, float speed)
    {
        Bullet* bullet = Game::InGame::PatternFire::TakeBullet(at);
        EXPECT_NE(nullptr, bullet);
        if (bullet == nullptr)
            return nullptr;
        bullet->SetMover(mover);
        bullet->m_ScratchInts[0] = 0;
        bullet->StartFade(std::numeric_limits<float>::infinity(), 0.5f);
        EXPECT_TRUE(bullet->Init(m_Enemy, 25, direction, true, true, speed, 0, 0));
        return bullet;
    }
    static Vector3 Down() { return Vector3(0, -1, 0); }

    Ref<Game::InGame::EnemyPool> m_Enemies;
    Ref<PartsEnemyTypeA> m_Enemy;
    std::vector<Seen> m_Live; // in the order they were first seen
    std::map<uint64_t, int> m_Born;
};

} // namespace FireIntervalTests
