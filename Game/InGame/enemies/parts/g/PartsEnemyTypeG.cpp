#include "Game/InGame/enemies/parts/g/PartsEnemyTypeG.h"

#include <limits>
#include <string>

#include "Game/InGame/control/InGameControl.h"
#include "Game/InGame/effects/EffectPool.h"
#include "Game/InGame/effects/ParticleActors.h"
#include "Game/InGame/enemies/base/EnemyPart.h"
#include "Game/InGame/enemies/parts/g/EnemyBehaviour033.h"
#include "Game/InGame/enemies/parts/g/EnemyBehaviour034.h"
#include "Game/InGame/system/DirectionTable.h"
#include "Game/InGame/system/InGameSystem.h"
#include "Game/framework/core/FrameworkServices.h"
#include "Game/framework/math/Easing.h"
#include "Game/framework/math/MathUtil.h"
#include "Game/framework/math/NoiseWobble.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/reflection/TarnicMethodInfo.h"
#include "Scripting/VorlaEngine/debug/Debug.h"
#include "Scripting/VorlaEngine/math/Color.h"
#include "Scripting/VorlaEngine/objects/Transform.h"

namespace Game::InGame {

using VorlaEngine::Color;
using VorlaEngine::Vector3;

namespace {

struct EscortPattern
{
    float fireDelay;
    float aim;
    int32_t step; // 0 EnterAndFire, 1 EnterSmoothAndFire
    Vector3 wobble;
};

const EscortPattern kHolding[4] = {
    {0.0f, -45.0f, 0, Vector3(10, 0, 5)},
    {0.75001496f, -135.0f, 1, Vector3(5, 0, 10)},
    {1.5000299f, 135.0f, 1, Vector3(5, 0, 10)},
    {2.2500448f, 45.0f, 0, Vector3(10, 0, 5)},
};
const float kSelfDestructWait[2] = {0.0f, 1.5000299f};

// Effect-pool spawn, quietly nothing when the pool or the row is missing.
Ref<Actor> SpawnEscortEffect(int32_t kind, Vector3 at)
{
    Ref<Actor> effect;
    Ref<EffectPool> pool = InGameSystem::GetStatics().effectPool;
    if (pool && pool->m_ActiveList && kind < pool->m_RowCount)
        pool->Spawn(kind, effect, at.x, at.y, at.z);
    return effect;
}

} // namespace

PartsEnemyTypeG::PartsEnemyTypeG()
    : TypeScore(0), Phase(0), StepTime(0), FireDelay(0), LastPosition(0, 0, 0), TiltVelocity(0, 0, 0), Tilt(0, 0, 0),
      WaitTime(0)
{
    Steps = TarnicNew<StepQueue>(4);
    Wobble = TarnicNew<NoiseWobble>();
}

void PartsEnemyTypeG::OnInit()
{
    SetupParts();
    if (!CorePart && PartCount > 0)
        CorePart = Parts[0];
    StepTable = Array<Ref<StepQueue::Step>>::New(3);
    StepTable[0] = TarnicNewDelegate<StepQueue::Step, &PartsEnemyTypeG::EnterAndFire>(this);
    StepTable[1] = TarnicNewDelegate<StepQueue::Step, &PartsEnemyTypeG::EnterSmoothAndFire>(this);
    StepTable[2] = TarnicNewDelegate<StepQueue::Step, &PartsEnemyTypeG::EnterAndSelfDestruct>(this);
    if (CorePart)
        CoreTransform = CorePart->get_transform();
    Paths = GetComponentsInChildren<MovePath>(true);
    AimGun = GetComponentInChildren<EnemyBehaviour033>(true);
    BurstGun = GetComponentInChildren<EnemyBehaviour034>(true);
    Wobble->m_Speed = 0.3f;
    Score = TypeScore;
}

void PartsEnemyTypeG::OnActivate(int32_t)
{
    Reset();
    AttachToRoot(true);
    SetFlag(kFlags);
    Phase = 0;
    Steps->Clear();
    if (CorePart)
        CorePart->Begin();
    Cursor.Reset();
    Wobble->Reseed(0);
    LastPosition = m_LocalPosition;
    TiltVelocity = Tilt = Vector3(0, 0, 0);
}

void PartsEnemyTypeG::StartPattern(Ref<PartsEnemy> owner, int32_t pattern)
{
    if (pattern < 0 || pattern >= kPatternCount || !Paths || pattern >= Paths->GetLength()) {
        const std::string message =
            "PartsEnemyTypeG: no pattern " + std::to_string(pattern) + " (0-5 with a path each)";
        VorlaEngine::Debug::LogError(tarnic_string_new(message.c_str()));
        return;
    }
    if (CorePart)
        CorePart->SetOwner(owner);
    Path = Paths[pattern];
    if (pattern < 4) {
        const EscortPattern& p = kHolding[pattern];
        FireDelay = p.fireDelay;
        if (AimGun)
            AimGun->Aim(p.aim);
        Steps->Enqueue(StepTable[p.step]);
        Wobble->m_Scale = p.wobble;
    } else {
        WaitTime = kSelfDestructWait[pattern - 4];
        Steps->Enqueue(StepTable[2]);
    }
    const Vector3 start = Path->get_StartPoint();
    SetPosition(start.x, start.y, start.z);
    LastPosition = m_LocalPosition;
}

void PartsEnemyTypeG::MoveAlong(float t)
{
    Path->Advance(Cursor, t);
    m_LocalPosition = Cursor.position - Vector3(0, kGroundDepth, 0);
}

void PartsEnemyTypeG::LandAtEnd()
{
    m_LocalPosition = Path->get_EndPoint() - Vector3(0, kGroundDepth, 0);
}

bool PartsEnemyTypeG::EnterAndFire(float dt)
{
    return Enter(dt, false);
}

bool PartsEnemyTypeG::EnterSmoothAndFire(float dt)
{
    return Enter(dt, true);
}

bool PartsEnemyTypeG::Enter(float dt, bool smooth)
{
    if (Phase != 0)
        return true;
    StepTime += dt;
    if (StepTime < kEntryTime) {
        MoveAlong(smooth ? Easing::InOutQuad(0, 1, StepTime) : Easing::OutQuad(0, 1, StepTime));
        return true;
    }
    LandAtEnd();
    if (AimGun)
        AimGun->Begin(StepTime - kEntryTime, FireDelay);
    if (CorePart)
        CorePart->EnableCollision(true, 1.0f);
    ResetPartsColor();
    Phase = 1;
    return true;
}

bool PartsEnemyTypeG::EnterAndSelfDestruct(float dt)
{
    for (;;) {
        if (Phase == 0) {
            StepTime += dt;
            if (StepTime < kEntryTime) {
                MoveAlong(Easing::InOutQuad(0, 1, StepTime));
                return true;
            }
            LandAtEnd();
            dt = StepTime - kEntryTime;
            StepTime = 0;
            Phase = 2;
            if (!(dt > kMinimumStep))
                return true;
        } else if (Phase == 2) {
            StepTime += dt;
            if (StepTime < WaitTime)
                return true;
            dt = StepTime - WaitTime;
            StepTime = 0;
            if (BurstGun)
                BurstGun->Begin(dt, 0);
            Phase = 3;
            if (!(dt > kMinimumStep))
                return true;
        } else if (Phase == 3) {
            StepTime += dt;
            const DirectionTable::Statics& colors = DirectionTable::GetStatics();
            const Color c = Color::Lerp(colors.grey, colors.white, StepTime / kColorTime);
            SetPartsColor(0, c.r, c.g, c.b, c.a);
            if (BurstGun && BurstGun->get_IsBusy())
                return true;
            if (Ref<InGameControl> control = InGameSystem::GetStatics().control)
                SpawnEscortEffect(kSelfBlast, control->WorldToViewport(m_Position));
            FrameworkServices::PlaySound(0, kSelfBlastCue);
            Kill();
            return false;
        } else {
            return true;
        }
    }
}

bool PartsEnemyTypeG::OnUpdate(int32_t, float dt)
{
    Steps->Update(dt);
    if (!IsActive())
        return false;
    if (VorlaEngine::Object::op_Implicit(CoreTransform))
        CoreTransform->set_localPosition(Wobble->Sample(dt));
    const Vector3 delta = m_LocalPosition - LastPosition;
    const float bankZ = delta.x < -kBankStep ? kBankAngle : delta.x > kBankStep ? -kBankAngle : 0.0f;
    const float bankX = delta.z < -kBankStep ? -kBankAngle : delta.z > kBankStep ? kBankAngle : 0.0f;
    const float noLimit = std::numeric_limits<float>::infinity();
    MathUtil::SmoothDampAngle(Tilt.x, TiltVelocity.x, bankX, kBankSmoothTime, dt, noLimit);
    MathUtil::SmoothDampAngle(Tilt.z, TiltVelocity.z, bankZ, kBankSmoothTime, dt, noLimit);
    if (VorlaEngine::Object::op_Implicit(CoreTransform))
        CoreTransform->set_localEulerAngles(Tilt);
    LastPosition = m_LocalPosition;
    SetPosition(m_LocalPosition.x, m_LocalPosition.y, m_LocalPosition.z);
    return UpdateParts(dt);
}

void PartsEnemyTypeG::OnDestroyed(int32_t)
{
    SpawnEscortEffect(kSmallBlast, m_Position);
    if (Ref<ParticleBurst> sparks = TarnicIsInst<ParticleBurst>(SpawnEscortEffect(kSparks, m_Position).Get()))
        sparks->Emit(0, 10, 18, 1);
    Kill();
}

} // namespace Game::InGame

