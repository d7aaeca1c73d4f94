#include "Game/InGame/enemies/bosses/e/EnemyBehaviour080.h"

#include <cmath>
#include <limits>

#include "Game/InGame/enemies/base/PatternFire.h"
#include "Game/InGame/enemies/base/ShotUtil.h"
#include "Game/InGame/player/PlayerManager.h"
#include "Game/InGame/projectiles/Bullet.h"
#include "Game/InGame/projectiles/Shot.h"
#include "Game/InGame/system/InGameSystem.h"
#include "Game/framework/math/Easing.h"
#include "Game/framework/math/MathUtil.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/reflection/TarnicMethodInfo.h"

namespace Game::InGame {

using VorlaEngine::Vector3;

namespace {

constexpr float kInterval = 0.10000199f;

} // namespace

void EnemyBehaviour080::Init(Ref<System::Object> owner)
{
    EnemyBehaviour::Init(owner);
    m_ShotMover = TarnicNewDelegate<Shot::Mover, &EnemyBehaviour080::ShedMirrorPair>(this);
    m_ShotHandler = TarnicNewDelegate<Shot::Handler, &EnemyBehaviour080::BurstRing>(this);
    m_EdgeMover = TarnicNewDelegate<Bullet::Mover, &EnemyBehaviour080::RemoveAtEdge>(this);
}

void EnemyBehaviour080::AimDefault()
{
    EnemyBehaviour::AimDefault();
    m_SwingAngle = 0;
    AimAtAngle(true, false, 0);
}

void EnemyBehaviour080::Begin(float elapsed, float delay)
{
    m_Busy = true;
    m_FireTimer = delay + 0.016667f + kInterval;
    m_Phase = 0;
    // The body back at rest.
    AimAt(true, false, m_FrontDirection);
    if (elapsed > PatternFire::kMinimumStep)
        Update(elapsed);
}

void EnemyBehaviour080::Update(float dt)
{
    if (!m_Busy)
        return;
    switch (m_Phase) {
    case 0:
        m_SwingTarget = m_Mirrored ? 1.5f : -1.5f;
        m_SwingCount = 0;
        m_Returning = false;
        m_SwingAngle = 0;
        m_SwingVelocity = 0;
        m_Phase = 1;
        return;
    case 1:
        Swing(dt);
        return;
    case 2:
        Settle(dt);
        return;
    default:
        ReturnHome(dt);
        return;
    }
}

void EnemyBehaviour080::SmoothSwing(float dt)
{
    MathUtil::SmoothDamp(m_SwingAngle, m_SwingVelocity, m_SwingTarget, 0.1f, dt,
                         std::numeric_limits<float>::infinity());
    AimAtAngle(true, false, m_SwingAngle);
}

void EnemyBehaviour080::Swing(float dt)
{
    for (;;) {
        SmoothSwing(dt);
        // The target moves 1.5 a run whatever dt is; v is the unmirrored target.
        const float out = m_Mirrored ? 1.5f : -1.5f;
        if (m_Returning) {
            m_SwingTarget -= out;
            const float v = m_Mirrored ? -m_SwingTarget : m_SwingTarget;
            if (v > -90) {
                m_Returning = false;
                m_SwingCount += 1;
            }
        } else {
            m_SwingTarget += out;
            const float v = m_Mirrored ? -m_SwingTarget : m_SwingTarget;
            if (v < (m_SwingCount == 2 ? -710.0f : -450.0f)) {
                m_Returning = true;
                if (++m_SwingCount == 3) {
                    m_Phase = 2;
                    m_PhaseTime = 0;
                    return;
                }
            }
        }
        m_FireTimer -= dt;
        if (m_FireTimer > PatternFire::kMinimumStep)
            return;
        const float a = -m_FireTimer;
        m_FireTimer += kInterval;
        FireVolley(a);
        if (!(a > PatternFire::kMinimumStep))
            return;
        dt = a;
    }
}

void EnemyBehaviour080::Settle(float dt)
{
    for (;;) {
        SmoothSwing(dt);
        float a = 0;
        // Volleys only while the body still turns fast.
        if (std::fabs(m_SwingVelocity) > 60) {
            m_FireTimer -= dt;
            if (m_FireTimer > PatternFire::kMinimumStep)
                return;
            a = -m_FireTimer;
            m_FireTimer += kInterval;
            FireVolley(a);
        }
        m_PhaseTime += dt;
        if (m_PhaseTime < 1) {
            if (!(a > PatternFire::kMinimumStep))
                return;
            dt = a;
            continue;
        }
        m_SwingAngle = std::fmod(m_SwingAngle, 360.0f);
        if (m_SwingAngle < 0)
            m_SwingAngle += 360;
        if (m_SwingAngle >= 360)
            m_SwingAngle = 0;
        const float over = m_PhaseTime - 1;
        m_Phase = 3;
        m_PhaseTime = 0;
        if (over > PatternFire::kMinimumStep)
            ReturnHome(over);
        return;
    }
}

void EnemyBehaviour080::ReturnHome(float dt)
{
    m_PhaseTime += dt;
    if (m_PhaseTime < 0.5f) {
        AimAtAngle(true, false, Easing::InOutQuad(m_SwingAngle, 0, 2 * m_PhaseTime));
        return;
    }
    AimAtAngle(true, false, 0);
    m_Busy = false;
}

void EnemyBehaviour080::FireVolley(float advance)
{
    if (!CanFire())
        return;
    Vector3 d = PatternFire::Turned(-5, m_GunPortDirections[0]);
    const VorlaEngine::Quaternion turn = PatternFire::Turn(5);
    for (int32_t i = 0; i < 3; ++i, d = turn * d) {
        Shot* shot = PatternFire::TakeShot(m_GunPortScreenPositions[0]);
        if (shot == nullptr)
            continue;
        shot->SetHandlers(m_ShotMover, m_ShotHandler);
        shot->SetValue(1500, false);
        if (shot->Init(m_Enemy, 14, d, 200, 100, advance))
            PatternFire::PlayCue(ShotUtil::kSpecialSoundCue);
    }
}

void EnemyBehaviour080::ShedMirrorPair(Ref<Shot> projectile, float dt)
{
    (void)dt;
    Shot& shot = *projectile;
    Vector3 d = shot.m_Direction;
    const Vector3 p = shot.m_FieldPosition;
    if (p.x <= -320 || p.x >= 320)
        d.x = -d.x;
    else if (p.y <= -435 || p.y >= 425)
        d.y = -d.y;
    else
        return;
    const int32_t row = m_Mirrored ? 17 : 16;
    for (float speed : {100.0f, 105.0f}) {
        Bullet* bullet = PatternFire::TakeBullet(p);
        if (bullet != nullptr)
            bullet->Init(m_Enemy, row, d, true, true, speed, 0, 0);
    }
    // Flies on unchanged and no longer bursts.
    shot.SetHandlers(nullptr, nullptr);
}

void EnemyBehaviour080::BurstRing(Ref<Shot> projectile)
{
    Shot& shot = *projectile;
    // It touched the craft or a bomb: no ring.
    if (shot.HasFlag(Shot::kTouched))
        return;
    const Vector3 p = shot.m_FieldPosition;
    Vector3 a = shot.m_Direction;
    Ref<PlayerManager> players = InGameSystem::GetStatics().playerManager;
    Vector3 player;
    if (players && players->TryGetPlayerScrolledPosition(0, player, true)) {
        a = player - p;
        MathUtil::NormalizeXY(a);
    }
    Vector3 d = PatternFire::Turned(18, a);
    const VorlaEngine::Quaternion turn = PatternFire::Turn(36);
    for (int32_t i = 0; i < 10; ++i, d = turn * d) {
        Bullet* bullet = PatternFire::TakeBullet(p);
        if (bullet == nullptr)
            continue;
        bullet->SetMover(m_EdgeMover);
        if (bullet->Init(m_Enemy, 24, d, false, true, 150, 0, 0))
            bullet->SetSortingLayer(kSortingLayer);
    }
}

void EnemyBehaviour080::RemoveAtEdge(Ref<Bullet> bullet, float dt)
{
    (void)dt;
    const float x = bullet->m_FieldPosition.x;
    if (x <= -320 || x >= 320)
        bullet->Release();
}

} // namespace Game::InGame

