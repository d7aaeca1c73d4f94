#include "Game/InGame/enemies/bosses/c/EnemyGroups.h"

#include "Game/InGame/control/InGameControl.h"
#include "Game/InGame/dialogue/DialoguePlayer.h"
#include "Game/InGame/effects/EffectPool.h"
#include "Game/InGame/effects/ParticleActors.h"
#include "Game/InGame/effects/SpriteChanger.h"
#include "Game/InGame/enemies/base/EnemyPart.h"
#include "Game/InGame/enemies/base/EnemyPool.h"
#include "Game/InGame/enemies/base/IPatternEnemy.h"
#include "Game/InGame/enemies/base/PartsEnemy.h"
#include "Game/InGame/enemies/bosses/c/EnemyBehaviour035.h"
#include "Game/InGame/enemies/bosses/c/EnemyBehaviour038.h"
#include "Game/InGame/enemies/bosses/c/EnemyBehaviour039.h"
#include "Game/InGame/enemies/bosses/c/EnemyBehaviour040.h"
#include "Game/InGame/enemies/bosses/c/EnemyBehaviour041.h"
#include "Game/InGame/enemies/bosses/c/EnemyBehaviour042.h"
#include "Game/InGame/enemies/bosses/c/EnemyBehaviour043.h"
#include "Game/InGame/enemies/bosses/c/EnemyBehaviour044.h"
#include "Game/InGame/enemies/bosses/c/EnemyBehaviour045.h"
#include "Game/InGame/stage/EnemyBehaviour030.h"
#include "Game/InGame/stage/EnemyBehaviour031.h"
#include "Game/InGame/stage/EnemyBehaviour032.h"
#include "Game/InGame/stage/StageEnvironment.h"
#include "Game/InGame/system/DirectionTable.h"
#include "Game/InGame/system/InGameSystem.h"
#include "Game/framework/core/FrameworkServices.h"
#include "Game/framework/core/HxUtility.h"
#include "Game/framework/math/Easing.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/TarnicRuntime.h"
#include "Platform/tarnic/reflection/TarnicMethodInfo.h"
#include "Scripting/VorlaEngine/math/Quaternion.h"
#include "Scripting/VorlaEngine/math/Random.h"
#include "Scripting/VorlaEngine/objects/Behaviour.h"
#include "Scripting/VorlaEngine/objects/GameObject.h"
#include "Scripting/VorlaEngine/objects/Transform.h"
#include "Scripting/VorlaEngine/particles/ParticleSystem.h"

