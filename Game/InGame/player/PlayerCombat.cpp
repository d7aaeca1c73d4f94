// Game.InGame.Player, its combat half: energy and levels, the announcements, items, firing
// and the aura, invincibility with the barrier, the bomb, hits and boost.
#include <algorithm>

#include "Game/InGame/collision/HitBoxSet.h"
#include "Game/InGame/control/InGameControl.h"
#include "Game/InGame/dialogue/DialoguePlayer.h"
#include "Game/InGame/effects/DisplayPool.h"
#include "Game/InGame/effects/EffectActor.h"
#include "Game/InGame/effects/EffectPool.h"
#include "Game/InGame/hud/InGameHud.h"
#include "Game/InGame/items/ItemPool.h"
#include "Game/InGame/items/ScorePopup.h"
#include "Game/InGame/player/EnergyRing.h"
#include "Game/InGame/player/Player.h"
#include "Game/InGame/player/PlayerBarrier.h"
#include "Game/InGame/player/PlayerManager.h"
#include "Game/InGame/player/ShotEmitter.h"
#include "Game/InGame/projectiles/BulletPool.h"
#include "Game/InGame/projectiles/IClearable.h"
#include "Game/InGame/system/DirectionTable.h"
#include "Game/InGame/system/InGameSettings.h"
#include "Game/InGame/system/InGameSystem.h"
#include "Game/InGame/system/ScoreCounter.h"
#include "Game/framework/core/FrameworkServices.h"
#include "Game/framework/core/HxUtility.h"
#include "Game/framework/save/SaveData.h"
#include "Game/framework/sprites/SpriteFader.h"
#include "Scripting/VorlaEngine/debug/Debug.h"
#include "Scripting/VorlaEngine/math/Random.h"
#include "Scripting/VorlaEngine/objects/Transform.h"
#include "Scripting/VorlaEngine/particles/ParticleSystem.h"

