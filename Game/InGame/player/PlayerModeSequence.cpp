#include "Game/InGame/player/PlayerModeSequence.h"

#include "Game/InGame/control/InGameControl.h"
#include "Game/InGame/effects/EffectActorHooks.h"
#include "Game/InGame/effects/EffectPool.h"
#include "Game/InGame/effects/RingEffects.h"
#include "Game/InGame/player/Player.h"
#include "Game/InGame/system/InGameSystem.h"
#include "Game/app/GameManager.h"
#include "Game/framework/core/HxUtility.h"
#include "Game/framework/math/Easing.h"
#include "Game/framework/math/NoiseWobble.h"
#include "Scripting/VorlaEngine/math/Quaternion.h"
#include "Scripting/VorlaEngine/math/Random.h"
#include "Scripting/VorlaEngine/objects/Transform.h"
#include "Scripting/VorlaEngine/particles/ParticleSystem.h"
#include "Scripting/VorlaEngine/rendering/Camera.h"
#include "Scripting/VorlaEngine/rendering/Renderer.h"
#include "Scripting/VorlaEngine/rendering/SpriteRenderer.h"

namespace Game::InGame {

using VorlaEngine::Quaternion;
using VorlaEngine::Vector3;

PlayerModeSequence::PlayerModeSequence()
{
    state = 1;
    rings = Array<Ref<TiltedRingEffect>>::New(2 * kPairs);
}

void PlayerModeSequence::OnInit()
{
    mainRenderer = mainParticles ? mainParticles->GetComponent<VorlaEngine::Renderer>() : nullptr;
    const int32_t groups = groupParticles ? groupParticles->GetLength() : 0;
    groupRenderers = Array<Ref<VorlaEngine::Renderer>>::New(groups);
    for (int32_t i = 0; i < groups; ++i)
        if (groupParticles[i])
            groupRenderers[i] = groupParticles[i]->GetComponent<VorlaEngine::Renderer>();
    const int32_t count = pieces ? pieces->GetLength() : 0;
    pieceRenderers = Array<Ref<VorlaEngine::SpriteRenderer>>::New(count);
    pieceWobbles = Array<Ref<Game::NoiseWobble>>::New(count);
    for (int32_t i = 0; i < count; ++i) {
        if (pieces[i])
            pieceRenderers[i] = pieces[i]->GetComponent<VorlaEngine::SpriteRenderer>();
        SetEnabled(pieceRenderers[i], false);
        Ref<Game::NoiseWobble> wobble = TarnicNew<Game::NoiseWobble>();
        wobble->m_Scale = Vector3(0.5f, 0.5f, 0.5f);
        wobble->m_RotationScale = Vector3(0, 0, 30);
        wobble->m_Speed = 1.0f;
        wobble->m_RotationSpeed = 0.1f;
        pieceWobbles[i] = wobble;
    }
    // It lives under the craft's body: the tracking flags stay set.
}

void PlayerModeSequence::OnActivate(int32_t)
{
    state = 1;
    timer = 0;
    for (int32_t i = 0; i < pieceRenderers->GetLength(); ++i) {
        SetEnabled(pieceRenderers[i], false);
        pieceWobbles[i]->Reseed(100);
        pieceWobbles[i]->m_Amplitude = 0.4f;
    }
    firstAlivePair = 0;
    pairCount = 0;
    spawnTimer = 0;
    baseAngle = VorlaEngine::Random::get_value() * 360;
    SetEnabled(mainRenderer, true);
    Play(mainParticles);
    if (Ref<InGameControl> control = InGameSystem::GetStatics().control)
        control->voiceBlocked = true;
    GameManager::PlaySoundOnChannel(0, kStartCue, 1);
}

void PlayerModeSequence::OnDeactivate()
{
    Stop(mainParticles);
    Stop(burstParticles);
    for (int32_t i = 0; groupParticles && i < groupParticles->GetLength(); ++i) {
        Stop(groupParticles[i]);
        SetEnabled(groupRenderers[i], false);
    }
    pulseRing = nullptr;
    for (int32_t i = 0; i < rings->GetLength(); ++i)
        rings[i] = nullptr;
    target = nullptr;
}

void PlayerModeSequence::SetTarget(Ref<Player> player)
{
    target = player;
}

void PlayerModeSequence::Finish()
{
    // Before the charge there is no pulse to collapse.
    if (state != 3 || !pulseRing)
        return;
    pulseRing->Collapse();
    for (int32_t i = 0; groupParticles && i < groupParticles->GetLength(); ++i) {
        Play(groupParticles[i]);
        SetEnabled(groupRenderers[i], false);
    }
    if (Ref<InGameControl> control = InGameSystem::GetStatics().control)
        control->voiceBlocked = false;
    state = 4;
}

bool PlayerModeSequence::OnUpdate(int32_t, float dt)
{
    switch (state) {
    case 1:
        state = 2;
        return true;
    case 2: {
        timer += dt;
        if (timer < kWait)
            return true;
        const float over = timer - kWait;
        timer = 0;
        Ref<Actor> spawned;
        if (Ref<EffectPool> pool = InGameSystem::GetStatics().effectPool)
            pool->SpawnWithParent(kPulseRow, Body(), spawned, 0, 0, 0);
        pulseRing = TarnicCast<RingPulseEffect>(spawned.Get());
        GameManager::PlaySoundOnChannel(0, kChargeCue, 4);
        for (int32_t i = 0; i < pieceRenderers->GetLength(); ++i)
            SetEnabled(pieceRenderers[i], true);
        state = 3;
        // A frame that overshot the wait charges at once, with its full time.
        if (over > 1e-5f)
            Charge(dt);
        return true;
    }
    case 3:
        Charge(dt);
        return true;
    case 4:
        // A pulse that is gone (or never spawned) counts as collapsed.
        if (!pulseRing || !pulseRing->IsActive()) {
            Break();
            state = 5;
        }
        return true;
    case 5:
        return Rings(dt);
    default:
        return true;
    }
}

void PlayerModeSequence::Charge(float dt)
{
    timer += dt;
    const float s = timer < kChargeTime ? Easing::OutQuad(0.3f, 1.5f, timer / kChargeTime) : 1.5f;
    for (int32_t i = 0; i < pieceWobbles->GetLength(); ++i) {
        Vector3 p, r;
        pieceWobbles[i]->SampleBoth(dt, p, r);
        if (!pieces[i])
            continue;
        pieces[i]->set_localScale(Vector3(s + p.x, s + p.y, 1));
        pieces[i]->set_localEulerAngles(r);
    }
}

void PlayerModeSequence::Break()
{
    const Vector3 at = BodyPosition();
    Ref<InGameControl> control = InGameSystem::GetStatics().control;
    const float viewX = control ? control->viewOffset.x : 0;
    const Vector3 seen(at.x + viewX, at.y, at.z);
    if (Ref<EffectPool> pool = InGameSystem::GetStatics().effectPool)
        pool->SpawnAt(kBlastRow, seen.x, seen.y, seen.z);
    GameManager::PlaySoundOnChannel(0, kBreakCue, 4);
    if (target)
        target->SetBoost(true);
    Stop(mainParticles);
    SetEnabled(mainRenderer, false);
    Play(burstParticles);
    for (int32_t i = 0; i < pieceRenderers->GetLength(); ++i)
        SetEnabled(pieceRenderers[i], false);
    for (int32_t i = 0; i < groupRenderers->GetLength(); ++i)
        SetEnabled(groupRenderers[i], true);
    if (control) {
        // The wave needs the camera's wave effect, which a scene may lack.
        if (control->effectCamera && control->waveEffect)
            control->StartScreenWave(control->effectCamera->WorldToViewportPoint(seen), 0.7f);
        control->Shake(true, 0.400007963f, 10);
    }
    GameManager::SetSlowMotion(nullptr, 0.2f, 0, 0.08f);
}

bool PlayerModeSequence::Rings(float dt)
{
    bool alive = pairCount == 0;
    const Vector3 fall(0, kFallSpeed * dt, 0);
    for (int32_t k = firstAlivePair; k < pairCount; ++k) {
        Ref<TiltedRingEffect> a = rings[2 * k];
        Ref<TiltedRingEffect> b = rings[2 * k + 1];
        // A pair is stored only when both rings spawned; a missing ring counts as gone.
        if (a && b && a->IsActive()) {
            for (const Ref<TiltedRingEffect>& ring : {a, b}) {
                Ref<VorlaEngine::Transform> t = ring->get_RingTransform();
                t->set_localPosition(t->get_localPosition() + fall);
            }
            alive = true;
        } else if (k == firstAlivePair) {
            // Only a run of gone pairs from the first is skipped: a pair missing for a dry
            // pool must not hide the live pairs before it.
            firstAlivePair = k + 1;
        }
    }
    if (pairCount < kPairs) {
        spawnTimer += dt;
        if (spawnTimer > kPairInterval) {
            spawnTimer -= kPairInterval;
            const float tilt = VorlaEngine::Random::Range(20.0f, 30.0f);
            const Vector3 at = BodyPosition();
            Ref<InGameControl> control = InGameSystem::GetStatics().control;
            const float x = at.x + (control ? control->viewOffset.x : 0);
            const float spin = baseAngle + static_cast<float>(pairCount) * 90;
            Ref<EffectPool> pool = InGameSystem::GetStatics().effectPool;
            Ref<Actor> first, second;
            if (pool && pool->Spawn(kRingRow, first, x, at.y + 20, at.z)) {
                if (Ref<TiltedRingEffect> ring = TarnicCast<TiltedRingEffect>(first.Get()))
                    ring->Setup(Quaternion::get_identity(), -tilt, spin, 1.5f);
            }
            const float turn = VorlaEngine::Random::Range(-20.0f, 20.0f);
            if (pool && pool->Spawn(kRingRow, second, x, at.y + 20, at.z)) {
                if (Ref<TiltedRingEffect> ring = TarnicCast<TiltedRingEffect>(second.Get()))
                    ring->Setup(Quaternion::get_identity(), tilt, spin + turn + 180, 1.5f);
            }
            Ref<TiltedRingEffect> a = TarnicCast<TiltedRingEffect>(first.Get());
            Ref<TiltedRingEffect> b = TarnicCast<TiltedRingEffect>(second.Get());
            rings[2 * pairCount] = a && b ? a : nullptr;
            rings[2 * pairCount + 1] = a && b ? b : nullptr;
            ++pairCount;
        }
        return alive;
    }
    if (alive)
        return true;
    Ref<VorlaEngine::ParticleSystem> group =
        groupParticles && groupParticles->GetLength() > 0 ? groupParticles[0] : nullptr;
    HxLib::HxUtility::Statics& hooks = HxLib::HxUtility::GetStatics();
    return group && hooks.IsParticleAlive && hooks.IsParticleAlive->Invoke(group);
}

Ref<VorlaEngine::Transform> PlayerModeSequence::Body()
{
    return target && target->bodyNode ? target->bodyNode : get_transform()->get_parent();
}

Vector3 PlayerModeSequence::BodyPosition()
{
    Ref<VorlaEngine::Transform> body = Body();
    return body ? body->get_position() : get_transform()->get_position();
}

void PlayerModeSequence::Play(Ref<VorlaEngine::ParticleSystem> system)
{
    HxLib::HxUtility::Statics& hooks = HxLib::HxUtility::GetStatics();
    if (system && hooks.PlayParticle)
        hooks.PlayParticle->Invoke(system);
}

void PlayerModeSequence::Stop(Ref<VorlaEngine::ParticleSystem> system)
{
    HxLib::HxUtility::Statics& hooks = HxLib::HxUtility::GetStatics();
    if (system && hooks.StopParticle)
        hooks.StopParticle->Invoke(system);
}

void PlayerModeSequence::SetEnabled(Ref<VorlaEngine::Renderer> renderer, bool on)
{
    if (renderer)
        renderer->set_enabled(on);
}

} // namespace Game::InGame

