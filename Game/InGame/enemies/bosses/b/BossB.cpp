#include "Game/InGame/enemies/bosses/b/BossB.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>

#include "Game/InGame/control/InGameControl.h"
#include "Game/InGame/dialogue/DialoguePlayer.h"
#include "Game/InGame/effects/EffectPool.h"
#include "Game/InGame/effects/ParticleActors.h"
#include "Game/InGame/enemies/base/EnemyBehaviour.h"
#include "Game/InGame/enemies/base/EnemyPart.h"
#include "Game/InGame/hud/InGameHud.h"
#include "Game/InGame/player/PlayerManager.h"
#include "Game/InGame/stage/StageEnvironment.h"
#include "Game/InGame/system/DirectionTable.h"
#include "Game/InGame/system/InGameSystem.h"
#include "Game/framework/core/FrameworkServices.h"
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

constexpr int32_t kStageFallCue = 95;
constexpr int32_t kLandingCue = 263;
constexpr int32_t kLandingChannel = 3;
constexpr int32_t kRotorCue = 258;
constexpr int32_t kRotorChannel = 4;
constexpr int32_t kTurnCue = 250;
constexpr int32_t kTurnChannel = 6;
constexpr int32_t kDropCue = 257;
constexpr int32_t kDropChannel = 4;
constexpr int32_t kBlastCue = 109;
constexpr int32_t kMusicSheet = 1;
constexpr int32_t kFightMusic = 6;
constexpr int32_t kLandingParticles = 600;
constexpr float kShadowDistance = 1300.0f;
constexpr float kWobbleSpeed = 0.15f;
constexpr float kWobbleAmplitude = 3.0f;
constexpr float kTurnTime = 1.5f;
constexpr float kWobbleSettle = 0.2f;
constexpr float kContainerFall = -1500.0f;
constexpr int32_t kDebrisBursts = 29;
constexpr int32_t kTurnEase = 3;
constexpr int32_t kSinkEasing = 1;
// Where the boss stands under the stage root. Every stage's ground lies 748.246 under its root
// (983.8 under the background camera, whose far clip is 1000): 257 deeper, the landed body was
// under the ground and past the far clip, never drawn. Here the body lands 30 over the ground
// and settles (its entry path ends at -30) at the ground's depth, where a world unit spans one
// unit of the virtual screen.
const VorlaEngine::Vector3 kStartPlace(0, -718.246f, 290);

// How many of each kind (009 to 027) the steps use.
constexpr int32_t kNeeded[BossB::kKindCount] = {4, 2, 2, 2, 3, 2, 2, 2, 2, 2, 2, 2, 1, 4, 2, 1, 2, 2, 2};

int32_t CurrentPlayMode()
{
    Ref<SaveData> save = FrameworkServices::GetStatics().saveData;
    return save && save->playMode && save->playMode->GetLength() > 0 ? save->playMode[0] : 0;
}

// The behaviour kind of a class named EnemyBehaviourNNN (walking up to the first such class),
// or -1.
int32_t KindOf(const TarnicClass* klass)
{
    for (; klass != nullptr; klass = klass->m_Parent) {
        const char* name = klass->m_Name;
        if (name == nullptr || std::strncmp(name, "EnemyBehaviour", 14) != 0 || std::strlen(name) != 17)
            continue;
        int32_t kind = 0;
        for (int32_t i = 14; i < 17; ++i) {
            if (name[i] < '0' || name[i] > '9')
                return -1;
            kind = kind * 10 + (name[i] - '0');
        }
        return kind;
    }
    return -1;
}

} // namespace

BossB::Statics& BossB::GetStatics()
{
    TarnicClass* klass = StaticClass();
    TarnicEnsureStatics(klass);
    return *static_cast<Statics*>(klass->m_StaticFields);
}

