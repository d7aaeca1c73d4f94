#include "Game/InGame/enemies/bosses/j/BossJ.h"

#include "Game/InGame/control/InGameControl.h"
#include "Game/InGame/dialogue/DialoguePlayer.h"
#include "Game/InGame/effects/AfterimageTrail.h"
#include "Game/InGame/effects/EffectPool.h"
#include "Game/InGame/effects/ParticleActors.h"
#include "Game/InGame/enemies/base/BossStepMachine.h"
#include "Game/InGame/enemies/base/EnemyPart.h"
#include "Game/InGame/enemies/behaviours/EnemyBehaviour112.h"
#include "Game/InGame/enemies/behaviours/EnemyBehaviour114.h"
#include "Game/InGame/enemies/behaviours/EnemyBehaviour115.h"
#include "Game/InGame/enemies/bosses/j/EnemyBehaviour109.h"
#include "Game/InGame/enemies/bosses/j/EnemyBehaviour110.h"
#include "Game/InGame/enemies/bosses/j/EnemyBehaviour111.h"
#include "Game/InGame/enemies/bosses/j/EnemyBehaviour113.h"
#include "Game/InGame/enemies/bosses/j/EnemyBehaviour113B.h"
#include "Game/InGame/enemies/bosses/j/EnemyBehaviour114B.h"
#include "Game/InGame/hud/InGameHud.h"
#include "Game/InGame/player/PlayerManager.h"
#include "Game/InGame/system/DirectionTable.h"
#include "Game/InGame/system/InGameSystem.h"
#include "Game/framework/core/FrameworkServices.h"
#include "Game/framework/core/HxUtility.h"
#include "Game/framework/math/Easing.h"
#include "Game/framework/math/NoiseWobble.h"
#include "Game/framework/save/SaveData.h"
#include "Game/framework/sprites/SpriteAnimator.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/reflection/TarnicMethodInfo.h"
#include "Scripting/VorlaEngine/debug/Debug.h"
#include "Scripting/VorlaEngine/objects/GameObject.h"
#include "Scripting/VorlaEngine/objects/Transform.h"
#include "Scripting/VorlaEngine/particles/ParticleSystem.h"
#include "Scripting/VorlaEngine/rendering/Renderer.h"
#include "Scripting/VorlaEngine/rendering/Sprite.h"
#include "Scripting/VorlaEngine/rendering/SpriteRenderer.h"

