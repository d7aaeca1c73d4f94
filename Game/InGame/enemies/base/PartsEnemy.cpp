#include "Game/InGame/enemies/base/PartsEnemy.h"

#include "Game/InGame/control/InGameControl.h"
#include "Game/InGame/effects/EffectPool.h"
#include "Game/InGame/effects/ParticleActors.h"
#include "Game/InGame/effects/SpriteChanger.h"
#include "Game/InGame/enemies/base/EnemyPart.h"
#include "Game/InGame/player/PlayerManager.h"
#include "Game/InGame/system/DirectionTable.h"
#include "Game/InGame/system/InGameSystem.h"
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
    static_cast<Statics*>(StaticClass()->m_StaticFields)->RandomCues = cues;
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

bool PartsEnemy::OnPartHit(Ref<Collider>, int32_t, bool, float)
{
    return true;
}

bool PartsEnemy::IsOffScreen()
{
    return false;
}

float PartsEnemy::GetScreenAngle()
{
    return 0;
}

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
})