void BossB::StaticConstructor()
{
    Statics& s = *static_cast<Statics*>(StaticClass()->m_StaticFields);
    s.SprayEmitCounts = Array<int32_t>::New(2);
    s.SprayEmitCounts[0] = 3;
    s.SprayEmitCounts[1] = 4;
    s.SpinAxis = Vector3(0, 0, -1);
    s.CoverAxis = Vector3(1, 0, 0);
    s.HoverPoint = Vector3(0, 93.9f, -40);
    s.ForwardPoint = Vector3(0, 93.9f, 80);
    s.RestAngles = Vector3(0, 0, 0);
    s.TurnedAngles = Vector3(-15, 180, 0);
    s.ChargePoint = Vector3(0, 0, 220);
    // The rain's start and end angles, in degrees; the sweep's first bounce is at the end.
    const float start[4] = {-60, 60, -30, 30};
    s.RainStart = Array<float>::New(4);
    s.RainEnd = Array<float>::New(4);
    for (int32_t i = 0; i < 4; ++i) {
        s.RainStart[i] = start[i];
        s.RainEnd[i] = -start[i];
    }
    s.SinkPosition = Vector3(0, 100, -290);
    s.RingOffsets = Array<Vector3>::New(5);
    const float star[] = {0, 216, 72, 288, 144};
    for (int32_t i = 0; i < 5; ++i)
        s.RingOffsets[i] = Quaternion::Euler(0, star[i], 0) * Vector3(80, 0, 0);
}

BossB::BossB()
    : WaveCount(0), StepPhase(0), StepTimer(0), StepWait(0), Offset(0, 0, 0), PropellerAngleA(0), PropellerAngleB(0),
      SprayOn(false), SprayTimer(0), MoveFrom(0, 0, 0), MoveTo(0, 0, 0), CoverVelocity(0), CoverAngle(0),
      CoverTarget(0), Airborne(false), Cursor(), SavedWobbleSpeed(0), ContainerFrom(0, 0, 0), BodyAnglesFrom(0, 0, 0),
      EngineCuePlayed(false), DropCuePlayed(false), ShotCount(0), ShotIndex(0), ChargeFrom(0, 0, 0), ChargeTo(0, 0, 0),
      SavedAmplitude(0), ExplosionCount(0), SinkFrom(0, 0, 0), SinkDuration(0), SpinSpeed(0)
{
    Actions = TarnicNew<ActionQueue>(14);
    BodyWobble = TarnicNew<NoiseWobble>();
    SprayGroups = Array<Ref<Array<Ref<VorlaEngine::ParticleSystem>>>>::New(2);
    SprayGroupCounts = Array<int32_t>::New(2);
    BehaviourLists = Array<Ref<BehaviourList>>::New(kKindCount);
    Steps = Array<Ref<ActionQueue::Step>>::New(kStepCount);
}

// ---------------------------------------------------------------------------------------
// Behaviours

Ref<BossB::BehaviourList> BossB::Behaviours(int32_t kind) const
{
    const int32_t k = kind - kFirstKind;
    if (k < 0 || k >= kKindCount || !BehaviourLists[k])
        return BehaviourList::New(0);
    return BehaviourLists[k];
}

EnemyBehaviour* BossB::Get(int32_t kind, int32_t i) const
{
    const int32_t k = kind - kFirstKind;
    if (k < 0 || k >= kKindCount)
        return nullptr;
    BehaviourList* list = BehaviourLists[k].Get();
    if (list == nullptr || i < 0 || i >= list->GetLength())
        return nullptr;
    return list->Data()[i].Get();
}

void BossB::Begin(int32_t kind, int32_t i, float elapsed, float delay) const
{
    if (EnemyBehaviour* b = Get(kind, i))
        b->Begin(elapsed, delay);
}

void BossB::StopBehaviour(int32_t kind, int32_t i) const
{
    if (EnemyBehaviour* b = Get(kind, i))
        b->Stop();
}

bool BossB::Busy(int32_t kind, int32_t i) const
{
    EnemyBehaviour* b = Get(kind, i);
    return b != nullptr && b->get_IsBusy();
}

void BossB::AimAtPlayer(int32_t kind, int32_t i, float dt) const
{
    if (EnemyBehaviour* b = Get(kind, i))
        b->TurnTowardPlayer(true, true, dt);
}

float BossB::TurnBack(int32_t kind, int32_t i, float dt) const
{
    EnemyBehaviour* b = Get(kind, i);
    return b != nullptr ? b->TurnTowardFront(true, true, dt) : 0.0f;
}

void BossB::TurnToTarget(int32_t kind, int32_t i) const
{
    if (EnemyBehaviour* b = Get(kind, i))
        b->AimAtTarget(true, true);
}

// ---------------------------------------------------------------------------------------
// Lifecycle

