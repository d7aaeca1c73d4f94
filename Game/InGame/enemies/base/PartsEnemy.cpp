#include "Game/InGame/enemies/base/PartsEnemy.h"

#include <algorithm>
#include <cmath>

#include "Game/InGame/control/InGameControl.h"
#include "Game/InGame/effects/EffectPool.h"
#include "Game/InGame/effects/ParticleActors.h"
#include "Game/InGame/effects/SpriteChanger.h"
#include "Game/InGame/enemies/base/EnemyPart.h"
#include "Game/InGame/items/ItemPool.h"
#include "Game/InGame/player/Player.h"
#include "Game/InGame/player/PlayerManager.h"
#include "Game/InGame/projectiles/IClearable.h"
#include "Game/InGame/system/DirectionTable.h"
#include "Game/InGame/system/InGameSettings.h"
#include "Game/InGame/system/InGameSystem.h"
#include "Game/InGame/system/ItemStart.h"
#include "Game/InGame/system/ScoreCounter.h"
#include "Game/framework/core/FrameworkServices.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/TarnicRuntime.h"
#include "Platform/tarnic/reflection/TarnicMethodInfo.h"
#include "Scripting/VorlaEngine/math/Random.h"
#include "Scripting/VorlaEngine/objects/GameObject.h"
#include "Scripting/VorlaEngine/objects/Transform.h"
#include "Scripting/VorlaEngine/rendering/Camera.h"