using Game::InGame::PlayerModeSequence;

TARNIC_DEFINE_CLASS(Game::InGame::PlayerModeSequence, "Game.InGame", "PlayerModeSequence", [](TarnicClassBuilder& b) {
    b.Field("mainParticles", &PlayerModeSequence::mainParticles);
    b.Field("burstParticles", &PlayerModeSequence::burstParticles);
    b.Field("groupParticles", &PlayerModeSequence::groupParticles);
    b.Field("pieces", &PlayerModeSequence::pieces);
    b.Field("target", &PlayerModeSequence::target);
    b.Field("state", &PlayerModeSequence::state);
    b.Field("timer", &PlayerModeSequence::timer);
    b.Field("mainRenderer", &PlayerModeSequence::mainRenderer);
    b.Field("groupRenderers", &PlayerModeSequence::groupRenderers);
    b.Field("pieceRenderers", &PlayerModeSequence::pieceRenderers);
    b.Field("pieceWobbles", &PlayerModeSequence::pieceWobbles);
    b.Field("pulseRing", &PlayerModeSequence::pulseRing);
    b.Field("spawnTimer", &PlayerModeSequence::spawnTimer);
    b.Field("pairCount", &PlayerModeSequence::pairCount);
    b.Field("baseAngle", &PlayerModeSequence::baseAngle);
    b.Field("firstAlivePair", &PlayerModeSequence::firstAlivePair);
    b.Field("rings", &PlayerModeSequence::rings);
    VORLA_EFFECT_ACTOR_HOOKS(PlayerModeSequence);
    TARNIC_METHOD(b, PlayerModeSequence, SetTarget);
    TARNIC_METHOD(b, PlayerModeSequence, Finish);
})