namespace Game::InGame {

using VorlaEngine::Quaternion;
using VorlaEngine::Random;
using VorlaEngine::Vector3;

namespace {

constexpr float kGroupStill = 1e-5f;
constexpr int32_t kGroupEffectSheet = 0;
constexpr int32_t kGroupOpenCue = 250;
constexpr int32_t kGroupOpenChannel = 4;
constexpr int32_t kGroupBigBlastCue = 93;
constexpr int32_t kGroupBigBlasts = 4;
// Effect-pool rows.
constexpr int32_t kGroupSprite = 0;
constexpr int32_t kGroupSmallBlast = 2;
constexpr int32_t kGroupBigBlast = 3;
constexpr int32_t kGroupBreakBlast = 6;
constexpr int32_t kGroupBurst = 8;

const FallBlasts kGroupFallC{-3, -20, 20, -15, 15, true, false, false};
const FallBlasts kGroupFallA{-5, -15, 15, -10, 20, false, false, false};
const FallBlasts kGroupCollapseB{-1, -12, 12, -10, 30, true, true, true};

Vector3 GrpForward()
{
    return Vector3(0, 0, 1);
}

// The stage environment's last scroll step (zero without a stage).
Vector3 GrpScrollStep()
{
    Ref<StageEnvironment> stage = InGameSystem::GetStatics().stageEnvironment;
    return stage ? stage->frameDisplacement : Vector3(0, 0, 0);
}

Vector3 GrpToViewport(Vector3 world)
{
    Ref<InGameControl> control = InGameSystem::GetStatics().control;
    return control ? control->WorldToViewport(world) : world;
}

template <class T> T* GrpSpawnEffect(int32_t kind, Vector3 p)
{
    Ref<EffectPool> effects = InGameSystem::GetStatics().effectPool;
    Ref<Actor> actor;
    if (!effects || !effects->Spawn(kind, actor, p.x, p.y, p.z))
        return nullptr;
    return dynamic_cast<T*>(actor.Get());
}

void GrpTriggerDialogue()
{
    if (Ref<DialoguePlayer> dialogue = InGameSystem::GetStatics().dialogue)
        dialogue->TriggerNextSection();
}

void GrpRunHooks(const Ref<GameCallback>& hook, const Ref<Array<Ref<VorlaEngine::ParticleSystem>>>& systems)
{
    for (int32_t i = 0; hook && systems && i < systems->GetLength(); ++i)
        if (VorlaEngine::Object::op_Implicit(systems[i]))
            hook->Invoke(systems[i]);
}

void GrpPlayParticles(const Ref<Array<Ref<VorlaEngine::ParticleSystem>>>& systems)
{
    GrpRunHooks(HxLib::HxUtility::GetStatics().PlayParticle, systems);
}

void GrpStopParticles(const Ref<Array<Ref<VorlaEngine::ParticleSystem>>>& systems)
{
    GrpRunHooks(HxLib::HxUtility::GetStatics().StopParticle, systems);
}

void GrpStopParticle(const Ref<VorlaEngine::ParticleSystem>& system)
{
    const Ref<GameCallback> hook = HxLib::HxUtility::GetStatics().StopParticle;
    if (hook && VorlaEngine::Object::op_Implicit(system))
        hook->Invoke(system);
}

void GrpSetLit(EnemyPart& part)
{
    part.SetColor(EnemyPart::kColorFade, DirectionTable::GetStatics().white);
}

void GrpSetDark(EnemyPart& part)
{
    part.SetColor(EnemyPart::kColorPlain, DirectionTable::GetStatics().brown);
}

template <class T> T& GrpAt(const Ref<Array<Ref<T>>>& list, int32_t i)
{
    if (!list)
        tarnic_codegen_raise_null_reference_exception();
    T* item = list[i].Get();
    if (item == nullptr)
        tarnic_codegen_raise_null_reference_exception();
    return *item;
}

template <class T> T& GrpDeref(const Ref<T>& ref)
{
    if (!ref)
        tarnic_codegen_raise_null_reference_exception();
    return *ref.Get();
}

template <class T> bool GrpBusy(const Ref<T>& b)
{
    return GrpDeref(b).get_IsBusy();
}

Vector3 GrpRandomOffset(const FallBlasts& t)
{
    const float x = Random::Range(t.offsetX0, t.offsetX1);
    const float z = Random::Range(t.offsetZ0, t.offsetZ1);
    return Vector3(x, 0, z);
}

// Runs `step` again with the time past the phase's limit while more than kGroupStill is left.
template <class G> bool GrpAgain(bool (G::*step)(float), G* self, float over)
{
    return over > kGroupStill ? (self->*step)(over) : true;
}

} // namespace

bool RunFallBlasts(const FallBlasts& t, PartsEnemy* owner, float dt, Vector3 p, float& small, float& big,
                   int32_t& count)
{
    const Vector3 v = GrpScrollStep() * t.scrollFactor;
    small -= dt;
    if (small <= 0) {
        small = (t.accumulate ? small : 0.0f) + Random::Range(0.0f, 0.05f) + 0.1f;
        if (owner != nullptr)
            owner->PlayRandomSound();
        for (int32_t k = 0; k < 2; ++k) {
            const Vector3 q = p + GrpRandomOffset(t);
            if (ParticleEffect* e = GrpSpawnEffect<ParticleEffect>(kGroupSmallBlast, q)) {
                e->SetVelocity(v);
                if (t.smallFieldScale)
                    e->SetFieldLayer(1.0f);
            }
            if (k == 0)
                if (ParticleBurst* burst = GrpSpawnEffect<ParticleBurst>(kGroupBurst, q)) {
                    burst->SetVelocity(v);
                    burst->Emit(0, 1, 50, 1.0f);
                }
        }
    }
    big -= dt;
    if (t.accumulate ? big >= 0 : big > 0)
        return true;
    big = (t.accumulate ? big : 0.0f) + 0.4f;
    FrameworkServices::PlaySound(kGroupEffectSheet, kGroupBigBlastCue);
    const Vector3 q = p + GrpRandomOffset(t);
    if (t.spriteWithBig)
        if (SpriteChanger* sprite = GrpSpawnEffect<SpriteChanger>(kGroupSprite, q))
            sprite->SetSpriteAt(0, 1.0f);
    if (ParticleEffect* e = GrpSpawnEffect<ParticleEffect>(kGroupBigBlast, q)) {
        e->SetVelocity(v);
        e->SetFieldLayer(1.0f);
    }
    if (ParticleBurst* burst = GrpSpawnEffect<ParticleBurst>(kGroupBurst, q)) {
        burst->SetVelocity(v);
        burst->Emit(0, 4, 100, 1.0f);
    }
    count += 1;
    return count < kGroupBigBlasts;
}

// ---------------------------------------------------------------------------------------
// Group C

EnemyGroupC::Statics& EnemyGroupC::GetStatics()
{
    TarnicClass* klass = StaticClass();
    TarnicEnsureStatics(klass);
    return *static_cast<Statics*>(klass->m_StaticFields);
}

void EnemyGroupC::StaticConstructor()
{
    static_cast<Statics*>(StaticClass()->m_StaticFields)->FlapSlide = Vector3(30, 0, 0);
}

EnemyGroupC::EnemyGroupC()
    : StepPhase(0), StepTimer(0), FlapARest(0, 0, 0), FlapBRest(0, 0, 0), Rest(0, 0, 0), CurrentPosition(0, 0, 0),
      FallSpeed(0), SmallBlastTimer(0), BigBlastTimer(0), BigBlastCount(0)
{
    Steps = Array<Ref<ActionQueue::Step>>::New(4);
    Actions = TarnicNew<ActionQueue>(4);
}

void EnemyGroupC::Setup()
{
    OwnTransform = get_transform();
    Parts = GetComponentsInChildren<EnemyPart>(true);
    Particles = GetComponentsInChildren<VorlaEngine::ParticleSystem>(true);
    Steps[0] = TarnicNewDelegate<ActionQueue::Step, &EnemyGroupC::StepOpen>(this);
    Steps[1] = TarnicNewDelegate<ActionQueue::Step, &EnemyGroupC::StepLeftLoop>(this);
    Steps[2] = TarnicNewDelegate<ActionQueue::Step, &EnemyGroupC::StepRightLoop>(this);
    Steps[3] = TarnicNewDelegate<ActionQueue::Step, &EnemyGroupC::StepFall>(this);
    Gun041 = GetComponentInChildren<EnemyBehaviour041>(true);
    Guns039 = GetComponentsInChildren<EnemyBehaviour039>(true);
    Gun045 = GetComponentInChildren<EnemyBehaviour045>(true);
    Guns044 = GetComponentsInChildren<EnemyBehaviour044>(true);
    Guns042 = GetComponentsInChildren<EnemyBehaviour042>(true);
    Guns043 = GetComponentsInChildren<EnemyBehaviour043>(true);
    if (VorlaEngine::Object::op_Implicit(SubRoot)) {
        Guns040 = SubRoot->GetComponentsInChildren<EnemyBehaviour040>(true);
        Guns038 = SubRoot->GetComponentsInChildren<EnemyBehaviour038>(true);
    } else {
        Guns040 = Array<Ref<EnemyBehaviour040>>::New(0);
        Guns038 = Array<Ref<EnemyBehaviour038>>::New(0);
    }
    FlapARest = GrpDeref(FlapA).get_localPosition();
    FlapBRest = GrpDeref(FlapB).get_localPosition();
    Rest = OwnTransform->get_localPosition();
}

void EnemyGroupC::Reset()
{
    FlapA->set_localPosition(FlapARest);
    FlapB->set_localPosition(FlapBRest);
    CurrentPosition = Rest;
    OwnTransform->set_localPosition(CurrentPosition);
    FlapA->set_localRotation(Quaternion::get_identity());
    FlapB->set_localRotation(Quaternion::get_identity());
    Actions->Clear();
    GrpPlayParticles(Particles);
}

void EnemyGroupC::Begin(int32_t loop)
{
    StepPhase = 0;
    StepTimer = 0;
    Actions->Clear();
    Actions->Enqueue(Steps[loop]);
    Actions->Enqueue(Steps[0]);
    FrameworkServices::PlaySoundOnChannel(kGroupEffectSheet, kGroupOpenCue, kGroupOpenChannel);
}

Vector3 EnemyGroupC::Break()
{
    StepPhase = 0;
    StepTimer = 0;
    Actions->Clear();
    Actions->Enqueue(Steps[3]);
    for (int32_t i = 0; i < 2; ++i) {
        GrpSetDark(GrpAt(Parts, i));
        GrpAt(Parts, i).DisableCollision();
    }
    const Vector3 q = GrpAt(Parts, 1).get_transform()->get_position();
    if (ParticleEffect* e = GrpSpawnEffect<ParticleEffect>(kGroupBreakBlast, GrpToViewport(q)))
        e->SetVelocity(GrpScrollStep() * -1.0f);
    GrpTriggerDialogue();
    return q;
}

void EnemyGroupC::Stop()
{
    Actions->Clear();
    GrpAt(Parts, 0).Disable();
    GrpAt(Parts, 1).Disable();
    GrpStopParticles(Particles);
}

bool EnemyGroupC::StepOpen(float dt)
{
    const Vector3 slide = GetStatics().FlapSlide;
    StepTimer += dt;
    switch (StepPhase) {
    case 0: {
        if (StepTimer < 0.1f) {
            const float k = Easing::OutQuad(0, 1, StepTimer / 0.1f);
            FlapA->set_localPosition(FlapARest + slide * k);
            FlapB->set_localPosition(FlapBRest - slide * k);
            return true;
        }
        FlapA->set_localPosition(FlapARest + slide);
        FlapB->set_localPosition(FlapBRest - slide);
        const float over = StepTimer - 0.1f;
        StepPhase = 1;
        StepTimer = 0;
        return GrpAgain(&EnemyGroupC::StepOpen, this, over);
    }
    case 1: {
        if (StepTimer < 0.1f)
            return true;
        const float over = StepTimer - 0.1f;
        StepPhase = 2;
        StepTimer = 0;
        return GrpAgain(&EnemyGroupC::StepOpen, this, over);
    }
    default: {
        if (StepTimer < 0.4f) {
            const float a = Easing::OutQuad(0, 110, StepTimer / 0.4f);
            FlapA->set_localEulerAngles(Vector3(0, 0, a));
            FlapB->set_localEulerAngles(Vector3(0, 0, -a));
            return true;
        }
        FlapA->set_localEulerAngles(Vector3(0, 0, 110));
        FlapB->set_localEulerAngles(Vector3(0, 0, -110));
        GrpSetLit(GrpAt(Parts, 0));
        GrpSetLit(GrpAt(Parts, 1));
        GrpAt(Parts, 1).EnableCollision(false, 1.0f);
        StepPhase = 0;
        StepTimer = 0;
        return false;
    }
    }
}

bool EnemyGroupC::StepLeftLoop(float dt)
{
    static const bool kSetups[4][4] = {
        {false, true, true, false}, {false, true, true, true}, {true, false, false, false}, {true, false, false, true}};
    switch (StepPhase) {
    case 0:
        StepPhase = 1;
        StepTimer = 0;
        return StepLeftLoop(dt);
    case 1:
        GrpDeref(Gun041).Begin(0, 0);
        StepPhase = 2;
        StepTimer = 0;
        return true;
    case 2: {
        if (GrpBusy(Gun041))
            return true;
        StepTimer += dt;
        if (StepTimer < 0.4f)
            return true;
        for (int32_t i = 0; i < 4; ++i) {
            EnemyBehaviour039& gun = GrpAt(Guns039, i);
            gun.Setup(kSetups[i][0], kSetups[i][1], kSetups[i][2], kSetups[i][3]);
            gun.Begin(0, 0);
        }
        StepPhase = 3;
        return true;
    }
    case 3:
        if (GrpAt(Guns039, 0).get_IsBusy())
            return true;
        StepPhase = 4;
        StepTimer = 0;
        return true;
    default: {
        StepTimer += dt;
        if (StepTimer < 1.0f)
            return true;
        const float over = StepTimer - 1.0f;
        GrpDeref(Gun041).Begin(over, 0);
        StepPhase = 2;
        StepTimer = 0;
        return GrpAgain(&EnemyGroupC::StepLeftLoop, this, over);
    }
    }
}

void EnemyGroupC::VolleyOne(float rest)
{
    GrpDeref(Gun045).Begin(rest, 0);
    for (int32_t i = 0; Guns044 && i < Guns044->GetLength(); ++i)
        GrpAt(Guns044, i).Begin(rest, 0);
}

void EnemyGroupC::VolleyTwo(float rest)
{
    GrpAt(Guns042, 0).Begin(rest, 0);
    GrpAt(Guns042, 1).Setup();
    GrpAt(Guns042, 1).Begin(rest, 1.75f);
    GrpAt(Guns040, 0).Begin(rest, 0);
    GrpAt(Guns040, 1).Begin(rest, 1.25f);
    GrpAt(Guns040, 2).Begin(rest, 2.5f);
}

// Each wait runs until its gun is idle, then its pause; the pause's rest is passed on.
bool EnemyGroupC::StepRightLoop(float dt)
{
    float over = 0;
    switch (StepPhase) {
    case 0:
        StepPhase = 1;
        StepTimer = 0;
        return StepRightLoop(dt);
    case 1:
        StepTimer += dt;
        if (StepTimer < 0.5f)
            return true;
        over = StepTimer - 0.5f;
        VolleyOne(over);
        StepPhase = 2;
        break;
    case 2:
        if (GrpBusy(Gun045))
            return true;
        StepTimer += dt;
        if (StepTimer < 1.25f)
            return true;
        over = StepTimer - 1.25f;
        VolleyTwo(over);
        StepPhase = 3;
        break;
    case 3:
        if (GrpAt(Guns042, 0).get_IsBusy())
            return true;
        StepTimer += dt;
        if (StepTimer < 1.75f)
            return true;
        over = StepTimer - 1.75f;
        for (int32_t i = 0; Guns038 && i < Guns038->GetLength(); ++i)
            GrpAt(Guns038, i).Begin(over, 0);
        for (int32_t i = 0; Guns043 && i < Guns043->GetLength(); ++i)
            GrpAt(Guns043, i).Begin(over, 0.75f + 0.5f * i);
        StepPhase = 4;
        break;
    case 4:
        if (GrpAt(Guns038, 0).get_IsBusy())
            return true;
        StepTimer += dt;
        if (StepTimer < 1.25f)
            return true;
        over = StepTimer - 1.25f;
        VolleyTwo(over);
        StepPhase = 5;
        break;
    default:
        if (GrpAt(Guns042, 0).get_IsBusy())
            return true;
        StepTimer += dt;
        if (StepTimer < 1.25f)
            return true;
        over = StepTimer - 1.25f;
        VolleyOne(over);
        StepPhase = 2;
        break;
    }
    StepTimer = 0;
    return GrpAgain(&EnemyGroupC::StepRightLoop, this, over);
}

bool EnemyGroupC::StepFall(float dt)
{
    if (StepPhase == 0) {
        FallSpeed = SmallBlastTimer = BigBlastTimer = 0;
        BigBlastCount = 0;
        StepPhase = 1;
        return true;
    }
    StepTimer += dt;
    if (dt > kGroupStill) {
        FallSpeed -= 240 * dt;
        CurrentPosition.z += FallSpeed * dt;
        OwnTransform->set_localPosition(CurrentPosition);
    }
    PartsEnemy* owner = GrpAt(Parts, 0).m_Owner.Get();
    const Vector3 p = GrpToViewport(OwnTransform->get_position());
    if (RunFallBlasts(kGroupFallC, owner, dt, p, SmallBlastTimer, BigBlastTimer, BigBlastCount))
        return true;
    StepPhase = 0;
    return false;
}

// ---------------------------------------------------------------------------------------
// Group A

EnemyGroupA::EnemyGroupA()
    : Mirrored(false), StepPhase(0), StepTimer(0), Rest(0, 0, 0), CurrentPosition(0, 0, 0), Started(false),
      FallSpeed(0), SmallBlastTimer(0), BigBlastTimer(0), BigBlastCount(0)
{
    Drones = Array<ObjectId>::New(kDroneSlots);
    Steps = Array<Ref<ActionQueue::Step>>::New(4);
    Actions = TarnicNew<ActionQueue>(4);
}

void EnemyGroupA::Setup()
{
    OwnTransform = get_transform();
    Parts = GetComponentsInChildren<EnemyPart>(true);
    Particles = GetComponentsInChildren<VorlaEngine::ParticleSystem>(true);
    Steps[0] = TarnicNewDelegate<ActionQueue::Step, &EnemyGroupA::StepOpen>(this);
    Steps[1] = TarnicNewDelegate<ActionQueue::Step, &EnemyGroupA::StepDrones>(this);
    Steps[2] = TarnicNewDelegate<ActionQueue::Step, &EnemyGroupA::StepRightLoop>(this);
    Steps[3] = TarnicNewDelegate<ActionQueue::Step, &EnemyGroupA::StepFall>(this);
    Rest = OwnTransform->get_localPosition();
    Turrets030 = GetComponentsInChildren<EnemyBehaviour030>(true);
    Guns032 = GetComponentsInChildren<EnemyBehaviour032>(true);
    Guns031 = GetComponentsInChildren<EnemyBehaviour031>(true);
}

void EnemyGroupA::Reset()
{
    CurrentPosition = Rest;
    OwnTransform->set_localPosition(CurrentPosition);
    GrpDeref(ArmA).set_localRotation(Quaternion::get_identity());
    GrpDeref(ArmB).set_localEulerAngles(Vector3(0, 180, 0));
    GrpDeref(ArmC).set_localRotation(Quaternion::get_identity());
    Actions->Clear();
    Started = false;
    GrpPlayParticles(Particles);
}

void EnemyGroupA::Begin(int32_t loop)
{
    StepPhase = 0;
    StepTimer = 0;
    Actions->Clear();
    Actions->Enqueue(Steps[loop]);
    Actions->Enqueue(Steps[0]);
    Started = true;
    FrameworkServices::PlaySoundOnChannel(kGroupEffectSheet, kGroupOpenCue, kGroupOpenChannel);
}

bool EnemyGroupA::IsDroneActive(int32_t i)
{
    Ref<EnemyPool> pool = InGameSystem::GetStatics().enemyPool;
    return pool && pool->IsAlive(Drones[i]);
}

void EnemyGroupA::LaunchDrone(int32_t pattern, int32_t slot)
{
    Ref<EnemyPool> pool = InGameSystem::GetStatics().enemyPool;
    Ref<Actor> drone;
    if (!pool || !pool->Spawn(kDroneRow, drone, 0, 0, 0) || !drone)
        return;
    IPatternEnemy* patterned = dynamic_cast<IPatternEnemy*>(drone.Get());
    if (patterned == nullptr) {
        // Not a drone: hand the object straight back rather than leave it idle in play.
        drone->Deactivate();
        return;
    }
    patterned->StartPattern(GrpAt(Parts, 0).m_Owner, pattern);
    Drones[slot] = drone->m_Id;
}

Vector3 EnemyGroupA::Break(int32_t attacker)
{
    StepPhase = 0;
    StepTimer = 0;
    Actions->Clear();
    Actions->Enqueue(Steps[3]);
    GrpAt(Parts, 0).DisableCollision();
    GrpAt(Parts, 1).DisableCollision();
    GrpSetDark(GrpAt(Parts, 0));
    const Vector3 v = GrpScrollStep() * -3.0f;
    for (int32_t i = 0; BlastPoints && i < BlastPoints->GetLength(); ++i) {
        const Vector3 q = GrpAt(BlastPoints, i).get_position();
        if (SpriteChanger* sprite = GrpSpawnEffect<SpriteChanger>(kGroupSprite, q))
            sprite->SetSpriteAt(1, 1.0f);
        if (ParticleEffect* e = GrpSpawnEffect<ParticleEffect>(kGroupBigBlast, q))
            e->SetFieldLayer(1.0f);
        if (ParticleBurst* burst = GrpSpawnEffect<ParticleBurst>(kGroupBurst, q)) {
            burst->Emit(0, 15, 18, 1.0f);
            burst->SetVelocity(v);
        }
    }
    const Vector3 w = GrpDeref(BlastCore).get_position();
    const Vector3 p = GrpToViewport(w);
    if (ParticleEffect* e = GrpSpawnEffect<ParticleEffect>(kGroupBreakBlast, p))
        e->SetVelocity(GrpScrollStep() * -9.0f);
    if (ParticleBurst* burst = GrpSpawnEffect<ParticleBurst>(kGroupBurst, p)) {
        burst->Emit(0, 15, 18, 1.0f);
        burst->Emit(1, 5, 18, 1.0f);
        burst->SetVelocity(v);
    }
    // Only drones the pool still holds for this group: one the player destroyed (or the pool
    // gave to another owner since) is not destroyed or scored again.
    Ref<EnemyPool> pool = InGameSystem::GetStatics().enemyPool;
    for (int32_t i = 0; pool && i < kDroneSlots; ++i) {
        Ref<Actor> drone;
        if (!pool->TryGet(Drones[i], drone))
            continue;
        if (PartsEnemy* enemy = dynamic_cast<PartsEnemy*>(drone.Get()))
            if (!enemy->HasFlag(PartsEnemy::kDestroyed))
                enemy->Destroy(attacker, 0);
    }
    GrpTriggerDialogue();
    return w;
}

void EnemyGroupA::Stop()
{
    Actions->Clear();
    GrpAt(Parts, 0).Disable();
    GrpAt(Parts, 1).Disable();
    GrpStopParticles(Particles);
}

bool EnemyGroupA::StepOpen(float dt)
{
    const float s = Mirrored ? -1.0f : 1.0f;
    StepTimer += dt;
    float over = 0;
    switch (StepPhase) {
    case 0:
        if (StepTimer < 0.8f) {
            ArmA->set_localRotation(
                Quaternion::AngleAxis(s * Easing::InOutQuad(0, 90, StepTimer / 0.8f), GrpForward()));
            return true;
        }
        ArmA->set_localRotation(Quaternion::AngleAxis(90 * s, GrpForward()));
        GrpAt(Parts, 1).EnableCollision(true, 1.0f);
        over = StepTimer - 0.8f;
        break;
    case 1:
        if (StepTimer < 0.4f) {
            ArmB->set_localEulerAngles(Vector3(0, 180 + s * Easing::InOutQuad(0, 90, StepTimer / 0.4f), 0));
            return true;
        }
        ArmB->set_localEulerAngles(Vector3(0, Mirrored ? 90.0f : 270.0f, 0));
        over = StepTimer - 0.4f;
        break;
    case 2:
        if (StepTimer < 0.1f)
            return true;
        over = StepTimer - 0.1f;
        break;
    default:
        if (StepTimer < 0.2f) {
            ArmC->set_localRotation(Quaternion::AngleAxis(-s * Easing::OutQuad(0, 90, StepTimer / 0.2f), GrpForward()));
            return true;
        }
        ArmC->set_localRotation(Quaternion::AngleAxis(-90 * s, GrpForward()));
        GrpSetLit(GrpAt(Parts, 0));
        GrpSetLit(GrpAt(Parts, 1));
        StepPhase = 0;
        StepTimer = 0;
        return false;
    }
    StepPhase += 1;
    StepTimer = 0;
    return GrpAgain(&EnemyGroupA::StepOpen, this, over);
}

bool EnemyGroupA::StepDrones(float)
{
    if (StepPhase != 0)
        return true;
    for (int32_t i = 0; i < 4; ++i)
        LaunchDrone(i, i);
    GrpAt(Turrets030, 1).Begin(0, 2.0f);
    GrpAt(Turrets030, 2).Begin(0, 3.00002f);
    GrpAt(Turrets030, 0).Begin(0, 4.00004f);
    StepPhase = 1;
    return true;
}

bool EnemyGroupA::StepRightLoop(float dt)
{
    float over = 0;
    switch (StepPhase) {
    case 0:
        for (int32_t i = 0; Guns032 && i < Guns032->GetLength(); ++i)
            GrpAt(Guns032, i).Begin(0, 0.83335f * i);
        StepPhase = 1;
        StepTimer = 0;
        return true;
    case 1:
        if (GrpAt(Guns032, 1).get_IsBusy())
            return true;
        StepTimer += dt;
        if (StepTimer < 1.0f)
            return true;
        over = StepTimer - 1.0f;
        GrpAt(Guns031, 0).Setup(18, false);
        GrpAt(Guns031, 0).Begin(over, 0);
        GrpAt(Guns031, 2).Setup(18, true);
        GrpAt(Guns031, 2).Begin(over, 1.26669192f);
        GrpAt(Guns031, 1).Setup(25, false);
        GrpAt(Guns031, 1).Begin(over, 2.53338385f);
        StepPhase = 2;
        break;
    case 2:
        if (GrpAt(Guns031, 1).get_IsBusy())
            return true;
        StepTimer += dt;
        if (StepTimer < 1.5f)
            return true;
        over = StepTimer - 1.5f;
        LaunchDrone(4, 0);
        LaunchDrone(5, 1);
        StepPhase = 3;
        break;
    default:
        // A slot never filled, or one whose drone is gone, counts as inactive.
        if (IsDroneActive(1))
            return true;
        StepTimer += dt;
        if (StepTimer < 3.2f)
            return true;
        over = StepTimer - 3.2f;
        for (int32_t i = 0; Guns032 && i < Guns032->GetLength(); ++i)
            GrpAt(Guns032, i).Begin(over, 0.83335f * i);
        StepPhase = 1;
        break;
    }
    StepTimer = 0;
    return GrpAgain(&EnemyGroupA::StepRightLoop, this, over);
}

bool EnemyGroupA::StepFall(float dt)
{
    if (StepPhase == 0) {
        FallSpeed = SmallBlastTimer = BigBlastTimer = 0;
        BigBlastCount = 0;
        StepPhase = 1;
        return true;
    }
    StepTimer += dt;
    if (dt > kGroupStill) {
        FallSpeed -= 240 * dt;
        CurrentPosition.z += FallSpeed * dt;
        OwnTransform->set_localPosition(CurrentPosition);
    }
    PartsEnemy* owner = GrpAt(Parts, 0).m_Owner.Get();
    const Vector3 p = GrpToViewport(OwnTransform->get_position());
    if (RunFallBlasts(kGroupFallA, owner, dt, p, SmallBlastTimer, BigBlastTimer, BigBlastCount))
        return true;
    StepPhase = 0;
    return false;
}

// ---------------------------------------------------------------------------------------
// Group B

EnemyGroupB::Statics& EnemyGroupB::GetStatics()
{
    TarnicClass* klass = StaticClass();
    TarnicEnsureStatics(klass);
    return *static_cast<Statics*>(klass->m_StaticFields);
}

void EnemyGroupB::StaticConstructor()
{
    static_cast<Statics*>(StaticClass()->m_StaticFields)->SliderOut = Vector3(0, 0, -30);
}

EnemyGroupB::EnemyGroupB()
    : Mirrored(false), StepPhase(0), StepTimer(0), SliderRest(0, 0, 0), CollapseAngle(0), CollapseTime(0),
      SmallBlastTimer(0), BigBlastTimer(0), BigBlastCount(0)
{
    Steps = Array<Ref<ActionQueue::Step>>::New(3);
    Actions = TarnicNew<ActionQueue>(3);
}

void EnemyGroupB::Setup()
{
    Part = GetComponentInChildren<EnemyPart>();
    PartTransform = GrpDeref(Part).get_transform();
    Particles = GetComponentsInChildren<VorlaEngine::ParticleSystem>(true);
    Steps[0] = TarnicNewDelegate<ActionQueue::Step, &EnemyGroupB::StepSlideOut>(this);
    Steps[1] = TarnicNewDelegate<ActionQueue::Step, &EnemyGroupB::StepFire>(this);
    Steps[2] = TarnicNewDelegate<ActionQueue::Step, &EnemyGroupB::StepCollapse>(this);
    Shooter = GetComponentInChildren<EnemyBehaviour035>(true);
    SliderRest = GrpDeref(Slider).get_localPosition();
}

void EnemyGroupB::Reset()
{
    Actions->Clear();
    Slider->set_localPosition(SliderRest);
    PartTransform->set_localEulerAngles(Vector3(0, 180, 0));
    set_enabled(true);
    GrpPlayParticles(Particles);
    if (VorlaEngine::Object::op_Implicit(Effect))
        Effect->set_enabled(false);
}

void EnemyGroupB::Begin()
{
    StepPhase = 0;
    StepTimer = 0;
    Actions->Clear();
    Actions->Enqueue(Steps[1]);
    Actions->Enqueue(Steps[0]);
}

void EnemyGroupB::Collapse(float angle, float time)
{
    Actions->Clear();
    Actions->Enqueue(Steps[2]);
    GrpSetDark(GrpDeref(Part));
    CollapseAngle = angle;
    StepTimer = 0;
    CollapseTime = time;
    if (Particles && Particles->GetLength() > 1)
        GrpStopParticle(Particles[angle > 0 ? 0 : 1]);
    SmallBlastTimer = Random::Range(0.0f, 0.1f);
    BigBlastTimer = Random::Range(0.0f, 0.4f) + 1;
    BigBlastCount = 0;
}

void EnemyGroupB::Stop()
{
    Actions->Clear();
    GrpDeref(Part).Disable();
    GrpStopParticles(Particles);
}

bool EnemyGroupB::StepSlideOut(float dt)
{
    StepTimer += dt;
    if (StepTimer < 0.2f) {
        Slider->set_localPosition(SliderRest + GetStatics().SliderOut * Easing::OutQuad(0, 1, StepTimer / 0.2f));
        return true;
    }
    Slider->set_localPosition(SliderRest + GetStatics().SliderOut);
    Part->EnableCollision(false, 1.0f);
    Ref<InGameControl> control = InGameSystem::GetStatics().control;
    if (control && !control->effectsOff)
        control->SetBehaviourEnabled(true);
    GrpSetLit(*Part.Get());
    if (VorlaEngine::Object::op_Implicit(Effect))
        Effect->set_enabled(true);
    StepPhase = 0;
    StepTimer = 0;
    return false;
}

bool EnemyGroupB::StepFire(float)
{
    if (StepPhase == 0) {
        GrpDeref(Shooter).Begin(0, Mirrored ? 0.75f : 0.0f);
        StepPhase = 1;
    }
    return true;
}

bool EnemyGroupB::StepCollapse(float dt)
{
    StepTimer += dt;
    const bool turning = VorlaEngine::Object::op_Implicit(Effect) ? Effect->get_enabled() : true;
    if (turning && StepTimer < CollapseTime) {
        PartTransform->set_localEulerAngles(
            Vector3(0, 180, Easing::InQuad(0, CollapseAngle, StepTimer / CollapseTime)));
    } else {
        PartTransform->set_localEulerAngles(Vector3(0, 180, CollapseAngle));
        if (VorlaEngine::Object::op_Implicit(Effect))
            Effect->set_enabled(false);
    }
    const Vector3 p = GrpToViewport(PartTransform->get_position());
    if (RunFallBlasts(kGroupCollapseB, Part->m_Owner.Get(), dt, p, SmallBlastTimer, BigBlastTimer, BigBlastCount))
        return true;
    StepPhase = 0;
    return false;
}

} // namespace Game::InGame