void BossB::OnInit()
{
    Setup();
    if (PartCount > 0)
        CorePart = Parts[0];
    ContainerTransform = Container->get_transform();
    Steps[kPlan] = TarnicNewDelegate<ActionQueue::Step, &BossB::StepPlan>(this);
    Steps[kEntry] = TarnicNewDelegate<ActionQueue::Step, &BossB::StepEntry>(this);
    Steps[kTransform] = TarnicNewDelegate<ActionQueue::Step, &BossB::StepTransform>(this);
    Steps[kSalvo] = TarnicNewDelegate<ActionQueue::Step, &BossB::StepSalvo>(this);
    Steps[kVolleys] = TarnicNewDelegate<ActionQueue::Step, &BossB::StepVolleys>(this);
    Steps[kCrossfire] = TarnicNewDelegate<ActionQueue::Step, &BossB::StepCrossfire>(this);
    Steps[kCharge] = TarnicNewDelegate<ActionQueue::Step, &BossB::StepCharge>(this);
    Steps[kHatch] = TarnicNewDelegate<ActionQueue::Step, &BossB::StepHatch>(this);
    Steps[kStagger] = TarnicNewDelegate<ActionQueue::Step, &BossB::StepStagger>(this);
    Steps[kAdvance] = TarnicNewDelegate<ActionQueue::Step, &BossB::StepAdvance>(this);
    Steps[kRetreat] = TarnicNewDelegate<ActionQueue::Step, &BossB::StepRetreat>(this);
    Steps[kRain] = TarnicNewDelegate<ActionQueue::Step, &BossB::StepRain>(this);
    Steps[kLastStand] = TarnicNewDelegate<ActionQueue::Step, &BossB::StepLastStand>(this);
    Steps[kDefeat] = TarnicNewDelegate<ActionQueue::Step, &BossB::StepDefeat>(this);

    // The behaviours by kind, in child order.
    Ref<Array<Ref<EnemyBehaviour>>> all = GetComponentsInChildren<EnemyBehaviour>(true);
    const int32_t n = all ? all->GetLength() : 0;
    int32_t counts[kKindCount] = {};
    for (int32_t i = 0; i < n; ++i) {
        const int32_t k = KindOf(all[i]->GetClass()) - kFirstKind;
        if (k >= 0 && k < kKindCount)
            counts[k] += 1;
    }
    int32_t filled[kKindCount] = {};
    for (int32_t k = 0; k < kKindCount; ++k)
        BehaviourLists[k] = BehaviourList::New(counts[k]);
    for (int32_t i = 0; i < n; ++i) {
        const int32_t k = KindOf(all[i]->GetClass()) - kFirstKind;
        if (k >= 0 && k < kKindCount)
            BehaviourLists[k][filled[k]++] = all[i];
    }
    char missing[kKindCount * 16] = {};
    size_t used = 0;
    for (int32_t k = 0; k < kKindCount; ++k)
        if (counts[k] < kNeeded[k])
            used += static_cast<size_t>(std::snprintf(missing + used, sizeof(missing) - used, " %03d (%d of %d)",
                                                      k + kFirstKind, counts[k], kNeeded[k]));
    if (used > 0)
        VorlaEngine::Debug::LogWarning(System::String::Concat(
            get_gameObject()->get_name(),
            tarnic_string_new(
                (std::string(": the boss lacks attack behaviours; its steps skip the missing ones:") + missing)
                    .c_str())));

    Ref<VorlaEngine::GameObject> roots[2] = {SprayRootA, SprayRootB};
    for (int32_t g = 0; g < 2; ++g) {
        SprayGroups[g] = roots[g]
                             ? roots[g]->get_transform()->GetComponentsInChildren<VorlaEngine::ParticleSystem>(true)
                             : Array<Ref<VorlaEngine::ParticleSystem>>::New(0);
        SprayGroupCounts[g] = SprayGroups[g] ? SprayGroups[g]->GetLength() : 0;
    }
}

void BossB::ShowLook(bool first)
{
    for (int32_t i = 0; i < 2; ++i) {
        if (ObjectsA && i < ObjectsA->GetLength() && ObjectsA[i])
            ObjectsA[i]->SetActive(first);
        if (ObjectsB && i < ObjectsB->GetLength() && ObjectsB[i])
            ObjectsB[i]->SetActive(!first);
    }
}