namespace Game::InGame {

using VorlaEngine::Vector3;

namespace {

constexpr int32_t kSoundSheet = 0;
constexpr int32_t kHeavyExplosionCue = 92;
constexpr int32_t kExplosionCue = 95;
// Effect pool rows of an explosion: the sprite changer, the flash, and the world and field debris.
constexpr int32_t kSpriteRow = 0;
constexpr int32_t kFlashRow = 6;
constexpr int32_t kWorldDebrisRow = 7;
constexpr int32_t kFieldDebrisRow = 8;

template <class T> T& EnemyRef(const Ref<T>& ref)
{
    if (!ref)
        tarnic_codegen_raise_null_reference_exception();
    return *ref.Get();
}

} // namespace

PartsEnemy::Statics& PartsEnemy::GetStatics()
{
    TarnicClass* klass = StaticClass();
    TarnicEnsureStatics(klass);
    return *static_cast<Statics*>(klass->m_StaticFields);
}

void PartsEnemy::StaticConstructor()
{
    Ref<Array<int32_t>> cues = Array<int32_t>::New(2);
    cues[0] = 97;
    cues[1] = 110;
    Statics& s = *static_cast<Statics*>(StaticClass()->m_StaticFields);
    s.RandomCues = cues;
    s.SmallLaunch = Vector3(0, 0, 40);
    s.LargeLaunch = Vector3(0, 0, 48);
    s.SpreadTurn = VorlaEngine::Quaternion::AngleAxis(15, Vector3(0, 1, 0));
}

PartsEnemy::PartsEnemy()
    : InWorldView(false), HasAppeared(false), EffectKind(0), PartCount(0), Score(0), ItemHitCount(0), GaugeHitCount(0),
      StageParented(false), Reparented(false), HitPoints(0), HalfHitPoints(0), QuarterHitPoints(0), StateFlags(0),
      LifeId(ObjectId::get_None())
{
}

void PartsEnemy::OnDamaged(int32_t, int32_t) {}

void PartsEnemy::OnDestroyed(int32_t) {}

void PartsEnemy::OnPartDestroyed(Ref<EnemyPart>) {}

void PartsEnemy::StepKillGauge() {}

EnemyPart& PartsEnemy::PartAt(int32_t i)
{
    return EnemyRef(EnemyRef(Parts)[i]);
}

void PartsEnemy::SetupParts()
{
    Parts = GetComponentsInChildren<EnemyPart>(true);
    PartCount = Parts ? Parts->GetLength() : 0;
    const uint64_t base = ObjectId::MakeKind(kPartKind) | ObjectId::MakeSubKind(m_Id.GetSubKind());
    for (int32_t i = 0; i < PartCount; ++i)
        PartAt(i).Init(this, ObjectId(base | ObjectId::MakeIndex(i)));
    InWorldView = get_gameObject()->get_layer() != kFieldLayer;
}

void PartsEnemy::Reset()
{
    StateFlags = 0;
    InGameControl& control = EnemyRef(InGameSystem::GetStatics().control);
    // The world view is seen through the background camera and lives under the stage root; the
    // field view through the field camera, under the field camera's parent.
    if (InWorldView) {
        ViewCamera = control.backgroundCamera;
        ViewRoot = control.stageRoot;
    } else {
        ViewCamera = control.fieldCamera;
        ViewRoot = control.fieldCameraTransform ? control.fieldCameraTransform->get_parent() : nullptr;
    }
    HasAppeared = false;
    StageParented = false;
    ItemHitCount = GaugeHitCount = 0;
    LifeId = m_Id;
}

void PartsEnemy::SetHitPoints(int32_t hp)
{
    HitPoints = hp;
    HalfHitPoints = hp / 2;
    QuarterHitPoints = hp / 4;
    for (int32_t i = 0; i < PartCount; ++i)
        PartAt(i).SetupHitPoints();
}

void PartsEnemy::DisableParts()
{
    for (int32_t i = 0; i < PartCount; ++i)
        PartAt(i).Disable();
    if (Reparented) {
        EnemyRef(m_CachedTransform).SetParent(m_HomeParent, true);
        Reparented = false;
    }
    ViewCamera = nullptr;
    ViewRoot = nullptr;
}

bool PartsEnemy::UpdateParts(float dt)
{
    if (IsOffScreen())
        return false;
    bool allOff = true, allFarOff = true, anyBusy = false;
    for (int32_t i = 0; i < PartCount; ++i) {
        EnemyPart& part = PartAt(i);
        part.Update(dt);
        allOff &= part.HasFlag(EnemyPart::kOffScreen);
        allFarOff &= part.HasFlag(EnemyPart::kFarOffScreen);
        anyBusy |= part.HasFlag(EnemyPart::kBusy);
    }
    HasAppeared = HasAppeared || !allOff;
    StateFlags = (StateFlags & ~(kAllOffScreen | kAllFarOffScreen | kAnyBusy | kHitKinds)) |
                 (allOff ? kAllOffScreen : 0) | (allFarOff ? kAllFarOffScreen : 0) | (anyBusy ? kAnyBusy : 0);
    return true;
}

void PartsEnemy::ApplyDamage(int32_t attacker, int32_t damage, bool special, float scoreRate)
{
    HitPoints -= damage;
    if (HitPoints < 0) {
        HitPoints = 0;
    } else if (HitPoints < QuarterHitPoints) {
        StateFlags |= kBelowQuarter;
        for (int32_t i = 0; i < PartCount; ++i)
            if (PartAt(i).IsCollisionEnabled())
                PartAt(i).SetBlinkPeriod(20);
    } else if (HitPoints < HalfHitPoints && !(StateFlags & kBelowHalf)) {
        StateFlags |= kBelowHalf;
        for (int32_t i = 0; i < PartCount; ++i)
            if (PartAt(i).IsCollisionEnabled())
                PartAt(i).SetBlinkPeriod(30);
    }
    OnDamaged(attacker, damage);
    if (HitPoints > 0)
        return;
    if (special)
        StateFlags |= kSpecialKill;
    else
        StateFlags &= ~kSpecialKill;
    Destroy(attacker, scoreRate);
}

void PartsEnemy::Destroy(int32_t attacker, float scoreRate)
{
    if (StateFlags & kDestroyed)
        return;
    StateFlags |= kDestroyed;
    for (int32_t i = 0; i < PartCount; ++i)
        PartAt(i).Destroy(false, 0);
    OnDestroyed(attacker);
    if (attacker < 0)
        return;
    if (Ref<PlayerManager> players = InGameSystem::GetStatics().playerManager)
        if (players->IsPlayerUnavailable(attacker))
            return;
    if (Ref<ScoreCounter> score = InGameSystem::GetStatics().score)
        score->AddScore(static_cast<int32_t>(static_cast<float>(Score) * scoreRate));
    StepKillGauge();
}

void PartsEnemy::PlayDestroyEffect(bool, bool, float, float, float, float)
{
    // The screen effect, the bullet clearing, the flash strength and the slow motion are the
    // control's and the game manager's; until they are reachable here only the sound plays.
    FrameworkServices::PlaySound(kSoundSheet, 111);
}

void PartsEnemy::PlayExplosion(bool withWave, bool withDebris, float x, float y, float z, float size)
{
    const bool world = (StateFlags & (kWorldPositions | kWorldPositionsBoss)) != 0;
    const Vector3 at(x, y, z);
    const Vector3 p = world ? EnemyRef(InGameSystem::GetStatics().control).WorldToViewport(at) : at;
    FrameworkServices::PlaySound(kSoundSheet, (StateFlags & (kWorldPositions | kHeavyExplosion)) ? kHeavyExplosionCue
                                                                                                 : kExplosionCue);
    EffectPool& pool = EnemyRef(InGameSystem::GetStatics().effectPool);
    // A spawned effect of another class than the one expected is left as spawned, as a
    // missing one is.
    Ref<Actor> effect;
    pool.Spawn(kSpriteRow, effect, p.x, p.y, p.z);
    // Type 1 until the enemy carries its size class (type 0 for size class 0).
    if (Ref<SpriteChanger> changer = TarnicIsInst<SpriteChanger>(effect.Get()))
        changer->SetSpriteAt(1, size);
    effect = nullptr;
    pool.Spawn(kFlashRow, effect, x, y, z);
    if (effect && !world)
        effect->SetLocalScale(size, size, size);
    if (withDebris) {
        effect = nullptr;
        if (world)
            pool.Spawn(kWorldDebrisRow, effect, x, y, z);
        else
            pool.Spawn(kFieldDebrisRow, effect, p.x, p.y, p.z);
        // The burst: systems 0 and 1 at radii 100 and 150 times the size.
        if (Ref<ParticleBurst> burst = TarnicIsInst<ParticleBurst>(effect.Get())) {
            burst->Emit(0, withWave ? 15 : 12, 100 * size, 1);
            burst->Emit(1, withWave ? 8 : 5, 150 * size, 1);
        }
    }
}

void PartsEnemy::SetPartsColor(int32_t mode, float r, float g, float b, float a)
{
    for (int32_t i = 0; i < PartCount; ++i)
        PartAt(i).SetColor(mode, r, g, b, a);
}

void PartsEnemy::ResetPartsColor()
{
    const VorlaEngine::Color c = DirectionTable::GetStatics().white;
    for (int32_t i = 0; i < PartCount; ++i)
        PartAt(i).SetColor(EnemyPart::kColorFade, c);
}

void PartsEnemy::PlayRandomSound()
{
    Ref<Array<int32_t>> cues = GetStatics().RandomCues;
    const int32_t i = VorlaEngine::Random::Range(0, cues->GetLength());
    FrameworkServices::PlaySound(kSoundSheet, cues[i]);
}

VorlaEngine::Quaternion PartsEnemy::GetRotation()
{
    return EnemyRef(m_CachedTransform).get_rotation();
}

namespace {

// The player settings read by the hit judging (their fields in the settings asset).
int32_t ScorePerHit()
{
    return EnemyRef(InGameSystem::GetStatics().settings).settingN;
}
int32_t HitsPerEnergyItem()
{
    return EnemyRef(InGameSystem::GetStatics().settings).settingM;
}
int32_t HitsPerGaugeRefresh()
{
    return EnemyRef(InGameSystem::GetStatics().settings).settingU;
}

// Whether the player of that index counts for hit rewards (no player manager: it does).
bool HitRewardsGo(int32_t playerIndex)
{
    Ref<PlayerManager> players = InGameSystem::GetStatics().playerManager;
    return !players || !players->IsPlayerUnavailable(playerIndex);
}

Ref<Player> EnergyTaker(int32_t playerIndex)
{
    Ref<Player> player;
    Ref<PlayerManager> players = InGameSystem::GetStatics().playerManager;
    if (!players || !players->TryGetPlayer(playerIndex, player))
        return nullptr;
    return player;
}

// A pooled object of that sub-kind at the point, or null when the pool has no such row (its
// content may not list it yet) or no free object.
template <class P> Ref<Actor> TakeFromPool(const Ref<P>& pool, int32_t subKind, Vector3 p)
{
    Ref<Actor> taken;
    if (!pool || !pool->m_ActiveList || subKind < 0 || subKind >= pool->m_RowCount)
        return nullptr;
    pool->Spawn(subKind, taken, p.x, p.y, p.z);
    return taken;
}

IItemStart* TakeItemAt(int32_t subKind, Vector3 p)
{
    Ref<Actor> item = TakeFromPool(InGameSystem::GetStatics().itemPool, subKind, p);
    return dynamic_cast<IItemStart*>(item.Get());
}

// The sparks where a player's shot died on a part: one burst turned back along the shot, one
// along it.
void EmitShotSparks(InGameControl& control, const Collider& shot)
{
    control.EmitRotated(false, false, shot.m_Centre.x, shot.m_Centre.y, shot.m_Angle + 180);
    control.EmitAt(shot.m_Centre.x, shot.m_Centre.y, shot.m_Angle);
}

} // namespace

bool PartsEnemy::OnPartHit(Ref<Collider> other, int32_t damage, bool close, float factor)
{
    if (StateFlags & kUntouchable)
        return false;
    Collider& hit = EnemyRef(other);
    const int32_t group = hit.m_Group;
    if (group == 0) {
        StateFlags |= kTouched;
        return false;
    }
    if (group == 2)
        StateFlags |= kShotHit;
    else if (group != 1 && group != 6)
        return false;
    const int32_t playerIndex = EnemyRef(hit.m_Owner).get_OwnerId().GetIndex();
    InGameControl& control = EnemyRef(InGameSystem::GetStatics().control);

    if (group == 2) {
        const Vector3 r = VorlaEngine::Random::get_insideUnitSphere();
        const Vector3 point(hit.m_Centre.x + r.x * 180, hit.m_Centre.y + r.y * 180, hit.m_Centre.z);
        control.EmitThrottled(point.x, point.y);
        if (!(StateFlags & kNoGroup2Item)) {
            if (IItemStart* item = TakeItemAt(kEnergyItemKind, control.ViewportToWorld(point))) {
                item->Setup(1, Vector3(0, 0, 1));
                item->Start();
            }
        }
    } else {
        if (group == 6) {
            if (IClearable* shot = dynamic_cast<IClearable*>(hit.m_Owner.Get()))
                shot->Cancel(false, 3, 0);
            EmitShotSparks(control, hit);
        }
        if (!(StateFlags & kNoHitReward)) {
            if (Ref<ScoreCounter> score = InGameSystem::GetStatics().score)
                score->AddScore(static_cast<int32_t>(static_cast<float>(ScorePerHit()) * factor));
            if (HitRewardsGo(playerIndex)) {
                if (++ItemHitCount >= HitsPerEnergyItem()) {
                    ItemHitCount = 0;
                    const Vector3 p = control.ViewportToWorld(hit.m_Centre);
                    DropEnergyItem(playerIndex, close, p.x, p.y, p.z);
                }
                if (++GaugeHitCount >= HitsPerGaugeRefresh()) {
                    GaugeHitCount = 0;
                    StepKillGauge();
                }
            }
        }
    }

    if (damage <= 0 || (StateFlags & kNoDamage))
        return true;
    ApplyDamage(playerIndex, damage, close, factor);
    return !(StateFlags & kDestroyed);
}

bool PartsEnemy::IsOffScreen()
{
    if (StateFlags & (kBoss | kKeepOnScreen))
        return false;
    const Vector3 at = EnemyRef(m_CachedTransform).get_position();
    const Vector3 s = InGameControl::WorldToScreen(ViewCamera, at);
    SetFlagTo(kBelowScreen, s.y < kBelowScreenY);
    if (!(StateFlags & kAllFarOffScreen))
        return false;
    InGameControl& control = EnemyRef(InGameSystem::GetStatics().control);
    if (InWorldView)
        return control.IsOffScreen(at);
    return HasAppeared || std::fabs(s.y) >= kGoneY || std::fabs(s.x + control.viewOffset.x) >= kGoneX;
}

float PartsEnemy::GetScreenAngle()
{
    return -EnemyRef(m_CachedTransform).get_eulerAngles().y;
}

void PartsEnemy::DestroyAllParts(int32_t playerIndex)
{
    if (StateFlags & kDestroyed)
        return;
    int32_t sum = 0;
    for (int32_t i = 0; i < PartCount; ++i) {
        EnemyPart& part = PartAt(i);
        if (!part.damageable)
            continue;
        const int32_t h = part.get_HitPoints();
        const float scale = part.HasState(EnemyPart::kNoDamage | EnemyPart::kOffScreen) ? 0.0f : part.damageScale;
        part.Damage(h, 1.0f);
        sum += static_cast<int32_t>(scale * static_cast<float>(h));
    }
    ApplyDamage(playerIndex, sum, false, 1.0f);
}

void PartsEnemy::PlayPartDestroyEffect(Ref<EnemyPart> part)
{
    if (StateFlags & kDestroyed)
        return;
    EnemyPart& p = EnemyRef(part);
    const Vector3 at = EnemyRef(p.m_Transform).get_position();
    const bool world = p.HasState(kWorldPositions);
    Ref<EffectPool> effects = InGameSystem::GetStatics().effectPool;
    if (StateFlags & kBoss) {
        InGameControl& control = EnemyRef(InGameSystem::GetStatics().control);
        // The particle effect's move to the 3D effect layer (world parts) comes with its class.
        TakeFromPool(effects, kLargePartEffect, world ? at : control.WorldToViewport(at));
        control.StartScreenEffect(EnemyRef(ViewCamera).WorldToViewportPoint(at));
        control.ClearBullets(0, 0);
        return;
    }
    const DirectionTable::Statics& table = DirectionTable::GetStatics();
    Ref<Array<int32_t>> kinds = world ? table.tables4C : table.tables4D;
    if (!kinds || kinds->GetLength() == 0)
        return;
    // A size class beyond the table takes its last entry.
    const int32_t k = std::min(std::max(EffectKind - 1, 0), kinds->GetLength() - 1);
    TakeFromPool(effects, kinds[k], at);
}

void PartsEnemy::SpawnExplosion(float size)
{
    const Vector3 p =
        InWorldView
            ? EnemyRef(InGameSystem::GetStatics().control).WorldToViewport(EnemyRef(m_CachedTransform).get_position())
            : m_LocalPosition;
    // The sprite changer's large or small sprite at that size comes with the changer's class.
    TakeFromPool(InGameSystem::GetStatics().effectPool, kSpriteRow, p);
    (void)size;
}

void PartsEnemy::DropEnergyItem(int32_t playerIndex, bool large, float x, float y, float z)
{
    Ref<Player> player = EnergyTaker(playerIndex);
    if (player && player->GetEnergyRoom() > 0) {
        player->AddItemFromTable(2, large ? 1 : 0);
        return;
    }
    const Statics& s = GetStatics();
    if (IItemStart* item = TakeItemAt(kEnergyItemKind, Vector3(x, y, z)))
        item->Setup(large ? 1 : 0, large ? s.LargeLaunch : s.SmallLaunch);
}

void PartsEnemy::DropEnergyItems(int32_t playerIndex, int32_t count, bool spread, float x, float y, float z)
{
    Ref<Player> player = EnergyTaker(playerIndex);
    if (!player)
        return;
    const int32_t room = player->GetEnergyRoom();
    if (room <= 0)
        return;
    const int32_t n = std::min(room, count);
    if (!spread) {
        for (int32_t i = 0; i < n; ++i)
            player->AddItemFromTable(2, 0);
        return;
    }
    const Vector3 point(x, y, z);
    Vector3 d = point - player->GetFieldPosition();
    const float length = d.get_magnitude();
    // A point on the craft itself sends the fan forward.
    d = length > 0.00001f ? d / length : Vector3(0, 0, 1);
    d = VorlaEngine::Quaternion::AngleAxis(-(n - 1) * 15.0f / 2, Vector3(0, 1, 0)) * d;
    const VorlaEngine::Quaternion step = GetStatics().SpreadTurn;
    for (int32_t i = 0; i < n; ++i) {
        if (IItemStart* item = TakeItemAt(kSpreadItemKind, point)) {
            item->Setup(0, d);
            item->StartForPlayer(playerIndex);
        }
        d = step * d;
    }
}

void PartsEnemy::FlashParts()
{
    const VorlaEngine::Color flash = DirectionTable::GetStatics().gold;
    for (int32_t i = 0; i < PartCount; ++i)
        if (!PartAt(i).damageable)
            PartAt(i).SetColor(EnemyPart::kColorFlash, flash);
}

void PartsEnemy::SetPartsState(int32_t mask)
{
    for (int32_t i = 0; i < PartCount; ++i)
        PartAt(i).m_State |= mask;
}

void PartsEnemy::ClearPartsState(int32_t mask)
{
    for (int32_t i = 0; i < PartCount; ++i)
        PartAt(i).m_State &= ~mask;
}

void PartsEnemy::ReleaseParts()
{
    for (int32_t i = 0; i < PartCount; ++i)
        PartAt(i).Release();
    Parts = nullptr;
    PartCount = 0;
}

void PartsEnemy::AttachToRoot(bool worldPositionStays)
{
    EnemyRef(m_CachedTransform).SetParent(EnemyRef(InGameSystem::GetStatics().control).stageRoot, worldPositionStays);
    StageParented = true;
    Reparented = true;
}

void PartsEnemy::SetParent(Ref<VorlaEngine::Transform> parent, bool worldPositionStays)
{
    EnemyRef(m_CachedTransform).SetParent(parent, worldPositionStays);
    Reparented = true;
}

Vector3 PartsEnemy::GetScreenPosition()
{
    return EnemyRef(CorePart).m_ScreenPosition;
}

} // namespace Game::InGame

