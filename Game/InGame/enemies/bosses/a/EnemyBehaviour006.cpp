#include "Game/InGame/enemies/bosses/a/EnemyBehaviour006.h"

#include <cmath>

#include "Game/InGame/enemies/base/PatternFire.h"
#include "Game/InGame/projectiles/Bullet.h"
#include "Game/framework/math/Easing.h"
#include "Game/framework/math/MathUtil.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/reflection/TarnicMethodInfo.h"
#include "Scripting/VorlaEngine/math/Mathf.h"
#include "Scripting/VorlaEngine/math/Random.h"
#include "Scripting/VorlaEngine/objects/Transform.h"

namespace Game::InGame {

using VorlaEngine::Quaternion;
using VorlaEngine::Vector3;

// The orbit's tilted axis and the pod's spin axis.
static Vector3 OrbitAxis006()
{
    return Vector3(0, 0.3f, -1).get_normalized();
}

void EnemyBehaviour006::AimDefault()
{
    EnemyBehaviour::AimDefault();
    m_StartAngle = -MathUtil::AngleBetween(m_DownDirection, m_AimDirection);
    Vector3 toSide;
    MathUtil::DirectionTo(m_OwnTransform->get_localPosition(), Vector3(-712, 0, 0), toSide);
    m_TargetAngle = -MathUtil::AngleBetween(m_DownDirection, toSide);
    AimAt(false, true, PatternFire::Turned(m_TargetAngle, m_DownDirection));
    m_StartAngle = m_TargetAngle;
}

void EnemyBehaviour006::Advance(float x)
{
    m_FireTimer += x;
    m_FireAngle += m_OrbitOffset.x < 0 ? 180 * x : -180 * x;
}

void EnemyBehaviour006::Begin(float elapsed, float)
{
    if (IsOwnerDisabled())
        return;
    m_Busy = true;
    m_PhaseTime = 0;
    m_OrbitAngle = 0;
    m_FireTimer = 0.016667f;
    m_FireAngle = VorlaEngine::Random::get_value() * 15;
    const Vector3 base = m_BaseTransform->get_localPosition();
    m_OrbitOffset = Vector3(base.x, 0, base.z);
    m_BaseHeight = base.y;
    m_SpinSpeed = 0;
    m_SpinAngle = 0;
    m_Orbiting = true;
    m_Phase = 1;
    if (elapsed > PatternFire::kMinimumStep)
        Update(elapsed);
}

void EnemyBehaviour006::Update(float dt)
{
    while (m_Busy) {
        // `step` is the time this pass spends; `left` the overshoot carried to the next phase.
        float left = 0;
        float step = dt;
        const int32_t phase = m_Phase;
        if (phase == 1) {
            m_PhaseTime += dt;
            if (m_PhaseTime < 0.5f) {
                const float angle =
                    Easing::Linear(m_StartAngle, m_TargetAngle, VorlaEngine::Mathf::Clamp01(m_PhaseTime / 0.2f));
                AimAt(false, true, PatternFire::Turned(angle, m_DownDirection));
                MathUtil::SmoothDamp(m_SpinSpeed, m_SpinVelocity, 720, 0.5f, dt, 720);
            } else {
                AimAt(false, true, PatternFire::Turned(m_TargetAngle, m_DownDirection));
                left = m_PhaseTime - 0.5f;
                step = dt - left;
                m_PhaseTime = 0;
                m_SpinSpeed = 720;
                m_Phase = 2;
            }
        } else if (phase == 2) {
            m_PhaseTime += dt;
            if (m_PhaseTime < 0.8f) {
                m_OrbitSpeed = Easing::InQuad(0, 240, m_PhaseTime / 0.8f);
                m_OrbitAngle += dt * m_OrbitSpeed;
            } else {
                left = m_PhaseTime - 0.8f;
                step = dt - left;
                m_OrbitSpeed = 240;
                m_OrbitAngle += step * m_OrbitSpeed;
                m_Phase = 3;
            }
        } else if (phase == 3) {
            m_OrbitAngle += m_OrbitSpeed * dt;
            if (m_OrbitAngle >= kOrbitTurns) {
                left = (m_OrbitAngle - kOrbitTurns) / m_OrbitSpeed;
                step = dt - left;
                m_OrbitAngle = 0;
                m_PhaseTime = 0;
                m_SpinAngle = std::fmod(m_SpinAngle, 360.0f);
                m_Orbiting = false;
                m_Phase = 4;
            }
        } else {
            m_PhaseTime += dt;
            MathUtil::SmoothDamp(m_SpinAngle, m_SpinSpeed, 0, 0.4f, dt, 720);
            if (std::fabs(m_SpinAngle) <= 1) {
                m_Busy = false;
                m_SpinAngle = 0;
                m_Phase = 0;
            }
        }
        if (phase != 4) {
            // The base rides the orbit (back on its starting point once the orbit closes).
            const Vector3 p = Quaternion::AngleAxis(-m_OrbitAngle, OrbitAxis006()) * m_OrbitOffset;
            m_BaseTransform->set_localPosition(Vector3(p.x, p.y * 0.6f + m_BaseHeight, p.z));
            if (m_Orbiting) {
                m_FireAngle += m_OrbitOffset.x < 0 ? -180 * step : 180 * step;
                AimAtPlayer(false, true);
                FireStep(step);
            }
            m_SpinAngle += m_SpinSpeed * step;
        }
        m_BodyTransform->set_localRotation(m_InitialWorldRotation *
                                           Quaternion::AngleAxis(-m_SpinAngle, Vector3(0, 0, 1)));
        if (!(left > PatternFire::kMinimumStep))
            return;
        dt = left;
    }
}

void EnemyBehaviour006::FireStep(float dt)
{
    m_FireTimer -= dt;
    if (m_FireTimer > PatternFire::kMinimumStep)
        return;
    if (CanFire()) {
        const Vector3 d = PatternFire::Turned(m_FireAngle, m_DownDirection);
        Vector3 direction = PatternFire::Turned(-120, d);
        for (int32_t k = 0; k < 3; ++k) {
            const Vector3 gun = m_GunPortScreenPositions[0];
            if (Bullet* bullet = PatternFire::TakeBullet(gun)) {
                if (bullet->Init(m_Enemy, kRow, direction, false, true, 230, 0, -m_FireTimer))
                    PatternFire::Burst(kBurstKind, gun + direction * 8, direction);
            }
            direction = PatternFire::Turned(120, direction);
        }
    }
    m_FireTimer += kFireInterval;
}

} // namespace Game::InGame