void BossB::OnActivate(int32_t)
{
    Reset();
    AttachToRoot(false);
    Offset = EntryPath->get_StartPoint();
    m_CachedTransform->set_localPosition(kStartPlace);
    GetPosition();
    Body->set_localEulerAngles(GetStatics().RestAngles);
    ContainerTransform->SetParent(Body, true);
    ContainerTransform->set_localPosition(Vector3(0, 0, 0));
    BodyWobble->m_Speed = kWobbleSpeed;
    BodyWobble->m_Scale = Vector3(60, 0, 10);
    BodyWobble->m_Amplitude = kWobbleAmplitude;
    BodyWobble->Reseed(0);
    Actions->Clear();
    Actions->Enqueue(Steps[kPlan]);
    Actions->Enqueue(Steps[kEntry]);
    WaveCount = StepPhase = 0;
    StepTimer = StepWait = 0;
    PropellerAngleA = VorlaEngine::Random::get_value() * 360.0f;
    PropellerAngleB = VorlaEngine::Random::get_value() * 360.0f;
    ShowLook(true);
    CoverA->set_localEulerAngles(Vector3(0, 0, 0));
    CoverB->set_localEulerAngles(Vector3(0, 0, 0));
    CoverAngle = CoverTarget = CoverVelocity = 0;
    SprayOn = false;
    SprayTimer = 0;
    // A part's start begins its behaviours with no setup; the steps command them instead.
    for (int32_t i = 0; i < PartCount; ++i) {
        Parts[i]->Begin();
        Parts[i]->StopBehaviours();
    }
    VorlaEngine::QualitySettings::set_shadowDistance(kShadowDistance);
}

void BossB::OnDeactivate()
{
    Stop();
    if (Container)
        Container->SetActive(true);
}

void BossB::UpdateCovers(float dt)
{
    MathUtil::SmoothDamp(CoverAngle, CoverVelocity, CoverTarget, kCoverSmoothing, dt,
                         std::numeric_limits<float>::infinity());
    const Quaternion q = Quaternion::AngleAxis(CoverAngle, GetStatics().CoverAxis);
    CoverA->set_localRotation(q);
    CoverB->set_localRotation(q);
}

void BossB::EmitSprays(float dt)
{
    SprayTimer += dt;
    if (!(SprayTimer > kSprayInterval))
        return;
    SprayTimer = std::fmod(SprayTimer, kSprayInterval);
    const Statics& s = GetStatics();
    if (StageIndex == 0) {
        for (int32_t i = 0; i < SprayGroupCounts[0]; ++i)
            SprayGroups[0][i]->Emit(s.SprayEmitCounts[0]);
        return;
    }
    const int32_t g = Mathf::Clamp(StageIndex, 0, 1);
    const int32_t count = SprayGroupCounts[g];
    if (count < 1)
        return;
    SprayGroups[g][0]->Emit(s.SprayEmitCounts[g]);
    if (CoverAngle > kCoverOpen)
        for (int32_t i = 1; i < count; ++i)
            SprayGroups[g][i]->Emit(s.SprayEmitCounts[g]);
}

bool BossB::OnUpdate(int32_t index, float dt)
{
    UpdateCovers(dt);
    Actions->Update(dt);
    const Statics& s = GetStatics();
    PropellerAngleA = std::fmod(PropellerAngleA + kPropellerSpeed * dt, 360.0f);
    PropellerA->set_localRotation(Quaternion::AngleAxis(PropellerAngleA, s.SpinAxis));
    PropellerAngleB = std::fmod(PropellerAngleB + kPropellerSpeed * dt, 360.0f);
    PropellerB->set_localRotation(Quaternion::AngleAxis(PropellerAngleB, s.SpinAxis));
    if (!HasFlag(kDestroyed))
        Body->set_localPosition(Offset + BodyWobble->Sample(dt));
    if (SprayOn)
        EmitSprays(dt);
    return UpdateBoss(index, dt);
}

