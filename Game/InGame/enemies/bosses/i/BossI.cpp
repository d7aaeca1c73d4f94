#include "Game/InGame/enemies/bosses/i/BossI.h"

#include <limits>

#include "Game/InGame/control/InGameControl.h"
#include "Game/InGame/dialogue/DialoguePlayer.h"
#include "Game/InGame/effects/EffectPool.h"
#include "Game/InGame/effects/ParticleActors.h"
#include "Game/InGame/enemies/base/EnemyPart.h"
#include "Game/InGame/enemies/base/EnemyPool.h"
#include "Game/InGame/enemies/bosses/i/BossIBehaviours.h"
#include "Game/InGame/hud/InGameHud.h"
#include "Game/InGame/player/PlayerManager.h"
#include "Game/InGame/stage/MovePathPoint.h"
#include "Game/InGame/system/DirectionTable.h"
#include "Game/InGame/system/InGameSystem.h"
#include "Game/framework/core/FrameworkServices.h"
#include "Game/framework/core/HxUtility.h"
#include "Game/framework/math/Easing.h"
#include "Game/framework/math/MathUtil.h"
#include "Game/framework/math/NoiseWobble.h"
#include "Game/framework/time/TimeController.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/TarnicRuntime.h"
#include "Platform/tarnic/reflection/TarnicMethodInfo.h"
#include "Scripting/VorlaEngine/debug/Debug.h"
#include "Scripting/VorlaEngine/math/Quaternion.h"
#include "Scripting/VorlaEngine/math/Random.h"
#include "Scripting/VorlaEngine/objects/GameObject.h"
#include "Scripting/VorlaEngine/objects/Transform.h"
#include "Scripting/VorlaEngine/particles/ParticleSystem.h"
#include "Scripting/VorlaEngine/rendering/RenderSettings.h"