namespace Game::InGame {

namespace {

template <class T> Ref<EnemyBehaviour> FindChild(BossJ& boss)
{
    Ref<Array<Ref<T>>> found = boss.GetComponentsInChildren<T>(true);
    if (!found || found->GetLength() < 1)
        return nullptr;
    return Ref<EnemyBehaviour>(found[0].Get());
}

} // namespace

BossJ::BossJ()
    : moveStart(0, 0, 0), moveEnd(0, 0, 0), basePosition(0, 0, 0), previousPosition(0, 0, 0), trailReset(false),
      bodyScale(1, 1, 1), timeUp(false), startPosition(-20, 0, -65), arrivalTarget1(-20, 0, 10),
      arrivalTarget2(45, 0, 80), retreatTarget(0, 0, 20), exitTarget(-50, 0, 30), dampVelocity(0, 0, 0),
      driftVelocity(3, 0, -5), flashState(0), flashTimer(0), flashCount(0), satelliteScale(1, 1, 1)
{
    wobble = TarnicNew<NoiseWobble>();
    trail = TarnicNew<AfterimageTrail>();
    machine = TarnicNew<BossStepMachine>(static_cast<int32_t>(kStepCount));
    behaviours = Array<Ref<EnemyBehaviour>>::New(kBehaviourCount);
}

Ref<VorlaEngine::Sprite> BossJ::GetSprite(BossJ* boss)
{
    if (boss == nullptr || !boss->mainRenderer)
        return nullptr;
    return boss->mainRenderer->get_sprite();
}

EnemyPart* BossJ::Core()
{
    if (CorePart)
        return CorePart.Get();
    return Parts && PartCount > 0 ? Parts[0].Get() : nullptr;
}

EnemyBehaviour* BossJ::Child(int32_t index)
{
    return behaviours && index >= 0 && index < behaviours->GetLength() ? behaviours[index].Get() : nullptr;
}

bool BossJ::ChildBusy(int32_t index)
{
    EnemyBehaviour* b = Child(index);
    return b != nullptr && b->get_IsBusy();
}

void BossJ::BeginChild(int32_t index)
{
    if (EnemyBehaviour* b = Child(index))
        b->Begin(0, 0);
}

void BossJ::ClearPieces()
{
    if (auto* b = TarnicIsInst<EnemyBehaviour114B>(Child(kSideWall)))
        b->ClearPieces();
    if (auto* b = TarnicIsInst<EnemyBehaviour113B>(Child(kEdgeWall)))
        b->ClearPieces();
}

void BossJ::SetColor(Color c)
{
    if (mainRenderer)
        mainRenderer->set_color(c);
}

void BossJ::SetBodyScale(Vector3 scale)
{
    bodyScale = scale;
    SetLocalScale(scale.x, scale.y, scale.z);
}

void BossJ::PlayParticles(const Ref<VorlaEngine::ParticleSystem>& system, bool play)
{
    const HxLib::HxUtility::Statics& hooks = HxLib::HxUtility::GetStatics();
    const Ref<GameCallback>& hook = play ? hooks.PlayParticle : hooks.StopParticle;
    if (hook && VorlaEngine::Object::op_Implicit(system))
        hook->Invoke(system);
}

void BossJ::PlayAllParticles(bool play)
{
    for (int32_t i = 0; particleSystems && i < particleSystems->GetLength(); ++i)
        PlayParticles(particleSystems[i], play);
}

void BossJ::ShowGlow(bool on)
{
    if (VorlaEngine::Object::op_Implicit(particleRendererB))
        particleRendererB->set_enabled(on);
    PlayParticles(particleB, on);
}

bool BossJ::DialogueOn()
{
    Ref<SaveData> save = FrameworkServices::GetSaveData();
    return save && save->gameOption;
}

void BossJ::Setup()
{
    BossBase::Setup();
    if (arrivalAnimator)
        arrivalAnimator->Reset();
    if (battleAnimator)
        battleAnimator->Reset();
    particleSystems = particleRoot ? particleRoot->GetComponentsInChildren<VorlaEngine::ParticleSystem>(true)
                                   : Array<Ref<VorlaEngine::ParticleSystem>>::New(0);
    if (particleB)
        particleRendererB = particleB->GetComponent<VorlaEngine::Renderer>();
    wobble->m_Speed = 0.2f;
    wobble->m_Scale = Vector3(25, 0, 10);
    const int32_t count = satellites ? satellites->GetLength() : 0;
    satelliteRenderers = Array<Ref<VorlaEngine::SpriteRenderer>>::New(count);
    satelliteWobbles = Array<Ref<NoiseWobble>>::New(count);
    for (int32_t i = 0; i < count; ++i) {
        if (satellites[i])
            satelliteRenderers[i] = satellites[i]->GetComponent<VorlaEngine::SpriteRenderer>();
        if (satelliteRenderers[i])
            satelliteRenderers[i]->set_enabled(false);
        Ref<NoiseWobble> w = TarnicNew<NoiseWobble>();
        w->m_Scale = Vector3(0.5f, 0.5f, 0.5f);
        w->m_RotationScale = Vector3(0, 0, 30);
        w->m_Speed = 1.0f;
        w->m_RotationSpeed = 0.1f;
        satelliteWobbles[i] = w;
    }
    behaviours[kSpiral] = FindChild<EnemyBehaviour113>(*this);
    behaviours[kDrones] = FindChild<EnemyBehaviour111>(*this);
    behaviours[kEdgeRun] = FindChild<EnemyBehaviour114>(*this);
    behaviours[kSideWall] = FindChild<EnemyBehaviour114B>(*this);
    behaviours[kBarrel] = FindChild<EnemyBehaviour115>(*this);
    behaviours[kEdgeWall] = FindChild<EnemyBehaviour113B>(*this);
    behaviours[kRings] = FindChild<EnemyBehaviour109>(*this);
    behaviours[kFan] = FindChild<EnemyBehaviour110>(*this);
    behaviours[kSplit] = FindChild<EnemyBehaviour112>(*this);
    for (int32_t i = 0; i < kBehaviourCount; ++i)
        if (!behaviours[i]) {
            VorlaEngine::Debug::LogError(System::String::Concat(
                get_gameObject()->get_name(),
                tarnic_string_new(": boss J lacks one of its nine behaviours; that attack is skipped")));
            break;
        }
    if (!arrivalAnimator || !battleAnimator)
        VorlaEngine::Debug::LogError(System::String::Concat(
            get_gameObject()->get_name(), tarnic_string_new(": boss J needs its arrival and battle animators")));
    machine->Bind(kEntry, TarnicNewDelegate<ActionQueue::Step, &BossJ::StepEntry>(this));
    machine->Bind(kCycle, TarnicNewDelegate<ActionQueue::Step, &BossJ::StepCycle>(this));
    machine->Bind(kVolley, TarnicNewDelegate<ActionQueue::Step, &BossJ::StepVolley>(this));
    machine->Bind(kDive, TarnicNewDelegate<ActionQueue::Step, &BossJ::StepDive>(this));
    machine->Bind(kSalvo, TarnicNewDelegate<ActionQueue::Step, &BossJ::StepSalvo>(this));
    machine->Bind(kBarrage, TarnicNewDelegate<ActionQueue::Step, &BossJ::StepBarrage>(this));
    machine->Bind(kCloneStrike, TarnicNewDelegate<ActionQueue::Step, &BossJ::StepCloneStrike>(this));
    machine->Bind(kDefeat, TarnicNewDelegate<ActionQueue::Step, &BossJ::StepDefeat>(this));
}

void BossJ::Reset()
{
    BossBase::Reset();
    // A field-drawn boss: it lives in the field camera's space (world units of a tenth of the
    // screen's), seen through the field camera.
    InWorldView = false;
    if (ViewRoot)
        SetParent(ViewRoot, false);
    trail->parent = m_CachedTransform->get_parent();
    machine->Start();
    trail->distance = 0;
    wobble->Reseed(100);
    wobble->m_Amplitude = 0;
    for (int32_t i = 0; satelliteWobbles && i < satelliteWobbles->GetLength(); ++i) {
        if (satelliteRenderers[i])
            satelliteRenderers[i]->set_enabled(false);
        satelliteWobbles[i]->Reseed(100);
        satelliteWobbles[i]->m_Amplitude = 0.4f;
    }
    spawnedEnemy = nullptr;
    SetFlag(kQuietEnd);
    ClearFlag(kClearedAtReset);
    SetPosition(startPosition.x, startPosition.y, startPosition.z);
    basePosition = startPosition;
    previousPosition = startPosition;
    // The core part begins every behaviour it carries; boss J commands its own, so they are
    // quieted again at once (the rings and drones give back what they took).
    if (EnemyPart* core = Core())
        core->Begin();
    for (int32_t i = 0; i < kBehaviourCount; ++i)
        if (EnemyBehaviour* b = Child(i))
            b->Stop();
    if (auto* rings = TarnicIsInst<EnemyBehaviour109>(Child(kRings)))
        rings->ReleaseSatellites();
    timeUp = false;
}

void BossJ::Stop()
{
    BossBase::Stop();
    if (arrivalAnimator)
        arrivalAnimator->Stop();
    if (battleAnimator)
        battleAnimator->Stop();
    ClearPieces();
    if (EnemyBehaviour* b = Child(kSpiral))
        b->Stop();
    PlayAllParticles(false);
    PlayParticles(particleB, false);
    PlayParticles(particleA, false);
}

void BossJ::OnDamaged(int32_t attacker, int32_t damage)
{
    BossBase::OnDamaged(attacker, damage);
    UpdateGauge();
}

bool BossJ::OnTimeLimit(float, float)
{
    timeUp = true;
    return false;
}

bool BossJ::UpdateBoss(int32_t index, float dt)
{
    previousPosition = m_LocalPosition;
    machine->Update(dt);
    const Vector3 position = basePosition + wobble->Sample(dt);
    if (trailReset) {
        trail->Restart(position);
        trailReset = false;
    }
    const Vector3 d = position - previousPosition;
    SetPosition(position.x, position.y, position.z);
    SpriteAnimator* animator = HasFlag(kArrivalForm) ? arrivalAnimator.Get() : battleAnimator.Get();
    if (animator != nullptr && animator->IsPlaying())
        animator->Update(d, dt);
    if (!HasFlag(kDestroyed) && !HasFlag(kNoTrail))
        trail->Advance(d, bodyScale.x * kTrailSpacing, HasFlag(kHoldTrail), GetSprite(this),
                       HasFlag(kArrivalForm) ? bodyScale.x * 0.1f : 0.0f);
    return BossBase::UpdateBoss(index, dt);
}

bool BossJ::StepEntry(float dt)
{
    BossStepMachine& m = *machine.Get();
    InGameControl& control = GameControl();
    if (m.State == 0) {
        m.Timer = 0;
        PlayAllParticles(true);
        moveStart = basePosition;
        if (particleRoot) {
            particleRoot->set_localPosition(Vector3(0, 0, -19));
            particleRoot->set_localEulerAngles(Vector3(0, 180, 0));
        }
        SetBodyScale(Vector3(0.8f, 0.8f, 0.8f));
        SetFlag(kNoTrail | kArrivalForm);
        if (arrivalAnimator) {
            mainRenderer = arrivalAnimator->GetRenderer();
            arrivalAnimator->Play();
        }
        if (mainRenderer)
            mainRenderer->set_enabled(true);
        if (battleAnimator && battleAnimator->GetRenderer())
            battleAnimator->GetRenderer()->set_enabled(false);
        if (wreckRenderer)
            wreckRenderer->set_enabled(false);
        m.State = 1;
    }
    if (m.State == 1) {
        m.Timer += dt;
        SetColor(Color(1, 1, 1, 1));
        if (m.Timer < kArrivalTime) {
            basePosition = Easing::EvaluateVector3(2, moveStart, arrivalTarget1, m.Timer / kArrivalTime);
            return true;
        }
        basePosition = arrivalTarget1;
        ClearFlag(kNoTrail);
        moveStart = basePosition;
        trail->Restart(basePosition);
        m.State = 2;
        m.Timer = 0;
        if (!DialogueOn())
            FrameworkServices::PlayVoice(kVoiceSheet, 43, kVoiceChannel);
        return true;
    }
    if (m.State == 2) {
        m.Timer += dt;
        SetColor(Color(1, 1, 1, 1));
        if (m.Timer < kSecondLegTime) {
            basePosition = Easing::EvaluateVector3(4, moveStart, arrivalTarget2, m.Timer / kSecondLegTime);
            return true;
        }
        if (Ref<PlayerManager> players = InGameSystem::GetStatics().playerManager)
            players->SetMode(false);
        control.ClearBullets(3, 0);
        if (InGameHud* hud = BossHud())
            hud->SetBossGaugeShown(true, 0);
        ClearFlag(kArrivalForm);
        SetFlag(kNoTrail | kArriving);
        if (EnemyPart* core = Core())
            core->EnableCollision(false, 1.0f);
        if (arrivalAnimator) {
            arrivalAnimator->Stop();
            if (arrivalAnimator->GetRenderer())
                arrivalAnimator->GetRenderer()->set_enabled(false);
        }
        if (battleAnimator) {
            battleAnimator->Play();
            mainRenderer = battleAnimator->GetRenderer();
        }
        if (mainRenderer) {
            mainRenderer->set_enabled(true);
            mainRenderer->set_color(BattleColor());
            mainRenderer->set_sortingLayerID(kBattleLayer);
        }
        const Vector3 battleStart(45, 0, 70);
        previousPosition = basePosition = moveStart = battleStart;
        trail->Restart(battleStart);
        moveEnd = Vector3(0, 0, 20);
        SetBodyScale(Vector3(1, 1, 1));
        if (particleRoot) {
            particleRoot->set_localPosition(Vector3(0, 0, 0));
            particleRoot->set_localEulerAngles(Vector3(0, 0, 0));
        }
        // The timer is not reset: the hold before the first battle move is 2.5 s less the
        // time already spent past the second leg.
        m.Timer -= kHoldBeforeBattle;
        m.State = 3;
        return true;
    }
    if (m.State == 3) {
        m.Timer += dt;
        if (m.Timer < 0)
            return true;
        if (m.Timer < 1.2f) {
            const float u = m.Timer / 1.2f;
            basePosition = Easing::EvaluateVector3(5, moveStart, moveEnd, u);
            SetColor(Easing::EvaluateColor(4, HighlightColor(), BattleColor(), u));
            return true;
        }
        basePosition = moveEnd;
        trail->Restart(moveEnd);
        SetColor(BattleColor());
        if (Ref<PlayerManager> players = InGameSystem::GetStatics().playerManager)
            players->SetMode(true);
        ClearFlag(kArriving);
        control.SetClockRunning(true);
        ResetPartsColor();
        m.State = 4;
        m.Timer = 0;
        return true;
    }
    if (m.State == 4) {
        m.Timer += dt;
        if (m.Timer < 1) {
            wobble->m_Amplitude = Easing::InOutQuad(0, 1, m.Timer);
            return true;
        }
        wobble->m_Amplitude = 1;
        trail->Restart(m_LocalPosition);
        m.State = 5;
        m.Timer = 0;
        return true;
    }
    m.Timer += dt;
    if (m.Timer < 1) {
        SetColor(Color::Lerp(BattleColor(), HighlightColor(), Easing::OutQuad(0, 1, m.Timer)));
        return true;
    }
    m.State = 0;
    return false;
}

bool BossJ::StepCycle(float)
{
    BossStepMachine& m = *machine.Get();
    // The driver stays beneath what it pushes and comes back on top when those are done;
    // it pushes no copy of itself, so the stack never grows from cycle to cycle.
    m.Push(kCloneStrike);
    if (!timeUp) {
        m.Push(kBarrage);
        m.Push(kSalvo);
        m.Push(kDive);
        m.Push(kVolley);
    }
    m.Timer = 0;
    m.State = 0;
    return true;
}

void BossJ::Finish()
{
    InGameControl& control = GameControl();
    PlayAllParticles(false);
    driftVelocity = Vector3(3, 0, -5);
    wobble->m_Amplitude = 0;
    const Vector3 at = GetPosition();
    const bool right = m_LocalPosition.x > 0;
    if (right)
        driftVelocity.x = -driftVelocity.x;
    if (wreckRenderer) {
        if (mainRenderer && mainRenderer.Get() != wreckRenderer.Get())
            mainRenderer->set_enabled(false);
        mainRenderer = wreckRenderer;
        mainRenderer->set_enabled(true);
        const int32_t clip = right ? 4 : 5;
        if (battleAnimator && clip < battleAnimator->GetClipCount()) {
            Ref<Array<Ref<VorlaEngine::Sprite>>> frames = battleAnimator->GetClipSprites(clip);
            if (frames && frames->GetLength() > 0)
                mainRenderer->set_sprite(frames[0]);
        }
        mainRenderer->set_color(DirectionTable::GetStatics().brown);
    }
    PlayParticles(particleA, true);
    if (Ref<EffectPool> effects = InGameSystem::GetStatics().effectPool)
        effects->DeactivateRow(AfterimageTrail::kRow);
    ClearPieces();
    if (control.get_IsPointEffectActive())
        EndPoint();
    PlayDestroyEffect(true, true, at.x, at.y, at.z, 0.4f);
    Ref<Actor> smoke;
    if (SpawnEffect(kSmokeEffect, at + Vector3(0, 0, 6), smoke)) {
        if (auto* particles = TarnicIsInst<ParticleEffect>(smoke.Get()))
            particles->SetVelocity(Vector3(0, 0, -40));
        FrameworkServices::PlaySound(0, 95);
    }
    BossBase::Finish();
    if (DialogueOn()) {
        machine->Switch(kDefeat);
        if (mainRenderer)
            mainRenderer->set_sortingLayerID(kWreckLayer);
    } else {
        FrameworkServices::PlayVoice(kVoiceSheet, 48, kVoiceChannel);
        Kill();
    }
    if (Ref<DialoguePlayer> dialogue = InGameSystem::GetStatics().dialogue)
        dialogue->TriggerNextSection();
}

} // namespace Game::InGame

