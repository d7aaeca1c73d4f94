#include "Game/InGame/enemies/guns/GunPortSet.h"

#include <cmath>
#include <cstdint>
#include <string>

#include "Game/InGame/control/InGameControl.h"
#include "Game/InGame/enemies/base/PartsEnemy.h"
#include "Game/InGame/enemies/base/ShotUtil.h"
#include "Game/InGame/enemies/guns/GunPortTurret.h"
#include "Game/InGame/player/PlayerManager.h"
#include "Game/InGame/projectiles/BulletPool.h"
#include "Game/InGame/system/DirectionTable.h"
#include "Game/InGame/system/InGameSystem.h"
#include "Game/InGame/system/ProjectileStart.h"
#include "Game/app/GameManager.h"
#include "Game/framework/actors/ObjectPool.h"
#include "Game/framework/core/FrameworkServices.h"
#include "Game/framework/math/Easing.h"
#include "Game/framework/math/MathUtil.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/reflection/TarnicMethodInfo.h"
#include "Platform/tarnic/text/SystemRandom.h"
#include "Scripting/VorlaEngine/debug/Debug.h"

namespace Game::InGame {

using VorlaEngine::Quaternion;
using VorlaEngine::Vector3;

namespace {

// The glide's easing curve.
constexpr int32_t kGlideEase = 2;
// The glider's phases, kept in the bullet's scratch count.
constexpr int32_t kGliderPhaseStart = 0;
constexpr int32_t kGliderGliding = 1;
constexpr int32_t kGliderHolding = 2;

// v held inside the int range (stored counts may be anything).
int32_t Saturated(int64_t v)
{
    return v > INT32_MAX ? INT32_MAX : (v < INT32_MIN ? INT32_MIN : static_cast<int32_t>(v));
}

bool Finite(const GunPortPattern& p)
{
    const float values[] = {p.baseAngle,     p.speedPerShot,  p.stepPerShot,  p.turnPerShot, p.speedPerVolley,
                            p.stepPerVolley, p.turnPerVolley, p.turnPerBurst, p.speed,       p.acceleration,
                            p.fanStep,       p.glideDistance, p.pointStep,    p.spread};
    for (float v : values)
        if (!std::isfinite(v))
            return false;
    return true;
}

} // namespace

GunPortSet::GunPortSet()
    : pointCount(0), portOffsetY(0), portStart(0), portStep(0), type(0), stageMask(0), row(0), baseAngle(0),
      initialDelay(0), busyWhileWaiting(false), muzzleEffects(false), shotsPerVolley(0), shotInterval(0),
      speedPerShot(0), stepPerShot(0), countPerShot(0), turnPerShot(0), turnTurretPerShot(false), volleysPerBurst(0),
      volleyPause(0), speedPerVolley(0), stepPerVolley(0), countPerVolley(0), turnPerVolley(0),
      turnTurretPerVolley(false), maxBursts(1), turnPerBurst(0), turnTurretPerBurst(false), speed(0), acceleration(0),
      bulletsPerFan(0), fanStep(0), glideDistance(0), glideTime(0), holdTime(0), aimAtPlayer(false), spread(0),
      poolKind(0), active(false), muzzlePending(false), timer(0), shotsInVolley(0), volleysDone(0), burstsDone(0),
      speedOffset(0), stepOffset(0), countOffset(0), angleOffset(0)
{
}

void GunPortSet::Init(Ref<GunPortTurret> t)
{
    turret = t;
    Ref<Actor> body = t ? t->get_ownerBody() : nullptr;
    owner = TarnicIsInst<PartsEnemy>(body.Get());
    random = TarnicNew<System::Random>(GameManager::GetStatics().StartMillisecond);
    glideMover = TarnicNewDelegate<Bullet::Mover, &GunPortSet::MoveGlider>(this);
}

void GunPortSet::SwitchOff(const char* reason)
{
    const std::string message = std::string("GunPortSet: the pattern is off: ") + reason;
    VorlaEngine::Debug::LogError(tarnic_string_new(message.c_str()));
    type = 0;
    maxBursts = 1;
    burstsDone = 1;
    active = false;
    pointCount = 0;
}

void GunPortSet::Configure(GunPortPattern& p, Ref<Array<Ref<GUN_PORT>>> ports)
{
    // A reloaded pattern starts with no bursts done, whatever the slot ran before.
    active = false;
    burstsDone = 0;
    type = p.type;
    stageMask = p.stageMask;
    row = p.row;
    baseAngle = p.baseAngle;
    initialDelay = p.initialDelay * kFrame;
    busyWhileWaiting = p.waitNotBusy == 0;
    muzzleEffects = p.muzzleEffects > 0;
    shotsPerVolley = p.shotsPerVolley;
    shotInterval = p.shotInterval * kFrame;
    speedPerShot = p.speedPerShot * 100;
    stepPerShot = p.stepPerShot;
    countPerShot = p.countPerShot;
    turnPerShot = p.turnPerShot;
    turnTurretPerShot = p.turnTurretPerShot > 0;
    volleysPerBurst = p.volleysPerBurst;
    volleyPause = p.volleyPause * kFrame;
    speedPerVolley = p.speedPerVolley * 100;
    stepPerVolley = p.stepPerVolley;
    countPerVolley = p.countPerVolley;
    turnPerVolley = p.turnPerVolley;
    turnTurretPerVolley = p.turnTurretPerVolley > 0;
    maxBursts = p.maxBursts;
    turnPerBurst = p.turnPerBurst;
    turnTurretPerBurst = p.turnTurretPerBurst > 0;
    speed = p.speed * 100;
    acceleration = p.acceleration * 100;
    bulletsPerFan = p.bulletsPerFan;
    fanStep = p.fanStep;
    glideDistance = p.glideDistance;
    glideTime = p.glideTime * kFrame;
    holdTime = p.holdTime * kFrame;
    aimAtPlayer = p.aimAtPlayer > 0;
    spread = p.spread;
    poolKind = type == 2 ? kShotPoolKind : BulletPool::kHostileBullet;
    mover = type == 3 ? glideMover : nullptr;
    points = nullptr;
    pointCount = 0;
    portOffsetY = 0;
    portStart = portStep = 0;

    if (type < 0 || type > 3)
        return SwitchOff("its type is outside 0-3");
    if (type == 0) {
        maxBursts = burstsDone = 1;
        return;
    }
    if (row < 0 || row >= kRowCount)
        return SwitchOff("its projectile row is outside 0-29");
    const int32_t groups = ports ? ports->GetLength() : 0;
    if (p.portIndex < 0 || p.portIndex >= groups || !ports[p.portIndex])
        return SwitchOff("its gun-port index names no port group of the turret");
    if (!Finite(p))
        return SwitchOff("a value is not a finite number");

    const GUN_PORT& port = *ports[p.portIndex];
    points = port.points;
    pointCount = points ? points->GetLength() : 0;
    portOffsetY = port.offsetY;
    if (pointCount > 1 && p.pointStep != 0) {
        portStep = -p.pointStep;
        portStart = std::fmod(pointCount * portStep, 360.0f) == 0 ? 0 : (pointCount - 1) * p.pointStep / 2;
    }
}

void GunPortSet::Start(float dt)
{
    ITurretBody* body = TarnicIsInst<ITurretBody>(owner.Get());
    if (body == nullptr || (body->GetStateBits() & stageMask) == 0 || active || type == 0)
        return;
    if (maxBursts >= 1 && burstsDone >= maxBursts)
        return;
    active = true;
    muzzlePending = muzzleEffects;
    timer = initialDelay + kFrame - dt;
    shotsInVolley = volleysDone = 0;
    speedOffset = stepOffset = angleOffset = 0;
    countOffset = 0;
}

void GunPortSet::Turn(bool onTurret, float angle)
{
    if (onTurret) {
        if (turret)
            turret->RotateAimBy(angle);
    } else {
        angleOffset += angle;
    }
}

bool GunPortSet::Update(Vector3& origin, Vector3& target, Vector3& baseDirection, int32_t directionIndex, bool aimed,
                        float dt)
{
    if (!active)
        return false;
    const bool m = muzzlePending;
    if (!m)
        muzzlePending = muzzleEffects;
    timer -= dt;
    if (timer > kTiny)
        return busyWhileWaiting || shotsInVolley > 0;

    if (!owner || !owner->HasFlag(kSilentFlags))
        Fire(origin, target, baseDirection, directionIndex, aimed, m, -timer);
    Turn(turnTurretPerShot, turnPerShot);

    shotsInVolley += 1;
    if (shotsInVolley < shotsPerVolley) {
        timer += shotInterval;
        speedOffset += speedPerShot;
        stepOffset += stepPerShot;
        countOffset = Saturated(int64_t{countOffset} + countPerShot);
        return active;
    }
    Turn(turnTurretPerVolley, turnPerVolley);
    const int32_t n = ++volleysDone;
    if (n >= volleysPerBurst) {
        active = false;
        const int32_t k = ++burstsDone;
        if (turnTurretPerBurst)
            Turn(true, turnPerBurst);
        else
            angleOffset += turnPerBurst * k;
        return false;
    }
    timer += volleyPause;
    shotsInVolley = 0;
    speedOffset = speedPerVolley * n;
    stepOffset = stepPerVolley * n;
    countOffset = Saturated(int64_t{countPerVolley} * n);
    return active;
}

void GunPortSet::Fire(Vector3& origin, Vector3& target, Vector3& baseDirection, int32_t directionIndex, bool aimed,
                      bool muzzle, float overshoot)
{
    const DirectionTable::Statics& table = DirectionTable::GetStatics();
    const bool aim = aimed && aimAtPlayer;
    const float a0 = aim ? 0 : portStart;
    Vector3 d0 = baseDirection;
    const int32_t sector = directionIndex >= 0 && directionIndex < 16 ? directionIndex : 0;
    const Quaternion facing = table.rotations16[sector];
    Ref<ObjectPool<Actor>> pool = InGameSystem::GetStatics().projectilePool;
    Ref<InGameControl> control = InGameSystem::GetStatics().control;
    Ref<Actor> shooter = owner;

    for (int32_t i = 0; i < pointCount; ++i) {
        Vector3 spawn = facing * points[i] + origin;
        spawn.y += portOffsetY;
        if (aim)
            MathUtil::DirectionTo(spawn, target, d0);
        if (control)
            spawn.x += control->viewOffset.x;
        float base = baseAngle + angleOffset;
        if (spread > 0)
            base += 2 * spread * static_cast<float>(random->NextDouble()) - spread;
        const int32_t count = Saturated(int64_t{bulletsPerFan} + countOffset);
        if (count <= 0)
            continue;
        const float step = type == 3 ? 360.0f / count : fanStep + stepOffset;
        const float first = portStep * i + a0 - (count - 1) * step / 2 - base;
        Vector3 d = Quaternion::AngleAxis(first, table.rotationAxis) * d0;
        const Quaternion turn = Quaternion::AngleAxis(step, table.rotationAxis);
        for (int32_t j = 0; j < count; ++j, d = turn * d) {
            Ref<Actor> item;
            if (!pool || !pool->Spawn(poolKind, item, spawn.x, spawn.y, spawn.z))
                break;
            if (poolKind == kShotPoolKind) {
                if (IShotStart* shot = TarnicIsInst<IShotStart>(item.Get()))
                    shot->Init(shooter, row, d, speed + speedOffset, acceleration, overshoot);
            } else if (IBulletStart* bullet = TarnicIsInst<IBulletStart>(item.Get())) {
                bullet->SetMover(mover);
                bullet->Init(shooter, row, d, muzzle, true, speed + speedOffset, acceleration, overshoot);
            }
        }
        if (poolKind == kShotPoolKind)
            FrameworkServices::PlaySound(ShotUtil::kSpecialSoundSheet, ShotUtil::kSpecialSoundCue);
    }
    muzzlePending = false;
}

// Per bullet: scratch count = phase, scratch vector = the glide's end, scratch float 0 = the
// saved speed.
void GunPortSet::MoveGlider(Ref<Bullet> bullet, float)
{
    Bullet& b = *bullet;
    const float age = b.m_Age;
    if (b.m_ScratchCount == kGliderPhaseStart) {
        b.m_ScratchVector = b.m_StartPosition + b.m_Direction * glideDistance;
        b.m_ScratchFloats[0] = b.m_Speed;
        b.m_Speed = 0;
        b.m_ScratchCount = kGliderGliding;
    }
    if (b.m_ScratchCount == kGliderGliding) {
        if (age < glideTime) {
            b.m_FieldPosition =
                Easing::EvaluateVector3(kGlideEase, b.m_StartPosition, b.m_ScratchVector, age / glideTime);
            return;
        }
        b.m_FieldPosition = b.m_ScratchVector;
        b.m_ScratchCount = kGliderHolding;
        if (!(age - glideTime > kTiny))
            return;
    }
    if (age < glideTime + holdTime)
        return;
    b.SetMover(nullptr);
    Vector3 player(0, 0, 0);
    Ref<PlayerManager> players = InGameSystem::GetStatics().playerManager;
    if (players && players->TryGetPlayerScrolledPosition(0, player, true)) {
        b.m_Direction = player - b.m_FieldPosition;
        MathUtil::NormalizeXY(b.m_Direction);
    } else {
        b.m_Direction = Vector3(0, 0, 0);
    }
    b.m_Speed = b.m_ScratchFloats[0];
    b.m_Acceleration = acceleration;
    const float extra = age - glideTime - holdTime;
    b.m_FieldPosition.x += b.m_Direction.x * b.m_Speed * extra;
    b.m_FieldPosition.y += b.m_Direction.y * b.m_Speed * extra;
}

} // namespace Game::InGame

using Game::InGame::GunPortSet;

TARNIC_DEFINE_CLASS(GunPortSet, "Game.InGame", "GunPortSet", [](TarnicClassBuilder& b) {
    b.Field("turret", &GunPortSet::turret, kTarnicFieldPrivate);
    b.Field("owner", &GunPortSet::owner, kTarnicFieldPrivate);
    b.Field("random", &GunPortSet::random, kTarnicFieldPrivate);
    b.Field("glideMover", &GunPortSet::glideMover, kTarnicFieldPrivate);
    b.Field("points", &GunPortSet::points, kTarnicFieldPrivate);
    b.Field("mover", &GunPortSet::mover, kTarnicFieldPrivate);
    b.Field("active", &GunPortSet::active);
    b.Field("burstsDone", &GunPortSet::burstsDone);
    TARNIC_METHOD(b, GunPortSet, Start);
    TARNIC_METHOD(b, GunPortSet, Stop);
    TARNIC_METHOD(b, GunPortSet, Reset);
    TARNIC_METHOD(b, GunPortSet, MoveGlider);
    TarnicAddConstructor<GunPortSet>(b);
})
