// The in-game play step with a craft: the player manager, the bullet pool (its bomb row),
// the item, effect and popup pools made from stored definitions, the collision system, the
// score counter and the settings in the hub's slots, and a driver that runs the play step
// (player manager, pools 8-10, collision pass, pool 11) in the player loop at 1/60 s. The
// craft's sounds are recorded through its sound port; stand-in bullets and enemy parts
// register real colliders.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Game/InGame/collision/Collider.h"
#include "Game/InGame/collision/ICollisionOwner.h"
#include "Game/InGame/projectiles/IClearable.h"
#include "Game/framework/actors/Actor.h"
#include "Platform/tarnic/TarnicArray.h"
#include "Runtime/scripting/testing/LoadedLevelTest.h"
#include "Scripting/VorlaEngine/objects/ScriptBehaviour.h"

namespace Game {
class SaveData;
}
namespace Game::InGame {
class BulletPool;
class CollisionSystem;
class DisplayPool;
class EffectPool;
class ItemPool;
class Player;
class PlayerManager;
} // namespace Game::InGame

namespace CombatTests {

// The play step of the in-game control, run by the player loop.
class PlayDriver final : public VorlaEngine::ScriptBehaviour
{
    TARNIC_CLASS(PlayDriver, VorlaEngine::ScriptBehaviour)

public:
    void Update();
};

// A pooled effect or item that lives for its row's time (rows of TimedActor::s_Lifetimes).
class TimedActor final : public Game::Actor
{
    TARNIC_CLASS_WITH_CTORS(TimedActor, Game::Actor)

public:
    TimedActor() = default;
    void OnInit() override {}
    void OnRelease() override {}
    void OnActivate(int32_t) override {}
    void OnDeactivate() override {}
    bool OnUpdate(int32_t, float) override;
    static float s_Lifetimes[32];
};

// A stand-in enemy bullet (group 7) or enemy part (group 5) with one real collider.
class Target final : public System::Object,
                     public virtual Game::InGame::ICollisionOwner,
                     public virtual Game::InGame::IClearable
{
    TARNIC_CLASS_WITH_CTORS(Target, System::Object)

public:
    Target() = default;
    void Place(int32_t group, float x, float y, float radius);
    bool get_IsHostile() override { return true; }
    void Cancel(bool vanish, int32_t itemKind, int32_t itemIndex) override;
    Game::ObjectId get_OwnerId() override { return Game::ObjectId(); }
    int32_t get_HitPoints() override { return 1; }
    int32_t get_ContactDamage() override { return damage; }
    VorlaEngine::Vector3 GetPosition() override { return collider ? collider->m_Centre : VorlaEngine::Vector3(); }
    bool HasFlag(int32_t mask) override { return (flags & mask) > 0; }
    void SetFlag(int32_t mask) override { flags |= mask; }
    void ClearFlag(int32_t mask) override { flags &= ~mask; }
    void SetFlagTo(int32_t mask, bool on) override { on ? SetFlag(mask) : ClearFlag(mask); }
    void ClearFlags() override { flags = 0; }
    void OnHit(Ref<Game::InGame::Collider> mine, Ref<Game::InGame::Collider> other);

    Ref<Game::InGame::Collider> collider;
    Ref<Game::InGame::Collider::HitHandler> handler;
    int32_t damage = 1;
    int32_t flags = 0;
    int32_t cancels = 0;
    int32_t hits = 0;
    bool once = false; // the collider goes after its first hit
    int32_t lastItemKind = -1;
};

struct Sound
{
    int32_t cue;
    int32_t channel;
    bool voice;
    bool operator==(const Sound& o) const { return cue == o.cue && channel == o.channel && voice == o.voice; }
};

class CombatTest : public LoadedLevelTest
{
public:
    static bool s_Busy; // every sound and voice channel answers busy
    static int s_Files;

protected:
    void SetUp() override;
    void TearDown() override;

    // A pool of TimedActor (or another class) rows made from a stored definition.
    template <class P> Ref<P> MakePool(int32_t kind, const std::vector<int32_t>& counts, ScriptingClassPtr klass);
    // The craft of ship 0 in play (state 2), firing enabled when `fire`.
    Ref<Game::InGame::Player> Start(bool fire = true);
    void Frames(int n);
    Ref<Target> AddTarget(int32_t group, float x, float y, float radius = 10);
    std::vector<Sound> TakeSounds();
    int32_t Active(Ref<Game::ObjectPool<Game::Actor>> pool, int32_t row);

    Ref<Game::InGame::PlayerManager> m_Manager;
    Ref<Game::SaveData> m_Save;
    Ref<Game::InGame::BulletPool> m_Bullets;
    Ref<Game::InGame::EffectPool> m_Effects;
    Ref<Game::InGame::ItemPool> m_Items;
    Ref<Game::InGame::DisplayPool> m_Popups;
    std::vector<Ref<Target>> m_Targets;
    ::GameObject* m_CameraObject = nullptr;
};

} // namespace CombatTests
