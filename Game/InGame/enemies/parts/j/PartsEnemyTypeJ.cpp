#include "Game/InGame/enemies/parts/j/PartsEnemyTypeJ.h"

#include <cmath>

#include "Game/InGame/control/InGameControl.h"
#include "Game/InGame/effects/EffectPool.h"
#include "Game/InGame/effects/ParticleActors.h"
#include "Game/InGame/enemies/base/EnemyPart.h"
#include "Game/InGame/enemies/parts/j/EnemyBehaviour047.h"
#include "Game/InGame/enemies/parts/j/EnemyBehaviour048.h"
#include "Game/InGame/enemies/parts/j/EnemyBehaviour049.h"
#include "Game/InGame/enemies/parts/j/EnemyBehaviour050.h"
#include "Game/InGame/enemies/parts/j/EnemyBehaviour051.h"
#include "Game/InGame/enemies/parts/j/EnemyBehaviour052.h"
#include "Game/InGame/enemies/parts/j/EnemyBehaviour054.h"
#include "Game/InGame/enemies/parts/j/EnemyBehaviour055.h"
#include "Game/InGame/enemies/parts/j/EnemyBehaviour056.h"
#include "Game/InGame/enemies/parts/j/EnemyBehaviour057.h"
#include "Game/InGame/enemies/parts/j/EnemyBehaviour058.h"
#include "Game/InGame/enemies/parts/j/EnemyBehaviour059.h"
#include "Game/InGame/enemies/parts/j/EnemyBehaviour060.h"
#include "Game/InGame/player/PlayerManager.h"
#include "Game/InGame/system/InGameSystem.h"
#include "Game/InGame/system/ScoreCounter.h"
#include "Game/framework/core/FrameworkServices.h"
#include "Game/framework/math/Easing.h"
#include "Game/framework/math/NoiseWobble.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/reflection/TarnicMethodInfo.h"
#include "Scripting/VorlaEngine/debug/Debug.h"
#include "Scripting/VorlaEngine/math/Random.h"
#include "Scripting/VorlaEngine/objects/GameObject.h"
#include "Scripting/VorlaEngine/objects/Transform.h"