namespace Game::InGame {

using VorlaEngine::Quaternion;

namespace {

constexpr int32_t kEntryCue = 255;
constexpr int32_t kEntryChannel = 4;
constexpr int32_t kHoverCue = 250;
constexpr int32_t kHoverChannel = 6;
constexpr float kHoverDelay = 0.7f;
constexpr float kClearDelay = 0.15f;
constexpr float kFlightShadows = 1000.0f;
constexpr float kWreckShadows = 1500.0f;
constexpr float kShakeTime = 0.266672f;
constexpr float kShakeAmplitude = 20.0f;

bool Alive(const Ref<VorlaEngine::ParticleSystem>& system)
{
    return VorlaEngine::Object::op_Implicit(system);
}

} // namespace

BossI::Statics& BossI::GetStatics()
{
    TarnicClass* klass = StaticClass();
    TarnicEnsureStatics(klass);
    return *static_cast<Statics*>(klass->m_StaticFields);
}

void BossI::StaticConstructor()
{
    Statics& s = *static_cast<Statics*>(StaticClass()->m_StaticFields);
    s.HoverTargets = Array<Vector3>::New(5);
    s.HoverTargets[0] = Vector3(60, 0, 30);
    s.HoverTargets[1] = Vector3(100, 0, 30);
    s.HoverTargets[2] = Vector3(100, 0, 30);
    s.HoverTargets[3] = Vector3(30, 0, 0);
    s.HoverTargets[4] = Vector3(30, 0, 100);
    s.ExplosionOffsets = Array<Vector3>::New(5);
    const float star[] = {0, 216, 72, 288, 144};
    for (int32_t i = 0; i < 5; ++i)
        s.ExplosionOffsets[i] = Quaternion::Euler(0, star[i], 0) * Vector3(6, 0, 0);
    s.WreckSpin = Vector3(-15, -10, 5);
}

BossI::BossI()
    : BasePosition(0, 0, 0), HoverVelocity(0, 0, 0), HoverTarget(0, 0, 0), HoverSmoothTime(1.0f), StepState(0),
      StepTimer(0), CycleCount(0), EscapeStartHeight(0), ArmAngle(0), PathCursor(), ParticleCount(0), RollActive(false),
      RollTime(0), RollStart(0), RollTarget(0), RollAngle(0), DiveVelocity(0), ExplosionCount(0), WreckSpin(0, 0, 0),
      MissingSlotReported(false)
{
    ParticleSlots = Array<Ref<VorlaEngine::ParticleSystem>>::New(kParticleSlots);
    Queue = TarnicNew<ActionQueue>(kStepCount);
    WobbleA = TarnicNew<NoiseWobble>();
    WobbleB = TarnicNew<NoiseWobble>();
    WobbleC = TarnicNew<NoiseWobble>();
    Steps = Array<Ref<ActionQueue::Step>>::New(kStepCount);
}

void BossI::Setup()
{
    BossBase::Setup();
    Steps[0] = TarnicNewDelegate<ActionQueue::Step, &BossI::PushCycle>(this);
    Steps[1] = TarnicNewDelegate<ActionQueue::Step, &BossI::StepEntry>(this);
    Steps[2] = TarnicNewDelegate<ActionQueue::Step, &BossI::StepEscape>(this);
    Steps[3] = TarnicNewDelegate<ActionQueue::Step, &BossI::StepAttack1>(this);
    Steps[4] = TarnicNewDelegate<ActionQueue::Step, &BossI::StepAttack2>(this);
    Steps[5] = TarnicNewDelegate<ActionQueue::Step, &BossI::StepAttack3>(this);
    Steps[6] = TarnicNewDelegate<ActionQueue::Step, &BossI::StepAttack4>(this);
    Steps[7] = TarnicNewDelegate<ActionQueue::Step, &BossI::StepAttack5>(this);
    Steps[8] = TarnicNewDelegate<ActionQueue::Step, &BossI::StepDestroy>(this);
    AimingGuns = GetComponentsInChildren<EnemyBehaviour102>(true);
    PartnerGuns = GetComponentsInChildren<EnemyBehaviour105>(true);
    PairAGuns = GetComponentsInChildren<EnemyBehaviour103>(true);
    PairBGuns = GetComponentsInChildren<EnemyBehaviour104>(true);
    ArmGuns = GetComponentsInChildren<EnemyBehaviour107>(true);
    DiveGuns = GetComponentsInChildren<EnemyBehaviour108>(true);
    LastGuns = GetComponentsInChildren<EnemyBehaviour106>(true);
    if (PartnerGuns->GetLength() < AimingGuns->GetLength())
        VorlaEngine::Debug::LogError(System::String::Concat(
            get_gameObject()->get_name(),
            tarnic_string_new(
                ": boss I has fewer step 1 partner guns than aiming guns; the missing ones are skipped")));
    WobbleA->m_Speed = 0.15f;
    WobbleA->m_Scale = Vector3(0, 0, 0);
    WobbleA->m_Amplitude = 3.0f;
    for (NoiseWobble* w : {WobbleB.Get(), WobbleC.Get()}) {
        w->m_Speed = 0.3f;
        w->m_Scale = Vector3(20, 0, 20);
    }
    ParticleSystems = GetComponentsInChildren<VorlaEngine::ParticleSystem>(true);
    ParticleCount = ParticleSystems ? ParticleSystems->GetLength() : 0;
    if (EntryPath) {
        EntryPath->pointReached = TarnicNewDelegate<MovePath::PointReached, &BossI::OnPathPoint>(this);
        EntryPath->callbacksEnabled = true;
        // The point settings travel with the path's points as their tags.
        const int32_t count = EntryPath->get_PointCount();
        const int32_t n = EntryPoints ? EntryPoints->GetLength() : 0;
        EntryPath->pointTags = Array<Ref<System::Object>>::New(count > 0 ? count : 0);
        for (int32_t i = 0; i < n && i < count; ++i)
            EntryPath->pointTags[i] = EntryPoints[i];
    }
}

void BossI::Reset()
{
    BossBase::Reset();
    AttachToRoot(true);
    SetPosition(0, 0, 0);
    BasePosition = EntryPath->get_StartPoint();
    Model->set_localPosition(BasePosition);
    Model->set_localEulerAngles(Vector3(0, 0, 0));
    WobbleA->Reseed(0);
    WobbleA->m_Scale = HoverVelocity = HoverTarget = Vector3(0, 0, 0);
    HoverSmoothTime = 1.0f;
    WobbleB->Reseed(0);
    WobbleC->Reseed(0);
    FloatTransformB->set_localPosition(Vector3(0, 0, 0));
    FloatTransformC->set_localPosition(Vector3(0, 0, 0));
    SetArms(0);
    StepState = 0;
    StepTimer = 0;
    RollActive = false;
    RollAngle = 0;
    ExplosionCount = 0;
    ClearFlag(kFinalExploded);
    Queue->Clear();
    PushCycle(0);
    Queue->Enqueue(Steps[kEntry]);
    CycleCount = 0;
    SetFlag(kQuietEnd);
    for (int32_t i = 0; i < PartCount; ++i)
        Parts[i]->Begin();
    for (int32_t i = 0; i < AimingGuns->GetLength(); ++i)
        AimingGuns[i]->AimAt(true, true, BaseDirection);
    InGameControl& control = GameControl();
    if (!control.lowQuality) {
        const Ref<GameCallback> play = HxLib::HxUtility::GetStatics().PlayParticle;
        for (int32_t i = 0; i < ParticleCount; ++i) {
            if (!Alive(ParticleSystems[i]))
                continue;
            ParticleSystems[i]->set_loop(true);
            if (play)
                play->Invoke(ParticleSystems[i]);
        }
    }
    VorlaEngine::QualitySettings::set_shadowDistance(kFlightShadows);
    // The fight clock runs from here, through the entry.
    control.SetClockRunning(true);
}

bool BossI::PushCycle(float)
{
    // Run as the driver it is on top: the next cycle goes above it and it stays below.
    const ActionQueue& q = *Queue.Get();
    const bool asDriver = q.m_Count > 0 && q.m_Steps[q.m_Count - 1].Get() == Steps[kDriver].Get();
    if (!asDriver)
        Queue->Enqueue(Steps[kDriver]);
    for (int32_t i = kAttack1 + 4; i >= kAttack1; --i)
        Queue->Enqueue(Steps[i]);
    StepState = 0;
    ++CycleCount;
    return true;
}

void BossI::SetHover(Vector3 target, float speed, float smoothTime)
{
    HoverTarget = target;
    WobbleA->m_Speed = speed;
    HoverSmoothTime = smoothTime;
}

float BossI::ViewRoll() const
{
    const float offset = InGameSystem::GetStatics().control ? GameControl().viewOffset.x : 0.0f;
    return RollAngle + RollAngle * (offset / 120.0f * 2.0f) / kRollTarget;
}

void BossI::StartRoll(float target)
{
    RollActive = true;
    RollTime = 0;
    RollStart = RollAngle;
    RollTarget = target;
}

void BossI::UpdateRoll(float dt)
{
    if (!RollActive)
        return;
    RollTime += dt;
    const float t = RollTime * 0.5f;
    if (!HasFlag(kDestroyed)) {
        if (RollTime < kRollTime) {
            RollAngle = Easing::OutQuad(RollStart, RollTarget, t);
        } else {
            RollAngle = RollTarget;
            RollActive = false;
        }
        return;
    }
    if (HasFlag(kFinalExploded)) {
        if (RollTime < kRollTime) {
            RollAngle = Easing::InCubic(RollStart, RollTarget, t);
        } else {
            RollAngle = RollTarget;
            RollActive = false;
            Kill();
        }
        return;
    }
    RollAngle = Easing::InCubic(RollStart, RollTarget, t < 1 ? t : 1.0f);
    const float low = EntryPath->get_EndPoint().y;
    const float high = low + kWreckRise;
    if (RollTime < kWreckRiseTime) {
        BasePosition.y = Easing::InQuad(low, high, RollTime / kWreckRiseTime);
        return;
    }
    BasePosition.y = high;
    SetFlag(kFinalExploded);
    if (Ref<TimeController> time = FrameworkServices::GetStatics().time)
        time->SetSlowMotion(nullptr, 0.5f, 0.6f, 0.6f);
    // Without an effect pool there is nothing to show (the explosion needs one).
    if (InGameSystem::GetStatics().effectPool) {
        const Vector3 core = CoreTransform->get_position();
        PlayExplosion(true, true, core.x, core.y, core.z, 1.0f);
    }
    if (PartCount > 0)
        Parts[0]->Disable();
}

bool BossI::UpdateBoss(int32_t index, float dt)
{
    Queue->Update(dt);
    Vector3 target = HoverTarget;
    MathUtil::SmoothDampVector3(WobbleA->m_Scale, target, HoverVelocity, HoverSmoothTime, dt,
                                std::numeric_limits<float>::infinity());
    UpdateRoll(dt);
    InGameControl& control = GameControl();
    // The roll turns about the stage root's vertical, the background camera's view axis: the
    // view turns in its plane over the ground. About z, the course (the view's up), it tipped
    // the camera on its side, looking across the ground instead of down on it.
    control.stageRotationOffset = Quaternion::AngleAxis(ViewRoll(), Vector3(0, 1, 0));
    // The actor stands at the stage root's origin through the fight; the model carries its
    // place. The stage's jump back on a camera-path loop shifts the enemies placed in the
    // world, and this boss, under the root, with them: 1000 down the view, out of it.
    if (m_LocalPosition.x != 0 || m_LocalPosition.y != 0 || m_LocalPosition.z != 0)
        SetPosition(0, 0, 0);
    Model->set_localPosition(BasePosition + WobbleA->Sample(dt));
    FloatTransformB->set_localPosition(WobbleB->Sample(dt));
    FloatTransformC->set_localPosition(WobbleC->Sample(dt));
    return BossBase::UpdateBoss(index, dt);
}

float BossI::OnPathPoint(Ref<MovePath>, Ref<System::Object> tag, int32_t index, float t)
{
    MovePathPoint* point = dynamic_cast<MovePathPoint*>(tag.Get());
    if (point == nullptr || !point->active)
        return t;
    if (index == 1) {
        StartRoll(kRollTarget);
        GameControl().Shake(true, kShakeTime, kShakeAmplitude);
    } else if (index == 2) {
        for (int32_t i = 0; i < kParticleSlots; ++i) {
            Ref<VorlaEngine::ParticleSystem> slot =
                ParticleSlots && i < ParticleSlots->GetLength() ? ParticleSlots[i] : nullptr;
            if (Alive(slot)) {
                slot->set_loop(false);
            } else if (!MissingSlotReported) {
                MissingSlotReported = true;
                VorlaEngine::Debug::LogWarning(System::String::Concat(
                    get_gameObject()->get_name(), tarnic_string_new(": boss I particle slot not set; skipped")));
            }
        }
    }
    return t;
}

bool BossI::StepEntry(float dt)
{
    InGameControl& control = GameControl();
    if (StepState == 0) {
        PathCursor.Reset();
        BasePosition = EntryPath->get_StartPoint();
        if (InGameHud* hud = BossHud())
            hud->SetBossGaugeShown(true, 0);
        FrameworkServices::PlaySoundOnChannel(kEffectSheet, kEntryCue, kEntryChannel);
        StepTimer = 0;
        StepState = 1;
    }
    if (StepState == 1) {
        StepTimer += dt;
        if (control.IsPlaying() && StepTimer > kHoverDelay && !FrameworkServices::IsSoundPlaying(kHoverChannel))
            FrameworkServices::PlaySoundOnChannel(kEffectSheet, kHoverCue, kHoverChannel);
        Ref<PlayerManager> players = InGameSystem::GetStatics().playerManager;
        if (StepTimer > kClearDelay && players && players->GetFireMode()) {
            // Clears the field's other enemies; this boss keeps out of its own clearing.
            if (Ref<EnemyPool> enemies = InGameSystem::GetStatics().enemyPool) {
                const bool untouchable = HasFlag(kUntouchable);
                SetFlag(kUntouchable);
                enemies->DestroyAll();
                SetFlagTo(kUntouchable, untouchable);
            }
            players->SetMode(false);
        }
        if (StepTimer < kEntryTime) {
            EntryPath->Advance(PathCursor, Easing::OutCubic(0, 1, StepTimer * 0.5f));
            BasePosition = PathCursor.position;
            Model->set_localRotation(PathCursor.rotation * Quaternion::Euler(0, 180, 0));
            return true;
        }
        BasePosition = EntryPath->get_EndPoint();
        Facing = Model->get_localRotation() * BaseDirection;
        StepState = 2;
        dt = StepTimer - kEntryTime;
    }
    TurnTowards(Model, dt, Facing);
    InGameHud* hud = BossHud();
    if (hud != nullptr && !hud->IsBossGaugeReady())
        return true;
    for (int32_t i = PartCount - 1; i >= 0; --i)
        Parts[i]->EnableCollision(true, 1.0f);
    ResetPartsColor();
    if (Ref<PlayerManager> players = InGameSystem::GetStatics().playerManager)
        players->SetMode(true);
    StepState = 0;
    return false;
}

bool BossI::OnTimeLimit(float, float)
{
    Queue->Clear();
    Queue->Enqueue(Steps[kEscape]);
    EscapeStartHeight = BasePosition.z;
    for (int32_t i = 0; i < PartCount; ++i)
        Parts[i]->DisableCollision();
    if (InGameHud* hud = BossHud())
        hud->SetBossGaugeShown(false, 0);
    StepState = 0;
    return true;
}

bool BossI::StepEscape(float dt)
{
    if (StepState == 0) {
        StepState = 1;
        StepTimer = 0;
        return true;
    }
    StepTimer += dt;
    if (StepTimer < kEscapeTime) {
        BasePosition.z = EscapeStartHeight + Easing::InQuad(0, kEscapeClimb, StepTimer / kEscapeTime);
        return true;
    }
    BasePosition.z = EscapeStartHeight + kEscapeClimb;
    StartRoll(0);
    // From here the roll back ends the boss as a defeat's would: rise, final explosion, removal.
    SetFlag(kDestroyed);
    StepState = 0;
    return false;
}

void BossI::BlowOff(int32_t index, Quaternion rotation)
{
    if (index >= PartCount)
        return;
    EnemyPart& part = *Parts[index].Get();
    const Vector3 at = part.m_Transform->get_position();
    Ref<Actor> effect;
    Ref<EffectPool> effects = InGameSystem::GetStatics().effectPool;
    if (effects && effects->Spawn(kPartEffect, effect, at.x, at.y, at.z)) {
        if (auto* particles = dynamic_cast<ParticleEffect*>(effect.Get()))
            particles->SetLayer(1.0f);
        effect->SetLocalRotation(rotation);
    }
    SpawnEffect(false, 10, 5, at.x, at.y, at.z, part.GetHitBoxSize(), 1.0f);
    part.Disable();
}

void BossI::Finish()
{
    if (CorePart) {
        const Vector3 core = CorePart->m_Transform->get_position();
        PlayDestroyEffect(true, true, core.x, core.y, core.z, 0.4f);
    }
    BossBase::Finish();
    VorlaEngine::QualitySettings::set_shadowDistance(kWreckShadows);
    const Quaternion q = GameControl().stageRoot->get_localRotation();
    BlowOff(1, q);
    BlowOff(2, q);
    StepState = 0;
    Queue->Clear();
    Queue->Enqueue(Steps[kDestroy]);
    if (Ref<DialoguePlayer> dialogue = InGameSystem::GetStatics().dialogue)
        dialogue->TriggerNextSection();
}

void BossI::Burst()
{
    const Vector3 p = GameControl().WorldToViewport(CoreTransform->get_position());
    const Vector3 drift(60, 0, 0);
    const float radius = CorePart ? CorePart->GetHitBoxSize() : 0.0f;
    Ref<EffectPool> effects = InGameSystem::GetStatics().effectPool;
    const Statics& s = GetStatics();
    for (int32_t k = 0; k < 2; ++k) {
        const VorlaEngine::Vector2 c = VorlaEngine::Random::get_insideUnitCircle() * 10.0f;
        const Vector3 at = p + s.ExplosionOffsets[VorlaEngine::Random::Range(0, 5)] + Vector3(c.x, 0, c.y);
        if (!effects)
            continue;
        Ref<Actor> spawned;
        if (effects->Spawn(kFieldBurst, spawned, at.x, at.y, at.z))
            if (auto* burst = dynamic_cast<ParticleBurst*>(spawned.Get())) {
                burst->Emit(0, 1, radius * 0.1f, 1.0f);
                burst->Emit(1, 0, radius * 0.1f, 1.0f);
                burst->SetVelocity(drift);
            }
        const int32_t row = VorlaEngine::Random::Range(0, 3) == 0 ? kLargeExplosion : kSmallExplosion;
        if (effects->Spawn(row, spawned, at.x, at.y, at.z))
            if (auto* particles = dynamic_cast<ParticleEffect*>(spawned.Get()))
                particles->SetVelocity(drift);
    }
    PlayRandomSound();
}

bool BossI::StepDestroy(float dt)
{
    switch (StepState) {
    case 0: {
        HoverTarget = Vector3(0, 0, 0);
        HoverSmoothTime = 1.0f;
        const VorlaEngine::Color wreck = DirectionTable::GetStatics().brown;
        SetPartsColor(0, wreck.r, wreck.g, wreck.b, wreck.a);
        StepTimer = 0;
        ExplosionCount = 0;
        WreckSpin = GetStatics().WreckSpin;
        if (Model->get_localEulerAngles().y < 180) {
            WreckSpin.y = -WreckSpin.y;
            WreckSpin.z = -WreckSpin.z;
        }
        StartRoll(0);
        StepState = 1;
        break;
    }
    case 1:
        if (HasFlag(kFinalExploded)) {
            StepState = 2;
            break;
        }
        StepTimer -= dt;
        if (StepTimer <= 0) {
            Burst();
            ++ExplosionCount;
            StepTimer += ExplosionCount > kLateBursts ? kLateBurstInterval : kBurstInterval;
        }
        break;
    default:
        break;
    }
    Model->Rotate(WreckSpin * dt);
    return true;
}

} // namespace Game::InGame