void BossB::OnDestroyed(int32_t)
{
    Ref<PlayerManager> players = InGameSystem::GetStatics().playerManager;
    if (players && !players->IsPlayerAlive())
        return;
    Finish();
    if (StageIndex >= StageCount) {
        const Vector3 core = CorePart->m_Transform->get_position();
        PlayDestroyEffect(true, true, core.x, core.y, core.z, 0.8f);
        ShowLook(true);
        Actions->Clear();
        Actions->Enqueue(Steps[kDefeat]);
        StepPhase = 0;
        StepTimer = 0;
        StageIndex = StageCount - 1;
        BodyWobble->m_Amplitude = 0;
        const VorlaEngine::Color death = DirectionTable::GetStatics().brown;
        SetPartsColor(0, death.r, death.g, death.b, death.a);
        return;
    }
    const Vector3 b = Body->get_position();
    PlayDestroyEffect(true, true, b.x, b.y, b.z, 0.4f);
    FrameworkServices::PlaySound(kEffectSheet, kStageFallCue);
    const Vector3 q = GameControl().WorldToViewport(b);
    Ref<StageEnvironment> stage = InGameSystem::GetStatics().stageEnvironment;
    const Vector3 v = stage ? stage->frameDisplacement * -1.0f : Vector3(0, 0, 0);
    if (Ref<EffectPool> effects = InGameSystem::GetStatics().effectPool) {
        Ref<Actor> actor;
        if (effects->Spawn(kBlastEffect, actor, q.x, q.y, q.z))
            if (ParticleEffect* blast = dynamic_cast<ParticleEffect*>(actor.Get())) {
                blast->SetLocalScale(1.3f, 1.3f, 1.3f);
                blast->SetVelocity(v);
            }
        const float r = CorePart ? CorePart->GetHitBoxSize() * 0.6f * 0.1f : 0.0f;
        actor = nullptr;
        if (effects->Spawn(kDebrisBurst, actor, q.x, q.y, q.z))
            if (ParticleBurst* burst = dynamic_cast<ParticleBurst*>(actor.Get())) {
                burst->Emit(0, 15, r, 1.0f);
                burst->Emit(1, 5, r, 1.0f);
                burst->SetVelocity(v);
            }
    }
    Actions->Clear();
    Actions->Enqueue(Steps[kPlan]);
    if (StageIndex == 1) {
        Actions->Enqueue(Steps[kTransform]);
        ShowLook(false);
    }
    for (int32_t i = 1; i <= 3 && i < PartCount; ++i) {
        Parts[i]->Begin();
        Parts[i]->StopBehaviours();
    }
    StepPhase = 0;
    StepTimer = 0;
    if (Ref<DialoguePlayer> dialogue = InGameSystem::GetStatics().dialogue)
        dialogue->TriggerNextSection();
}

// ---------------------------------------------------------------------------------------
// Plan, entry and transformation

bool BossB::StepPlan(float)
{
    switch (StageIndex) {
    case 0:
        Actions->Enqueue(Steps[kCharge]);
        Actions->Enqueue(Steps[WaveCount % 2 == 0 ? kCrossfire : kVolleys]);
        Actions->Enqueue(Steps[WaveCount % 2 == 0 ? kVolleys : kCrossfire]);
        Actions->Enqueue(Steps[kSalvo]);
        break;
    case 1:
        for (int32_t step = kRain; step >= kHatch; --step)
            Actions->Enqueue(Steps[step]);
        break;
    case 2:
        Actions->Enqueue(Steps[kLastStand]);
        break;
    default:
        break;
    }
    StepPhase = 0;
    StepTimer = 0;
    WaveCount += 1;
    return true;
}

bool BossB::StepEntry(float dt)
{
    InGameControl& control = GameControl();
    if (StepPhase == 0) {
        Cursor.Reset();
        Offset = EntryPath->get_StartPoint();
        Airborne = true;
        SprayOn = false;
        CoverTarget = 0;
        BodyWobble->m_Amplitude = 0;
        StepPhase = 1;
        StepTimer = 0;
        return true;
    }
    InGameHud* hud = BossHud();
    if (!control.get_ClockRunning() && hud != nullptr && hud->IsBossGaugeShown()) {
        for (int32_t i = 0; i < PartCount; ++i)
            if (i != 1)
                Parts[i]->EnableCollision(true, 1.0f);
        ResetPartsColor();
        control.SetClockRunning(true);
        if (Ref<PlayerManager> players = InGameSystem::GetStatics().playerManager)
            players->SetMode(true);
    }
    StepTimer += dt;
    if (StepTimer < kEntryTime) {
        const float e = Easing::OutCubic(0, 1, StepTimer / kEntryTime);
        BodyWobble->m_Amplitude = Mathf::Clamp01((e - 0.5f) * 2) * kWobbleAmplitude;
        EntryPath->Advance(Cursor, e);
        Offset = Cursor.position;
        if (Airborne && Cursor.position.y <= 0) {
            Airborne = false;
            SprayOn = !control.lowQuality;
            CoverTarget = 45;
            if (LandingSplash)
                LandingSplash->Emit(kLandingParticles);
            FrameworkServices::PlaySoundOnChannel(kEffectSheet, kLandingCue, kLandingChannel);
            FrameworkServices::PlaySoundOnChannel(kEffectSheet, kRotorCue, kRotorChannel);
            if (hud != nullptr)
                hud->SetBossGaugeShown(true, 0);
            if (Ref<SoundService> sound = FrameworkServices::GetStatics().sound)
                sound->PlayBgm(kMusicSheet, kFightMusic);
            Ref<Array<int32_t>> cues = BossBase::GetStatics().AnnounceCues;
            const int32_t mode = CurrentPlayMode();
            if (cues && mode >= 0 && mode < cues->GetLength())
                InGameSystem::PlayVoice(cues[mode], 0);
        }
        return true;
    }
    Offset = EntryPath->get_EndPoint();
    BodyWobble->m_Amplitude = kWobbleAmplitude;
    StepPhase = 0;
    return false;
}