TARNIC_DEFINE_CLASS(Game::InGame::EnemyBehaviour080, "Game.InGame", "EnemyBehaviour080", [](TarnicClassBuilder& b) {
    using Game::InGame::EnemyBehaviour080;
    TarnicAddConstructor<EnemyBehaviour080>(b);
    b.Field("mirrored", &EnemyBehaviour080::m_Mirrored);
    b.Field("fireTimer", &EnemyBehaviour080::m_FireTimer);
    b.Field("shotMover", &EnemyBehaviour080::m_ShotMover, kTarnicFieldPrivate);
    b.Field("shotHandler", &EnemyBehaviour080::m_ShotHandler, kTarnicFieldPrivate);
    b.Field("edgeMover", &EnemyBehaviour080::m_EdgeMover, kTarnicFieldPrivate);
    b.Field("swingTarget", &EnemyBehaviour080::m_SwingTarget);
    b.Field("swingAngle", &EnemyBehaviour080::m_SwingAngle);
    b.Field("swingVelocity", &EnemyBehaviour080::m_SwingVelocity);
    b.Field("returning", &EnemyBehaviour080::m_Returning);
    b.Field("swingCount", &EnemyBehaviour080::m_SwingCount);
    b.Field("phase", &EnemyBehaviour080::m_Phase);
    b.Field("phaseTime", &EnemyBehaviour080::m_PhaseTime);
    TARNIC_METHOD(b, EnemyBehaviour080, ShedMirrorPair);
    TARNIC_METHOD(b, EnemyBehaviour080, BurstRing);
    TARNIC_METHOD(b, EnemyBehaviour080, RemoveAtEdge);
})
