#include "Game/InGame/enemies/behaviours/EnemyBehaviour086.h"

#include <cmath>

#include "Game/InGame/enemies/base/PatternFire.h"
#include "Game/InGame/enemies/base/ShotUtil.h"
#include "Game/InGame/projectiles/Bullet.h"
#include "Game/framework/math/MathUtil.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/reflection/TarnicMethodInfo.h"

namespace Game::InGame {

using VorlaEngine::Quaternion;
using VorlaEngine::Vector3;

EnemyBehaviour086::EnemyBehaviour086()
{
    m_EmitterOffsets = Array<Vector3>::New(2);
}

void EnemyBehaviour086::Begin(float elapsed, float delay)
{
    m_VolleyCount = 0;
    m_StopRequested = false;
    m_Busy = true;
    m_Timer = delay + 0.016667f;
    m_SpinAngle = 0;
    if (elapsed > PatternFire::kMinimumStep)
        Update(elapsed);
}

void EnemyBehaviour086::Update(float dt)
{
    // The overshoot of each volley runs as the next step of this loop, spin included.
    while (m_Busy) {
        SpinEmitters(dt);
        m_Timer -= dt;
        if (m_Timer > PatternFire::kMinimumStep)
            return;
        const float b = Volley();
        if (!(b < -PatternFire::kMinimumStep))
            return;
        dt = -b;
    }
}

float EnemyBehaviour086::Volley()
{
    const float b = m_Timer;
    m_Timer = kInterval;
    AimAlongBody();
    if (CanFire()) {
        const Vector3 gun = m_GunPortScreenPositions[0];
        for (int32_t i = 0; i < 2; ++i) {
            const Vector3 p = m_EmitterOffsets[i] + gun;
            Bullet* bullet = PatternFire::TakeBullet(p);
            if (bullet == nullptr)
                continue;
            bullet->SetFlags(Bullet::kRidesOwner);
            if (bullet->Init(m_Enemy, kRow, m_GunPortDirections[0], false, true, 560, 0, -b)) {
                if (m_VolleyCount % 2 == 0)
                    PatternFire::Burst(2, p, m_GunPortDirections[0]);
                bullet->SetSortingLayer(kSortingLayer);
            }
        }
    }
    m_VolleyCount += 1;
    if (m_VolleyCount % 15 != 0)
        return b;
    if (m_VolleyCount % 60 == 0 && CanFire()) {
        Vector3 gun = m_GunPortScreenPositions[0];
        Vector3 a;
        if (PatternFire::NearestPlayer(gun, a)) {
            a = a - gun;
            MathUtil::NormalizeXY(a);
        } else {
            a = m_DownDirection;
        }
        a = PatternFire::Turned(7.5f, a);
        ShotUtil::FireFan(m_Enemy, kRingRow, gun, a, 24, nullptr, 80, 0, 15, -b);
    }
    if (m_StopRequested)
        m_Busy = false;
    return b;
}

void EnemyBehaviour086::SpinEmitters(float dt)
{
    m_SpinAngle = std::fmod(m_SpinAngle + 360 * dt, 360.0f);
    const Vector3 aim =
        m_GunPortDirections && m_GunPortDirections->GetLength() > 0 ? m_GunPortDirections[0] : m_DownDirection;
    float a = MathUtil::AngleBetween(m_DownDirection, aim);
    if (aim.x > 0)
        a = -a;
    a *= static_cast<float>(M_PI) / 180.0f;
    for (int32_t i = 0; i < 2; ++i) {
        const Vector3 v =
            Quaternion::AngleAxis(180.0f * static_cast<float>(i) + m_SpinAngle, Vector3(0, 0, 1)) * Vector3(0, 60, 0);
        m_EmitterOffsets[i] = Vector3(v.x * std::cos(a), v.y * (std::sin(a) + 0.2f), v.z);
    }
}

} // namespace Game::InGame

TARNIC_DEFINE_CLASS(Game::InGame::EnemyBehaviour086, "Game.InGame", "EnemyBehaviour086", [](TarnicClassBuilder& b) {
    using Game::InGame::EnemyBehaviour086;
    TarnicAddConstructor<EnemyBehaviour086>(b);
    b.Field("stopRequested", &EnemyBehaviour086::m_StopRequested);
    b.Field("volleyCount", &EnemyBehaviour086::m_VolleyCount);
    b.Field("timer", &EnemyBehaviour086::m_Timer);
    b.Field("spinAngle", &EnemyBehaviour086::m_SpinAngle);
    b.Field("emitterOffsets", &EnemyBehaviour086::m_EmitterOffsets, kTarnicFieldPrivate);
    TARNIC_METHOD(b, EnemyBehaviour086, SpinEmitters);
})