namespace Game::InGame {

using VorlaEngine::Quaternion;
using VorlaEngine::Vector3;

namespace {

constexpr float kSatelliteTiny = 1e-5f;
const Vector3 kUpJ(0, 1, 0);
const Vector3 kRight(1, 0, 0), kLeft(-1, 0, 0), kForward(0, 0, 1), kBack(0, 0, -1);

Quaternion R(float degrees)
{
    return Quaternion::AngleAxis(degrees, kUpJ);
}

Ref<Array<Vector3>> Table(std::initializer_list<Vector3> v)
{
    Ref<Array<Vector3>> a = Array<Vector3>::New(static_cast<int32_t>(v.size()));
    int32_t i = 0;
    for (const Vector3& e : v)
        a[i++] = e;
    return a;
}

// Steps 5's edges in their order, and what each does at turn counts 0 to 2: the new heading
// and the fan's aim and follow-up.
struct EdgeTurn
{
    Vector3 heading;
    Vector3 aim;
    bool followUp;
};
const EdgeTurn kCircuitTurns[4][3] = {
    // x > 300
    {{kBack, kLeft, true}, {kLeft, kBack, false}, {kForward, kLeft, true}},
    // z > -350
    {{kRight, kBack, false}, {kBack, kRight, true}, {kLeft, kBack, false}},
    // x < -300
    {{kForward, kRight, true}, {kRight, kForward, false}, {kBack, kRight, true}},
    // z < -1150
    {{kLeft, kForward, false}, {kForward, kLeft, true}, {kRight, kForward, false}},
};

// Indices of Behaviours.
enum : int32_t
{
    kRings058 = 0,
    kShells047 = 1,
    kRings048 = 2,
    kRattle051 = 3,
    kSpinner050 = 4,
    kSweep054 = 5,
    kFormations052 = 6,
    kFans055 = 7,
    kStream049 = 8,
    kDiamonds059 = 9,
    kSplitters057 = 10,
    kSpirals060 = 11,
    kString056 = 12,
};

} // namespace

PartsEnemyTypeJ::Statics& PartsEnemyTypeJ::GetStatics()
{
    TarnicClass* klass = StaticClass();
    TarnicEnsureStatics(klass);
    return *static_cast<Statics*>(klass->m_StaticFields);
}

void PartsEnemyTypeJ::StaticConstructor()
{
    Statics& s = *static_cast<Statics*>(StaticClass()->m_StaticFields);
    s.PivotLeft = Vector3(-300, 0, 110);
    s.PivotRight = Vector3(300, 0, 110);
    s.Step1Slots = Table({{-280, 238.7868f, 118.7868f},
                          {280, 238.7868f, 118.7868f},
                          {-200, 260, -165},
                          {200, 260, -165},
                          {-245.36f, 281.2132f, 161.2132f},
                          {245.36f, 281.2132f, 161.2132f}});
    s.Step2Slots =
        Table({{-190, 260, 0}, {190, 260, 0}, {-220, 260, -165}, {220, 260, -165}, {-190, 260, 120}, {190, 260, 120}});
    s.Step3Slots = Table(
        {s.PivotLeft + Vector3(-69.28f, 238.7868f, -21.2132f), s.PivotRight + Vector3(0, 238.7868f, -21.2132f),
         s.PivotLeft + Vector3(0, 238.7868f, -21.2132f), s.PivotRight + Vector3(69.28f, 238.7868f, -21.2132f),
         s.PivotLeft + Vector3(-34.64f, 281.2132f, 21.2132f), s.PivotRight + Vector3(34.64f, 281.2132f, 21.2132f)});
    s.Step4Slots = Table({{150.36f, 238.7868f, -21.2132f},
                          {-219.64f, 238.7868f, -21.2132f},
                          {219.64f, 238.7868f, -21.2132f},
                          {-150.36f, 238.7868f, -21.2132f},
                          {185, 281.2132f, 21.2132f},
                          {-185, 281.2132f, 21.2132f}});
    s.Step4Pivots = Table({{-34.64f, 238.7868f, -21.2132f},
                           {-34.64f, 238.7868f, -21.2132f},
                           {34.64f, 238.7868f, -21.2132f},
                           {34.64f, 238.7868f, -21.2132f},
                           {0, 281.2132f, 21.2132f},
                           {0, 281.2132f, 21.2132f}});
    s.Step5Slots = Table({{-300, 260, -350},
                          {370, 260, -310},
                          {-370, 260, -310},
                          {300, 260, -350},
                          {-300, 260, -1150},
                          {300, 260, -1150}});
    s.Step6Slots = Table({{-300, 260, -350},
                          {225, 260, -430},
                          {-225, 260, -430},
                          {300, 260, -350},
                          {-300, 260, -1150},
                          {300, 260, -1150}});
    s.Step7Slots =
        Table({{250, 260, 120}, {0, 260, 220}, {0, 260, -220}, {-250, 260, 120}, {220, 260, 0}, {-220, 260, 0}});
    const Vector3 ring(0, 260, 220);
    s.Step8Slots = Table({{0, 260, -220}, R(60) * ring, R(300) * ring, ring, R(240) * ring, R(120) * ring});
    s.Step9Slots = Table({{-294.64f, 238.7868f, -171.2132f},
                          {225.36f, 238.7868f, -171.2132f},
                          {-225.36f, 238.7868f, -171.2132f},
                          {294.64f, 238.7868f, -171.2132f},
                          {-260, 281.2132f, -128.7868f},
                          {260, 281.2132f, -128.7868f}});
}

PartsEnemyTypeJ::PartsEnemyTypeJ()
    : AimBase(0, 0, -1), KillScore(100), MaxHitPoints(1), DamageShare(0.5f), StepPhase(0), Slot(0), DamageCarry(0),
      StepArg(0), EntryTo(0, 0, 0), StepTimer(0), MoveFrom(0, 0, 0), MoveTo(0, 0, 0), EntryFrom(0, 0, 0), Spin(0, 0, 0),
      RestEuler(-45, 0, 0), TurnCount(0), SavedYaw(0), MissingReported(false)
{
    Actions = TarnicNew<ActionQueue>(10);
    Wobble = TarnicNew<NoiseWobble>();
    EntrySlots = Table({{-220, 260, -100},
                        {220, 260, -100},
                        {-185.4f, 217.5736f, -142.4264f},
                        {185.4f, 217.5736f, -142.4264f},
                        {-185.4f, 302.4264f, -57.5736f},
                        {185.4f, 302.4264f, -57.5736f}});
}

void PartsEnemyTypeJ::OnInit()
{
    SetupParts();
    Steps = Array<Ref<ActionQueue::Step>>::New(kStepCount);
    Steps[0] = TarnicNewDelegate<ActionQueue::Step, &PartsEnemyTypeJ::StepEnter>(this);
    Steps[1] = TarnicNewDelegate<ActionQueue::Step, &PartsEnemyTypeJ::StepFormation1>(this);
    Steps[2] = TarnicNewDelegate<ActionQueue::Step, &PartsEnemyTypeJ::StepFormation2>(this);
    Steps[3] = TarnicNewDelegate<ActionQueue::Step, &PartsEnemyTypeJ::StepFormation3>(this);
    Steps[4] = TarnicNewDelegate<ActionQueue::Step, &PartsEnemyTypeJ::StepSwing>(this);
    Steps[5] = TarnicNewDelegate<ActionQueue::Step, &PartsEnemyTypeJ::StepCircuitA>(this);
    Steps[6] = TarnicNewDelegate<ActionQueue::Step, &PartsEnemyTypeJ::StepCircuitB>(this);
    Steps[7] = TarnicNewDelegate<ActionQueue::Step, &PartsEnemyTypeJ::StepOrbit>(this);
    Steps[8] = TarnicNewDelegate<ActionQueue::Step, &PartsEnemyTypeJ::StepRing>(this);
    Steps[9] = TarnicNewDelegate<ActionQueue::Step, &PartsEnemyTypeJ::StepRegroup>(this);
    Behaviours = Array<Ref<EnemyBehaviour>>::New(kBehaviourCount);
    Behaviours[kRings058] = GetComponentInChildren<EnemyBehaviour058>(true);
    Behaviours[kShells047] = GetComponentInChildren<EnemyBehaviour047>(true);
    Behaviours[kRings048] = GetComponentInChildren<EnemyBehaviour048>(true);
    Behaviours[kRattle051] = GetComponentInChildren<EnemyBehaviour051>(true);
    Behaviours[kSpinner050] = GetComponentInChildren<EnemyBehaviour050>(true);
    Behaviours[kSweep054] = GetComponentInChildren<EnemyBehaviour054>(true);
    Behaviours[kFormations052] = GetComponentInChildren<EnemyBehaviour052>(true);
    Behaviours[kFans055] = GetComponentInChildren<EnemyBehaviour055>(true);
    Behaviours[kStream049] = GetComponentInChildren<EnemyBehaviour049>(true);
    Behaviours[kDiamonds059] = GetComponentInChildren<EnemyBehaviour059>(true);
    Behaviours[kSplitters057] = GetComponentInChildren<EnemyBehaviour057>(true);
    Behaviours[kSpirals060] = GetComponentInChildren<EnemyBehaviour060>(true);
    Behaviours[kString056] = GetComponentInChildren<EnemyBehaviour056>(true);
    m_UseWorldPosition = false;
}

void PartsEnemyTypeJ::OnActivate(int32_t)
{
    Reset();
    Actions->Clear();
    SetFlag(kKeepOnScreen);
    SetHitPoints(MaxHitPoints);
    Wobble->Reseed(0);
    Wobble->m_Speed = 0.2f;
    Wobble->m_Scale = Vector3(20, 0, 20);
    Wobble->m_Amplitude = 0;
    DamageCarry = 0;
    for (int32_t i = 0; i < PartCount; ++i)
        if (Parts[i])
            Parts[i]->Disable();
}

bool PartsEnemyTypeJ::OnUpdate(int32_t, float dt)
{
    Actions->Update(dt);
    m_LocalPosition = m_LocalPosition + Wobble->Sample(dt);
    SetPosition(m_LocalPosition.x, m_LocalPosition.y, m_LocalPosition.z);
    return UpdateParts(dt);
}

void PartsEnemyTypeJ::OnDamaged(int32_t attacker, int32_t damage)
{
    if (HasFlag(kDestroyed))
        return;
    const int32_t total = DamageCarry + damage;
    const int32_t passed = static_cast<int32_t>(DamageShare * static_cast<float>(total));
    DamageCarry = total - passed;
    if (Host)
        Host->ApplyDamage(attacker, passed, false, 1.0f);
}

void PartsEnemyTypeJ::OnDestroyed(int32_t attacker)
{
    Kill();
    SmallExplosion(1.2f);
    Ref<InGameControl> control = InGameSystem::GetStatics().control;
    Ref<EffectPool> effects = InGameSystem::GetStatics().effectPool;
    if (control && effects) {
        const Vector3 p = control->WorldToViewport(m_CachedTransform->get_position());
        Ref<Actor> actor;
        if (effects->Spawn(8, actor, p.x, p.y, p.z))
            if (auto* burst = dynamic_cast<ParticleBurst*>(actor.Get()))
                burst->Emit(0, 5, 2.5f, 1.0f);
    }
    if (attacker < 0)
        return;
    if (Ref<PlayerManager> players = InGameSystem::GetStatics().playerManager)
        if (players->IsPlayerUnavailable(attacker))
            return;
    if (Ref<ScoreCounter> score = InGameSystem::GetStatics().score)
        score->AddScore(KillScore);
    StepKillGauge();
}

void PartsEnemyTypeJ::SmallExplosion(float size)
{
    Ref<InGameControl> control = InGameSystem::GetStatics().control;
    Ref<EffectPool> effects = InGameSystem::GetStatics().effectPool;
    if (control && effects) {
        const Vector3 p = control->WorldToViewport(m_CachedTransform->get_position());
        Ref<Actor> actor;
        if (effects->Spawn(5, actor, p.x, p.y, p.z)) {
            const Vector3 s = actor->GetLocalScale() * size;
            actor->SetLocalScale(s.x, s.y, s.z);
        }
        SpawnExplosion(size);
    }
    FrameworkServices::PlaySound(0, 96);
}

void PartsEnemyTypeJ::SetHost(Ref<PartsEnemy> host, int32_t slot)
{
    Host = host;
    Slot = slot;
}

void PartsEnemyTypeJ::StartStep(int32_t index, int32_t arg)
{
    Actions->Clear();
    Actions->Enqueue(Steps[index]);
    StepArg = arg;
    StepPhase = 0;
}

bool PartsEnemyTypeJ::IsIdle()
{
    return Actions->m_Count == 0;
}

Vector3 PartsEnemyTypeJ::HostPosition()
{
    return Host ? Host->m_LocalPosition : m_LocalPosition;
}

int32_t PartsEnemyTypeJ::HostStage()
{
    ISatelliteHost* host = TarnicIsInst<ISatelliteHost>(Host.Get());
    return host ? host->GetHostStageIndex() : 0;
}

EnemyBehaviour* PartsEnemyTypeJ::Pattern(int32_t i)
{
    EnemyBehaviour* b = Behaviours ? Behaviours[i].Get() : nullptr;
    if (b == nullptr && !MissingReported) {
        MissingReported = true;
        VorlaEngine::Debug::LogWarning(
            tarnic_string_new("PartsEnemyTypeJ: the satellite lacks an attack pattern its manoeuvre begins; skipped"),
            get_gameObject());
    }
    return b;
}

void PartsEnemyTypeJ::PartsOff()
{
    for (int32_t i = PartCount - 1; i >= 0; --i)
        if (Parts[i])
            Parts[i]->DisableCollision();
}

void PartsEnemyTypeJ::PartsOn()
{
    for (int32_t i = PartCount - 1; i >= 0; --i)
        if (Parts[i])
            Parts[i]->EnableCollision(true, 1.0f);
}

bool PartsEnemyTypeJ::End()
{
    StepPhase = 0;
    return false;
}

void PartsEnemyTypeJ::SetEuler(Vector3 e)
{
    SetLocalEulerAngles(e.x, e.y, e.z);
}

Vector3 PartsEnemyTypeJ::MoveTarget(int32_t step)
{
    const Statics& s = GetStatics();
    const Vector3 host = HostPosition();
    switch (step) {
    case 1:
        return host + s.Step1Slots[Slot];
    case 2:
        return host + s.Step2Slots[Slot];
    case 3:
        return host + s.Step3Slots[Slot];
    case 4:
        return host + s.Step4Slots[Slot];
    case 5:
        return Vector3(host.x + s.Step5Slots[Slot].x, host.y + s.Step5Slots[Slot].y, s.Step5Slots[Slot].z);
    case 6:
        return Vector3(host.x + s.Step6Slots[Slot].x, host.y + s.Step6Slots[Slot].y, s.Step6Slots[Slot].z);
    case 7: {
        Vector3 o = s.Step7Slots[Slot];
        if (Slot != 0 && Slot != 3)
            o.z *= 0.6f;
        return host + o - Vector3(0, 0, 40);
    }
    case 8:
        return host + s.Step8Slots[Slot] - Vector3(0, 0, 40);
    default:
        return host + s.Step9Slots[Slot];
    }
}

Vector3 PartsEnemyTypeJ::Blend(int32_t step, float t)
{
    switch (step) {
    case 4: {
        Vector3 p = Easing::EvaluateVector3(2, MoveFrom, MoveTo, t);
        p.y = MoveFrom.y + 50 * std::sin(3.14159265f * t);
        return p;
    }
    case 5:
        return Easing::EvaluateVector3(3, MoveFrom, MoveTo, t);
    case 6:
        return Easing::LerpVector3(MoveFrom, MoveTo, Easing::OutQuad(0, 1, t));
    default:
        return Easing::EvaluateVector3(2, MoveFrom, MoveTo, t);
    }
}

bool PartsEnemyTypeJ::MoveIntoPlace(int32_t step, float& dt)
{
    if (StepPhase == 0) {
        MoveFrom = m_LocalPosition;
        MoveTo = MoveTarget(step);
        if (step != 6)
            PartsOff();
        if (step == 5 || step == 6)
            TurnCount = 0;
        if (step == 6)
            SavedYaw = 0;
        StepTimer = 0;
        StepPhase = 1;
    }
    StepTimer += dt;
    if (StepTimer < kMoveTime) {
        m_LocalPosition = Blend(step, StepTimer / kMoveTime);
        return true;
    }
    dt = StepTimer - kMoveTime;
    m_LocalPosition = MoveTo;
    StepTimer = 0;
    if (step != 6)
        PartsOn();
    return false;
}

bool PartsEnemyTypeJ::StepEnter(float dt)
{
    if (StepPhase == 0) {
        for (int32_t i = 0; i < PartCount; ++i)
            if (Parts[i])
                Parts[i]->Begin();
        const Vector3 host = HostPosition();
        EntryTo = host + EntrySlots[Slot];
        EntryFrom = host + EntrySlots[Slot] * 4 + Vector3(0, 1000, 0);
        m_LocalPosition = EntryFrom;
        const Vector3 u = VorlaEngine::Random::get_onUnitSphere();
        Spin = Vector3::Normalize(Vector3(u.x - 0.5f, (u.y - 0.5f) * 0.5f, u.z - 0.5f)) * 1200;
        SetEuler(Spin);
        StepTimer = -0.1f * static_cast<float>(Slot);
        StepPhase = 1;
        return true;
    }
    StepTimer += dt;
    if (StepTimer < 0)
        return true;
    if (StepTimer < 0.6f) {
        const float t = StepTimer / 0.6f;
        m_LocalPosition = Easing::EvaluateVector3(5, EntryFrom, EntryTo, t);
        SetEuler(Easing::EvaluateVector3(18, Spin, RestEuler, t));
        return true;
    }
    m_LocalPosition = EntryTo;
    SetEuler(RestEuler);
    return End();
}

bool PartsEnemyTypeJ::StepFormation1(float dt)
{
    if (StepPhase <= 1) {
        if (MoveIntoPlace(1, dt))
            return true;
        const bool later = HostStage() > 0;
        if (Slot == 2 || Slot == 3) {
            if (EnemyBehaviour* b = Pattern(kRings058))
                b->Begin(0, 0);
        } else if (Slot == 4 || Slot == 5) {
            if (auto* b = static_cast<EnemyBehaviour047*>(Pattern(kShells047))) {
                b->Setup(later, Slot == 4 ? 0.8f : 0.3f, Slot == 4 ? -40.0f : 40.0f);
                b->Begin(0, 0);
            }
        }
        StepPhase = 2;
        return true;
    }
    return HasFlag(kAnyBusy) ? true : End();
}

bool PartsEnemyTypeJ::StepFormation2(float dt)
{
    for (;;) {
        switch (StepPhase) {
        case 0:
        case 1: {
            if (MoveIntoPlace(2, dt))
                return true;
            const int32_t stage = HostStage();
            const Vector3 host = HostPosition();
            MoveFrom = m_LocalPosition;
            if (Slot == 0 || Slot == 1) {
                if (auto* b = static_cast<EnemyBehaviour051*>(Pattern(kRattle051))) {
                    b->Setup(stage, Slot == 0 ? stage > 0 : stage == 0, false);
                    b->Begin(dt, 0);
                }
                MoveTo = host + Vector3(Slot == 0 ? -34.64f : 34.64f, 260, -15);
            } else if (auto* b = static_cast<EnemyBehaviour048*>(Pattern(kRings048))) {
                b->Setup(4 * stage + 7);
                b->Begin(dt, 0);
            }
            StepTimer = -1.1f * static_cast<float>(stage);
            StepPhase = 2;
            break;
        }
        case 2:
            StepTimer += dt;
            if (StepTimer < 1.1f)
                return true;
            dt = StepTimer - 1.1f;
            StepTimer = 0;
            StepPhase = 3;
            break;
        case 3:
            StepTimer += dt;
            if (StepTimer < 0.2f) {
                m_LocalPosition = Easing::EvaluateVector3(2, MoveFrom, MoveTo, StepTimer / 0.2f);
                return true;
            }
            m_LocalPosition = MoveTo;
            if (Slot == 0)
                if (auto* b = static_cast<EnemyBehaviour051*>(Pattern(kRattle051))) {
                    b->Setup(0, true, true);
                    b->Begin(0, 0);
                }
            StepPhase = 4;
            return true;
        default:
            return HasFlag(kAnyBusy) ? true : End();
        }
        if (!(dt > kSatelliteTiny))
            return true;
    }
}

bool PartsEnemyTypeJ::StepFormation3(float dt)
{
    auto shoot = [this](int32_t slot, float advance) {
        if (Slot == slot)
            if (EnemyBehaviour* b = Pattern(kSpinner050))
                b->Begin(advance, 0);
    };
    for (;;) {
        switch (StepPhase) {
        case 0:
        case 1: {
            if (MoveIntoPlace(3, dt))
                return true;
            if (Slot == 4 || Slot == 5)
                if (auto* b = static_cast<EnemyBehaviour050*>(Pattern(kSpinner050)))
                    b->Aim(R(Slot == 4 ? -40.0f : 40.0f) * AimBase);
            shoot(StepArg % 2 == 0 ? 4 : 5, dt);
            StepPhase = 2;
            break;
        }
        case 2:
        case 3:
            if (HasFlag(kAnyBusy))
                return true;
            StepTimer += dt;
            if (StepTimer < 1.9f)
                return true;
            if (StepPhase == 3)
                return End();
            dt = StepTimer - 1.9f;
            StepTimer = 0;
            // A negative odd argument has no partner.
            if (StepArg % 2 == 0)
                shoot(5, dt);
            else if (StepArg % 2 == 1)
                shoot(4, dt);
            StepPhase = 3;
            break;
        default:
            return End();
        }
        if (!(dt > kSatelliteTiny))
            return true;
    }
}

bool PartsEnemyTypeJ::StepSwing(float dt)
{
    const Statics& s = GetStatics();
    constexpr float kSwingTime = 1.75003493f;
    if (StepPhase <= 1) {
        if (MoveIntoPlace(4, dt))
            return true;
        MoveFrom = s.Step4Slots[Slot] - s.Step4Pivots[Slot];
        if (Slot == 4 || Slot == 5)
            if (auto* b = static_cast<EnemyBehaviour054*>(Pattern(kSweep054))) {
                b->Setup(Slot == 4, kSwingTime);
                b->Begin(dt, 0);
            }
        StepPhase = 2;
        if (!(dt > kSatelliteTiny))
            return true;
    }
    StepTimer += dt;
    const bool done = StepTimer >= kSwingTime;
    const float a = done ? -270.0f : Easing::InOutQuad(0, -270, StepTimer / kSwingTime);
    m_LocalPosition = HostPosition() + R(a) * MoveFrom + s.Step4Pivots[Slot];
    return done ? End() : true;
}

int32_t PartsEnemyTypeJ::CrossedEdge(const float* order)
{
    // order: for each of 4 checks, 0 x > 300, 1 z > -350, 2 x < -300, 3 z < -1150.
    Vector3& p = m_LocalPosition;
    for (int32_t i = 0; i < 4; ++i) {
        switch (static_cast<int32_t>(order[i])) {
        case 0:
            if (p.x > 300) {
                p.x = 300;
                return 0;
            }
            break;
        case 1:
            if (p.z > -350) {
                p.z = -350;
                return 1;
            }
            break;
        case 2:
            if (p.x < -300) {
                p.x = -300;
                return 2;
            }
            break;
        default:
            if (p.z < -1150) {
                p.z = -1150;
                return 3;
            }
            break;
        }
    }
    return -1;
}

bool PartsEnemyTypeJ::StepCircuitA(float dt)
{
    auto* fans = static_cast<EnemyBehaviour055*>(Behaviours ? Behaviours[kFans055].Get() : nullptr);
    const bool rides = Slot == 0 || Slot == 3 || Slot == 4 || Slot == 5;
    if (StepPhase <= 1) {
        if (MoveIntoPlace(5, dt))
            return true;
        if (rides) {
            static const Vector3 kHeadings[6] = {kRight, {}, {}, kBack, kForward, kLeft};
            static const Vector3 kAims[6] = {kBack, {}, {}, kLeft, kRight, kForward};
            static const bool kFollow[6] = {false, false, false, true, true, false};
            MoveTo = kHeadings[Slot];
            if (Pattern(kFans055)) {
                fans->Begin(0, 0);
                fans->Fire(kFollow[Slot], kAims[Slot].x, kAims[Slot].y, kAims[Slot].z);
                fans->Setup(true);
            }
        } else if (EnemyBehaviour* b = Pattern(kFormations052)) {
            b->Begin(0, 0);
        }
        StepPhase = 2;
        return true;
    }
    if (!rides) {
        StepTimer += dt;
        if (StepTimer < 6)
            return true;
        if (EnemyBehaviour* b = Pattern(kFormations052))
            b->Stop();
        return End();
    }
    m_LocalPosition = m_LocalPosition + MoveTo * (kCircuitSpeed * dt);
    static const float kOrder[4] = {0, 1, 2, 3};
    const int32_t edge = CrossedEdge(kOrder);
    if (edge >= 0) {
        if (TurnCount <= 2) {
            const EdgeTurn& turn = kCircuitTurns[edge][TurnCount];
            MoveTo = turn.heading;
            if (fans)
                fans->Fire(turn.followUp, turn.aim.x, turn.aim.y, turn.aim.z);
        }
        TurnCount += 1;
    }
    if (TurnCount > 3) {
        m_LocalPosition.x = m_LocalPosition.x < 0 ? -300.0f : 300.0f;
        m_LocalPosition.z = m_LocalPosition.z < -500 ? -1150.0f : -350.0f;
        if (fans)
            fans->Stop();
        return End();
    }
    if (TurnCount == 2 && fans)
        fans->Setup(false);
    return true;
}

bool PartsEnemyTypeJ::StepCircuitB(float dt)
{
    const bool rides = Slot == 0 || Slot == 3 || Slot == 4 || Slot == 5;
    switch (StepPhase) {
    case 0:
    case 1:
        if (MoveIntoPlace(6, dt))
            return true;
        if (rides) {
            static const Vector3 kHeadings[6] = {kRight, {}, {}, kBack, kForward, kLeft};
            MoveTo = kHeadings[Slot];
            if (auto* b = static_cast<EnemyBehaviour049*>(Pattern(kStream049))) {
                b->AimAt(kRight.x, kRight.y, kRight.z);
                b->Begin(0, 0);
            }
        } else if (EnemyBehaviour* b = Pattern(kDiamonds059)) {
            b->Begin(0, Slot == 1 ? 4.41667032f : 2.71667027f);
        }
        StepPhase = 2;
        return true;
    case 2: {
        bool ended;
        if (rides) {
            StepTimer += dt;
            m_LocalPosition = m_LocalPosition + MoveTo * (kCircuitSpeed * dt);
            static const float kOrder[4] = {2, 1, 0, 3};
            static const Vector3 kTurnTo[4] = {kBack, kRight, kForward, kLeft};
            const int32_t edge = CrossedEdge(kOrder);
            if (edge >= 0) {
                MoveTo = kTurnTo[edge];
                TurnCount += 1;
            }
            ended = TurnCount >= 6;
            if (ended) {
                m_LocalPosition.x = m_LocalPosition.x < 0 ? -300.0f : 300.0f;
                m_LocalPosition.z = m_LocalPosition.z < -500 ? -1150.0f : -350.0f;
            }
        } else {
            EnemyBehaviour* b = Pattern(kDiamonds059);
            ended = b == nullptr || !b->get_IsBusy();
        }
        if (!ended)
            return true;
        if (EnemyBehaviour* b = Behaviours ? Behaviours[kStream049].Get() : nullptr)
            b->Stop();
        StepTimer = 0;
        SavedYaw = GetLocalEulerAngles().y;
        StepPhase = 3;
        return true;
    }
    default:
        StepTimer += dt;
        if (StepTimer < 1) {
            if (!rides)
                SetLocalEulerAngles(RestEuler.x, Easing::OutQuad(SavedYaw, 0, StepTimer), RestEuler.z);
            return true;
        }
        if (!rides)
            SetEuler(RestEuler);
        Wobble->m_Amplitude = 0;
        return End();
    }
}

bool PartsEnemyTypeJ::StepOrbit(float dt)
{
    for (;;) {
        switch (StepPhase) {
        case 0:
        case 1:
            if (MoveIntoPlace(7, dt))
                return true;
            if (Slot == 0 || Slot == 3) {
                if (EnemyBehaviour* b = Pattern(kSpirals060))
                    b->Begin(dt, Slot == 0 ? 0.500009954f : 0);
                StepPhase = 3;
            } else {
                if (EnemyBehaviour* b = Pattern(kString056))
                    b->Begin(dt, 0.250004977f);
                StepPhase = 2;
            }
            break;
        case 2: {
            StepTimer += dt;
            if (StepTimer < 4) {
                const Vector3 v = R(Easing::InOutSine(0, 1080, StepTimer * 0.25f)) * GetStatics().Step7Slots[Slot];
                m_LocalPosition = HostPosition() + Vector3(v.x, v.y, 0.6f * v.z - 40);
                return true;
            }
            m_LocalPosition = MoveTo;
            if (EnemyBehaviour* b = Pattern(kString056))
                b->Stop();
            return End();
        }
        default:
            StepTimer += dt;
            if (StepTimer < 4)
                return true;
            if (EnemyBehaviour* b = Pattern(kSpirals060))
                b->Stop();
            return End();
        }
        if (!(dt > kSatelliteTiny))
            return true;
    }
}

bool PartsEnemyTypeJ::StepRing(float dt)
{
    for (;;) {
        switch (StepPhase) {
        case 0:
        case 1:
            if (MoveIntoPlace(8, dt))
                return true;
            if (auto* b = static_cast<EnemyBehaviour057*>(Pattern(kSplitters057))) {
                b->Setup(Slot % 2 == 0);
                b->Begin(dt, 0);
            }
            StepPhase = 2;
            break;
        case 2:
            StepTimer += dt;
            if (StepTimer < 5) {
                const float a = Easing::InOutSine(0, -1080, StepTimer / 5);
                m_LocalPosition = HostPosition() + R(a) * GetStatics().Step8Slots[Slot] - Vector3(0, 0, 40);
                return true;
            }
            m_LocalPosition = MoveTo;
            dt = StepTimer - 5;
            StepTimer = 0;
            StepPhase = 3;
            break;
        default:
            StepTimer += dt;
            return StepTimer < 1 ? true : End();
        }
        if (!(dt > kSatelliteTiny))
            return true;
    }
}

bool PartsEnemyTypeJ::StepRegroup(float dt)
{
    if (StepPhase <= 1) {
        if (MoveIntoPlace(9, dt))
            return true;
        StepPhase = 2;
        return true;
    }
    return HasFlag(kAnyBusy) ? true : End();
}

} // namespace Game::InGame