TARNIC_DEFINE_CLASS(Game::InGame::BossJ, "Game.InGame", "BossJ", [](TarnicClassBuilder& b) {
    typedef Game::InGame::BossJ C;
    TARNIC_FIELD(b, C, arrivalAnimator);
    TARNIC_FIELD(b, C, battleAnimator);
    TARNIC_FIELD(b, C, wreckRenderer);
    TARNIC_FIELD(b, C, particleRoot);
    TARNIC_FIELD(b, C, particleA);
    TARNIC_FIELD(b, C, particleB);
    TARNIC_FIELD(b, C, satellites);
    TARNIC_FIELD(b, C, moveStart);
    TARNIC_FIELD(b, C, moveEnd);
    b.Field("particleSystems", &C::particleSystems, kTarnicFieldPrivate);
    b.Field("mainRenderer", &C::mainRenderer, kTarnicFieldPrivate);
    b.Field("satelliteRenderers", &C::satelliteRenderers, kTarnicFieldPrivate);
    b.Field("particleRendererB", &C::particleRendererB, kTarnicFieldPrivate);
    TARNIC_FIELD(b, C, basePosition);
    b.Field("wobble", &C::wobble, kTarnicFieldPrivate);
    b.Field("satelliteWobbles", &C::satelliteWobbles, kTarnicFieldPrivate);
    TARNIC_FIELD(b, C, previousPosition);
    TARNIC_FIELD(b, C, trailReset);
    b.Field("trail", &C::trail, kTarnicFieldPrivate);
    TARNIC_FIELD(b, C, bodyScale);
    b.Field("behaviours", &C::behaviours, kTarnicFieldPrivate);
    b.Field("machine", &C::machine, kTarnicFieldPrivate);
    TARNIC_FIELD(b, C, timeUp);
    TARNIC_FIELD(b, C, startPosition);
    TARNIC_FIELD(b, C, arrivalTarget1);
    TARNIC_FIELD(b, C, arrivalTarget2);
    TARNIC_FIELD(b, C, retreatTarget);
    TARNIC_FIELD(b, C, exitTarget);
    TARNIC_FIELD(b, C, dampVelocity);
    TARNIC_FIELD(b, C, driftVelocity);
    b.Field("spawnedEnemy", &C::spawnedEnemy, kTarnicFieldPrivate);
    TARNIC_FIELD(b, C, flashState);
    TARNIC_FIELD(b, C, flashTimer);
    TARNIC_FIELD(b, C, flashCount);
    TARNIC_FIELD(b, C, satelliteScale);
    TARNIC_METHOD(b, C, StepEntry);
    TARNIC_METHOD(b, C, StepCycle);
    TARNIC_METHOD(b, C, StepVolley);
    TARNIC_METHOD(b, C, StepDive);
    TARNIC_METHOD(b, C, StepSalvo);
    TARNIC_METHOD(b, C, StepBarrage);
    TARNIC_METHOD(b, C, StepCloneStrike);
    TARNIC_METHOD(b, C, StepDefeat);
})
