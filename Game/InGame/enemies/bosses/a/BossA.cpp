#include "Game/InGame/enemies/bosses/a/BossA.h"

#include "Game/InGame/control/InGameControl.h"
#include "Game/InGame/dialogue/DialoguePlayer.h"
#include "Game/InGame/effects/DisplayPool.h"
#include "Game/InGame/effects/EffectPool.h"
#include "Game/InGame/enemies/base/EnemyPart.h"
#include "Game/InGame/enemies/bosses/a/EnemyBehaviour001.h"
#include "Game/InGame/enemies/bosses/a/EnemyBehaviour003.h"
#include "Game/InGame/enemies/bosses/a/EnemyBehaviour004.h"
#include "Game/InGame/enemies/bosses/a/EnemyBehaviour005.h"
#include "Game/InGame/enemies/bosses/a/EnemyBehaviour006.h"
#include "Game/InGame/enemies/bosses/a/EnemyBehaviour007.h"
#include "Game/InGame/enemies/bosses/a/EnemyBehaviour008.h"
#include "Game/InGame/hud/InGameHud.h"
#include "Game/InGame/player/PlayerManager.h"
#include "Game/InGame/stage/MovePathPoint.h"
#include "Game/InGame/stage/StageEnvironment.h"
#include "Game/InGame/system/DirectionTable.h"
#include "Game/InGame/system/InGameSystem.h"
#include "Game/framework/core/FrameworkServices.h"
#include "Game/framework/core/GameConfig.h"
#include "Game/framework/core/HxUtility.h"
#include "Game/framework/math/Easing.h"
#include "Game/framework/math/MathUtil.h"
#include "Game/framework/math/NoiseWobble.h"
#include "Game/framework/save/SaveData.h"
#include "Game/framework/sound/SoundService.h"
#include "Game/framework/time/TimeController.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/TarnicRuntime.h"
#include "Platform/tarnic/reflection/TarnicMethodInfo.h"
#include "Scripting/VorlaEngine/math/Mathf.h"
#include "Scripting/VorlaEngine/math/Quaternion.h"
#include "Scripting/VorlaEngine/math/Random.h"
#include "Scripting/VorlaEngine/objects/GameObject.h"
#include "Scripting/VorlaEngine/objects/Transform.h"
#include "Scripting/VorlaEngine/particles/ParticleSystem.h"
#include "Scripting/VorlaEngine/rendering/Camera.h"
#include "Scripting/VorlaEngine/rendering/RenderSettings.h"