TARNIC_DEFINE_CLASS(Game::InGame::PartsEnemyTypeJ, "Game.InGame", "PartsEnemyTypeJ", [](TarnicClassBuilder& b) {
    using Game::InGame::PartsEnemyTypeJ;
    TarnicAddConstructor<PartsEnemyTypeJ>(b);
    TARNIC_IMPLEMENTS(b, PartsEnemyTypeJ, Game::InGame::ISatellite);
    b.Statics<PartsEnemyTypeJ::Statics>();
    b.StaticConstructor(&PartsEnemyTypeJ::StaticConstructor);
    b.Field("AimBase", &PartsEnemyTypeJ::AimBase);
    b.Field("KillScore", &PartsEnemyTypeJ::KillScore);
    b.Field("MaxHitPoints", &PartsEnemyTypeJ::MaxHitPoints);
    b.Field("DamageShare", &PartsEnemyTypeJ::DamageShare);
    b.Field("Steps", &PartsEnemyTypeJ::Steps, kTarnicFieldPrivate);
    b.Field("Actions", &PartsEnemyTypeJ::Actions, kTarnicFieldPrivate);
    b.Field("StepPhase", &PartsEnemyTypeJ::StepPhase, kTarnicFieldPrivate);
    b.Field("Slot", &PartsEnemyTypeJ::Slot, kTarnicFieldPrivate);
    b.Field("DamageCarry", &PartsEnemyTypeJ::DamageCarry, kTarnicFieldPrivate);
    b.Field("StepArg", &PartsEnemyTypeJ::StepArg, kTarnicFieldPrivate);
    b.Field("Host", &PartsEnemyTypeJ::Host, kTarnicFieldPrivate);
    b.Field("Behaviours", &PartsEnemyTypeJ::Behaviours, kTarnicFieldPrivate);
    b.Field("Wobble", &PartsEnemyTypeJ::Wobble, kTarnicFieldPrivate);
    b.Field("EntryTo", &PartsEnemyTypeJ::EntryTo, kTarnicFieldPrivate);
    b.Field("StepTimer", &PartsEnemyTypeJ::StepTimer, kTarnicFieldPrivate);
    b.Field("MoveFrom", &PartsEnemyTypeJ::MoveFrom, kTarnicFieldPrivate);
    b.Field("MoveTo", &PartsEnemyTypeJ::MoveTo, kTarnicFieldPrivate);
    b.Field("EntrySlots", &PartsEnemyTypeJ::EntrySlots);
    b.Field("EntryFrom", &PartsEnemyTypeJ::EntryFrom, kTarnicFieldPrivate);
    b.Field("Spin", &PartsEnemyTypeJ::Spin, kTarnicFieldPrivate);
    b.Field("RestEuler", &PartsEnemyTypeJ::RestEuler);
    b.Field("TurnCount", &PartsEnemyTypeJ::TurnCount, kTarnicFieldPrivate);
    b.Field("SavedYaw", &PartsEnemyTypeJ::SavedYaw, kTarnicFieldPrivate);
    b.Field("MissingReported", &PartsEnemyTypeJ::MissingReported, kTarnicFieldPrivate);
    TARNIC_METHOD(b, PartsEnemyTypeJ, SmallExplosion);
    TARNIC_METHOD(b, PartsEnemyTypeJ, StepEnter);
    TARNIC_METHOD(b, PartsEnemyTypeJ, StepFormation1);
    TARNIC_METHOD(b, PartsEnemyTypeJ, StepFormation2);
    TARNIC_METHOD(b, PartsEnemyTypeJ, StepFormation3);
    TARNIC_METHOD(b, PartsEnemyTypeJ, StepSwing);
    TARNIC_METHOD(b, PartsEnemyTypeJ, StepCircuitA);
    TARNIC_METHOD(b, PartsEnemyTypeJ, StepCircuitB);
    TARNIC_METHOD(b, PartsEnemyTypeJ, StepOrbit);
    TARNIC_METHOD(b, PartsEnemyTypeJ, StepRing);
    TARNIC_METHOD(b, PartsEnemyTypeJ, StepRegroup);
})
