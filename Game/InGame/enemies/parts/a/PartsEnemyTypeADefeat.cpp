// The defeat of the stage's general enemy: small ones die at once with effects, debris and
// items; large ones run the wreck sequence (a ring of blasts, a final explosion, items and,
// for wrecks, fires where the pieces fell). Randomness goes through the managed Random.
#include <cmath>

#include "Game/InGame/control/InGameControl.h"
#include "Game/InGame/effects/EffectPool.h"
#include "Game/InGame/effects/FlickerActors.h"
#include "Game/InGame/effects/ParticleActors.h"
#include "Game/InGame/enemies/base/EnemyPart.h"
#include "Game/InGame/enemies/parts/a/PartsEnemyTypeA.h"
#include "Game/InGame/hud/InGameHud.h"
#include "Game/InGame/items/ItemPool.h"
#include "Game/InGame/system/DirectionTable.h"
#include "Game/InGame/system/InGameSettings.h"
#include "Game/InGame/system/InGameSystem.h"
#include "Game/InGame/system/ItemStart.h"
#include "Game/framework/core/FrameworkServices.h"
#include "Scripting/VorlaEngine/math/Random.h"
#include "Scripting/VorlaEngine/objects/Transform.h"

namespace Game::InGame {

using VorlaEngine::Quaternion;
using VorlaEngine::Vector3;

namespace {

constexpr int32_t kDefeatSoundSheet = 0;
constexpr int32_t kDropItem = 0;
constexpr int32_t kGroundItem = 1;
constexpr int32_t kWreckFire = 1;
constexpr int32_t kWorldDebris = 7;
constexpr int32_t kFieldDebris = 8;
constexpr int32_t kPieceEffect = 9;
constexpr int32_t kCoreEffect = 10;
constexpr int32_t kDefeatHeavyFlags = 0x402000;
constexpr float kDefeatCarry = 1e-5f;

// The defeat tables' cue 0 is no sound: nothing is played (the sound service would log it as
// a missing cue).
void PlayDefeatCue(int32_t cue)
{
    if (cue > 0)
        FrameworkServices::PlaySound(kDefeatSoundSheet, cue);
}

template <class P> Ref<Actor> TakeDefeatEffect(const Ref<P>& pool, int32_t kind, Vector3 p)
{
    Ref<Actor> taken;
    if (!pool || !pool->m_ActiveList || kind < 0 || kind >= pool->m_RowCount)
        return nullptr;
    pool->Spawn(kind, taken, p.x, p.y, p.z);
    return taken;
}

} // namespace

int32_t PartsEnemyTypeA::At(const Ref<Array<int32_t>>& table, int32_t i)
{
    return table && i >= 0 && i < table->GetLength() ? table[i] : 0;
}

float PartsEnemyTypeA::MainHitRadius()
{
    // A part without a hit-box set (refused with a log line at its start) spreads nothing.
    return PartCount > 0 && Parts[0] && Parts[0]->m_HitBoxes ? Parts[0]->GetHitBoxSize() : 0;
}

Vector3 PartsEnemyTypeA::ItemBase()
{
    if (!IsWorldEnemy())
        return m_LocalPosition;
    Ref<InGameControl> control = InGameSystem::GetStatics().control;
    const Vector3 p = get_transform()->get_position();
    return control ? control->WorldToViewport(p) : p;
}

Ref<Actor> PartsEnemyTypeA::SpawnBodyEffect(int32_t kind, Vector3 p)
{
    Ref<Actor> effect = TakeDefeatEffect(InGameSystem::GetStatics().effectPool, kind, p);
    if (!effect)
        return nullptr;
    const Vector3 scale = get_transform()->get_localScale();
    effect->SetLocalScale(scale.x, scale.y, scale.z);
    effect->SetLocalRotation(get_transform()->get_localRotation());
    if (wreck)
        if (Ref<FlickerSprite> flicker = TarnicIsInst<FlickerSprite>(effect.Get()))
            flicker->StartFade();
    return effect;
}

void PartsEnemyTypeA::OnDestroyed(int32_t cause)
{
    OnDefeated(cause);
}

void PartsEnemyTypeA::OnDefeated(int32_t cause)
{
    defeatCause = cause;
    const float spread = MainHitRadius();
    const int32_t c = sizeClass;
    const int32_t t = TableClass();
    Ref<InGameSettings> settings = InGameSystem::GetStatics().settings;
    const Ref<Array<int32_t>> tableD = settings ? settings->itemTableD : nullptr;
    const DirectionTable::Statics& table = DirectionTable::GetStatics();
    int32_t n = 0;
    bool small = false;
    if (HasFlag(kSpecialKill)) {
        n = settings ? At(settings->itemTableB, t) : 0;
        small = c < 2;
    }
    if (c == 2 || c == 3) {
        position = m_LocalPosition;
        SetPhase(kDestruction, 0);
    } else if (c == 0 || c == 1) {
        Kill();
        PlayDefeatCue(At(HasFlag(kDefeatHeavyFlags) ? table.tables4A : table.tables4B, c));
        SpawnDefeatEffect(c);
        const Vector3 at = get_transform()->get_position();
        PlayExplosion(false, false, at.x, at.y, at.z, GetStatics().effectScales[c]);
        SpawnDebris(IsWorldEnemy(), At(table.tables4E, c) + VorlaEngine::Random::Range(0, 2), 0);
        if (IsWorldEnemy())
            SpawnItem(At(tableD, c), true, small, GetStatics().itemOffset);
        else if (cause >= 0)
            n += 1;
    }
    if (n >= 2)
        ScatterItems(At(tableD, t), n, small, spread * 0.075f);
    else if (n == 1)
        SpawnItem(At(tableD, t), false, small, GetStatics().itemOffset);
    if (heavyDefeat) {
        const Vector3 at = get_transform()->get_position();
        PlayDestroyEffect(true, true, at.x, at.y, at.z, 0.4f);
    }
    if (cause < 0)
        return;
    const int32_t k = settings ? At(settings->itemTableC, t) : 0;
    Ref<InGameHud> hud = InGameSystem::GetStatics().hud;
    if (hud && hud->IsPowerGaugeFull()) {
        ScatterItems(0, k, HasFlag(kSpecialKill), spread * 0.075f);
        return;
    }
    const Vector3 origin = IsWorldEnemy() ? ItemBase() : m_LocalPosition;
    DropEnergyItems(cause, k, false, origin.x, origin.y, origin.z);
}

void PartsEnemyTypeA::SpawnDefeatEffect(int32_t c)
{
    const DirectionTable::Statics& table = DirectionTable::GetStatics();
    const Ref<EffectPool>& pool = InGameSystem::GetStatics().effectPool;
    const int32_t t = TableClass();
    if (IsWorldEnemy()) {
        const Vector3 at = get_transform()->get_position();
        TakeDefeatEffect(pool, wreck && c == 0 ? 1 : At(table.tables4C, t), at);
        SpawnBodyEffect(GetStatics().effectKinds[t], at);
        return;
    }
    Ref<Actor> effect = TakeDefeatEffect(pool, At(table.tables4D, t), m_LocalPosition);
    if (Ref<ParticleEffect> particles = TarnicIsInst<ParticleEffect>(effect.Get()))
        particles->SetVelocity(velocity);
}

void PartsEnemyTypeA::SpawnDebris(bool world, int32_t countA, int32_t countB)
{
    Ref<InGameControl> control = InGameSystem::GetStatics().control;
    if (control && control->lowQuality)
        return;
    const float s = MainHitRadius();
    const Vector3 at = get_transform()->get_position();
    Ref<Actor> effect =
        TakeDefeatEffect(InGameSystem::GetStatics().effectPool, world ? kWorldDebris : kFieldDebris, at);
    Ref<ParticleBurst> burst = TarnicIsInst<ParticleBurst>(effect.Get());
    if (!burst)
        return;
    const float radius = world ? s : s * 0.1f;
    if (!world)
        burst->SetVelocity(velocity * 0.8f);
    if (countA > 0)
        burst->Emit(0, countA, radius, 1.0f);
    if (countB > 0)
        burst->Emit(1, countB, radius, 1.0f);
}

void PartsEnemyTypeA::SpawnItem(int32_t row, bool inWorld, bool small, Vector3 offset)
{
    const Ref<ItemPool>& pool = InGameSystem::GetStatics().itemPool;
    if (inWorld) {
        Ref<Actor> item = TakeDefeatEffect(pool, kGroundItem, get_transform()->get_position() + offset);
        if (!item)
            return;
        if (IItemStart* start = dynamic_cast<IItemStart*>(item.Get()))
            start->Setup(row, Vector3(0, 0, 0));
        const Vector3 scale = get_transform()->get_localScale();
        item->SetLocalScale(scale.x, scale.y, scale.z);
        item->SetLocalRotation(get_transform()->get_localRotation());
        return;
    }
    const PartsEnemy::Statics& base = PartsEnemy::GetStatics();
    Ref<Actor> item = TakeDefeatEffect(pool, kDropItem, ItemBase() + offset);
    if (IItemStart* start = dynamic_cast<IItemStart*>(item.Get()))
        start->Setup(row, small ? base.SmallLaunch : base.LargeLaunch);
}

void PartsEnemyTypeA::ScatterItems(int32_t row, int32_t count, bool small, float spread)
{
    const Ref<ItemPool>& pool = InGameSystem::GetStatics().itemPool;
    const PartsEnemy::Statics& base = PartsEnemy::GetStatics();
    const Vector3 launch = small ? base.SmallLaunch : base.LargeLaunch;
    const Vector3 origin = ItemBase();
    float a = 0;
    if (count > 0 && count <= 3) {
        a = static_cast<float>(VorlaEngine::Random::Range(10, 80));
        if (a > 45)
            a = 35 - a;
    }
    const Vector3 up = DirectionTable::GetStatics().turnAxis;
    for (int32_t i = 0; i < count; ++i) {
        Vector3 p;
        if (count >= 4) {
            const Vector3 r = VorlaEngine::Random::get_insideUnitSphere();
            p = origin + Vector3(r.x * spread, 0, r.z * spread);
        } else {
            p = origin + Quaternion::AngleAxis(a + i * 360.0f / count, up) * Vector3(spread * 0.7f, 0, 0);
        }
        if (IItemStart* start = dynamic_cast<IItemStart*>(TakeDefeatEffect(pool, kDropItem, p).Get()))
            start->Setup(row, launch);
    }
}

void PartsEnemyTypeA::MoveDestruction(Ref<PartsEnemyTypeA> self, float dt)
{
    PartsEnemyTypeA& e = *self;
    const bool world = e.IsWorldEnemy();
    const DirectionTable::Statics& table = DirectionTable::GetStatics();
    const Ref<EffectPool>& pool = InGameSystem::GetStatics().effectPool;
    for (;;) {
        float used = dt, rest = 0;
        switch (e.step) {
        case 0: {
            e.state = 0;
            e.timer = e.duration = kBlastInterval;
            e.counter = 0;
            e.anchorMode = 0;
            e.drift = e.velocity;
            e.burstRotation = Quaternion::AngleAxis(VorlaEngine::Random::get_value() * 360, table.turnAxis);
            const VorlaEngine::Color brown = table.brown;
            e.SetPartsColor(EnemyPart::kColorNormal, brown.r, brown.g, brown.b, brown.a);
            e.step = 1;
            if (e.sizeClass == 2 || e.defeatCause < 0) {
                e.duration = 0;
                e.step = 2;
            }
            used = 0;
            rest = dt;
            break;
        }
        case 1:
            e.drift = e.drift * 0.98f;
            e.timer += dt;
            if (e.timer >= e.duration) {
                rest = e.timer - e.duration;
                used = dt - rest;
                const Ref<Array<Vector3>>& ring = world ? GetStatics().largeBlastRing : GetStatics().smallBlastRing;
                const VorlaEngine::Vector2 r = VorlaEngine::Random::get_insideUnitCircle() * 20;
                const Vector3 p = e.burstRotation * (ring[e.counter % 5] + Vector3(r.x, 0, r.y)) * e.depthScale;
                const int32_t parity = e.counter % 2 == 0 ? 1 : 0;
                TakeDefeatEffect(pool, At(world ? table.tables4C : table.tables4D, parity),
                                 e.get_transform()->get_position() + p);
                PlayDefeatCue(At(e.HasFlag(kDefeatHeavyFlags) ? table.tables4A : table.tables4B, parity));
                e.timer = 0;
                e.counter += 1;
                if (e.counter >= 5) {
                    e.duration = kFinalWait;
                    e.step = 2;
                }
            }
            break;
        case 2:
            e.drift = e.drift * 0.98f;
            e.timer += dt;
            if (e.timer >= e.duration) {
                rest = e.timer - e.duration;
                used = dt - rest;
                e.FinalExplosion();
            }
            break;
        case 3:
            e.timer += dt;
            if (e.timer >= kFireWait) {
                for (int32_t i = 0; i < 7; ++i)
                    TakeDefeatEffect(pool, kWreckFire, e.wreckPositions[i]);
                e.step = 4;
                e.Kill();
            }
            break;
        default:
            return;
        }
        e.position = e.position + e.drift * used;
        if (!world)
            e.position = e.position + e.facing * 6 * used;
        if (rest <= kDefeatCarry || e.step >= 4)
            return;
        dt = rest;
    }
}

void PartsEnemyTypeA::FinalExplosion()
{
    Ref<InGameSettings> settings = InGameSystem::GetStatics().settings;
    const int32_t t = TableClass();
    const int32_t row = settings ? At(settings->itemTableD, t) : 0;
    const Vector3 at = get_transform()->get_position();
    if (IsWorldEnemy()) {
        PlayExplosion(screenWave, true, at.x, at.y, at.z, depthScale);
        if (defeatCause >= 0) {
            SpawnItem(row, true, false, GetStatics().itemOffset);
            SpawnBodyEffect(kCoreEffect, at);
            wreckPositions[0] = at;
            for (int32_t k = 0; k < 6; ++k) {
                const float angle = (k * 60 + 90) * static_cast<float>(M_PI) / 180;
                const Vector3 o(depthScale * std::cos(angle) * 95, 0, depthScale * std::sin(angle) * 80);
                SpawnItem(0, true, false, o);
                SpawnBodyEffect(kPieceEffect, at + o);
                wreckPositions[k + 1] = at + o;
            }
        }
        // A wreck removed without reward wrote no piece positions in this life: it has no fires.
        if (wreck && defeatCause >= 0) {
            step = 3;
            timer = 0;
            return;
        }
    } else {
        PlayExplosion(screenWave, true, at.x, at.y, at.z, 1.0f);
        if (defeatCause >= 0)
            ScatterItems(row, settings ? At(settings->itemTableA, t) : 0, false, MainHitRadius() * 0.075f);
    }
    step = 4;
    Kill();
}

} // namespace Game::InGame