namespace Game::InGame {

using VorlaEngine::Mathf;
using VorlaEngine::Quaternion;

namespace {

constexpr int32_t kSplashCue = 255;
constexpr int32_t kSplashChannel = 4;
constexpr int32_t kEngineCue = 250;
constexpr int32_t kEngineChannel = 6;
constexpr int32_t kDefeatCue = 109;
constexpr int32_t kBgmSheet = 1;
constexpr int32_t kBossBgm = 6;
constexpr float kEntryShadows = 2600.0f;
constexpr float kFightShadows = 1500.0f;
constexpr int32_t kSinkEase = 3;

int32_t PlayMode()
{
    Ref<SaveData> save = FrameworkServices::GetStatics().saveData;
    return save && save->playMode && save->playMode->GetLength() > 0 ? save->playMode[0] : 0;
}

void TriggerDialogue()
{
    if (Ref<DialoguePlayer> dialogue = InGameSystem::GetStatics().dialogue)
        dialogue->TriggerNextSection();
}

// Runs a particle hook when the boot has bound it.
void RunHook(const Ref<GameCallback>& hook, const Ref<VorlaEngine::ParticleSystem>& system)
{
    if (hook && VorlaEngine::Object::op_Implicit(system))
        hook->Invoke(system);
}

} // namespace

BossA::Statics& BossA::GetStatics()
{
    TarnicClass* klass = StaticClass();
    TarnicEnsureStatics(klass);
    return *static_cast<Statics*>(klass->m_StaticFields);
}

void BossA::StaticConstructor()
{
    Statics& s = *static_cast<Statics*>(StaticClass()->m_StaticFields);
    s.ParkPosition = Vector3(0, -748.246f, 250);
    s.SweepPointA = Vector3(60, 0, -70);
    s.SweepPointB = Vector3(170, 0, -70);
    s.SweepPointC = Vector3(80, 0, 40);
    s.SinkPosition = Vector3(0, -350, -250);
    s.SinkSpin = Vector3(-15, -10, 5);
    s.RingOffsets = Array<Vector3>::New(5);
    const float star[] = {0, 216, 72, 288, 144};
    for (int32_t i = 0; i < 5; ++i)
        s.RingOffsets[i] = Quaternion::Euler(0, star[i], 0) * Vector3(100, 0, 0);
}

BossA::BossA()
    : Offset(0, 0, 0), SavedLeftWing(0, 0, 0), SavedRightWing(0, 0, 0), LastBodyWobble(0, 0, 0), Roll(0),
      RollVelocity(0), SetupPitch(0), Pitch(0), ParticleCount(0), WaveCount(0), StepPhase(0), StepTimer(0), StepWait(0),
      SpeedFactor(1), PathDistance(0), SpeedTween(), ProgressTween(), SplashStopped(false), ShotIndex(0), ShotCount(0),
      LungeFrom(0, 0, 0), LungeTo(0, 0, 0), SweepFrom(0, 0, 0), SweepTo(0, 0, 0), SweepSide(false), SweepFired(false),
      SettleTarget(0, 0, 0), SettleVelocity(0, 0, 0), ExplosionCount(0), SinkFrom(0, 0, 0), SinkDuration(0),
      SpinRate(0, 0, 0)
{
    SpeedTween = TimedTween(0, 0, 0, 0, 0);
    ProgressTween = DeltaTween();
    ProgressTween.running = false;
    ProgressTween.elapsed = ProgressTween.duration = ProgressTween.from = ProgressTween.to = 0;
    ProgressTween.easing = 0;
    SplashEffects = Array<Ref<VorlaEngine::ParticleSystem>>::New(kSplashCount);
    Actions = TarnicNew<ActionQueue>(9);
    BodyWobble = TarnicNew<NoiseWobble>();
    LeftPropellerWobble = TarnicNew<NoiseWobble>();
    RightPropellerWobble = TarnicNew<NoiseWobble>();
    Steps = Array<Ref<ActionQueue::Step>>::New(kStepCount);
    WingFrom = Array<Vector3>::New(2);
    WingTo = Array<Vector3>::New(2);
}

// ---------------------------------------------------------------------------------------
// Lifecycle

void BossA::OnInit()
{
    Setup();
    if (PartCount > 0)
        CorePart = Parts[0];
    Steps[0] = TarnicNewDelegate<ActionQueue::Step, &BossA::StepPlan>(this);
    Steps[1] = TarnicNewDelegate<ActionQueue::Step, &BossA::StepEntry>(this);
    Steps[2] = TarnicNewDelegate<ActionQueue::Step, &BossA::StepVolley>(this);
    Steps[3] = TarnicNewDelegate<ActionQueue::Step, &BossA::StepDive>(this);
    Steps[4] = TarnicNewDelegate<ActionQueue::Step, &BossA::StepShots>(this);
    Steps[5] = TarnicNewDelegate<ActionQueue::Step, &BossA::StepLunge>(this);
    Steps[6] = TarnicNewDelegate<ActionQueue::Step, &BossA::StepSweep>(this);
    Steps[7] = TarnicNewDelegate<ActionQueue::Step, &BossA::StepSettle>(this);
    Steps[8] = TarnicNewDelegate<ActionQueue::Step, &BossA::StepDefeat>(this);
    Ref<MovePath::PointReached> callback = TarnicNewDelegate<MovePath::PointReached, &BossA::OnPathPoint>(this);
    Ref<MovePath> paths[2] = {ApproachPath, EntryPath};
    Ref<Array<Ref<MovePathPoint>>> points[2] = {ApproachPoints, EntryPoints};
    for (int32_t i = 0; i < 2; ++i) {
        MovePath& path = *paths[i].Get();
        if (!paths[i])
            tarnic_codegen_raise_null_reference_exception();
        path.pointReached = callback;
        path.callbacksEnabled = true;
        // The point settings travel with the path's points as their tags, one per point (a
        // point without settings, or settings beyond the last point, are left out).
        const int32_t n = points[i] ? points[i]->GetLength() : 0;
        const int32_t count = path.get_PointCount();
        path.pointTags = Array<Ref<System::Object>>::New(count > 0 ? count : 0);
        for (int32_t p = 0; p < n && p < count; ++p)
            path.pointTags[p] = points[i][p];
    }
    Behaviours005 = GetComponentsInChildren<EnemyBehaviour005>(true);
    Behaviours008 = GetComponentsInChildren<EnemyBehaviour008>(true);
    Behaviours004 = GetComponentsInChildren<EnemyBehaviour004>(true);
    Behaviours007 = GetComponentsInChildren<EnemyBehaviour007>(true);
    Behaviours006 = GetComponentsInChildren<EnemyBehaviour006>(true);
    Behaviours001 = GetComponentsInChildren<EnemyBehaviour001>(true);
    Behaviours003 = GetComponentsInChildren<EnemyBehaviour003>(true);
    BodyWobble->m_Speed = 0.15f;
    BodyWobble->m_Scale = Vector3(60, 0, 10);
    BodyWobble->m_Amplitude = 3;
    LeftPropellerWobble->m_Speed = RightPropellerWobble->m_Speed = 0.3f;
    LeftPropellerWobble->m_Scale = RightPropellerWobble->m_Scale = Vector3(20, 0, 20);
    SavedLeftWing = LeftWing->get_localPosition();
    SavedRightWing = RightWing->get_localPosition();
    SetupPitch = Chassis->get_eulerAngles().x;
    AllParticles = GetComponentsInChildren<VorlaEngine::ParticleSystem>(true);
    ParticleCount = AllParticles ? AllParticles->GetLength() : 0;
}

void BossA::OnActivate(int32_t)
{
    Reset();
    Actions->Clear();
    Actions->Enqueue(Steps[0]);
    Actions->Enqueue(Steps[1]);
    BodyWobble->Reseed(0);
    LeftPropellerWobble->Reseed(0);
    RightPropellerWobble->Reseed(0);
    Body->set_localPosition(Vector3(0, 0, 0));
    Body->set_eulerAngles(Vector3(0, 0, 0));
    Offset = Vector3(0, 0, 0);
    LeftWing->set_localPosition(SavedLeftWing);
    RightWing->set_localPosition(SavedRightWing);
    const Quaternion rest = GameConfig::GetStatics().rotationIdentity;
    LeftPropeller->set_localPosition(Vector3(0, 0, 0));
    LeftPropeller->set_localRotation(rest);
    RightPropeller->set_localPosition(Vector3(0, 0, 0));
    RightPropeller->set_localRotation(rest);
    LastBodyWobble = Vector3(0, 0, 0);
    StepPhase = 0;
    WaveCount = 0;
    for (int32_t i = 0; i < PartCount; ++i)
        Parts[i]->Begin();
    // The core carries the second stage: it survives the first stage's fall.
    if (CorePart)
        CorePart->AddState(EnemyPart::kDeferDestroy);
    VorlaEngine::QualitySettings::set_shadowDistance(kEntryShadows);
}

void BossA::OnDeactivate()
{
    m_CachedTransform->SetParent(m_CurrentParent, true);
    Stop();
}

bool BossA::OnUpdate(int32_t index, float dt)
{
    Actions->Update(dt);
    if (!HasFlag(kDestroyed)) {
        const Vector3 w = BodyWobble->Sample(dt);
        Body->set_localPosition(Offset + w);
        const Vector3 d = w - LastBodyWobble;
        LastBodyWobble = w;
        const float target = d.x < -0.4f ? 3.0f : (d.x > 0.4f ? -3.0f : 0.0f);
        MathUtil::SmoothDampAngle(Roll, RollVelocity, target, 0.4f, dt, 360.0f);
        Chassis->set_localEulerAngles(Vector3(Pitch, 0, Roll));
        LeftPropeller->set_localPosition(LeftPropellerWobble->Sample(dt));
        RightPropeller->set_localPosition(RightPropellerWobble->Sample(dt));
    }
    return UpdateBoss(index, dt);
}

void BossA::OnDestroyed(int32_t)
{
    Ref<PlayerManager> players = InGameSystem::GetStatics().playerManager;
    if (players && !players->IsPlayerAlive())
        return;
    Finish();
    if (StageIndex >= StageCount) {
        const Vector3 core = CorePart->m_Transform->get_position();
        PlayDestroyEffect(true, true, core.x, core.y, core.z, 0.8f);
        Actions->Clear();
        Actions->Enqueue(Steps[8]);
        StepPhase = 0;
        const VorlaEngine::Color death = DirectionTable::GetStatics().brown;
        SetPartsColor(0, death.r, death.g, death.b, death.a);
        if (PlayMode() == 0)
            TriggerDialogue();
        return;
    }
    const Vector3 body = Body->get_position();
    PlayDestroyEffect(true, true, body.x, body.y, body.z, 0.4f);
    Ref<EffectPool> effects = InGameSystem::GetStatics().effectPool;
    for (int32_t i = 1; i <= 2; ++i) {
        EnemyPart& wing = *Parts[i].Get();
        const Vector3 p = wing.m_ScreenPosition;
        const Vector3 q = Vector3(p.x, 0, p.y) * 0.1f;
        if (effects)
            effects->SpawnAt(kWingEffect, q.x, q.y, q.z);
        SpawnEffect(false, 10, 5, q.x, q.y, q.z, wing.GetHitBoxSize(), 1.0f);
        wing.Disable();
    }
    Actions->Clear();
    Actions->Enqueue(Steps[6]);
    Actions->Enqueue(Steps[7]);
    StepTimer = 0;
    SettleTarget = Vector3(0, 0, 1) * 1000.0f;
    TriggerDialogue();
}

// ---------------------------------------------------------------------------------------
// Entry and paths

float BossA::OnPathPoint(Ref<MovePath> path, Ref<System::Object> tag, int32_t index, float progress)
{
    MovePathPoint* point = dynamic_cast<MovePathPoint*>(tag.Get());
    if (point == nullptr || !point->active)
        return progress;
    const float s = path->GetPointKey(index);
    if (point->speedChange) {
        SpeedTween.easing = point->speedEase;
        SpeedTween.from = SpeedFactor;
        SpeedTween.to = point->speedTarget;
        SpeedTween.startTime = s;
        SpeedTween.duration = path->GetPointKey(index) + point->speedSpan - s;
    }
    if (point->progressChange) {
        ProgressTween =
            DeltaTween(point->progressEase, point->progressDuration, s, path->GetPointKey(index) + point->progressSpan);
    }
    if (point->pitchReset)
        Pitch = SetupPitch;
    if (point->splashStop) {
        SplashStopped = true;
        for (int32_t i = 0; i < kSplashCount; ++i)
            SplashEffects[i]->set_loop(false);
        FrameworkServices::PlaySoundOnChannel(kEffectSheet, kSplashCue, kSplashChannel);
    }
    if (point->bossGauge) {
        const float since = (ApproachPath->get_Length() * progress - ApproachPath->GetPointDistance(index)) /
                            (SpeedFactor * kPathSpeed);
        if (InGameHud* hud = BossHud())
            hud->SetBossGaugeShown(true, since);
        if (Ref<SoundService> sound = FrameworkServices::GetStatics().sound)
            sound->PlayBgm(kBgmSheet, kBossBgm);
        InGameSystem::PlayVoice(BossBase::GetStatics().AnnounceCues[PlayMode()], 0);
    }
    return progress;
}

void BossA::FollowPath(Ref<MovePath> path)
{
    PathDistance = StepTimer * kPathSpeed;
    path->Advance(Cursor, Mathf::Clamp01(PathDistance / path->get_Length()));
    Offset = Cursor.position;
}

bool BossA::ReducedEffects()
{
    return GameControl().lowQuality;
}

void BossA::PlayAllParticles()
{
    const Ref<GameCallback> play = HxLib::HxUtility::GetStatics().PlayParticle;
    for (int32_t i = 0; i < ParticleCount; ++i) {
        VorlaEngine::ParticleSystem& system = *AllParticles[i].Get();
        if (system.get_maxParticles() <= 999)
            system.set_simulationSpace(VorlaEngine::ParticleSystemSimulationSpace::Local);
        system.set_loop(true);
        RunHook(play, AllParticles[i]);
    }
}

void BossA::RestartParticlesInWorld()
{
    const HxLib::HxUtility::Statics& hooks = HxLib::HxUtility::GetStatics();
    for (int32_t i = 0; i < ParticleCount; ++i) {
        RunHook(hooks.StopParticle, AllParticles[i]);
        AllParticles[i]->set_simulationSpace(VorlaEngine::ParticleSystemSimulationSpace::World);
        RunHook(hooks.PlayParticle, AllParticles[i]);
    }
}

void BossA::StopAllParticles()
{
    const Ref<GameCallback> stop = HxLib::HxUtility::GetStatics().StopParticle;
    for (int32_t i = 0; i < ParticleCount; ++i)
        RunHook(stop, AllParticles[i]);
}

bool BossA::StepPlan(float)
{
    Actions->Enqueue(Steps[5]);
    Actions->Enqueue(Steps[4]);
    Actions->Enqueue(Steps[2]);
    StepPhase = 0;
    StepTimer = StepWait = 0;
    WaveCount += 1;
    return true;
}

bool BossA::StepEntry(float dt)
{
    InGameControl& control = GameControl();
    switch (StepPhase) {
    case 0:
        StepTimer = 0;
        SpeedFactor = 1.0f;
        PathDistance = 0;
        Cursor.Reset();
        SpeedTween = TimedTween(0, 0, 0, 0, 0);
        ProgressTween = DeltaTween(0, 0, 0, 0);
        ProgressTween.running = false;
        SplashStopped = false;
        Pitch = 0;
        BodyWobble->m_Amplitude = 0;
        TurnSmoothTime = 0.2f;
        if (!ReducedEffects())
            PlayAllParticles();
        StepPhase = 1;
        return true;
    case 1: {
        if (EntryPath->get_enabled()) {
            float beyond = 0;
            const float v = ProgressTween.Update(beyond, dt);
            StepTimer = v * EntryPath->get_Length() / kPathSpeed + beyond;
        } else {
            StepTimer += dt;
        }
        FollowPath(EntryPath);
        Body->set_localRotation(Cursor.rotation * Quaternion::Euler(0, 180, 0));
        const float length = EntryPath->get_Length();
        if (PathDistance < length)
            return true;
        const float over = (PathDistance - length) / kPathSpeed;
        Ref<Actor> warning;
        if (Ref<DisplayPool> displays = InGameSystem::GetStatics().displayPool)
            if (displays->Spawn(kWarningDisplay, warning, 0, 0, 0) && warning)
                warning->Tick(0, over);
        m_CachedTransform->SetParent(control.stageRoot, true);
        m_CachedTransform->set_localPosition(GetStatics().ParkPosition);
        m_CachedTransform->set_localEulerAngles(Vector3(0, 0, 0));
        StepTimer = 0;
        Cursor.Reset();
        PathDistance = 0;
        StepPhase = 2;
        return over > kStill ? StepEntry(over) : true;
    }
    case 2: {
        StepTimer += dt;
        if (StepTimer < kEntryPause)
            return true;
        const float over = StepTimer - kEntryPause;
        Facing = ApproachPath->get_StartDirection();
        Body->set_rotation(Quaternion::LookRotation(Facing * -1.0f));
        if (!ReducedEffects())
            RestartParticlesInWorld();
        StepPhase = 3;
        StepTimer = 0;
        return over > kStill ? StepEntry(over) : true;
    }
    case 3: {
        if (SplashStopped)
            TurnTowardsPoint(Body, dt, 0, -150);
        StepTimer += SpeedFactor * dt;
        PathDistance = StepTimer * kPathSpeed;
        const float t = Mathf::Clamp01(PathDistance / ApproachPath->get_Length());
        SpeedTween.Evaluate(SpeedFactor, t);
        ApproachPath->Advance(Cursor, t);
        Offset = Cursor.position;
        if (control.IsPlaying() && StepTimer > kEngineDelay && !FrameworkServices::IsSoundPlaying(kEngineChannel))
            FrameworkServices::PlaySoundOnChannel(kEffectSheet, kEngineCue, kEngineChannel);
        if (PathDistance >= ApproachPath->get_Length()) {
            StepTimer = 0;
            StepPhase = 4;
        }
        return true;
    }
    default: {
        AimAtPlayer(Body, dt);
        StepTimer += dt;
        BodyWobble->m_Amplitude = StepTimer < kFightOpen ? Mathf::Lerp(0, 3, StepTimer / kFightOpen) : 3.0f;
        InGameHud* hud = BossHud();
        if (!control.get_ClockRunning() && hud != nullptr && hud->IsBossGaugeShown()) {
            for (int32_t i = 0; i < PartCount; ++i)
                Parts[i]->EnableCollision(true, 1.0f);
            ResetPartsColor();
            VorlaEngine::QualitySettings::set_shadowDistance(kFightShadows);
            control.SetClockRunning(true);
            if (Ref<PlayerManager> players = InGameSystem::GetStatics().playerManager)
                players->SetMode(true);
        }
        Ref<StageEnvironment> stage = InGameSystem::GetStatics().stageEnvironment;
        const bool scrolling = stage && stage->scrolling;
        if (control.get_ClockRunning() && StepTimer >= kFightOpen && !scrolling) {
            TurnSmoothTime = 0.3f;
            return false;
        }
        return true;
    }
    }
}

Ref<Actor> BossA::PooledFlash(int32_t i)
{
    InGameControl& control = GameControl();
    if (!control.keptEffects || i >= control.keptEffects->GetLength() || !InGameSystem::GetStatics().effectPool)
        return nullptr;
    return control.GetPooledObject(i);
}

bool BossA::IsFinished(const Ref<Actor>& flash)
{
    return !flash || !VorlaEngine::Object::op_Implicit(flash) || !flash->IsActive();
}

void BossA::ExplosionBurst()
{
    InGameControl& control = GameControl();
    Ref<EffectPool> effects = InGameSystem::GetStatics().effectPool;
    const Statics& s = GetStatics();
    for (int32_t k = 0; k < 2; ++k) {
        const VorlaEngine::Vector2 c = VorlaEngine::Random::get_insideUnitCircle() * 80.0f;
        const Vector3 p = s.RingOffsets[VorlaEngine::Random::Range(0, 5)] + Vector3(c.x, 0, c.y) + Body->get_position();
        const Vector3 q = control.WorldToViewport(p);
        if (k == 0)
            SpawnEffect(false, 1, 0, q.x, q.y, q.z, 30, 1.0f);
        const int32_t kind = VorlaEngine::Random::Range(0, 3) == 0 ? kExplosionLarge : kExplosionSmall;
        if (effects)
            effects->SpawnAt(kind, q.x, q.y, q.z);
    }
    PlayRandomSound();
    ExplosionCount += 1;
}

bool BossA::StepDefeat(float dt)
{
    InGameControl& control = GameControl();
    switch (StepPhase) {
    case 0: {
        StepTimer = 0;
        StepWait = kFirstBurstWait;
        StepPhase = 1;
        SinkFrom = Body->get_localPosition();
        SinkDuration = kSinkDuration;
        SpinRate = GetStatics().SinkSpin;
        if (Body->get_localEulerAngles().y < 180.0f) {
            SpinRate.y = -SpinRate.y;
            SpinRate.z = -SpinRate.z;
        }
        StopAllParticles();
        ExplosionCount = 0;
        break;
    }
    case 1:
        StepWait -= dt;
        if (StepWait <= kStill) {
            ExplosionBurst();
            if (ExplosionCount >= kBursts) {
                StepWait = kFlashWait;
                StepPhase = 2;
            } else {
                StepWait += kBurstWait;
            }
        }
        break;
    case 2:
        StepWait -= dt;
        if (StepWait <= kStill) {
            FlashObject = PooledFlash(1);
            StepPhase = 3;
        }
        break;
    case 3:
        if (!IsFinished(FlashObject))
            break;
        {
            FlashObject = PooledFlash(2);
            if (Ref<TimeController> time = FrameworkServices::GetStatics().time)
                time->SetSlowMotion(nullptr, 0.5f, 2, 1);
            control.Shake(false, 1.200024f, 20);
            const Vector3 body = Body->get_position();
            if (VorlaEngine::Object::op_Implicit(ViewCamera))
                control.StartScreenWave(ViewCamera->WorldToViewportPoint(body), 1.6f);
            const Vector3 p = control.WorldToViewport(body);
            SpawnEffect(false, 40, 30, p.x, p.y, p.z, CorePart->GetHitBoxSize() * 0.5f, 1.3f);
            FrameworkServices::PlaySound(kEffectSheet, kDefeatCue);
            if (Ref<StageEnvironment> stage = InGameSystem::GetStatics().stageEnvironment) {
                stage->ShowArea(3);
                stage->SetAreaEffects(3, true);
            }
            for (int32_t i = 0; i < PartCount; ++i)
                Parts[i]->Disable();
            StepPhase = 4;
        }
        break;
    default:
        if (!IsFinished(FlashObject))
            break;
        control.StageClear();
        return false;
    }
    StepTimer += dt;
    if (StepTimer < SinkDuration)
        Body->set_localPosition(
            Easing::EvaluateVector3(kSinkEase, SinkFrom, GetStatics().SinkPosition, StepTimer / SinkDuration));
    Body->Rotate(SpinRate * dt);
    return true;
}

} // namespace Game::InGame

