#include "Game/InGame/enemies/bosses/g/BossG.h"

#include <limits>

#include "Game/InGame/control/InGameControl.h"
#include "Game/InGame/effects/EffectPool.h"
#include "Game/InGame/effects/ParticleActors.h"
#include "Game/InGame/enemies/base/BossStepMachine.h"
#include "Game/InGame/enemies/base/EnemyPart.h"
#include "Game/InGame/enemies/base/EnemyPool.h"
#include "Game/InGame/enemies/base/IEscortEnemy.h"
#include "Game/InGame/enemies/bosses/g/EnemyBehaviour097.h"
#include "Game/InGame/enemies/bosses/g/EnemyBehaviour098.h"
#include "Game/InGame/enemies/bosses/g/EnemyBehaviour099.h"
#include "Game/InGame/enemies/bosses/g/EnemyBehaviour100.h"
#include "Game/InGame/enemies/bosses/g/EnemyBehaviour101.h"
#include "Game/InGame/hud/InGameHud.h"
#include "Game/InGame/stage/StageEnvironment.h"
#include "Game/InGame/system/DirectionTable.h"
#include "Game/InGame/system/InGameSystem.h"
#include "Game/framework/core/FrameworkServices.h"
#include "Game/framework/core/HxUtility.h"
#include "Game/framework/math/MathUtil.h"
#include "Game/framework/math/NoiseWobble.h"
#include "Game/framework/time/TimeController.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/TarnicRuntime.h"
#include "Platform/tarnic/reflection/TarnicMethodInfo.h"
#include "Scripting/VorlaEngine/math/Mathf.h"
#include "Scripting/VorlaEngine/math/Quaternion.h"
#include "Scripting/VorlaEngine/math/Random.h"
#include "Scripting/VorlaEngine/objects/Transform.h"
#include "Scripting/VorlaEngine/particles/ParticleSystem.h"