namespace Game::InGame {

using VorlaEngine::Vector3;

namespace {

constexpr int32_t kCombatSheet = 0;
constexpr int32_t kLevelCueChannel = 3;
constexpr int32_t kAnnounceChannel = 1;
constexpr int32_t kVoiceChannel = 0;
constexpr float kMissShakeTime = 0.400008f;
constexpr float kMissShakeAmplitude = 20.0f;
constexpr float kBombEndShakeTime = 0.1f;
constexpr float kBombEndShakeAmplitude = 10.0f;

bool PlayOnSheetChannel(int32_t cue, int32_t channel)
{
    return FrameworkServices::PlaySoundOnChannel(kCombatSheet, cue, channel);
}

bool IsSheetChannelPlaying(int32_t channel)
{
    return FrameworkServices::IsSoundPlaying(channel);
}

bool PlayInPlayVoice(int32_t cue, int32_t channel)
{
    return InGameSystem::PlayVoice(cue, channel);
}

bool IsVoiceChannelPlaying(int32_t channel)
{
    return FrameworkServices::IsVoicePlaying(channel);
}

Player::SoundPort& DefaultSounds()
{
    static Player::SoundPort port = {&PlayOnSheetChannel, &IsSheetChannelPlaying, &PlayInPlayVoice,
                                     &IsVoiceChannelPlaying};
    return port;
}

Ref<InGameControl> CombatControl()
{
    return InGameSystem::GetStatics().control;
}

// The settings the craft reads, with the defaults of an asset not loaded. An energy per level
// below 1 counts as 1, logged once.
struct CombatSettings
{
    float invincibleStart = 1.5f;
    float invincibleAfterMiss = 3.0f;
    float barrierFade = 1.0f;
    float firePause = 1.0f;
    int32_t maxEnergy = 1000;
    int32_t energyAfterMiss = 100;
    int32_t energyPerLevel = 200;
};

CombatSettings Settings()
{
    CombatSettings c;
    Ref<InGameSettings> s = InGameSystem::GetStatics().settings;
    if (!s)
        return c;
    c.invincibleStart = s->settingB;
    c.invincibleAfterMiss = s->settingC;
    c.barrierFade = s->settingD;
    c.firePause = s->settingE;
    c.maxEnergy = s->settingJ;
    c.energyAfterMiss = s->settingK;
    c.energyPerLevel = s->settingL;
    if (c.energyPerLevel < 1) {
        static bool s_Logged = false;
        if (!s_Logged) {
            s_Logged = true;
            VorlaEngine::Debug::LogWarning(
                tarnic_string_new("Player: the settings' energy per level is below 1; 1 is used"));
        }
        c.energyPerLevel = 1;
    }
    return c;
}

void HudDisplayBits(bool clear, int32_t bits)
{
    if (Ref<InGameHud> hud = InGameSystem::GetStatics().hud)
        hud->SetStateFlag(clear, bits);
}

// The HUD reads its numbers (score, lives) every frame: a miss asks it for no refresh.

bool AnnounceWithEffects(Ref<SaveData> save)
{
    return !save || save->gameOption;
}

bool GuardBombOn(Ref<SaveData> save)
{
    return !save || save->optionFlag2;
}

bool BombEndEffectOn(Ref<SaveData> save)
{
    return !save || save->optionFlag1;
}

void AttachBurner(Ref<VorlaEngine::Component> item)
{
    // The hooks take a particle system: a burner of another component class is left alone.
    if (!item || !tarnic_codegen_is_inst(item.Get(), VorlaEngine::ParticleSystem::StaticClass()))
        return;
    if (Ref<GameCallback> hook = HxLib::HxUtility::GetStatics().PlayParticle)
        hook->Invoke(item);
}

void DetachBurner(Ref<VorlaEngine::Component> item)
{
    // The hooks take a particle system: a burner of another component class is left alone.
    if (!item || !tarnic_codegen_is_inst(item.Get(), VorlaEngine::ParticleSystem::StaticClass()))
        return;
    if (Ref<GameCallback> hook = HxLib::HxUtility::GetStatics().StopParticle)
        hook->Invoke(item);
}

} // namespace

Player::SoundPort& Player::Sounds()
{
    return DefaultSounds();
}

void Player::ResetSounds()
{
    DefaultSounds() = {&PlayOnSheetChannel, &IsSheetChannelPlaying, &PlayInPlayVoice, &IsVoiceChannelPlaying};
}

int32_t Player::ItemValue(int32_t kind, int32_t index)
{
    if (kind < 0 || kind >= kItemValueRows || index < 0 || index >= kItemValueColumns)
        return 0;
    return kItemValues[kind][index];
}

// ---- energy and levels ----

void Player::ResetEnergy()
{
    energy = 0;
    level = 0;
    announcedLevel = 0;
    if (energyRing)
        energyRing->Reset();
    if (Ref<InGameHud> hud = InGameSystem::GetStatics().hud)
        hud->SetPowerLevel(0, false, 0);
}

void Player::SetEnergy(int32_t value)
{
    const CombatSettings settings = Settings();
    const bool bombRunning = bombState == 2;
    energy = std::clamp(value, 0, std::max(0, settings.maxEnergy));
    const int32_t c = energy / settings.energyPerLevel;
    if (c > level) {
        int32_t effects = 1;
        Ref<InGameControl> control = CombatControl();
        if (energy == settings.maxEnergy) {
            Sounds().playOnChannel(kMaxLevelCue, kLevelCueChannel);
            effects = 3;
            bossVoice = bombState == 0 && shipType == 0 && control && control->get_ClockRunning();
        } else {
            Sounds().playOnChannel(kLevelUpCue, kLevelCueChannel);
            bossVoice = false;
        }
        Ref<EffectPool> pool = InGameSystem::GetStatics().effectPool;
        for (int32_t i = 0; i < effects && pool; ++i) {
            Ref<Actor> label;
            // The level label's SetupLevelLabel(c, levelColors[c], delay 0.1 i) belongs to
            // the particle effect class.
            pool->SpawnWithParent(kLevelLabelEffect, ringTransform, label, 0, 0, 0);
        }
    }
    level = c;
    if (c < announcedLevel)
        announcedLevel = c;
    const float perLevel = static_cast<float>(settings.energyPerLevel);
    if (energyRing)
        energyRing->SetLevel(c, bombRunning, static_cast<float>(energy) / perLevel);
    if (Ref<InGameHud> hud = InGameSystem::GetStatics().hud)
        hud->SetPowerLevel(c, bombRunning, static_cast<float>(energy % settings.energyPerLevel) / perLevel);
}

void Player::AddItem(int32_t kind, int32_t index, int32_t value)
{
    if (kind == 0 || kind == 1) {
        if (pickupSoundReady) {
            Ref<Array<int32_t>> cues = DirectionTable::GetStatics().pairA;
            if (cues && index >= 0 && index < cues->GetLength())
                Sounds().playOnChannel(cues[index], 0);
            pickupSoundReady = false;
        }
        Ref<ScoreCounter> score = InGameSystem::GetStatics().score;
        const int32_t points = score ? score->AddScore(value) : value;
        Ref<InGameControl> control = CombatControl();
        const bool reduced = control && control->effectsOff;
        if (!reduced && popupCooldown <= 1e-5f) {
            if (Ref<DisplayPool> popups = InGameSystem::GetStatics().displayPool) {
                const Vector3 local = m_CachedTransform->get_localPosition();
                const Vector3 at =
                    local + DirectionTable::GetStatics().offsetNear +
                    Vector3(VorlaEngine::Random::Range(-3.0f, 3.0f), 0, VorlaEngine::Random::Range(-1.0f, 1.0f));
                Ref<Actor> popup;
                if (popups->Spawn(kScorePopupRow, popup, at.x, at.y, at.z)) {
                    if (ScorePopup* shown = dynamic_cast<ScorePopup*>(popup.Get()))
                        shown->SetValue(points);
                }
            }
            popupCooldown = kPopupCooldown;
        }
    } else if (kind == 2) {
        if (energy >= Settings().maxEnergy)
            return;
        SetEnergy(energy + value);
    }
}

void Player::AddItemFromTable(int32_t kind, int32_t index)
{
    if (kind < 0 || kind >= kItemValueRows || index < 0 || index >= kItemValueColumns)
        return;
    AddItem(kind, index, ItemValue(kind, index));
}

int32_t Player::GetEnergyRoom()
{
    const int32_t missing = Settings().maxEnergy - energy;
    if (missing <= 0)
        return 0;
    Ref<ItemPool> items = InGameSystem::GetStatics().itemPool;
    const int32_t inPlay = items && items->m_Rows ? items->ActiveCountInRow(kEnergyItemRow) : 0;
    return std::max(0, missing - inPlay);
}

void Player::UpdateLevelVoice()
{
    const bool effects = AnnounceWithEffects(saveData);
    const int32_t ship = shipType == 1 ? 1 : 0;
    if (readyPending) {
        if (effects) {
            if (Sounds().isSePlaying(kAnnounceChannel))
                return;
            if (level > 0)
                Sounds().playOnChannel(kReadyCue, kAnnounceChannel);
        } else {
            if (Sounds().isVoicePlaying(kVoiceChannel))
                return;
            if (level > 0)
                Sounds().playVoice(kReadyVoices[ship][VorlaEngine::Random::Range(0, 2)], kVoiceChannel);
        }
        readyPending = false;
        return;
    }
    if (announcedLevel >= level || level < 1)
        return;
    const int32_t step = std::min(level, 5) - 1;
    if (effects) {
        if (Sounds().isSePlaying(kAnnounceChannel))
            return;
        Sounds().playOnChannel(kLevelUpSe[step], kAnnounceChannel);
    } else {
        if (Sounds().isVoicePlaying(kVoiceChannel))
            return;
        Sounds().playVoice(bossVoice ? kBossLevelVoice : kLevelUpVoices[ship][step], kVoiceChannel);
    }
    announcedLevel = level;
}

// ---- firing and the aura ----

void Player::SetFiring(bool on)
{
    if (!firingEnabled && on)
        StartInvincible(false);
    firingEnabled = on;
    if (AutoFireOn() && on)
        StartFiring();
    else
        StopFiring();
}

void Player::StartFiring()
{
    if (!firingEnabled || firing || HasFlag(kFirePaused) || state == 4)
        return;
    firing = true;
    for (int32_t i = 0; i < emitterCount; ++i)
        shotEmitters[i]->Trigger(0);
    for (int32_t i = 0; i < gunCount; ++i)
        guns[i]->SetFiring(1);
    if (auraBoxes)
        auraBoxes->Register(false, false, 1);
    auraPulse = auraDamage;
    auraPulseTimer = 0;
}

void Player::StopFiring()
{
    if (!firing)
        return;
    firing = false;
    for (int32_t i = 0; i < emitterCount; ++i)
        shotEmitters[i]->Stop();
    for (int32_t i = 0; i < gunCount; ++i)
        guns[i]->SetFiring(0);
    if (auraBoxes)
        auraBoxes->DisableAll();
}

void Player::PauseFiring()
{
    SetFlag(kFirePaused);
    firePauseTimer = Settings().firePause;
    StopFiring();
}

void Player::FireGuns(float dt)
{
    Ref<BulletPool> pool = InGameSystem::GetStatics().projectilePool;
    const int32_t n = pool && pool->m_Rows ? pool->ActiveCountInRow(BulletPool::kPlayerShot) : 0;
    for (int32_t i = 0; i < emitterCount; ++i) {
        shotEmitters[i]->m_ShotKind = n < kShotKindLimit ? 1 : 0;
        shotEmitters[i]->Fire(dt);
    }
}

void Player::UpdateAura(float dt)
{
    if (!auraBoxes || !auraBoxes->IsRegistered())
        return;
    auraPulseTimer += dt;
    if (auraPulseTimer > auraPulsePeriod) {
        const int32_t k = static_cast<int32_t>(auraPulseTimer / auraPulsePeriod);
        if (k % 2 == 1)
            auraPulse = auraPulse > 0 ? 0 : auraDamage;
        auraPulseTimer -= k * auraPulsePeriod;
    }
    if (dt > 1e-5f)
        contactDamage = auraPulse;
}

// ---- invincibility ----

void Player::StartInvincible(bool afterMiss)
{
    SetFlag(kInvincible);
    const CombatSettings settings = Settings();
    invincibleTimer = afterMiss ? settings.invincibleAfterMiss : settings.invincibleStart;
    if (barrier) {
        const Vector3 p = GetPosition();
        barrier->Show(p.x, p.y, p.z);
    }
}

void Player::UpdateCombatTimers(float dt)
{
    if (HasFlag(kFirePaused)) {
        firePauseTimer -= dt;
        if (firePauseTimer <= 0) {
            ClearFlag(kFirePaused);
            if (AutoFireOn())
                StartFiring();
        }
    }
    if (!HasFlag(kInvincible))
        return;
    invincibleTimer -= dt;
    const float fade = Settings().barrierFade;
    if (barrier && !barrier->get_IsFading() && invincibleTimer <= fade)
        barrier->StartFade(fade, fade - invincibleTimer);
    if (invincibleTimer < 1e-5f) {
        ClearFlag(kInvincible);
        if (barrier)
            barrier->Hide();
    }
}

// ---- the bomb ----

bool Player::TryBomb(bool guard)
{
    ++bombRequests;
    if (state != 2 || !firingEnabled || level <= 0 || bombState != 0)
        return false;
    const int32_t ship = shipType == 1 ? 1 : 0;
    Ref<InGameControl> control = CombatControl();
    int32_t cue;
    if (bossVoice && control && control->get_ClockRunning() && !guard)
        cue = kBossBombVoice;
    else if (level < 2 || guard)
        cue = kBombVoices[ship];
    else
        cue = kBombVoiceRandom[ship][VorlaEngine::Random::Range(0, 7)];
    Sounds().playVoice(cue, kVoiceChannel);
    guardBomb = guard;
    bombState = 1;
    readyPending = false;
    bossVoice = false;
    SetFlag(kInvincible);
    invincibleTimer = kBombInvincibleTime;
    return true;
}

void Player::UpdateBombLaunch()
{
    if (bombState != 1)
        return;
    Ref<BulletPool> pool = InGameSystem::GetStatics().projectilePool;
    Ref<Actor> taken;
    Ref<EffectActor> bomb;
    if (pool && pool->m_Rows && pool->Spawn(kPlayerBombRow, taken, 0, 0, 0)) {
        bomb = Ref<EffectActor>(dynamic_cast<EffectActor*>(taken.Get()));
        if (bomb)
            bomb->SetupBomb(Ref<Actor>(this), guardBomb ? 1 : std::clamp(level, 1, 5), bombDirection, guardBomb);
        else
            taken->Kill();
    }
    if (!bomb) {
        // No bomb object: the request is undone and the energy kept.
        bombState = 0;
        guardBomb = false;
        ClearFlag(kInvincible);
        invincibleTimer = 0;
        HudDisplayBits(true, kBombLook);
        return;
    }
    bombActor = bomb;
    bombState = 2;
    HudDisplayBits(false, kBombLook);
    if (guardBomb) {
        SetEnergy(0);
        return;
    }
    StopFiring();
    EnterState(4);
    phase = 0;
}

bool Player::IsBombLaunching()
{
    return bombActor && bombActor->IsActive() && bombActor->IsLaunching();
}

void Player::ShowLevelLook()
{
    if (Ref<InGameHud> hud = InGameSystem::GetStatics().hud) {
        hud->SetStateFlag(true, kBombLook);
        hud->RefreshPowerGauge();
    }
    if (energyRing)
        energyRing->RefreshColors();
}

void Player::UpdateBombFollowUp(float)
{
    if (bombActor && bombActor->IsActive())
        return;
    bombActor = nullptr;
    if (Ref<ScoreCounter> score = InGameSystem::GetStatics().score)
        score->SetCombo(0);
    if (Ref<InGameHud> hud = InGameSystem::GetStatics().hud)
        hud->ResetComboGauge();
    HudDisplayBits(true, kBombLook);
    bombState = 0;
    if (level > 0) {
        if (BombEndEffectOn(saveData)) {
            if (Ref<EffectPool> pool = InGameSystem::GetStatics().effectPool)
                pool->SpawnWithParentAt(kBombEndEffect, ringTransform, 0, 0, 0);
            if (Ref<InGameControl> control = CombatControl())
                control->Shake(true, kBombEndShakeTime, kBombEndShakeAmplitude);
        }
        readyPending = true;
        if (Ref<InGameHud> hud = InGameSystem::GetStatics().hud)
            hud->RefreshPowerGauge();
        if (energyRing)
            energyRing->RefreshColors();
    }
}

// ---- hits ----

void Player::OnCollision(Ref<Collider> mine, Ref<Collider> other)
{
    if (!mine || !other || !other->m_Owner)
        return;
    Ref<ICollisionOwner> o = other->m_Owner;
    if (o->get_ContactDamage() <= 0 || o->HasFlag(kHarmless))
        return;
    bool guard;
    if (other->m_Group == 7) {
        if (IClearable* bullet = dynamic_cast<IClearable*>(o.Get()))
            bullet->Cancel(true, 3, 0);
        guard = true;
    } else {
        guard = o->HasFlag(kGuardableHit);
    }
    if (HasFlag(kInvincible) || HasFlag(kUntargetable) || HasFlag(kDestroyed))
        return;
    hitPoints = 0;
    OnHit(guard);
}

void Player::OnHit(bool guardAllowed)
{
    if (guardAllowed && GuardBombOn(saveData) && level > 0 && TryBomb(true)) {
        if (fader)
            fader->Begin();
        return;
    }
    Ref<ScoreCounter> score = InGameSystem::GetStatics().score;
    if (score)
        score->SetCombo(0);
    readyPending = false;
    Ref<InGameControl> control = CombatControl();
    const int32_t ship = shipType == 1 ? 1 : 0;
    if (score && score->TryUseLife()) {
        const int32_t afterMiss = Settings().energyAfterMiss;
        if (energy < afterMiss)
            SetEnergy(afterMiss);
        const int32_t lives = score->get_Lives();
        if (control) {
            if (control->rampEffect)
                control->SetEffectCurve(0, lives + 1);
            if (InGameSystem::GetStatics().projectilePool)
                control->ClearBullets(3, 0);
            control->Shake(true, kMissShakeTime, kMissShakeAmplitude);
        }
        Sounds().playOnChannel(kMissCue, 0);
        StartInvincible(true);
        PauseFiring();
        Sounds().playVoice(kHitVoices[ship][std::min(lives, 1)][VorlaEngine::Random::Range(0, 2)], kVoiceChannel);
        return;
    }
    SetFlag(kDestroyed);
    if (hitBoxes)
        hitBoxes->DisableAll();
    if (Ref<EffectPool> pool = InGameSystem::GetStatics().effectPool) {
        const Vector3 p = m_CachedTransform->get_position();
        pool->SpawnAt(kExplosionEffect, p.x, p.y, p.z);
    }
    if (control && control->rampEffect)
        control->SetEffectCurve(1, 0);
    Sounds().playOnChannel(kDestroyedCue, 0);
    if (Ref<DialoguePlayer> dialogue = InGameSystem::GetStatics().dialogue)
        dialogue->Stop(true);
    if (control)
        control->voiceBlocked = false;
    Sounds().playVoice(kDeathVoices[ship], kVoiceChannel);
    if (control)
        control->SetPauseLock(false);
}

// ---- boost and the burner callbacks ----

bool Player::SetBoost(bool on)
{
    Ref<PlayerManager> manager = InGameSystem::GetStatics().playerManager;
    if (on) {
        if (HasFlag(kBoost))
            return false;
        for (int32_t i = 0; boostBurners && i < boostBurners->GetLength(); ++i)
            AttachBurner(boostBurners[i]);
        Ref<InGameControl> control = CombatControl();
        if (!(control && control->effectsOff))
            AttachBurner(boostSparkle);
        NotifyListenersDetach();
        SetFlag(kBoost);
        if (manager)
            manager->m_Boosting = true;
        EnterState(5);
        phase = 0;
        return true;
    }
    if (!HasFlag(kBoost))
        return false;
    for (int32_t i = 0; boostBurners && i < boostBurners->GetLength(); ++i)
        DetachBurner(boostBurners[i]);
    DetachBurner(boostSparkle);
    NotifyListeners();
    ClearFlag(kBoost);
    if (manager)
        manager->m_Boosting = false;
    return true;
}

void Player::NotifyListeners()
{
    ++notifications;
    AttachBurner(burnerLeftItem);
    AttachBurner(burnerRightItem);
}

void Player::NotifyListenersDetach()
{
    DetachBurner(burnerLeftItem);
    DetachBurner(burnerRightItem);
}

} // namespace Game::InGame