TARNIC_DEFINE_CLASS(Game::InGame::BossI, "Game.InGame", "BossI", [](TarnicClassBuilder& b) {
    typedef Game::InGame::BossI C;
    b.Statics<C::Statics>();
    b.StaticConstructor(&C::StaticConstructor);
    TARNIC_IMPLEMENTS(b, C, Game::InGame::IPlacedEnemy);
    TARNIC_FIELD(b, C, Model);
    TARNIC_FIELD(b, C, CoreTransform);
    TARNIC_FIELD(b, C, FloatTransformC);
    TARNIC_FIELD(b, C, FloatTransformB);
    TARNIC_FIELD(b, C, ArmPivot1);
    TARNIC_FIELD(b, C, ArmPivot2);
    TARNIC_FIELD(b, C, EntryPath);
    TARNIC_FIELD(b, C, EntryPoints);
    TARNIC_FIELD(b, C, ParticleSlots);
    TARNIC_FIELD(b, C, AimingGuns, kTarnicFieldPrivate);
    TARNIC_FIELD(b, C, PartnerGuns, kTarnicFieldPrivate);
    TARNIC_FIELD(b, C, PairAGuns, kTarnicFieldPrivate);
    TARNIC_FIELD(b, C, PairBGuns, kTarnicFieldPrivate);
    TARNIC_FIELD(b, C, ArmGuns, kTarnicFieldPrivate);
    TARNIC_FIELD(b, C, DiveGuns, kTarnicFieldPrivate);
    TARNIC_FIELD(b, C, LastGuns, kTarnicFieldPrivate);
    TARNIC_FIELD(b, C, Queue, kTarnicFieldPrivate);
    TARNIC_FIELD(b, C, WobbleA, kTarnicFieldPrivate);
    TARNIC_FIELD(b, C, WobbleB, kTarnicFieldPrivate);
    TARNIC_FIELD(b, C, WobbleC, kTarnicFieldPrivate);
    TARNIC_FIELD(b, C, BasePosition, kTarnicFieldPrivate);
    TARNIC_FIELD(b, C, HoverVelocity, kTarnicFieldPrivate);
    TARNIC_FIELD(b, C, HoverTarget, kTarnicFieldPrivate);
    TARNIC_FIELD(b, C, HoverSmoothTime, kTarnicFieldPrivate);
    TARNIC_FIELD(b, C, StepState, kTarnicFieldPrivate);
    TARNIC_FIELD(b, C, StepTimer, kTarnicFieldPrivate);
    TARNIC_FIELD(b, C, CycleCount, kTarnicFieldPrivate);
    TARNIC_FIELD(b, C, EscapeStartHeight, kTarnicFieldPrivate);
    TARNIC_FIELD(b, C, ArmAngle, kTarnicFieldPrivate);
    TARNIC_FIELD(b, C, PathCursor, kTarnicFieldPrivate);
    TARNIC_FIELD(b, C, ParticleSystems, kTarnicFieldPrivate);
    TARNIC_FIELD(b, C, ParticleCount, kTarnicFieldPrivate);
    TARNIC_FIELD(b, C, RollActive, kTarnicFieldPrivate);
    TARNIC_FIELD(b, C, RollTime, kTarnicFieldPrivate);
    TARNIC_FIELD(b, C, RollStart, kTarnicFieldPrivate);
    TARNIC_FIELD(b, C, RollTarget, kTarnicFieldPrivate);
    TARNIC_FIELD(b, C, RollAngle, kTarnicFieldPrivate);
    TARNIC_FIELD(b, C, Steps, kTarnicFieldPrivate);
    TARNIC_FIELD(b, C, DiveVelocity, kTarnicFieldPrivate);
    TARNIC_FIELD(b, C, ExplosionCount, kTarnicFieldPrivate);
    TARNIC_FIELD(b, C, WreckSpin, kTarnicFieldPrivate);
    TARNIC_FIELD(b, C, MissingSlotReported, kTarnicFieldPrivate);
    TARNIC_METHOD(b, C, PushCycle);
    TARNIC_METHOD(b, C, OnPathPoint);
    TARNIC_METHOD(b, C, StepEntry);
    TARNIC_METHOD(b, C, StepEscape);
    TARNIC_METHOD(b, C, StepDestroy);
    TARNIC_METHOD(b, C, StepAttack1);
    TARNIC_METHOD(b, C, StepAttack2);
    TARNIC_METHOD(b, C, StepAttack3);
    TARNIC_METHOD(b, C, StepAttack4);
    TARNIC_METHOD(b, C, StepAttack5);
})