using Game::InGame::EnemyGroupA;
using Game::InGame::EnemyGroupB;
using Game::InGame::EnemyGroupC;

TARNIC_DEFINE_CLASS(EnemyGroupC, "Game.InGame", "EnemyGroupC", [](TarnicClassBuilder& b) {
    typedef EnemyGroupC C;
    b.Statics<EnemyGroupC::Statics>();
    b.StaticConstructor(&EnemyGroupC::StaticConstructor);
    TARNIC_FIELD(b, C, FlapA);
    TARNIC_FIELD(b, C, FlapB);
    TARNIC_FIELD(b, C, SubRoot);
    b.Field("StepPhase", &C::StepPhase, kTarnicFieldPrivate);
    b.Field("StepTimer", &C::StepTimer, kTarnicFieldPrivate);
    b.Field("BigBlastCount", &C::BigBlastCount, kTarnicFieldPrivate);
    TARNIC_METHOD(b, C, StepOpen);
    TARNIC_METHOD(b, C, StepLeftLoop);
    TARNIC_METHOD(b, C, StepRightLoop);
    TARNIC_METHOD(b, C, StepFall);
})
TARNIC_DEFINE_CLASS(EnemyGroupA, "Game.InGame", "EnemyGroupA", [](TarnicClassBuilder& b) {
    typedef EnemyGroupA C;
    TARNIC_FIELD(b, C, ArmA);
    TARNIC_FIELD(b, C, ArmB);
    TARNIC_FIELD(b, C, ArmC);
    TARNIC_FIELD(b, C, BlastCore);
    TARNIC_FIELD(b, C, BlastPoints);
    TARNIC_FIELD(b, C, Mirrored);
    b.Field("StepPhase", &C::StepPhase, kTarnicFieldPrivate);
    b.Field("StepTimer", &C::StepTimer, kTarnicFieldPrivate);
    b.Field("Started", &C::Started, kTarnicFieldPrivate);
    b.Field("BigBlastCount", &C::BigBlastCount, kTarnicFieldPrivate);
    TARNIC_METHOD(b, C, StepOpen);
    TARNIC_METHOD(b, C, StepDrones);
    TARNIC_METHOD(b, C, StepRightLoop);
    TARNIC_METHOD(b, C, StepFall);
})
TARNIC_DEFINE_CLASS(EnemyGroupB, "Game.InGame", "EnemyGroupB", [](TarnicClassBuilder& b) {
    typedef EnemyGroupB C;
    b.Statics<EnemyGroupB::Statics>();
    b.StaticConstructor(&EnemyGroupB::StaticConstructor);
    TARNIC_FIELD(b, C, Slider);
    TARNIC_FIELD(b, C, Mirrored);
    TARNIC_FIELD(b, C, Effect);
    b.Field("StepPhase", &C::StepPhase, kTarnicFieldPrivate);
    b.Field("StepTimer", &C::StepTimer, kTarnicFieldPrivate);
    b.Field("BigBlastCount", &C::BigBlastCount, kTarnicFieldPrivate);
    TARNIC_METHOD(b, C, StepSlideOut);
    TARNIC_METHOD(b, C, StepFire);
    TARNIC_METHOD(b, C, StepCollapse);
})