TARNIC_DEFINE_CLASS(Game::InGame::EnemyBehaviour006, "Game.InGame", "EnemyBehaviour006", [](TarnicClassBuilder& b) {
    using Game::InGame::EnemyBehaviour006;
    TarnicAddConstructor<EnemyBehaviour006>(b);
    b.Field("phase", &EnemyBehaviour006::m_Phase);
    b.Field("orbiting", &EnemyBehaviour006::m_Orbiting);
    b.Field("startAngle", &EnemyBehaviour006::m_StartAngle);
    b.Field("targetAngle", &EnemyBehaviour006::m_TargetAngle);
    b.Field("phaseTime", &EnemyBehaviour006::m_PhaseTime);
    b.Field("orbitSpeed", &EnemyBehaviour006::m_OrbitSpeed);
    b.Field("orbitAngle", &EnemyBehaviour006::m_OrbitAngle);
    b.Field("orbitOffset", &EnemyBehaviour006::m_OrbitOffset);
    b.Field("baseHeight", &EnemyBehaviour006::m_BaseHeight);
    b.Field("fireTimer", &EnemyBehaviour006::m_FireTimer);
    b.Field("fireAngle", &EnemyBehaviour006::m_FireAngle);
    b.Field("spinAngle", &EnemyBehaviour006::m_SpinAngle);
    b.Field("spinSpeed", &EnemyBehaviour006::m_SpinSpeed);
    b.Field("spinVelocity", &EnemyBehaviour006::m_SpinVelocity);
    TARNIC_METHOD(b, EnemyBehaviour006, IsPhaseActive);
    TARNIC_METHOD(b, EnemyBehaviour006, Advance);
})
