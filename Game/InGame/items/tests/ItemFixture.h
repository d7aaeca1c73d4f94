// The items as play runs them: the hub's item pool made from a stored definition (row 0
// field items, row 1 ground items, row 2 trail items), the stage's item resources published by their Awake, a
// craft in the player manager's slot 0 (placed by hand: the manager has no active count, so
// the hub's frame does not move it), and the hub's frame driven by a behaviour in the
// player loop at the fixed step. Pick-ups are recorded through the item collector.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Game/InGame/items/FieldItem.h"
#include "Game/InGame/items/GroundItem.h"
#include "Game/InGame/items/Item.h"
#include "Game/InGame/items/ItemPool.h"
#include "Game/InGame/items/ItemResources.h"
#include "Game/InGame/items/TrailItem.h"
#include "Game/InGame/items/tests/ItemPoolFile.h"
#include "Game/InGame/player/Player.h"
#include "Game/InGame/player/PlayerManager.h"
#include "Game/InGame/system/InGameSystem.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Runtime/scripting/ManagedWrappers.h"
#include "Runtime/scripting/testing/LoadedLevelTest.h"
#include "Scripting/VorlaEngine/application/Application.h"
#include "Scripting/VorlaEngine/rendering/Sprite.h"

namespace ItemTests {

struct Pickup
{
    int32_t kind;
    int32_t row;
    int32_t value;
    bool operator==(const Pickup& o) const { return kind == o.kind && row == o.row && value == o.value; }
};

inline std::vector<Pickup>& Pickups()
{
    static std::vector<Pickup> s_Pickups;
    return s_Pickups;
}

inline void RecordPickup(Ref<Game::InGame::Player>, int32_t kind, int32_t row, int32_t value)
{
    Pickups().push_back({kind, row, value});
}

constexpr float kStep = 1.0f / 60;

// The in-game frame of the hub: every service with the play and real frame times.
class WorldDriver final : public VorlaEngine::ScriptBehaviour
{
    TARNIC_CLASS(WorldDriver, VorlaEngine::ScriptBehaviour)

public:
    void Update()
    {
        if (Game::InGame::InGameSystem::GetStatics().itemPool)
            Game::InGame::InGameSystem::UpdateWorld(VorlaEngine::Time::get_deltaTime(),
                                                    VorlaEngine::Time::get_unscaledDeltaTime());
    }
};

inline Ref<Game::InGame::ItemSetting> Setting(std::initializer_list<int32_t> values, int32_t frames)
{
    Ref<Game::InGame::ItemSetting> setting = TarnicNew<Game::InGame::ItemSetting>();
    setting->itemParams = Array<Ref<Game::InGame::ItemParam>>::New(static_cast<int32_t>(values.size()));
    int32_t i = 0;
    for (int32_t v : values) {
        Ref<Game::InGame::ItemParam> param = TarnicNew<Game::InGame::ItemParam>();
        param->value = v;
        param->sprites = Array<Ref<VorlaEngine::Sprite>>::New(frames);
        setting->itemParams[i++] = param;
    }
    return setting;
}

template <class T> Ref<T> InstanceOf(::ScriptBehaviour* behaviour)
{
    return behaviour != nullptr ? dynamic_cast<T*>(static_cast<TarnicObject*>(behaviour->GetInstance())) : nullptr;
}

template <class Base> class ItemFixtureOf : public Base
{
protected:
    using Item = Game::InGame::Item;
    using FieldItem = Game::InGame::FieldItem;
    using TrailItem = Game::InGame::TrailItem;
    using Vector3 = VorlaEngine::Vector3;

    void SetUp() override
    {
        Base::SetUp();
        Pickups().clear();
        Item::SetCollector(&RecordPickup);
        const std::string path = this->m_Folder / "items.assets";
        ASSERT_TRUE(WriteItemPoolFile(path, {{FieldItem::StaticClass(), 6},
                                             {Game::InGame::GroundItem::StaticClass(), 4},
                                             {TrailItem::StaticClass(), 6}}));
        this->m_Paths.push_back(path);
        Ref<Game::DataAsset> definition = ReadItemPoolFile(path, 14);
        ASSERT_TRUE(definition);
        ASSERT_EQ(3, definition->GetLength());

        // The stage scene's resources: rows 0 and 1 of the field items, row 0 of the trail items.
        m_Resources = InstanceOf<Game::InGame::ItemResources>(this->Add(Game::InGame::ItemResources::StaticClass()));
        ASSERT_TRUE(m_Resources);
        m_Resources->settings[0] = Setting({100, 500}, 4);
        m_Resources->settings[1] = Setting({100, 500}, 4);
        m_Resources->settings[2] = Setting({1}, 0);
        ASSERT_EQ(m_Resources.Get(), Game::InGame::ItemResources::GetStatics().Instance.Get());

        m_Pool = TarnicNew<Game::InGame::ItemPool>();
        m_Pool->Create(Game::InGame::InGameSystem::kItemKind, definition);
        m_Pool->Prewarm(2147483647);
        Statics().itemPool = m_Pool;

        m_Players = TarnicNew<Game::InGame::PlayerManager>();
        Statics().playerManager = m_Players;
        m_Player = InstanceOf<Game::InGame::Player>(this->Add(Game::InGame::Player::StaticClass()));
        ASSERT_TRUE(m_Player);
        m_Players->m_SlotActive[0] = true;
        m_Players->m_CurrentPlayers[0] = m_Player;
        PlacePlayer(0, -200);

        ASSERT_EQ(1u, this->LoadLevel({WorldDriver::StaticClass()}, true).size());
    }

    void TearDown() override
    {
        if (m_Pool)
            m_Pool->Destroy();
        Statics() = Game::InGame::InGameSystem::Statics{};
        Item::SetCollector(nullptr);
        m_Pool = nullptr;
        m_Players = nullptr;
        m_Player = nullptr;
        m_Resources = nullptr;
        this->DestroyLevelManagers();
        Base::TearDown();
    }

    static Game::InGame::InGameSystem::Statics& Statics() { return Game::InGame::InGameSystem::GetStatics(); }
    // One frame of the player loop at the fixed step.
    void Step(int frames = 1)
    {
        for (int i = 0; i < frames; ++i)
            this->Frame(kStep);
    }
    Ref<FieldItem> SpawnField(float x, float z)
    {
        Ref<Game::Actor> actor;
        EXPECT_TRUE(m_Pool->Spawn(0, actor, x, 0, z));
        return TarnicCast<FieldItem>(actor.Get());
    }
    Ref<Game::InGame::GroundItem> SpawnGround(float x, float z)
    {
        Ref<Game::Actor> actor;
        EXPECT_TRUE(m_Pool->Spawn(1, actor, x, 0, z));
        return TarnicCast<Game::InGame::GroundItem>(actor.Get());
    }
    Ref<TrailItem> SpawnTrail(float x, float z)
    {
        Ref<Game::Actor> actor;
        EXPECT_TRUE(m_Pool->Spawn(2, actor, x, 0, z));
        return TarnicCast<TrailItem>(actor.Get());
    }
    void PlacePlayer(float x, float z) { m_Player->m_Position = Vector3(x, 0, z); }

    Ref<Game::InGame::ItemPool> m_Pool;
    Ref<Game::InGame::PlayerManager> m_Players;
    Ref<Game::InGame::Player> m_Player;
    Ref<Game::InGame::ItemResources> m_Resources;
};

using ItemFixture = ItemFixtureOf<LoadedLevelTest>;

} // namespace ItemTests