using Game::InGame::BossA;

TARNIC_DEFINE_CLASS(BossA, "Game.InGame", "BossA", [](TarnicClassBuilder& b) {
    typedef BossA C;
    b.Statics<BossA::Statics>();
    b.StaticConstructor(&BossA::StaticConstructor);
    TARNIC_FIELD(b, C, Body);
    TARNIC_FIELD(b, C, Chassis);
    TARNIC_FIELD(b, C, LeftWing);
    TARNIC_FIELD(b, C, RightWing);
    TARNIC_FIELD(b, C, LeftPropeller);
    TARNIC_FIELD(b, C, RightPropeller);
    TARNIC_FIELD(b, C, EntryPath);
    TARNIC_FIELD(b, C, ApproachPath);
    TARNIC_FIELD(b, C, SplashEffects);
    TARNIC_FIELD(b, C, EntryPoints);
    TARNIC_FIELD(b, C, ApproachPoints);
    b.Field("Actions", &C::Actions, kTarnicFieldPrivate);
    b.Field("Steps", &C::Steps, kTarnicFieldPrivate);
    b.Field("StepPhase", &C::StepPhase, kTarnicFieldPrivate);
    b.Field("StepTimer", &C::StepTimer, kTarnicFieldPrivate);
    b.Field("StepWait", &C::StepWait, kTarnicFieldPrivate);
    b.Field("WaveCount", &C::WaveCount, kTarnicFieldPrivate);
    TARNIC_METHOD(b, C, OnPathPoint);
    TARNIC_METHOD(b, C, StepPlan);
    TARNIC_METHOD(b, C, StepEntry);
    TARNIC_METHOD(b, C, StepVolley);
    TARNIC_METHOD(b, C, StepDive);
    TARNIC_METHOD(b, C, StepShots);
    TARNIC_METHOD(b, C, StepLunge);
    TARNIC_METHOD(b, C, StepSweep);
    TARNIC_METHOD(b, C, StepSettle);
    TARNIC_METHOD(b, C, StepDefeat);
})
