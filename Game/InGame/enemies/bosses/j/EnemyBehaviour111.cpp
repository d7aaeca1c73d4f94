#include "Game/InGame/enemies/bosses/j/EnemyBehaviour111.h"

#include "Game/InGame/effects/SpriteActors.h"
#include "Game/InGame/enemies/base/PatternFire.h"
#include "Game/InGame/enemies/bosses/j/BossJ.h"
#include "Game/InGame/enemies/bosses/j/BossJPieces.h"
#include "Game/framework/actors/Actor.h"
#include "Game/framework/math/Easing.h"
#include "Game/framework/math/MathUtil.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/TarnicRuntime.h"
#include "Platform/tarnic/reflection/TarnicMethodInfo.h"
#include "Scripting/VorlaEngine/rendering/Sprite.h"

namespace Game::InGame {

using VorlaEngine::Vector3;

EnemyBehaviour111::Statics& EnemyBehaviour111::GetStatics()
{
    TarnicClass* klass = StaticClass();
    TarnicEnsureStatics(klass);
    return *static_cast<Statics*>(klass->m_StaticFields);
}

void EnemyBehaviour111::StaticConstructor()
{
    Statics& s = *static_cast<Statics*>(StaticClass()->m_StaticFields);
    s.FormationPoints = Array<Vector3>::New(kDrones);
    s.FormationPoints[0] = Vector3(-28, 0, 35);
    s.FormationPoints[1] = Vector3(28, 0, 35);
    s.FormationPoints[2] = Vector3(-28, 0, -35);
    s.FormationPoints[3] = Vector3(28, 0, -35);
    // Each drone's fans start a quarter turn from its neighbour's.
    s.DroneAngles = Array<float>::New(kDrones);
    const float angles[kDrones] = {0, 90, 180, 270};
    for (int32_t i = 0; i < kDrones; ++i)
        s.DroneAngles[i] = angles[i];
}

EnemyBehaviour111::EnemyBehaviour111() : clock(0), phase(0), moveCount(0), shotCount(0), fireTimer(0)
{
    drones = Array<Ref<SpritePart>>::New(kDrones);
    droneIds = Array<ObjectId>::New(kDrones);
    fireDirections = Array<Vector3>::New(kDrones);
    moveFrom = Array<Vector3>::New(kDrones);
    moveTo = Array<Vector3>::New(kDrones);
    driftVelocity = Array<Vector3>::New(kDrones);
}

void EnemyBehaviour111::Init(Ref<System::Object> owner)
{
    EnemyBehaviour::Init(owner);
    boss = Ref<BossJ>(TarnicIsInst<BossJ>(m_Enemy.Get()));
}

SpritePart* EnemyBehaviour111::Drone(int32_t i)
{
    SpritePart* d = drones[i].Get();
    return d != nullptr && d->IsActive() && d->m_Id == droneIds[i] ? d : nullptr;
}

void EnemyBehaviour111::ReleaseDrones()
{
    // Each slot is emptied as its drone goes back, so a second release cannot take back
    // an object the pool has meanwhile given to someone else.
    for (int32_t i = 0; i < kDrones; ++i) {
        if (SpritePart* d = Drone(i))
            d->Release();
        drones[i] = nullptr;
    }
}

void EnemyBehaviour111::AimDefault()
{
    EnemyBehaviour::AimDefault();
    ReleaseDrones();
}

void EnemyBehaviour111::Begin(float, float delay)
{
    m_Busy = true;
    const Statics& s = GetStatics();
    const Vector3 at = BossJPieces::FieldPosition(m_Enemy.Get());
    Ref<VorlaEngine::Sprite> sprite = BossJ::GetSprite(boss.Get());
    for (int32_t i = 0; i < kDrones; ++i) {
        if (SpritePart* old = Drone(i))
            old->Release();
        drones[i] = BossJPieces::TakePiece(m_Enemy.Get(), at, sprite, BossJPieces::PieceColor());
        droneIds[i] = drones[i] ? drones[i]->m_Id : ObjectId();
        moveFrom[i] = at;
        moveTo[i] = s.FormationPoints[i];
    }
    clock = 0;
    phase = 0;
    fireTimer = delay + 0.016667f;
    moveCount = 0;
    shotCount = 0;
}

void EnemyBehaviour111::Update(float dt)
{
    if (!m_Busy)
        return;
    Move(dt);
    if (m_Busy && phase >= 1)
        FireVolley(dt);
}

void EnemyBehaviour111::Place(int32_t i, Vector3 p)
{
    if (SpritePart* d = Drone(i))
        d->SetPosition(p.x, p.y, p.z);
}

void EnemyBehaviour111::Move(float dt)
{
    const Statics& s = GetStatics();
    for (bool again = true; again && m_Busy;) {
        again = false;
        clock += dt;
        float leftover = 0;
        if (phase == 0) {
            if (clock < kFlyOutTime) {
                for (int32_t i = 0; i < kDrones; ++i)
                    Place(i, Easing::EvaluateVector3(2, moveFrom[i], moveTo[i], clock / kFlyOutTime));
                return;
            }
            for (int32_t i = 0; i < kDrones; ++i) {
                Place(i, moveTo[i]);
                moveFrom[i] = moveTo[i];
                moveTo[i] = -moveTo[i];
                Vector3 d;
                MathUtil::DirectionTo(moveFrom[i], moveTo[i], d);
                fireDirections[i] = Vector3(d.x, d.z, 0);
            }
            leftover = clock - kFlyOutTime;
            clock = 0;
            phase = 1;
        } else if (phase == 1) {
            if (clock < kCrossTime) {
                for (int32_t i = 0; i < kDrones; ++i)
                    Place(i, Easing::EvaluateVector3(3, moveFrom[i], moveTo[i], clock / kCrossTime));
                return;
            }
            for (int32_t i = 0; i < kDrones; ++i) {
                Place(i, moveTo[i]);
                moveFrom[i] = moveTo[i];
                moveTo[i] = moveCount % 2 == 0 ? s.FormationPoints[i] : -moveTo[i];
            }
            leftover = clock - kCrossTime;
            clock = 0;
            if (++moveCount >= kCrossings)
                phase = 2;
        } else {
            if (clock < kCrossTime) {
                for (int32_t i = 0; i < kDrones; ++i) {
                    const Vector3 p = Easing::EvaluateVector3(1, moveFrom[i], moveTo[i], clock / kCrossTime);
                    SpritePart* d = Drone(i);
                    // A paused frame keeps the last drift rather than dividing by zero.
                    if (d != nullptr && dt > 1e-5f)
                        driftVelocity[i] = (p - d->GetPosition()) / dt;
                    Place(i, p);
                }
                return;
            }
            if (clock < kLeaveTime) {
                for (int32_t i = 0; i < kDrones; ++i)
                    if (SpritePart* d = Drone(i))
                        Place(i, d->GetPosition() + driftVelocity[i] * dt);
                return;
            }
            Stop();
            return;
        }
        if (leftover > 1e-5f) {
            dt = leftover;
            again = true;
        }
    }
}

void EnemyBehaviour111::FireVolley(float dt)
{
    if (shotCount >= kVolleys)
        return;
    const Statics& s = GetStatics();
    PatternFire::Countdown(fireTimer, dt, m_Busy, [&](float advance) {
        if (shotCount >= kVolleys)
            return 1e9f;
        RefreshGunPorts(false, true);
        for (int32_t i = 0; i < kDrones; ++i) {
            SpritePart* drone = Drone(i);
            if (drone == nullptr)
                continue;
            const Vector3 from = BossJPieces::ScreenPoint(drone->GetPosition());
            Vector3 d = PatternFire::Turned(s.DroneAngles[i] + kVolleyTurn * shotCount - 60, fireDirections[i]);
            for (int32_t k = 0; k < kFanSize; ++k) {
                BossJPieces::Fire(m_Enemy, kRow, from, d, kSpeed, advance, true, false);
                d = PatternFire::Turned(kFanTurn, d);
            }
        }
        ++shotCount;
        return kInterval;
    });
}

void EnemyBehaviour111::Stop()
{
    m_Busy = false;
    ReleaseDrones();
}

} // namespace Game::InGame