void BossB::DebrisBurst()
{
    InGameControl& control = GameControl();
    Ref<EffectPool> effects = InGameSystem::GetStatics().effectPool;
    Ref<StageEnvironment> stage = InGameSystem::GetStatics().stageEnvironment;
    const Vector3 v = stage ? stage->frameDisplacement * -3.0f : Vector3(0, 0, 0);
    const Statics& s = GetStatics();
    for (int32_t k = 0; k < 2; ++k) {
        const VorlaEngine::Vector2 c = VorlaEngine::Random::get_insideUnitCircle() * 110.0f;
        const Vector3 o = Vector3(c.x, 0, c.y * 1.2f) + s.RingOffsets[VorlaEngine::Random::Range(0, 5)];
        const Vector3 q = control.WorldToViewport(ContainerTransform->get_position() + o * 1.4f);
        if (!effects)
            continue;
        Ref<Actor> actor;
        if (effects->Spawn(kDebrisBurst, actor, q.x, q.y, q.z))
            if (ParticleBurst* burst = dynamic_cast<ParticleBurst*>(actor.Get())) {
                burst->SetVelocity(v * 1.2f);
                burst->Emit(0, 1, 3.0f, 1.0f);
            }
        const int32_t kind = VorlaEngine::Random::Range(0, 3) == 0 ? kExplosionLarge : kExplosionSmall;
        actor = nullptr;
        if (effects->Spawn(kind, actor, q.x, q.y, q.z))
            if (ParticleEffect* blast = dynamic_cast<ParticleEffect*>(actor.Get()))
                blast->SetVelocity(v);
    }
    ExplosionCount += 1;
    if (ExplosionCount <= kDebrisBursts)
        StepWait += kBurstWait;
}

bool BossB::StepTransform(float dt)
{
    const Statics& s = GetStatics();
    switch (StepPhase) {
    case 0:
        SavedWobbleSpeed = BodyWobble->m_Speed;
        MoveFrom = Offset;
        MoveTo = s.HoverPoint;
        BodyAnglesFrom = Body->get_localEulerAngles();
        ContainerTransform->SetParent(m_CachedTransform, true);
        ContainerFrom = ContainerTransform->get_localPosition();
        if (PartCount > 0) {
            const VorlaEngine::Color death = DirectionTable::GetStatics().brown;
            Parts[0]->SetColor(0, death.r, death.g, death.b, death.a);
        }
        ExplosionCount = 0;
        EngineCuePlayed = DropCuePlayed = false;
        StepTimer = StepWait = 0;
        StepPhase = 1;
        return true;
    case 1: {
        StepTimer += dt;
        if (GameControl().IsPlaying()) {
            if (StepTimer > 0.8f && !EngineCuePlayed) {
                FrameworkServices::PlaySoundOnChannel(kEffectSheet, kTurnCue, kTurnChannel);
                EngineCuePlayed = true;
            }
            if (!DropCuePlayed) {
                FrameworkServices::PlaySoundOnChannel(kEffectSheet, kDropCue, kDropChannel);
                DropCuePlayed = true;
            }
        }
        if (StepTimer < kTurnTime) {
            const float t = StepTimer / kTurnTime;
            Offset = Easing::EvaluateVector3(kTurnEase, MoveFrom, MoveTo, t);
            Body->set_localEulerAngles(Easing::EvaluateVector3(kTurnEase, BodyAnglesFrom, s.TurnedAngles, t));
            ContainerTransform->set_localPosition(ContainerFrom + Vector3(0, 0, Easing::InQuad(0, kContainerFall, t)));
            if (t > 0.6f)
                CoverTarget = 182.5f;
            StepWait -= dt;
            if (StepWait <= 0)
                DebrisBurst();
            return true;
        }
        const float over = StepTimer - kTurnTime;
        Offset = MoveTo;
        Body->set_localEulerAngles(s.TurnedAngles);
        ContainerTransform->set_localPosition(Vector3(0, 0, kContainerFall));
        StepTimer = 0;
        StepPhase = 2;
        return Again(&BossB::StepTransform, this, over);
    }
    default:
        StepTimer += dt;
        if (StepTimer < kWobbleSettle) {
            BodyWobble->m_Speed = Easing::OutQuad(SavedWobbleSpeed, kWobbleSpeed, StepTimer / kWobbleSettle);
            return true;
        }
        BodyWobble->m_Speed = kWobbleSpeed;
        Container->SetActive(false);
        for (int32_t i = 1; i <= 3 && i < PartCount; ++i)
            Parts[i]->EnableCollision(true, 1.0f);
        ResetPartsColor();
        StepPhase = 0;
        return false;
    }
}