TARNIC_DEFINE_CLASS(Game::InGame::PartsEnemyTypeG, "Game.InGame", "PartsEnemyTypeG", [](TarnicClassBuilder& b) {
    typedef Game::InGame::PartsEnemyTypeG C;
    TarnicAddConstructor<C>(b);
    TARNIC_IMPLEMENTS(b, C, Game::InGame::IPatternEnemy);
    b.Field("TypeScore", &C::TypeScore);
    b.Field("Steps", &C::Steps, kTarnicFieldPrivate);
    b.Field("StepTable", &C::StepTable, kTarnicFieldPrivate);
    b.Field("Phase", &C::Phase, kTarnicFieldPrivate);
    b.Field("StepTime", &C::StepTime, kTarnicFieldPrivate);
    b.Field("Paths", &C::Paths, kTarnicFieldPrivate);
    b.Field("Path", &C::Path, kTarnicFieldPrivate);
    b.Field("Cursor", &C::Cursor, kTarnicFieldPrivate);
    b.Field("AimGun", &C::AimGun, kTarnicFieldPrivate);
    b.Field("BurstGun", &C::BurstGun, kTarnicFieldPrivate);
    b.Field("FireDelay", &C::FireDelay, kTarnicFieldPrivate);
    b.Field("CoreTransform", &C::CoreTransform, kTarnicFieldPrivate);
    b.Field("Wobble", &C::Wobble, kTarnicFieldPrivate);
    b.Field("LastPosition", &C::LastPosition, kTarnicFieldPrivate);
    b.Field("TiltVelocity", &C::TiltVelocity, kTarnicFieldPrivate);
    b.Field("Tilt", &C::Tilt, kTarnicFieldPrivate);
    b.Field("WaitTime", &C::WaitTime, kTarnicFieldPrivate);
    TARNIC_METHOD(b, C, StartPattern);
    TARNIC_METHOD(b, C, EnterAndFire);
    TARNIC_METHOD(b, C, EnterSmoothAndFire);
    TARNIC_METHOD(b, C, EnterAndSelfDestruct);
})
