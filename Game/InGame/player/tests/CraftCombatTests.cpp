// The craft's energy, items, firing, hits and bomb requests, in the player loop at 1/60 s.
#include <gtest/gtest.h>

#include "Game/InGame/collision/CollisionSystem.h"
#include "Game/InGame/collision/HitBoxSet.h"
#include "Game/InGame/control/InGameControl.h"
#include "Game/InGame/effects/DisplayPool.h"
#include "Game/InGame/effects/EffectPool.h"
#include "Game/InGame/hud/InGameHud.h"
#include "Game/InGame/items/ItemPool.h"
#include "Game/InGame/player/Player.h"
#include "Game/InGame/player/PlayerBarrier.h"
#include "Game/InGame/player/PlayerManager.h"
#include "Game/InGame/player/ShotEmitter.h"
#include "Game/InGame/player/tests/CombatFixture.h"
#include "Game/InGame/projectiles/BulletPool.h"
#include "Game/InGame/system/InGameSettings.h"
#include "Game/InGame/system/InGameSystem.h"
#include "Game/InGame/system/ScoreCounter.h"
#include "Game/framework/save/SaveData.h"
#include "Game/framework/sound/SoundCueTable.h"
#include "Platform/tarnic/collections/TarnicDictionary.h"
#include "Runtime/testing/LogCapture.h"
#include "Scripting/VorlaEngine/objects/GameObject.h"