namespace Game::InGame {

using VorlaEngine::Quaternion;
using Machine_ = BossStepMachine;

namespace {

template <class T> T* GunAt(const Ref<Array<Ref<T>>>& guns, int32_t i)
{
    return guns && i < guns->GetLength() ? guns[i].Get() : nullptr;
}

template <class T> int32_t CountOf(const Ref<Array<Ref<T>>>& guns)
{
    return guns ? guns->GetLength() : 0;
}

template <class T> bool GunBusy(T* gun)
{
    return gun != nullptr && gun->get_IsBusy();
}

// Every particle system through one of the particle callbacks; false when any reports false.
bool EachParticleSystem(const Ref<Array<Ref<VorlaEngine::ParticleSystem>>>& systems, const Ref<GameCallback>& call)
{
    bool all = true;
    for (int32_t i = 0; call && systems && i < systems->GetLength(); ++i)
        if (VorlaEngine::Object::op_Implicit(systems[i]))
            all = call->Invoke(systems[i]) && all;
    return all;
}

} // namespace

BossG::Statics& BossG::GetStatics()
{
    TarnicClass* klass = StaticClass();
    TarnicEnsureStatics(klass);
    return *static_cast<Statics*>(klass->m_StaticFields);
}

void BossG::StaticConstructor()
{
    Statics& s = *static_cast<Statics*>(StaticClass()->m_StaticFields);
    s.BurstOffsets = Array<Vector3>::New(5);
    const float star[] = {0, 216, 72, 288, 144};
    for (int32_t i = 0; i < 5; ++i)
        s.BurstOffsets[i] = Quaternion::Euler(0, star[i], 0) * Vector3(100, 0, 0);
}

BossG::BossG()
    : travelSpeed(0), pathProgress(0), speedVelocity(0), pathOffset(0), pathOffsetVelocity(0), pathCursor(),
      phaseTwo(false)
{
    wobble = TarnicNew<NoiseWobble>();
    machine = TarnicNew<BossStepMachine>();
}

void BossG::Setup()
{
    BossBase::Setup();
    if (VorlaEngine::Object::op_Implicit(particleRoot))
        particleSystems = particleRoot->GetComponentsInChildren<VorlaEngine::ParticleSystem>(true);
    if (PartCount > 0)
        coreTransform = Parts[0]->m_Transform;
    fanGuns = GetComponentsInChildren<EnemyBehaviour099>(true);
    volleyGuns = GetComponentsInChildren<EnemyBehaviour097>(true);
    twinGuns = GetComponentsInChildren<EnemyBehaviour100>(true);
    spreadGun = GetComponentInChildren<EnemyBehaviour101>(true);
    coreGun = GetComponentInChildren<EnemyBehaviour098>(true);
    wobble->m_Speed = 0.08f;
    wobble->m_Scale = Vector3(80, 0, 60);
    wobble->m_Amplitude = 1.0f;
    machine->Bind(Machine_::kEntry, TarnicNewDelegate<ActionQueue::Step, &BossG::StepApproach>(this));
    machine->Bind(Machine_::kMain, TarnicNewDelegate<ActionQueue::Step, &BossG::StepAttack>(this));
    machine->Bind(Machine_::kEscape, TarnicNewDelegate<ActionQueue::Step, &BossG::StepEscape>(this));
    machine->Bind(Machine_::kDestroy, TarnicNewDelegate<ActionQueue::Step, &BossG::StepDestroy>(this));
    stageCallback = TarnicNewDelegate<StageEnvironment::PointListener, &BossG::OnStagePoint>(this);
}

void BossG::Reset()
{
    BossBase::Reset();
    AttachToRoot(false);
    if (!GameControl().lowQuality)
        EachParticleSystem(particleSystems, HxLib::HxUtility::GetStatics().PlayParticle);
    wobble->m_Amplitude = 1.0f;
    wobble->m_Speed = 0.08f;
    wobble->Reseed(0);
    pathCursor.Reset();
    if (model)
        model->set_localPosition(Vector3(0, 0, 0));
    travelSpeed = pathProgress = speedVelocity = pathOffset = pathOffsetVelocity = 0;
    phaseTwo = false;
    companion = nullptr;
    machine->Start();
    if (Ref<StageEnvironment> stage = InGameSystem::GetStatics().stageEnvironment)
        stage->pointListener = static_cast<StageEnvironment::PointListener*>(stageCallback.Get());
    SetFlag(kFlags);
    for (int32_t i = 3; i < PartCount; ++i)
        Parts[i]->Begin();
}

void BossG::ReleaseListener()
{
    // Only its own listener: another boss may have taken the stage's since.
    if (Ref<StageEnvironment> stage = InGameSystem::GetStatics().stageEnvironment)
        if (stage->pointListener.Get() == stageCallback.Get())
            stage->pointListener = nullptr;
}

void BossG::Stop()
{
    ReleaseListener();
    BossBase::Stop();
}

void BossG::Kill()
{
    ReleaseListener();
    BossBase::Kill();
}

bool BossG::UpdateBoss(int32_t index, float dt)
{
    machine->Update(dt);
    if (!model)
        tarnic_codegen_raise_null_reference_exception();
    model->set_localPosition(wobble->Sample(dt));
    model->set_localRotation(pathCursor.rotation);
    if (phaseTwo && !HasFlag(kDestroyed) && coreTransform)
        coreTransform->Rotate(Vector3(0, kCoreSpin * dt, 0));
    return BossBase::UpdateBoss(index, dt);
}

void BossG::Travel(float dt, float offset)
{
    if (!path)
        tarnic_codegen_raise_null_reference_exception();
    pathProgress += travelSpeed * dt;
    const float length = path->get_Length();
    const float t = VorlaEngine::Mathf::Clamp01(length > 0 ? (pathProgress + offset) / length : 0.0f);
    // The cursor searches forward from where it stands: a step back (the phase-2 offset, a late
    // point) starts a fresh search, and a standing boss leaves it where it is.
    if (t < pathCursor.lastT)
        pathCursor.Reset();
    if (t != pathCursor.lastT || pathCursor.segment < 0)
        path->Advance(pathCursor, t);
    const Vector3 p = pathCursor.position;
    SetPosition(p.x, p.y, p.z);
}

void BossG::OnStagePoint(int32_t point, float elapsed)
{
    if (!IsActive())
        return;
    switch (point) {
    case kGaugePoint:
        if (InGameHud* hud = BossHud())
            hud->SetBossGaugeShown(true, elapsed);
        pathProgress -= travelSpeed * elapsed;
        machine->State = 2;
        break;
    case kEscapePoint:
        if (HasFlag(kDestroyed))
            return;
        pathProgress -= travelSpeed * elapsed;
        BeginEscape();
        GameControl().SetClockRunning(false);
        UpdateBoss(0, elapsed);
        break;
    case kRemovePoint:
        Kill();
        break;
    default:
        break;
    }
}

void BossG::DismissCompanion()
{
    if (companion && companion->IsActive())
        if (IEscortEnemy* escort = dynamic_cast<IEscortEnemy*>(companion.Get()))
            escort->Leave();
    companion = nullptr;
}

bool BossG::PartDestroyed(int32_t index)
{
    return index < PartCount && Parts[index]->HasState(kDestroyed);
}

BossG::Vector3 BossG::PartPosition(int32_t index)
{
    return index < PartCount ? Parts[index]->m_Transform->get_position() : get_transform()->get_position();
}

void BossG::Effect(int32_t row, Vector3 at)
{
    if (Ref<EffectPool> effects = InGameSystem::GetStatics().effectPool) {
        const Vector3 p = GameControl().WorldToViewport(at);
        effects->SpawnAt(row, p.x, p.y, p.z);
    }
}

void BossG::BeginEscape()
{
    machine->Switch(Machine_::kEscape);
    speedVelocity = 0;
    pathProgress += pathOffset;
    for (int32_t i = 0; i < PartCount; ++i)
        Parts[i]->DisableCollision();
    if (InGameHud* hud = BossHud())
        hud->SetBossGaugeShown(false, 0);
    for (int32_t i = 0; i < PartCount; ++i)
        Parts[i]->StopBehaviours();
    DismissCompanion();
    machine->State = 0;
}

bool BossG::StepApproach(float dt)
{
    BossStepMachine& m = *machine.Get();
    bool running = true;
    switch (m.State) {
    case 0:
        m.State = 1;
        travelSpeed = kSpeed;
        pathProgress = (path ? path->get_Length() : 0) * kStartFraction;
        break;
    case 2: {
        InGameHud* hud = BossHud();
        if (hud != nullptr && !hud->IsBossGaugeReady())
            break;
        for (int32_t i = 3; i < PartCount && i <= 10; ++i)
            Parts[i]->EnableCollision(false, 1.0f);
        Ref<Actor> spawned;
        if (Ref<EnemyPool> enemies = InGameSystem::GetStatics().enemyPool)
            if (kEscortRow < enemies->m_RowCount && enemies->Spawn(kEscortRow, spawned, 60, 0, 100))
                if (dynamic_cast<IEscortEnemy*>(spawned.Get()) != nullptr)
                    companion = spawned;
        ResetPartsColor();
        GameControl().SetClockRunning(true);
        m.State = 0;
        running = false;
        break;
    }
    default:
        break;
    }
    Travel(dt, 0);
    return running;
}

void BossG::BeginVolleys(float rest)
{
    for (int32_t i = 0; i < CountOf(volleyGuns); ++i)
        volleyGuns[i]->Begin(rest, 0);
}

bool BossG::StepAttack(float dt)
{
    BossStepMachine& m = *machine.Get();
    Ref<StageEnvironment> stage = InGameSystem::GetStatics().stageEnvironment;
    const int32_t point = stage ? stage->get_PointIndex() : 0;
    if (phaseTwo)
        MathUtil::SmoothDamp(pathOffset, pathOffsetVelocity, point > kFarPoint ? kFarOffset : kNearOffset,
                             kOffsetSmoothTime, dt, std::numeric_limits<float>::infinity());
    if (point >= kEscortGonePoint && companion)
        DismissCompanion();
    Travel(dt, pathOffset);
    switch (m.State) {
    case 0:
        for (int32_t i = 0; i < CountOf(fanGuns); ++i) {
            fanGuns[i]->Setup(i % 2 == 0);
            fanGuns[i]->Begin(0, 0);
        }
        BeginVolleys(0);
        m.Timer = 0;
        m.State = 1;
        break;
    case 1: {
        if ((GunBusy(GunAt(volleyGuns, 0)) && !PartDestroyed(9)) ||
            (GunBusy(GunAt(volleyGuns, 1)) && !PartDestroyed(10)))
            break;
        m.Timer += dt;
        if (m.Timer < kPause)
            break;
        const float rest = m.Timer - kPause;
        m.Timer = 0;
        if (PartCount > 6 && Parts[6]->HasState(kSilenced)) {
            BeginVolleys(0);
            break;
        }
        if (spreadGun)
            spreadGun->Begin(rest, 0);
        m.State = 2;
        break;
    }
    case 2: {
        if (!PartDestroyed(6) && GunBusy(spreadGun.Get()))
            break;
        m.Timer += dt;
        if (m.Timer < kPause)
            break;
        BeginVolleys(m.Timer - kPause);
        m.Timer = 0;
        m.State = 1;
        break;
    }
    case 3:
        m.Timer += dt;
        if (m.Timer < kPhaseTwoPause)
            break;
        m.Timer = kFanStart;
        m.State = 4;
        break;
    case 4: {
        if ((GunBusy(GunAt(twinGuns, 0)) && !PartDestroyed(1)) || (GunBusy(GunAt(twinGuns, 1)) && !PartDestroyed(2)))
            break;
        m.Timer += dt;
        if (m.Timer < kFanInterval)
            break;
        const float rest = m.Timer - kFanInterval;
        if (EnemyBehaviour100* g = GunAt(twinGuns, 0))
            g->Begin(rest, 0);
        if (EnemyBehaviour100* g = GunAt(twinGuns, 1))
            g->Begin(rest, kSecondFanDelay);
        m.Timer = 0;
        break;
    }
    default:
        m.State = 0;
        break;
    }
    return true;
}

void BossG::Finish(int32_t playerIndex)
{
    BossBase::Finish();
    BossStepMachine& m = *machine.Get();
    if (StageIndex < StageCount) {
        const Vector3 p = PartPosition(6);
        PlayDestroyEffect(true, true, p.x, p.y, p.z, 0.4f);
        const Vector3 q = GameControl().WorldToViewport(p);
        Ref<Actor> spawned;
        if (Ref<EffectPool> effects = InGameSystem::GetStatics().effectPool)
            if (effects->Spawn(kLargeParticles, spawned, q.x, q.y, q.z))
                if (ParticleEffect* e = TarnicIsInst<ParticleEffect>(spawned.Get()))
                    e->SetLayer(1.3f);
        SpawnEffect(true, 25, 10, q.x, q.y, q.z, 200, 1);
        for (int32_t i = 0; i < PartCount && i < 3; ++i) {
            Parts[i]->Begin();
            Parts[i]->EnableCollision(false, 1.0f);
        }
        for (int32_t i = 3; i < PartCount; ++i)
            Parts[i]->Destroy(false, static_cast<float>(playerIndex));
        ResetPartsColor();
        phaseTwo = true;
        if (coreGun)
            coreGun->Begin(0, 0);
        m.State = 3;
        return;
    }
    const Vector3 p = PartPosition(0);
    PlayDestroyEffect(true, true, p.x, p.y, p.z, 0.4f);
    const Vector3 q = GameControl().WorldToViewport(p);
    Ref<Actor> spawned;
    if (Ref<EffectPool> effects = InGameSystem::GetStatics().effectPool)
        if (effects->Spawn(kLargeParticles, spawned, q.x, q.y, q.z))
            if (ParticleEffect* e = TarnicIsInst<ParticleEffect>(spawned.Get()))
                e->SetLayer(1.0f);
    machine->Switch(Machine_::kDestroy);
    const VorlaEngine::Color wreck = DirectionTable::GetStatics().brown;
    SetPartsColor(0, wreck.r, wreck.g, wreck.b, wreck.a);
    DismissCompanion();
}

bool BossG::StepEscape(float dt)
{
    MathUtil::SmoothDamp(travelSpeed, speedVelocity, 0, kEscapeSmoothTime, dt, std::numeric_limits<float>::infinity());
    wobble->m_Amplitude = VorlaEngine::Mathf::Clamp01(travelSpeed / kSpeed);
    if (travelSpeed > 0) {
        SetPosition(m_LocalPosition.x, m_LocalPosition.y, m_LocalPosition.z + travelSpeed * dt);
        return true;
    }
    return false;
}

void BossG::Burst()
{
    const Statics& s = GetStatics();
    Ref<Array<int32_t>> kinds = DirectionTable::GetStatics().tables4C;
    Ref<Array<int32_t>> counts = DirectionTable::GetStatics().tables4E;
    const Quaternion r = model ? model->get_localRotation() : Quaternion::get_identity();
    for (int32_t i = 0; i < PartCount; ++i) {
        Vector3 p = PartPosition(i);
        const VorlaEngine::Vector2 c = VorlaEngine::Random::get_insideUnitCircle() * 30.0f;
        const Vector3 v = Vector3(c.x, 0, c.y) + s.BurstOffsets[VorlaEngine::Random::Range(0, 5)];
        const int32_t k = VorlaEngine::Random::Range(0, 3) == 0 ? 1 : 0;
        const int32_t kind = kinds && k < kinds->GetLength() ? kinds[k] : 0;
        if (i == 4 || i == 5 || i == 7 || i == 8) {
            Effect(kind, p + Vector3(v.x, v.y, v.z * 0.5f));
        } else if (i == 0 || i == 6) {
            p = p + r * Vector3(0, 10, 0);
            Effect(kind, p + v);
        }
        if (machine->BurstCount % 4 == 0) {
            const Vector3 q = GameControl().WorldToViewport(p);
            SpawnEffect(true, counts && k < counts->GetLength() ? counts[k] : 0, 0, q.x, q.y, q.z, 100, 1);
        }
    }
    PlayRandomSound();
}

void BossG::BreakUp()
{
    if (Ref<TimeController> time = FrameworkServices::GetStatics().time)
        time->SetSlowMotion(nullptr, 0.5f, 0.6f, 0.6f);
    Ref<EffectPool> effects = InGameSystem::GetStatics().effectPool;
    for (int32_t i = PartCount - 1; i >= 0; --i) {
        const int32_t n = i + 1;
        const Vector3 p = PartPosition(i);
        const Vector3 q = GameControl().WorldToViewport(p);
        if (n == 5 || n == 6 || n == 8 || n == 9 || n == 10 || n == 11) {
            Effect(kPartBlast, p);
            SpawnEffect(true, 6, 0, q.x, q.y, q.z, 150, 1);
        } else if (n == 4 || n == 7) {
            Ref<Actor> spawned;
            if (effects && effects->Spawn(kLargeParticles, spawned, q.x, q.y, q.z)) {
                if (ParticleEffect* e = TarnicIsInst<ParticleEffect>(spawned.Get()))
                    e->SetLayer(1.0f);
                const Vector3 at = spawned->m_LocalPosition;
                SpawnEffect(true, 12, 5, at.x, at.y, at.z, 150, 1);
            }
        } else if (n == 1) {
            PlayExplosion(true, true, p.x, p.y, p.z, 1.2f);
        }
    }
    for (int32_t i = 0; i < PartCount; ++i)
        Parts[i]->Disable();
    EachParticleSystem(particleSystems, HxLib::HxUtility::GetStatics().StopParticle);
}

void BossG::Debris()
{
    const Statics& s = GetStatics();
    const Quaternion r = model ? model->get_localRotation() : Quaternion::get_identity();
    const int32_t pieces[] = {0, 3, 6};
    for (int32_t i : pieces) {
        if (i >= PartCount)
            continue;
        Vector3 p = PartPosition(i);
        if (i == 3)
            p = p + r * Vector3(0, 0, 300);
        else if (i == 6)
            p = p + r * Vector3(0, 0, 160);
        const VorlaEngine::Vector2 c = VorlaEngine::Random::get_insideUnitCircle() * 80.0f;
        const Vector3 o = s.BurstOffsets[VorlaEngine::Random::Range(0, 5)] * 1.2f + Vector3(c.x, 0, c.y);
        Effect(kDebris, Vector3(p.x, -100, p.z) + o * 1.2f);
    }
}

bool BossG::StepDestroy(float dt)
{
    BossStepMachine& m = *machine.Get();
    switch (m.State) {
    case 0: {
        wobble->m_Speed = 0;
        const VorlaEngine::Color wreck = DirectionTable::GetStatics().brown;
        SetPartsColor(0, wreck.r, wreck.g, wreck.b, wreck.a);
        m.Timer = 0;
        m.State = 1;
        m.BurstCount = 0;
        return true;
    }
    case 1:
        m.Timer -= dt;
        if (m.Timer > 0)
            return true;
        Burst();
        m.BurstCount += 1;
        if (m.BurstCount >= kBursts) {
            m.Timer = 0.66668f;
            m.State = 2;
        } else {
            m.Timer += 0.133336f;
        }
        return true;
    case 2:
        m.Timer -= dt;
        if (m.Timer > 0)
            return true;
        BreakUp();
        m.Timer = 0.2f;
        m.State = 3;
        return true;
    case 3:
        m.Timer -= dt;
        if (m.Timer > Machine_::kMinimumRest)
            return true;
        Debris();
        m.BurstCount += 1;
        if (m.BurstCount > kLastDebris)
            m.State = 4;
        else
            m.Timer += 0.100002f;
        return true;
    default: {
        const Ref<GameCallback> alive = HxLib::HxUtility::GetStatics().IsParticleAlive;
        for (int32_t i = 0; alive && particleSystems && i < particleSystems->GetLength(); ++i)
            if (VorlaEngine::Object::op_Implicit(particleSystems[i]) && alive->Invoke(particleSystems[i]))
                return true;
        Kill();
        m.State = 0;
        return false;
    }
    }
}

} // namespace Game::InGame

