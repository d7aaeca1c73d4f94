// The bomb actor ticked by the bullet pool in the player loop: launched by the craft, its
// charge effect a pooled effect that lives 0.1 s, its colliders in the collision pass.
#include <gtest/gtest.h>

#include <algorithm>

#include "Game/InGame/collision/CollisionSystem.h"
#include "Game/InGame/effects/EffectActor.h"
#include "Game/InGame/effects/EffectPool.h"
#include "Game/InGame/effects/GlowEffects.h"
#include "Game/InGame/hud/InGameHud.h"
#include "Game/InGame/items/ItemPool.h"
#include "Game/InGame/player/Player.h"
#include "Game/InGame/player/PlayerManager.h"
#include "Game/InGame/player/tests/CombatFixture.h"
#include "Game/InGame/projectiles/BulletPool.h"
#include "Game/InGame/system/InGameSystem.h"
#include "Game/framework/data/DataAsset.h"
#include "Scripting/VorlaEngine/objects/GameObject.h"
#include "Scripting/VorlaEngine/objects/ManagedAsset.h"
#include "Scripting/VorlaEngine/rendering/SpriteRenderer.h"

namespace {

using CombatTests::CombatTest;
using CombatTests::Sound;
using CombatTests::TimedActor;
using Game::InGame::EffectActor;
using Game::InGame::InGameSystem;
using Game::InGame::Player;
using Game::InGame::ScreenPulseEffect;

class Bombs : public CombatTest
{
protected:
    void SetUp() override
    {
        CombatTest::SetUp();
        TimedActor::s_Lifetimes[EffectActor::kChargeEffect] = 0.1f;
    }
    // The craft at `energy` with its bomb taken from the pool (guard or not).
    Ref<EffectActor> Launch(Ref<Player>& craft, int32_t energy, bool guard)
    {
        craft = Start();
        if (!craft)
            return nullptr;
        craft->SetEnergy(energy);
        EXPECT_TRUE(craft->TryBomb(guard));
        Frames(1);
        Ref<EffectActor> bomb = craft->bombActor;
        EXPECT_TRUE(bomb);
        TakeSounds();
        return bomb;
    }
    // The effect pool again, its screen-pulse row holding two real pulses (a quad each) and
    // every other row the timed stand-ins.
    void UseScreenPulses()
    {
        using VorlaEngine::GameObject;
        Ref<GameObject> timed = TarnicNew<GameObject>(tarnic_string_new("Timed"));
        timed->AddComponent<TimedActor>();
        Ref<GameObject> pulse = TarnicNew<GameObject>(tarnic_string_new("Pulse"));
        pulse->AddComponent<VorlaEngine::SpriteRenderer>();
        pulse->AddComponent<ScreenPulseEffect>();
        Ref<Game::DataAsset> list = VorlaEngine::ManagedAsset::CreateInstance<Game::DataAsset>();
        list->m_Entries = Array<Ref<Game::DataAsset::Entry>>::New(28);
        for (const Ref<GameObject>& prefab : {timed, pulse}) {
            prefab->SetActive(false);
            m_Roots.push_back(prefab->GetInstanceID());
        }
        for (int32_t i = 0; i < 28; ++i) {
            const bool isPulse = i == EffectActor::kScreenPulseEffect;
            list->m_Entries[i] =
                TarnicNew<Game::DataAsset::Entry>(tarnic_string_new("row"), isPulse ? pulse : timed, isPulse ? 2 : 4);
        }
        m_Effects->Destroy();
        m_Effects = TarnicNew<Game::InGame::EffectPool>();
        m_Effects->Create(InGameSystem::kEffectKind, list);
        InGameSystem::GetStatics().effectPool = m_Effects;
    }
    // Frames until the bomb leaves state 0 (at most one second).
    void WaitForLaunch(Ref<EffectActor> bomb)
    {
        for (int i = 0; i < 60 && bomb->IsLaunching(); ++i)
            Frames(1);
        EXPECT_FALSE(bomb->IsLaunching());
    }
};

TEST_F(Bombs, AGuardBombBurstsInPlaceWithTheBlastAndLingers)
{
    Ref<Player> craft;
    Ref<EffectActor> bomb = Launch(craft, 200, true);
    ASSERT_TRUE(bomb);
    EXPECT_EQ(0, craft->get_Energy()) << "a guard bomb spends the energy at once";
    EXPECT_EQ(2, craft->get_State()) << "and the craft keeps moving";
    EXPECT_EQ(0, bomb->level);
    EXPECT_TRUE(bomb->IsLaunching());
    ASSERT_TRUE(bomb->blastCollider) << "the start sweeps around the craft";
    EXPECT_FLOAT_EQ(190, bomb->blastCollider->m_BoundingRadius);

    WaitForLaunch(bomb);
    EXPECT_EQ((std::vector<Sound>{Sound{102, 3, false}}), TakeSounds());
    EXPECT_EQ(2, bomb->state);
    ASSERT_TRUE(bomb->blastCollider);
    EXPECT_FLOAT_EQ(190, bomb->blastCollider->m_BoundingRadius);
    EXPECT_EQ(0, bomb->segmentCount);

    // The vanishing (0.16667 s), then state 3 until the linger time (1 s) since the burst.
    int sinceBurst = 0;
    int lingering = 0;
    while (bomb->IsActive() && sinceBurst < 200) {
        Frames(1);
        ++sinceBurst;
        lingering += bomb->IsLeaving() ? 1 : 0;
    }
    EXPECT_FALSE(bomb->IsActive());
    EXPECT_NEAR(60, sinceBurst, 1);
    EXPECT_NEAR(50, lingering, 1);
    Ref<Game::InGame::InGameHud> hud = InGameSystem::GetStatics().hud;
    ASSERT_TRUE(hud);
    hud->m_ComboGauge = 1;
    hud->SetStateFlag(false, Player::kBombLook);
    Frames(1);
    EXPECT_EQ(0, craft->bombState) << "the craft's follow-up once the bomb is gone";
    EXPECT_EQ(0, hud->m_ComboGauge) << "the follow-up empties the combo gauge";
    EXPECT_EQ(0, hud->m_ModeFlags & Player::kBombLook);
}

TEST_F(Bombs, ABombFliesOnceItsScreenPulseHasRisenAndWithNoPulseFreeAfterItsCharge)
{
    // The charge plays half a second, far longer than the pulse's rise.
    TimedActor::s_Lifetimes[EffectActor::kChargeEffect] = 0.5f;
    UseScreenPulses();
    Ref<Player> craft;
    Ref<EffectActor> bomb = Launch(craft, 1000, false);
    ASSERT_TRUE(bomb);
    Ref<ScreenPulseEffect> pulse = TarnicIsInst<ScreenPulseEffect>(bomb->chargeEffect.Get());
    ASSERT_TRUE(pulse) << "the bomb waits on the pulse it spawned";
    EXPECT_EQ(1, Active(m_Effects, EffectActor::kScreenPulseEffect));
    EXPECT_EQ(1, Active(m_Effects, EffectActor::kChargeEffect)) << "the charge plays beside it";
    EXPECT_FLOAT_EQ(bomb->screenPosition.x, pulse->m_CachedTransform->get_localPosition().x);
    EXPECT_FLOAT_EQ(bomb->screenPosition.y, pulse->m_CachedTransform->get_localPosition().y);
    EXPECT_FLOAT_EQ(ScreenPulseEffect::kQuadScale, pulse->m_CachedTransform->get_localScale().x);
    int frames = 0;
    while (bomb->IsLaunching() && frames < 60) {
        // The bomb is ticked before the effects: it sees the pulse of the frame before.
        const bool rising = pulse->IsRising();
        Frames(1);
        ++frames;
        EXPECT_EQ(rising, bomb->IsLaunching()) << "frame " << frames;
    }
    EXPECT_EQ(1, bomb->state);
    EXPECT_LE(frames, 8) << "0.1 s of rise";
    EXPECT_GT(pulse->GetStrength(), 0.5f) << "launched at the pulse's peak";
    EXPECT_EQ(1, Active(m_Effects, EffectActor::kChargeEffect)) << "launched while the charge still plays";
    EXPECT_EQ((std::vector<Sound>{Sound{259, 3, false}}), TakeSounds());
    Frames(90);
    EXPECT_FALSE(bomb->IsActive());
    EXPECT_EQ(0, Active(m_Effects, EffectActor::kScreenPulseEffect)) << "the pulse falls and ends";
    m_Manager->UnloadCrafts();
    m_Effects->DeactivateAll();

    // Both pulses busy: the bomb waits for its charge.
    Ref<Game::Actor> busy[2];
    for (Ref<Game::Actor>& taken : busy)
        ASSERT_TRUE(m_Effects->Spawn(EffectActor::kScreenPulseEffect, taken, 0, 0, 0));
    bomb = Launch(craft, 1000, false);
    ASSERT_TRUE(bomb);
    ASSERT_TRUE(bomb->chargeEffect);
    EXPECT_FALSE(TarnicIsInst<ScreenPulseEffect>(bomb->chargeEffect.Get()));
    frames = 0;
    while (bomb->IsLaunching() && frames < 60) {
        Frames(1);
        ++frames;
    }
    EXPECT_EQ(1, bomb->state);
    EXPECT_NEAR(30, frames, 1);
}

TEST_F(Bombs, ALevelFiveBombFliesNineSegmentsTheMiddleTallest)
{
    Ref<Player> craft;
    Ref<EffectActor> bomb = Launch(craft, 1000, false);
    ASSERT_TRUE(bomb);
    EXPECT_EQ(4, craft->get_State()) << "the craft waits for the bomb";
    WaitForLaunch(bomb);
    EXPECT_EQ((std::vector<Sound>{Sound{259, 3, false}}), TakeSounds());
    EXPECT_EQ(1, bomb->state);
    ASSERT_EQ(9, bomb->segmentCount);
    const float width = 2.2f * 190;
    float tallest = 0;
    int tallestAt = -1;
    for (int32_t i = 0; i < 9; ++i) {
        ASSERT_TRUE(bomb->segments[i]);
        EXPECT_NEAR(width / 9, bomb->segments[i]->m_Size.x, 1e-3f);
        EXPECT_NEAR(width * EffectActor::GetStatics().segmentHeights[4][i], bomb->segments[i]->m_Size.y, 1e-3f);
        EXPECT_EQ(i % 2 == 1, bomb->segments[i]->m_Passive) << i;
        if (bomb->segments[i]->m_Size.y > tallest) {
            tallest = bomb->segments[i]->m_Size.y;
            tallestAt = i;
        }
    }
    EXPECT_EQ(4, tallestAt);
    EXPECT_NEAR(width, tallest, 1e-3f);
    // The segments are centred across the bomb.
    EXPECT_NEAR(bomb->screenPosition.x, bomb->segments[4]->m_Centre.x, 1e-3f);
    EXPECT_NEAR(bomb->screenPosition.x - 4 * width / 9, bomb->segments[0]->m_Centre.x, 1e-3f);

    // It bursts after its range (75 units), the craft recoils and spends the energy.
    Frames(90);
    EXPECT_FALSE(bomb->IsActive());
    EXPECT_EQ(0, craft->get_Energy());
    EXPECT_EQ(2, craft->get_State());
}

TEST_F(Bombs, AnImmunePartEndsTheBombAndRefundsEnergyANormalOneSlowsIt)
{
    Ref<Player> craft;
    Ref<EffectActor> bomb = Launch(craft, 400, false);
    ASSERT_TRUE(bomb);
    WaitForLaunch(bomb);
    Ref<CombatTests::Target> wall = AddTarget(5, bomb->screenPosition.x, bomb->screenPosition.y + 300);
    wall->SetFlag(EffectActor::kBombImmune);
    for (int i = 0; i < 60 && bomb->state == 1; ++i)
        Frames(1);
    EXPECT_EQ(2, bomb->state) << "ended at the immune part";
    // ((level index 1 + 1) * 8 * 200) / (10 * 10) items of 10 energy.
    EXPECT_EQ(32, bomb->refundedItems);
    Frames(30);
    EXPECT_FALSE(bomb->IsActive());
    EXPECT_EQ(320, craft->get_Energy());
    wall->Cancel(false, 3, 0);
    m_Manager->UnloadCrafts();

    bomb = Launch(craft, 1000, false);
    ASSERT_TRUE(bomb);
    WaitForLaunch(bomb);
    Frames(11);
    EXPECT_FALSE(bomb->scalingIn);
    Ref<CombatTests::Target> part = AddTarget(5, bomb->screenPosition.x, bomb->screenPosition.y + 120);
    part->once = true;
    float slowest = 80;
    for (int i = 0; i < 20 && bomb->state == 1; ++i) {
        Frames(1);
        slowest = std::min(slowest, bomb->speed);
    }
    EXPECT_EQ(1, part->hits);
    EXPECT_FLOAT_EQ(20, slowest);
    EXPECT_EQ(1, bomb->state);
    Frames(8);
    EXPECT_FLOAT_EQ(80, bomb->speed) << "800 per second back to its maximum";
}

TEST_F(Bombs, ErasedBulletsBecomeEnergyItemsOnlyWhileTheCraftHasRoom)
{
    struct Case
    {
        int32_t energy;
        int32_t items;
    };
    for (const Case& c : {Case{400, 1}, Case{1000, 0}}) {
        SCOPED_TRACE(c.energy);
        Ref<Player> craft;
        Ref<EffectActor> bomb = Launch(craft, c.energy, false);
        ASSERT_TRUE(bomb);
        ASSERT_TRUE(bomb->IsLaunching());
        Ref<CombatTests::Target> bullet = AddTarget(7, bomb->screenPosition.x + 120, bomb->screenPosition.y);
        Frames(2);
        EXPECT_EQ(1, bullet->cancels);
        EXPECT_EQ(3, bullet->lastItemKind) << "vanishes without its own item";
        EXPECT_EQ(c.items, Active(m_Items, 2));
        Frames(120);
        m_Items->DeactivateAll();
        m_Manager->UnloadCrafts();
    }
}

TEST_F(Bombs, AHostileBombEndsAloneOnALevelTwoBombAndWithALevelOneBomb)
{
    Ref<Player> craft;
    Ref<EffectActor> bomb = Launch(craft, 400, false);
    ASSERT_TRUE(bomb);
    WaitForLaunch(bomb);
    ASSERT_EQ(1, bomb->level);
    Ref<Game::Actor> taken;
    ASSERT_TRUE(m_Bullets->Spawn(2, taken, bomb->position.x, 0, bomb->position.z + 40));
    Ref<EffectActor> hostile(dynamic_cast<EffectActor*>(taken.Get()));
    ASSERT_TRUE(hostile);
    VorlaEngine::Vector2 down(0, -1);
    hostile->SetupHostile(Ref<Game::Actor>(craft.Get()), down, nullptr);
    // A player shot it meets is erased and the hostile bomb goes on.
    Frames(1);
    ASSERT_EQ(1, hostile->state);
    Ref<CombatTests::Target> shot = AddTarget(6, hostile->screenPosition.x, hostile->screenPosition.y - 45);
    Frames(3);
    EXPECT_EQ(1, shot->cancels);
    EXPECT_EQ(1, hostile->state);
    for (int i = 0; i < 30 && hostile->state < 2; ++i)
        Frames(1);
    EXPECT_EQ(2, hostile->state) << "the hostile bomb ends";
    EXPECT_EQ(1, bomb->state) << "the level-2 bomb flies on";
    m_Manager->UnloadCrafts();
    m_Bullets->DeactivateAll();

    // A level-1 bomb (level field 0) ends with it.
    Ref<EffectActor> guard = Launch(craft, 200, true);
    ASSERT_TRUE(guard);
    WaitForLaunch(guard);
    Frames(12);
    ASSERT_TRUE(guard->IsLeaving());
    ASSERT_TRUE(m_Bullets->Spawn(2, taken, 20, 0, 30));
    hostile = Ref<EffectActor>(dynamic_cast<EffectActor*>(taken.Get()));
    hostile->SetupHostile(Ref<Game::Actor>(craft.Get()), down, nullptr);
    Frames(1);
    ASSERT_TRUE(hostile->segments[0]);
    Ref<Game::InGame::Collider> touched = InGameSystem::GetStatics().collisionSystem->Register(
        EffectActor::kSegmentGroup, Ref<Game::InGame::ICollisionOwner>(guard.Get()), nullptr, -1);
    hostile->OnHostileHit(hostile->segments[0], touched);
    EXPECT_EQ(2, hostile->state);
    EXPECT_EQ(2, guard->state);
    touched->Disable();
}

TEST_F(Bombs, PastTheInnerBoundsItFliesWithoutCollidersAndABulletClearLeavesItAlone)
{
    Ref<Player> craft;
    Ref<EffectActor> bomb = Launch(craft, 1000, false);
    ASSERT_TRUE(bomb);
    WaitForLaunch(bomb);
    m_Bullets->ClearHostile(3, 0);
    m_Bullets->CancelAll();
    EXPECT_TRUE(bomb->IsActive());
    EXPECT_EQ(1, bomb->state);
    EXPECT_EQ(9, bomb->segmentCount);

    bomb->position.z = 74;
    bomb->distance = 0;
    int frames = 0;
    while (bomb->state == 1 && frames < 10) {
        Frames(1);
        ++frames;
    }
    EXPECT_TRUE(bomb->IsLeaving());
    EXPECT_EQ(0, bomb->segmentCount);
    EXPECT_GT(bomb->screenPosition.y, 758);
    while (bomb->IsActive() && frames < 60) {
        EXPECT_LE(bomb->screenPosition.y, 910 + 14);
        Frames(1);
        ++frames;
    }
    EXPECT_FALSE(bomb->IsActive());
    EXPECT_GT(bomb->screenPosition.y, 910);
}

} // namespace