// ---------------------------------------------------------------------------------------
// Defeat

Ref<Actor> BossB::PooledFlash(int32_t i)
{
    InGameControl& control = GameControl();
    if (!control.keptEffects || i >= control.keptEffects->GetLength() || !InGameSystem::GetStatics().effectPool)
        return nullptr;
    return control.GetPooledObject(i);
}

bool BossB::IsFinished(const Ref<Actor>& flash)
{
    return !flash || !VorlaEngine::Object::op_Implicit(flash) || !flash->IsActive();
}

void BossB::PartBurst()
{
    InGameControl& control = GameControl();
    Ref<EffectPool> effects = InGameSystem::GetStatics().effectPool;
    const Statics& s = GetStatics();
    for (int32_t i = 0; i < PartCount; ++i) {
        EnemyPart& part = *Parts[i].Get();
        if (!part.IsRunning())
            continue;
        const VorlaEngine::Vector2 c = VorlaEngine::Random::get_insideUnitCircle() * 100.0f;
        Vector3 o = s.RingOffsets[VorlaEngine::Random::Range(0, 5)] + Vector3(c.x, 0, c.y);
        if (i == 2)
            o.x *= 0.5f;
        const Vector3 q = control.WorldToViewport(part.m_Transform->get_position() + o);
        if (ExplosionCount % 2 == i % 2)
            SpawnEffect(false, 1, 0, q.x, q.y, q.z, 30, 1.0f);
        const int32_t kind = VorlaEngine::Random::Range(0, 3) == 0 ? kExplosionLarge : kExplosionSmall;
        if (effects)
            effects->SpawnAt(kind, q.x, q.y, q.z);
    }
    PlayRandomSound();
    ExplosionCount += 1;
}

void BossB::GroundPair()
{
    InGameControl& control = GameControl();
    Ref<EffectPool> effects = InGameSystem::GetStatics().effectPool;
    const Statics& s = GetStatics();
    const Vector3 base(control.stagePosition.x, -100, control.stagePosition.z + 200);
    for (int32_t k = 0; k < 2; ++k) {
        const VorlaEngine::Vector2 c = VorlaEngine::Random::get_insideUnitCircle() * 150.0f;
        Vector3 o = s.RingOffsets[VorlaEngine::Random::Range(0, 5)] * 1.2f + Vector3(c.x, 0, c.y);
        o.x *= 1.8f;
        if (effects)
            effects->SpawnAt(kGroundExplosion, base.x + o.x, base.y + o.y, base.z + o.z);
    }
    ExplosionCount += 1;
}

