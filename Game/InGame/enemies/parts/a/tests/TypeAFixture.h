// The fixture of the stage's general enemy: an enemy pool (the hub's slot 7) over a prefab with
// one part, a body renderer, a turret on the main sprite with a direction sprite, and a glow,
// configured from stored placement records and ticked by the pool every frame of the loop.
#pragma once

#include <cstring>
#include <vector>

#include "Game/InGame/enemies/base/EnemyPart.h"
#include "Game/InGame/enemies/base/EnemyPool.h"
#include "Game/InGame/enemies/base/IDirectionalSprite.h"
#include "Game/InGame/enemies/base/tests/ShooterFixture.h"
#include "Game/InGame/enemies/guns/GunPortPattern.h"
#include "Game/InGame/enemies/guns/GunPortTurret.h"
#include "Game/InGame/enemies/parts/a/PartsEnemyTypeA.h"
#include "Game/InGame/system/InGameSettings.h"
#include "Game/framework/data/DataAsset.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/reflection/TarnicMethodInfo.h"
#include "Runtime/testing/LogCapture.h"
#include "Scripting/VorlaEngine/rendering/Sprite.h"
#include "Scripting/VorlaEngine/rendering/SpriteRenderer.h"

namespace TypeATests {

// A direction sprite with a settable number of facings per animation.
class Facings final : public VorlaEngine::ScriptBehaviour, public virtual Game::InGame::IDirectionalSprite
{
    TARNIC_CLASS(Facings, VorlaEngine::ScriptBehaviour)

public:
    void Init() override {}
    bool UpdateDirection(VorlaEngine::Vector3&, float) override { return false; }
    void Enable() override {}
    void Disable() override {}
    void SetAnimation(int32_t index) override { m_Count = index; }
    int32_t get_CurrentFrame() override { return m_Frame; }
    void SetFrame(int32_t index) override { m_Frame = index; }
    int32_t get_FrameCount() override { return m_Count; }