TARNIC_DEFINE_CLASS(Game::InGame::BossG, "Game.InGame", "BossG", [](TarnicClassBuilder& b) {
    typedef Game::InGame::BossG C;
    b.Statics<C::Statics>();
    b.StaticConstructor(&C::StaticConstructor);
    TARNIC_FIELD(b, C, path);
    TARNIC_FIELD(b, C, particleRoot);
    TARNIC_FIELD(b, C, model);
    TARNIC_FIELD(b, C, travelSpeed);
    TARNIC_FIELD(b, C, pathProgress);
    TARNIC_FIELD(b, C, wobble);
    TARNIC_FIELD(b, C, speedVelocity);
    TARNIC_FIELD(b, C, pathOffset);
    TARNIC_FIELD(b, C, pathOffsetVelocity);
    TARNIC_FIELD(b, C, coreTransform);
    TARNIC_FIELD(b, C, particleSystems);
    TARNIC_FIELD(b, C, pathCursor);
    TARNIC_FIELD(b, C, companion);
    TARNIC_FIELD(b, C, fanGuns);
    TARNIC_FIELD(b, C, volleyGuns);
    TARNIC_FIELD(b, C, spreadGun);
    TARNIC_FIELD(b, C, coreGun);
    TARNIC_FIELD(b, C, twinGuns);
    TARNIC_FIELD(b, C, machine);
    TARNIC_FIELD(b, C, stageCallback);
    TARNIC_FIELD(b, C, phaseTwo);
    TARNIC_METHOD(b, C, OnStagePoint);
    TARNIC_METHOD(b, C, BeginEscape);
    TARNIC_METHOD(b, C, StepApproach);
    TARNIC_METHOD(b, C, StepAttack);
    TARNIC_METHOD(b, C, StepEscape);
    TARNIC_METHOD(b, C, StepDestroy);
})