bool BossB::StepDefeat(float dt)
{
    InGameControl& control = GameControl();
    switch (StepPhase) {
    case 0:
        StepTimer = 0;
        StepWait = kFirstBurstWait;
        SinkFrom = Body->get_localPosition();
        SinkDuration = kSinkDuration;
        SpinSpeed = SinkFrom.x < 0 ? 3.0f : -3.0f;
        StepPhase = 1;
        ExplosionCount = 0;
        break;
    case 1:
        StepWait -= dt;
        if (StepWait <= kStill) {
            PartBurst();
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
    case 3: {
        if (!IsFinished(FlashObject))
            break;
        FlashObject = PooledFlash(2);
        if (Ref<TimeController> time = FrameworkServices::GetStatics().time)
            time->SetSlowMotion(nullptr, 0.5f, 2, 1);
        control.Shake(false, 1.200024f, 20);
        const Vector3 body = Body->get_position();
        if (VorlaEngine::Object::op_Implicit(ViewCamera))
            control.StartScreenWave(ViewCamera->WorldToViewportPoint(body), 1.6f);
        const Vector3 p = control.WorldToViewport(body);
        SpawnEffect(false, 40, 30, p.x, p.y, p.z, CorePart ? CorePart->GetHitBoxSize() * 0.5f : 0.0f, 1.3f);
        FrameworkServices::PlaySound(kEffectSheet, kBlastCue);
        for (int32_t i = 0; i < PartCount; ++i)
            Parts[i]->Disable();
        SprayOn = false;
        ExplosionCount = 0;
        StepPhase = 4;
        StepTimer = 1.0f;
        return true;
    }
    case 4:
        StepTimer -= dt;
        if (StepTimer <= kStill) {
            GroundPair();
            if (ExplosionCount >= kPairs)
                StepPhase = 5;
            else
                StepTimer += kPairWait;
        }
        return true;
    default:
        if (!IsFinished(FlashObject))
            return true;
        control.StageClear();
        return false;
    }
    StepTimer += dt;
    if (StepTimer < SinkDuration)
        Body->set_localPosition(
            Easing::EvaluateVector3(kSinkEasing, SinkFrom, GetStatics().SinkPosition, StepTimer / SinkDuration));
    Body->Rotate(0, 0, SpinSpeed * dt);
    return true;
}

} // namespace Game::InGame

using Game::InGame::BossB;

TARNIC_DEFINE_CLASS(BossB, "Game.InGame", "BossB", [](TarnicClassBuilder& b) {
    typedef BossB C;
    b.Statics<BossB::Statics>();
    b.StaticConstructor(&BossB::StaticConstructor);
    TARNIC_FIELD(b, C, Body);
    TARNIC_FIELD(b, C, CoverA);
    TARNIC_FIELD(b, C, CoverB);
    TARNIC_FIELD(b, C, PropellerA);
    TARNIC_FIELD(b, C, PropellerB);
    TARNIC_FIELD(b, C, Container);
    TARNIC_FIELD(b, C, SprayRootA);
    TARNIC_FIELD(b, C, SprayRootB);
    TARNIC_FIELD(b, C, ObjectsA);
    TARNIC_FIELD(b, C, ObjectsB);
    TARNIC_FIELD(b, C, EntryPath);
    TARNIC_FIELD(b, C, LandingSplash);
    b.Field("Actions", &C::Actions, kTarnicFieldPrivate);
    b.Field("Steps", &C::Steps, kTarnicFieldPrivate);
    b.Field("BehaviourLists", &C::BehaviourLists, kTarnicFieldPrivate);
    b.Field("SprayGroups", &C::SprayGroups, kTarnicFieldPrivate);
    b.Field("StepPhase", &C::StepPhase, kTarnicFieldPrivate);
    b.Field("StepTimer", &C::StepTimer, kTarnicFieldPrivate);
    b.Field("StepWait", &C::StepWait, kTarnicFieldPrivate);
    b.Field("WaveCount", &C::WaveCount, kTarnicFieldPrivate);
    b.Field("FlashObject", &C::FlashObject, kTarnicFieldPrivate);
    TARNIC_METHOD(b, C, StepPlan);
    TARNIC_METHOD(b, C, StepEntry);
    TARNIC_METHOD(b, C, StepTransform);
    TARNIC_METHOD(b, C, StepSalvo);
    TARNIC_METHOD(b, C, StepVolleys);
    TARNIC_METHOD(b, C, StepCrossfire);
    TARNIC_METHOD(b, C, StepCharge);
    TARNIC_METHOD(b, C, StepHatch);
    TARNIC_METHOD(b, C, StepStagger);
    TARNIC_METHOD(b, C, StepAdvance);
    TARNIC_METHOD(b, C, StepRetreat);
    TARNIC_METHOD(b, C, StepRain);
    TARNIC_METHOD(b, C, StepLastStand);
    TARNIC_METHOD(b, C, StepDefeat);
})