namespace {

using CombatTests::CombatTest;
using CombatTests::Sound;
using Game::InGame::InGameSystem;
using Game::InGame::Player;

Sound Se(int32_t cue, int32_t channel)
{
    return {cue, channel, false};
}

Sound Voice(int32_t cue)
{
    return {cue, 0, true};
}

bool IsOneOf(const Sound& s, std::initializer_list<int32_t> cues, bool voice)
{
    for (int32_t c : cues) {
        if (s.cue == c && s.voice == voice)
            return true;
    }
    return false;
}

// Ends the start-of-play invincibility on the next play step.
void EndInvincibility(Ref<Player> craft)
{
    craft->invincibleTimer = 0;
}

TEST_F(CombatTest, LevelsAreAnnouncedOnceTheMaximumSpawnsThreeLabelsAndLosingEnergyRearmsTheAnnouncement)
{
    Ref<Player> craft = Start();
    ASSERT_TRUE(craft);
    craft->AddItem(2, 0, 200);
    EXPECT_EQ(1, craft->get_Level());
    EXPECT_EQ(std::vector<Sound>{Se(98, 3)}, TakeSounds());
    EXPECT_EQ(1, Active(m_Effects, Player::kLevelLabelEffect));
    Frames(1);
    EXPECT_EQ(std::vector<Sound>{Se(Player::kLevelUpSe[0], 1)}, TakeSounds());
    Frames(1);
    EXPECT_TRUE(TakeSounds().empty()) << "announced once";

    craft->AddItem(2, 0, 800);
    EXPECT_EQ(5, craft->get_Level());
    EXPECT_EQ(1000, craft->get_Energy());
    EXPECT_EQ(std::vector<Sound>{Se(99, 3)}, TakeSounds());
    EXPECT_EQ(4, Active(m_Effects, Player::kLevelLabelEffect)) << "three labels at the maximum";
    Frames(1);
    EXPECT_EQ(std::vector<Sound>{Se(Player::kLevelUpSe[4], 1)}, TakeSounds());

    // Full: a further energy item changes nothing.
    craft->AddItem(2, 0, 10);
    EXPECT_EQ(1000, craft->get_Energy());
    Frames(1);
    EXPECT_TRUE(TakeSounds().empty());
    EXPECT_EQ(4, Active(m_Effects, Player::kLevelLabelEffect));

    // Losing the energy lowers the announced level: the next level-up is announced again,
    // by voice with the announcement option off, and only once the voice channel is free.
    craft->SetEnergy(0);
    EXPECT_EQ(0, craft->get_Level());
    EXPECT_EQ(0, craft->announcedLevel);
    m_Save->gameOption = false;
    s_Busy = true;
    craft->AddItem(2, 0, 450);
    EXPECT_EQ(std::vector<Sound>{Se(98, 3)}, TakeSounds());
    Frames(3);
    EXPECT_TRUE(TakeSounds().empty()) << "waits for the busy channel";
    s_Busy = false;
    Frames(1);
    EXPECT_EQ(std::vector<Sound>{Voice(Player::kLevelUpVoices[0][1])}, TakeSounds());
}

TEST_F(CombatTest, AnEnergyPerLevelBelowOneCountsAsOneAndIsLoggedOnce)
{
    Ref<Player> craft = Start();
    ASSERT_TRUE(craft);
    InGameSystem::GetStatics().settings->settingL = 0;
    LogCapture log;
    craft->SetEnergy(3);
    craft->SetEnergy(4);
    EXPECT_EQ(4, craft->get_Level());
    EXPECT_EQ(1, log.Count("energy per level is below 1"));
}

TEST_F(CombatTest, ScoreItemsPlayOnePickupSoundPerFrameAndTheTableFeedsEnergy)
{
    Ref<Player> craft = Start();
    ASSERT_TRUE(craft);
    craft->AddItem(0, 0, 100);
    craft->AddItem(1, 1, 50);
    EXPECT_EQ(std::vector<Sound>{Se(101, 0)}, TakeSounds()) << "one pickup sound in the frame";
    EXPECT_DOUBLE_EQ(150, InGameSystem::GetStatics().score->get_Score());
    EXPECT_EQ(1, Active(m_Popups, 0)) << "one popup per cooldown";
    Frames(1);
    craft->AddItem(1, 1, 50);
    EXPECT_EQ(std::vector<Sound>{Se(100, 0)}, TakeSounds()) << "the next frame plays again";
    EXPECT_EQ(1, Active(m_Popups, 0)) << "still cooling down";
    Frames(1);
    craft->AddItem(0, 0, 10);
    EXPECT_EQ(2, Active(m_Popups, 0));
    craft->AddItem(3, 0, 500);
    EXPECT_DOUBLE_EQ(210, InGameSystem::GetStatics().score->get_Score()) << "other kinds are ignored";

    // The table: row 2 column 0 is one energy item; outside the table nothing happens.
    struct Case
    {
        int32_t kind, index, energy;
    };
    for (const Case& c : {Case{2, 0, 10}, Case{2, 5, 10}, Case{-1, 0, 10}, Case{7, 0, 10}, Case{2, 1, 20}}) {
        craft->AddItemFromTable(c.kind, c.index);
        EXPECT_EQ(c.energy, craft->get_Energy()) << c.kind << "," << c.index;
    }
    // The room counts the energy items in play and is 0 when full.
    EXPECT_EQ(980, craft->GetEnergyRoom());
    m_Items->SpawnAt(2, 0, 0, 0);
    m_Items->SpawnAt(2, 0, 0, 0);
    EXPECT_EQ(978, craft->GetEnergyRoom());
    craft->SetEnergy(999);
    EXPECT_EQ(0, craft->GetEnergyRoom()) << "one missing, two on their way";
    craft->SetEnergy(5000);
    EXPECT_EQ(1000, craft->get_Energy());
    EXPECT_EQ(0, craft->GetEnergyRoom());
}

TEST_F(CombatTest, TheGunsFireTheLighterShotBelowTwentyFourAndTheAuraHitsEveryOtherStep)
{
    Ref<Player> craft = Start();
    ASSERT_TRUE(craft);
    Ref<Game::InGame::ShotEmitter> gun = craft->get_gameObject()->AddComponent<Game::InGame::ShotEmitter>();
    gun->Setup(Ref<System::Object>(craft.Get()));
    craft->shotEmitters = Array<Ref<Game::InGame::ShotEmitter>>::New(1);
    craft->shotEmitters[0] = gun;
    craft->emitterCount = 1;
    struct Case
    {
        int32_t shots, kind;
    };
    for (const Case& c : {Case{0, 1}, Case{23, 1}, Case{24, 0}}) {
        while (m_Bullets->ActiveCountInRow(1) < c.shots)
            ASSERT_TRUE(m_Bullets->SpawnAt(1, 0, 0, 0));
        craft->FireGuns(0);
        EXPECT_EQ(c.kind, gun->m_ShotKind) << c.shots;
    }
    m_Bullets->KillRow(1);
    craft->emitterCount = 0; // the bare gun has no muzzle or transform to fire from

    // A touch starts the fire (auto-fire off): the aura's damage is on for two 1/60 s
    // frames, off for two.
    craft->StartFiring();
    EXPECT_TRUE(craft->firing);
    EXPECT_TRUE(craft->auraBoxes->IsRegistered());
    std::vector<int32_t> damage;
    for (int i = 0; i < 8; ++i) {
        Frames(1);
        damage.push_back(craft->get_ContactDamage());
    }
    EXPECT_EQ((std::vector<int32_t>{100, 100, 0, 0, 100, 100, 0, 0}), damage);
    craft->StopFiring();
    EXPECT_FALSE(craft->auraBoxes->IsRegistered());
}

TEST_F(CombatTest, HitsAreIgnoredWhileProtectedAndAGuardBombAbsorbsOne)
{
    Ref<Player> craft = Start();
    ASSERT_TRUE(craft);
    Ref<Game::InGame::Collider> mine = craft->hitBoxes->m_Colliders[0];
    ASSERT_TRUE(mine);
    const int32_t lives = InGameSystem::GetStatics().score->get_Lives();
    struct Case
    {
        const char* name;
        int32_t flag;
    };
    for (const Case& c : {Case{"invincible", Player::kInvincible}, Case{"untargetable", Player::kUntargetable},
                          Case{"destroyed", Player::kDestroyed}}) {
        SCOPED_TRACE(c.name);
        craft->ClearFlags();
        craft->SetFlag(c.flag);
        Ref<CombatTests::Target> bullet = AddTarget(7, 0, 0);
        craft->OnCollision(mine, bullet->collider);
        EXPECT_EQ(1, bullet->cancels) << "the bullet vanishes all the same";
        EXPECT_EQ(lives, InGameSystem::GetStatics().score->get_Lives());
        EXPECT_EQ(1, craft->get_HitPoints());
        EXPECT_TRUE(TakeSounds().empty());
    }
    craft->ClearFlags();

    // Level 1 with the guard option on: a bullet touching the craft in the collision pass
    // starts a guard bomb and costs no life.
    craft->SetEnergy(200);
    Frames(1);
    TakeSounds();
    Ref<CombatTests::Target> bullet = AddTarget(7, mine->m_Centre.x, mine->m_Centre.y);
    Frames(2);
    EXPECT_EQ(1, bullet->cancels);
    EXPECT_EQ(lives, InGameSystem::GetStatics().score->get_Lives());
    EXPECT_NE(0, craft->bombState);
    EXPECT_TRUE(craft->guardBomb);
    EXPECT_EQ(std::vector<Sound>{Voice(Player::kBombVoices[0])}, TakeSounds());

    // A harmless owner or one without contact damage never hurts.
    Ref<CombatTests::Target> calm = AddTarget(5, 0, 0);
    calm->SetFlag(Player::kHarmless);
    craft->ClearFlags();
    craft->hitPoints = 1;
    craft->OnCollision(mine, calm->collider);
    calm->ClearFlags();
    calm->damage = 0;
    craft->OnCollision(mine, calm->collider);
    EXPECT_EQ(1, craft->get_HitPoints());
}

TEST_F(CombatTest, TheLastLifeIsTakenThenTheCraftIsDestroyedAndAutoFireResumesAfterThePause)
{
    m_Save->fireOption = true;
    Ref<Player> craft = Start();
    ASSERT_TRUE(craft);
    EXPECT_TRUE(craft->firing) << "auto-fire";
    EXPECT_TRUE(craft->barrier->get_IsShown()) << "start-of-play invincibility";
    EndInvincibility(craft);
    Frames(1);
    EXPECT_FALSE(craft->HasFlag(Player::kInvincible));
    EXPECT_FALSE(craft->barrier->get_IsShown());
    InGameSystem::GetStatics().score->lives = 1;
    Ref<Game::InGame::Collider> mine = craft->hitBoxes->m_Colliders[0];

    // The miss: the life goes, cue 251, the hit voice of "no life left", invincibility and
    // a firing pause; the barrier erases a bullet it touches.
    AddTarget(7, mine->m_Centre.x, mine->m_Centre.y);
    Frames(2);
    EXPECT_EQ(0, InGameSystem::GetStatics().score->get_Lives());
    std::vector<Sound> sounds = TakeSounds();
    ASSERT_EQ(2u, sounds.size());
    EXPECT_EQ(Se(251, 0), sounds[0]);
    EXPECT_TRUE(IsOneOf(sounds[1], {121, 122}, true)) << sounds[1].cue;
    EXPECT_TRUE(craft->HasFlag(Player::kInvincible));
    EXPECT_TRUE(craft->HasFlag(Player::kFirePaused));
    EXPECT_FALSE(craft->firing);
    EXPECT_EQ(100, craft->get_Energy()) << "the energy after a miss";
    ASSERT_TRUE(craft->barrier->collider);
    Ref<CombatTests::Target> erased =
        AddTarget(7, craft->barrier->collider->m_Centre.x + 60, craft->barrier->collider->m_Centre.y);
    Frames(2);
    EXPECT_EQ(1, erased->cancels);

    // The firing pause (1 s) ends and auto-fire starts the guns again.
    int frames = 0;
    while (!craft->firing && frames < 120) {
        Frames(1);
        ++frames;
    }
    EXPECT_TRUE(craft->firing);
    EXPECT_NEAR(60, frames, 2);

    // The barrier fades with the invincibility (3 s after a miss) and goes.
    EXPECT_TRUE(craft->barrier->get_IsShown());
    Frames(121);
    EXPECT_FALSE(craft->HasFlag(Player::kInvincible));
    EXPECT_FALSE(craft->barrier->get_IsShown());
    EXPECT_FALSE(craft->barrier->collider);

    // No life left: destroyed, its voice, pausing forbidden; the next tick ends the craft.
    InGameSystem::GetStatics().control->pauseAllowed = true;
    TakeSounds();
    AddTarget(7, mine->m_Centre.x, mine->m_Centre.y);
    Frames(2);
    EXPECT_TRUE(craft->HasFlag(Player::kDestroyed));
    sounds = TakeSounds();
    ASSERT_EQ(2u, sounds.size());
    EXPECT_EQ(Se(265, 0), sounds[0]);
    EXPECT_EQ(Voice(123), sounds[1]);
    EXPECT_FALSE(InGameSystem::GetStatics().control->pauseAllowed);
    EXPECT_EQ(1, Active(m_Effects, Player::kExplosionEffect));
    Frames(1);
    EXPECT_FALSE(m_Manager->HasActivePlayer());
}

TEST_F(CombatTest, TheBarrierShowsOnceFadesFromWhereItIsToldAndReleasesItsCollider)
{
    Ref<Player> craft = Start(false);
    ASSERT_TRUE(craft);
    Ref<Game::InGame::PlayerBarrier> barrier = craft->barrier;
    barrier->Show(10, 20, 0);
    Ref<Game::InGame::Collider> collider = barrier->collider;
    ASSERT_TRUE(collider);
    EXPECT_FLOAT_EQ(82.5f, collider->m_BoundingRadius);
    barrier->Show(30, 40, 0);
    EXPECT_EQ(collider.Get(), barrier->collider.Get()) << "shown again: the same collider";
    EXPECT_FLOAT_EQ(0.8f, barrier->color.a);

    struct Case
    {
        float duration, elapsed, alpha;
    };
    for (const Case& c : {Case{1, 0, 0.8f}, Case{1, 0.25f, 0.6f}, Case{1, 3, 0}}) {
        barrier->Show(0, 0, 0);
        EXPECT_TRUE(barrier->StartFade(c.duration, c.elapsed));
        EXPECT_FALSE(barrier->StartFade(c.duration, 0)) << "already fading";
        EXPECT_NEAR(c.alpha, barrier->color.a, 1e-5f) << c.elapsed;
    }
    // The fade runs out in the craft's frames: collider released, renderer off.
    Frames(2);
    EXPECT_FALSE(barrier->get_IsShown());
    EXPECT_FALSE(barrier->collider);
    EXPECT_FALSE(collider->m_Enabled);
    barrier->Hide();
    EXPECT_FALSE(barrier->get_IsShown());
}

TEST_F(CombatTest, InvincibilityShowsTheBarrierWhereTheCraftsHitBoxIsOnTheScreen)
{
    // The barrier's collider lives in the hit boxes' screen frame: from the frame the
    // invincibility starts, before the barrier's own update, it circles the craft's hit point.
    Ref<Player> craft = Start(false);
    ASSERT_TRUE(craft);
    EndInvincibility(craft);
    Frames(1);
    ASSERT_FALSE(craft->barrier->get_IsShown());
    const VorlaEngine::Vector3 hit = craft->hitBoxes->m_Colliders[0]->m_Centre;
    ASSERT_LT(hit.y, -10) << "the craft stands below the screen's centre";
    craft->StartInvincible(true);
    ASSERT_TRUE(craft->barrier->collider);
    const VorlaEngine::Vector3 centre = craft->barrier->collider->m_Centre;
    EXPECT_NEAR(hit.x, centre.x, 1e-3f);
    EXPECT_NEAR(hit.y, centre.y, 1e-3f);
    EXPECT_NEAR(hit.z, centre.z, 1e-3f);
}

TEST_F(CombatTest, BombRequestsAreRefusedWithoutPlayAndAMissingBombKeepsTheEnergy)
{
    struct Case
    {
        const char* name;
        bool fire;
        int32_t energy;
        bool scripted;
        bool running;
    };
    for (const Case& c :
         {Case{"firing not enabled", false, 200, false, false}, Case{"level 0", true, 199, false, false},
          Case{"outside play", true, 200, true, false}, Case{"a bomb runs", true, 400, false, true}}) {
        SCOPED_TRACE(c.name);
        Ref<Player> craft = Start(c.fire);
        ASSERT_TRUE(craft);
        craft->SetEnergy(c.energy);
        if (c.scripted)
            craft->MoveScripted(0, 0, 0, 1);
        if (c.running) {
            EXPECT_TRUE(craft->TryBomb(false));
        }
        TakeSounds();
        EXPECT_FALSE(craft->TryBomb(false));
        EXPECT_TRUE(TakeSounds().empty());
        m_Manager->UnloadCrafts();
    }

    Ref<Player> craft = Start();
    ASSERT_TRUE(craft);
    EXPECT_TRUE(craft->SetBoost(true));
    EXPECT_EQ(5, craft->get_State());
    EXPECT_TRUE(m_Manager->m_Boosting);
    EXPECT_FALSE(craft->SetBoost(true));
    EXPECT_TRUE(craft->SetBoost(false));
    EXPECT_FALSE(craft->SetBoost(false));
    EXPECT_FALSE(m_Manager->m_Boosting);
    Frames(60);

    // No free bomb object: the request is undone, the energy kept, the HUD's bomb look off.
    InGameSystem::GetStatics().projectilePool = TarnicNew<Game::InGame::BulletPool>();
    craft->SetEnergy(400);
    EXPECT_TRUE(craft->TryBomb(false));
    Frames(1);
    EXPECT_EQ(0, craft->bombState);
    EXPECT_EQ(400, craft->get_Energy());
    EXPECT_EQ(2, craft->get_State());
    EXPECT_EQ(0, InGameSystem::GetStatics().hud->m_ModeFlags & 2);
    EXPECT_FALSE(craft->HasFlag(Player::kInvincible));
    InGameSystem::GetStatics().projectilePool = m_Bullets;
    EXPECT_TRUE(craft->TryBomb(false)) << "the next request is taken";

    // A scripted move takes the HUD's bomb look off again.
    m_Manager->UnloadCrafts();
    craft = Start();
    ASSERT_TRUE(craft);
    InGameSystem::GetStatics().hud->SetStateFlag(false, Player::kBombLook);
    craft->MoveScripted(0, 0, -15, 1);
    EXPECT_EQ(3, craft->get_State());
    EXPECT_EQ(0, InGameSystem::GetStatics().hud->m_ModeFlags & Player::kBombLook);
}

TEST_F(CombatTest, EveryCueTableNamesACatalogueCue)
{
    Ref<Game::SoundCueSheetRecord> sheet = Game::SoundCueTable::get_Instance()->cueSheets->get_Item(0);
    std::vector<int32_t> cues;
    for (const auto& ship : Player::kLevelUpVoices)
        cues.insert(cues.end(), std::begin(ship), std::end(ship));
    for (const auto& ship : Player::kBombVoiceRandom)
        cues.insert(cues.end(), std::begin(ship), std::end(ship));
    cues.insert(cues.end(), std::begin(Player::kLevelUpSe), std::end(Player::kLevelUpSe));
    for (const auto& ship : Player::kReadyVoices)
        cues.insert(cues.end(), std::begin(ship), std::end(ship));
    cues.insert(cues.end(), std::begin(Player::kBombVoices), std::end(Player::kBombVoices));
    cues.insert(cues.end(), std::begin(Player::kDeathVoices), std::end(Player::kDeathVoices));
    for (int32_t cue : cues)
        EXPECT_TRUE(sheet->cues->ContainsKey(cue)) << cue;
}

// The hub's play step is the frame every hit goes through: an enemy part and a shot placed
// on each other meet in it (each half of the shots' group is swept every other frame).
TEST_F(CombatTest, ThePlayStepRunsTheCollisionPass)
{
    Ref<CombatTests::Target> enemy = AddTarget(5, 0, 0);
    Ref<CombatTests::Target> shot = AddTarget(6, 0, 0);
    for (int i = 0; i < 2; ++i)
        InGameSystem::UpdateWorld(1 / 60.0f, 1 / 60.0f);
    EXPECT_GT(enemy->hits + shot->hits, 0);
}

} // namespace