TARNIC_DEFINE_CLASS(Game::InGame::EnemyBehaviour111, "Game.InGame", "EnemyBehaviour111", [](TarnicClassBuilder& b) {
    using Game::InGame::EnemyBehaviour111;
    TarnicAddConstructor<EnemyBehaviour111>(b);
    b.Statics<EnemyBehaviour111::Statics>();
    b.StaticConstructor(&EnemyBehaviour111::StaticConstructor);
    b.Field("boss", &EnemyBehaviour111::boss, kTarnicFieldPrivate);
    b.Field("drones", &EnemyBehaviour111::drones, kTarnicFieldPrivate);
    b.Field("droneIds", &EnemyBehaviour111::droneIds, kTarnicFieldPrivate);
    b.Field("clock", &EnemyBehaviour111::clock);
    b.Field("phase", &EnemyBehaviour111::phase);
    b.Field("fireDirections", &EnemyBehaviour111::fireDirections, kTarnicFieldPrivate);
    b.Field("moveFrom", &EnemyBehaviour111::moveFrom, kTarnicFieldPrivate);
    b.Field("moveTo", &EnemyBehaviour111::moveTo, kTarnicFieldPrivate);
    b.Field("driftVelocity", &EnemyBehaviour111::driftVelocity, kTarnicFieldPrivate);
    b.Field("moveCount", &EnemyBehaviour111::moveCount);
    b.Field("shotCount", &EnemyBehaviour111::shotCount);
    b.Field("fireTimer", &EnemyBehaviour111::fireTimer);
})
