// The items as play runs them: the hub's item pool made from a stored definition (row 0
// field items, row 2 trail items), the stage's item resources published by their Awake, a
// craft in the player manager's slot 0 (placed by hand: the manager has no active count, so
// the hub's frame does not move it), and the hub's frame driven by a behaviour in the
// player loop at the fixed step. Pick-ups are recorded through the item collector.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Game/InGame/items/FieldItem.h"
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

class ItemFixture : public LoadedLevelTest
{
protected:
    using Item = Game::InGame::Item;
    using FieldItem = Game::InGame::FieldItem;
    using TrailItem = Game::InGame::TrailItem;
    using Vector3 = VorlaEngine::Vector3;

    void SetUp() override;
    void TearDown() override;

    static Game::InGame::InGameSystem::Statics& Statics() { return Game::InGame::InGameSystem::GetStatics(); }
    // One frame of the player loop at the fixed step.
    void Step(int frames = 1)
    {
        for (int i = 0; i < frames; ++i)
            Frame(kStep);
    }
    Ref<FieldItem> SpawnField(float x, float z)
    {
        Ref<Game::Actor> actor;
        EXPECT_TRUE(m_Pool->Spawn(0, actor, x, 0, z));
        return TarnicCast<FieldItem>(actor.Get());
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

} // namespace ItemTests