using Game::InGame::PartsEnemy;

TARNIC_DEFINE_CLASS(PartsEnemy, "Game.InGame", "PartsEnemy", [](TarnicClassBuilder& b) {
    b.Statics<PartsEnemy::Statics>();
    TARNIC_STATIC_FIELD(b, PartsEnemy::Statics, RandomCues);
    b.StaticConstructor(&PartsEnemy::StaticConstructor);
    b.Field("CorePart", &PartsEnemy::CorePart, kTarnicFieldPrivate);
    b.Field("ViewCamera", &PartsEnemy::ViewCamera, kTarnicFieldPrivate);
    b.Field("ViewRoot", &PartsEnemy::ViewRoot, kTarnicFieldPrivate);
    b.Field("EffectKind", &PartsEnemy::EffectKind);
    b.Field("Parts", &PartsEnemy::Parts, kTarnicFieldPrivate);
    b.Field("Score", &PartsEnemy::Score);
    b.Field("Extra", &PartsEnemy::Extra, kTarnicFieldPrivate);
    TARNIC_METHOD(b, PartsEnemy, DestroyAllParts);
    TARNIC_METHOD(b, PartsEnemy, PlayPartDestroyEffect);
    TARNIC_METHOD(b, PartsEnemy, SpawnExplosion);
    TARNIC_METHOD(b, PartsEnemy, DropEnergyItem);
    TARNIC_METHOD(b, PartsEnemy, DropEnergyItems);
    TARNIC_METHOD(b, PartsEnemy, FlashParts);
})