    int32_t m_Count;
    int32_t m_Frame;
};

using Game::InGame::GunPortPattern;
using Game::InGame::GunPortTurret;
using Game::InGame::InGameSystem;
using Game::InGame::PartsEnemyTypeA;
using VorlaEngine::GameObject;
using VorlaEngine::Vector3;

// A stored placement record (184 bytes) followed by part entries and their patterns.
struct Record
{
    std::vector<uint8_t> bytes = std::vector<uint8_t>(PartsEnemyTypeA::kRecordSize, 0);
    template <class T> Record& Put(int32_t at, T value)
    {
        if (bytes.size() < static_cast<size_t>(at) + 4)
            bytes.resize(at + 4);
        std::memcpy(bytes.data() + at, &value, 4);
        return *this;
    }
    // A part entry for a turret (mode, angle offset, turn rate, pattern count) and its patterns.
    Record& Gun(int32_t mode, std::vector<GunPortPattern> patterns)
    {
        const int32_t at = static_cast<int32_t>(bytes.size());
        Put(at, mode).Put(at + 4, 0.0f).Put(at + 8, 90.0f).Put(at + 12, static_cast<int32_t>(patterns.size()));
        for (const GunPortPattern& p : patterns) {
            const size_t start = bytes.size();
            bytes.resize(start + GunPortPattern::kSize);
            p.Write(bytes.data() + start);
        }
        return *this;
    }
    Ref<Array<uint8_t>> Data() const
    {
        Ref<Array<uint8_t>> data = Array<uint8_t>::New(static_cast<int32_t>(bytes.size()));
        std::memcpy(data->Data(), bytes.data(), bytes.size());
        return data;
    }
};

class TypeA : public ShooterTests::ShooterTest
{
protected:
    void SetUp() override
    {
        ShooterTest::SetUp();
        MakePool(64, 0, 0);
        InGameSystem::Statics& s = InGameSystem::GetStatics();
        s.settings = VorlaEngine::ManagedAsset::CreateInstance<Game::InGame::InGameSettings>();
        // The prefab: enemy (layer 11) -> part with the body renderer -> the main sprite with
        // the turret and its direction sprite; a glow beside the part.
        m_Prefab = Object("TypeA", nullptr);
        Ref<GameObject> part = Object("Part", m_Prefab);
        Ref<GameObject> main = Object("Main", part);
        Ref<GameObject> glow = Object("Glow", m_Prefab);
        part->AddComponent<VorlaEngine::SpriteRenderer>();
        part->AddComponent<Game::InGame::EnemyPart>();
        Ref<VorlaEngine::SpriteRenderer> sprite = main->AddComponent<VorlaEngine::SpriteRenderer>();
        main->AddComponent<Facings>();
        Ref<GunPortTurret> turret = main->AddComponent<GunPortTurret>();
        turret->directionSprites = Array<Ref<VorlaEngine::Sprite>>::New(16);
        turret->portGroups = Array<Ref<Game::InGame::GUN_PORT>>::New(1);
        turret->portGroups[0] = TarnicNew<Game::InGame::GUN_PORT>();
        turret->portGroups[0]->points = Array<Vector3>::New(1);
        glow->AddComponent<VorlaEngine::SpriteRenderer>();
        m_Prefab->AddComponent<PartsEnemyTypeA>()->mainSprite = sprite;
        m_Prefab->SetActive(false);

        Ref<Game::DataAsset> definition = VorlaEngine::ManagedAsset::CreateInstance<Game::DataAsset>();
        definition->m_Entries = Array<Ref<Game::DataAsset::Entry>>::New(1);
        definition->m_Entries[0] = TarnicNew<Game::DataAsset::Entry>(tarnic_string_new("typeA"), m_Prefab, 5);
        m_Enemies = TarnicNew<Game::InGame::EnemyPool>();
        m_Enemies->Create(Game::InGame::EnemyPool::kKind, definition);
        s.enemyPool = m_Enemies;
        ShooterTests::g_FrameHook = [this](float dt) { m_Enemies->TickAll(dt); };
    }
    void TearDown() override
    {
        ShooterTests::g_FrameHook = nullptr;
        for (int32_t r = 0; m_Enemies && m_Enemies->m_Instances && r < m_Enemies->m_Instances->GetLength(); ++r) {
            Array<Ref<Game::Actor>>* slots = m_Enemies->GetRowInstances(r).Get();
            for (int32_t j = 0; slots != nullptr && j < slots->GetLength(); ++j)
                if (slots->Data()[j] && slots->Data()[j]->m_NativeObject != nullptr)
                    DestroyObjectImmediate(
                        static_cast<::Object*>(ManagedObjectGetNativePtr(slots->Data()[j]->get_gameObject().Get())));
        }
        m_Enemies = nullptr;
        ShooterTest::TearDown();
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
    // An enemy spawned and configured from the record, as the stage's spawner does.
    Ref<PartsEnemyTypeA> Spawn(const Record& record, bool gunsEnabled = true)
    {
        Ref<Game::Actor> actor;
        EXPECT_TRUE(m_Enemies->Spawn(0, actor, 0, 0, 0));
        Ref<PartsEnemyTypeA> enemy(static_cast<PartsEnemyTypeA*>(actor.Get()));
        if (!enemy)
            return enemy;
        Ref<Array<uint8_t>> data = record.Data();
        EXPECT_TRUE(enemy->ApplyEntry(data, 0));
        EXPECT_TRUE(enemy->StartMovement(data, 0, nullptr));
        int32_t at = PartsEnemyTypeA::kRecordSize;
        for (int32_t gun = 0; at < data->GetLength(); ++gun)
            at += enemy->SetupGun(gun, gunsEnabled, data, at);
        return enemy;
    }
    Facings& FacingsOf(PartsEnemyTypeA& enemy) { return *dynamic_cast<Facings*>(enemy.directionAnimator.Get()); }

    Ref<GameObject> m_Prefab;
    Ref<Game::InGame::EnemyPool> m_Enemies;
};

} // namespace TypeATests
