#include "Game/InGame/enemies/parts/a/EnemyBehaviour002.h"

#include <cmath>
#include <limits>

#include "Game/InGame/enemies/base/PatternFire.h"
#include "Game/InGame/enemies/base/ShotUtil.h"
#include "Game/framework/math/Easing.h"
#include "Game/framework/math/MathUtil.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/reflection/TarnicMethodInfo.h"
#include "Scripting/VorlaEngine/objects/Transform.h"

namespace Game::InGame {

using VorlaEngine::Quaternion;
using VorlaEngine::Vector3;

void EnemyBehaviour002::Init(Ref<System::Object> owner)
{
    EnemyBehaviour::Init(owner);
    m_FanInterval = 0.066668f;
    m_PairInterval = 0.20000398f;
}

void EnemyBehaviour002::AimDefault()
{
    EnemyBehaviour::AimDefault();
    m_StartAngle = -Vector3::Angle(m_DownDirection, m_AimDirection);
    const Vector3 v = Vector3(-712, 0, 0) - m_OwnTransform->get_localPosition();
    m_TargetAngle = -Vector3::Angle(Vector3(0, -1, 0), v);
    AimAt(false, true, PatternFire::Turned(m_TargetAngle, m_DownDirection));
    m_StartAngle = m_TargetAngle;
}

void EnemyBehaviour002::Begin(float elapsed, float)
{
    if (IsOwnerDisabled())
        return;
    m_RightSide = m_BaseTransform->get_localPosition().x > 0;
    m_Busy = true;
    m_PhaseTime = 0;
    m_SweepAngle = m_RightSide ? 320.0f : 40.0f;
    m_SweepSpeed = m_RightSide ? -120.0f : 120.0f;
    m_SweepTargetSpeed = m_SweepSpeed;
    m_SweepVelocity = 0;
    m_FanTimer = 0.016667f;
    m_PairTimer = 0.016667f;
    m_SpinAngle = 0;
    m_SpinSpeed = 0;
    m_SpinVelocity = 0;
    m_SpinTargetSpeed = m_RightSide ? -720.0f : 720.0f;
    m_SweepFiring = true;
    m_Phase = 1;
    if (elapsed > PatternFire::kMinimumStep)
        Update(elapsed);
}

void EnemyBehaviour002::Update(float dt)
{
    if (!m_Busy)
        return;
    if (m_Phase == 1) {
        m_PhaseTime += dt;
        if (m_PhaseTime < 0.5f) {
            const float angle = Easing::Linear(m_StartAngle, m_TargetAngle, m_PhaseTime / 0.2f);
            AimAt(false, true, PatternFire::Turned(angle, m_DownDirection));
            // The speed limit is a magnitude: the right-hand gun spins the other way.
            MathUtil::SmoothDamp(m_SpinSpeed, m_SpinVelocity, m_SpinTargetSpeed, 0.5f, dt,
                                 std::fabs(m_SpinTargetSpeed));
        } else {
            AimAt(false, true, PatternFire::Turned(m_TargetAngle, m_DownDirection));
            m_PhaseTime = 0;
            m_SpinSpeed = m_SpinTargetSpeed;
            m_Phase = 2;
        }
    }
    if (m_SweepFiring) {
        AimAtPlayer(false, true);
        if (CanFire()) {
            Vector3& gun = m_GunPortScreenPositions[0];
            if (m_FanTimer < dt) {
                Vector3 d = PatternFire::Turned(m_SweepAngle + m_FanTimer * m_SweepSpeed, m_DownDirection);
                Vector3 opposite = -d;
                ShotUtil::FireFan(m_Enemy, kFanRow, gun, d, 3, nullptr, 350, 0, 30, 0);
                ShotUtil::FireFan(m_Enemy, kFanRow, gun, opposite, 3, nullptr, 350, 0, 30, 0);
                m_FanTimer += m_FanInterval;
            }
            if (m_PairTimer < dt) {
                Vector3 d = PatternFire::Turned(m_SweepAngle + m_PairTimer * m_SweepSpeed + 180, m_DownDirection);
                for (float speed : {290.0f, 320.0f, 350.0f, 380.0f})
                    ShotUtil::FireFan(m_Enemy, kPairRow, gun, d, 2, nullptr, speed, 0, 180, 0);
                m_PairTimer += m_PairInterval;
            }
        } else {
            m_FanTimer += m_FanTimer < dt ? m_FanInterval : 0;
            m_PairTimer += m_PairTimer < dt ? m_PairInterval : 0;
        }
        m_FanTimer -= dt;
        m_PairTimer -= dt;
        m_SweepAngle += m_SweepSpeed * dt;
        if (m_SweepAngle > 320)
            m_SweepTargetSpeed = -120;
        else if (m_SweepAngle < 40)
            m_SweepTargetSpeed = 120;
    }
    MathUtil::SmoothDamp(m_SweepSpeed, m_SweepVelocity, m_SweepTargetSpeed, 0.4f, dt,
                         std::numeric_limits<float>::infinity());
    m_SpinAngle += m_SpinSpeed * dt;
    m_BodyTransform->set_localRotation(m_InitialWorldRotation * Quaternion::AngleAxis(-m_SpinAngle, Vector3(0, 0, 1)));
}

} // namespace Game::InGame

TARNIC_DEFINE_CLASS(Game::InGame::EnemyBehaviour002, "Game.InGame", "EnemyBehaviour002", [](TarnicClassBuilder& b) {
    using Game::InGame::EnemyBehaviour002;
    TarnicAddConstructor<EnemyBehaviour002>(b);
    b.Field("phase", &EnemyBehaviour002::m_Phase);
    b.Field("sweepFiring", &EnemyBehaviour002::m_SweepFiring);
    b.Field("rightSide", &EnemyBehaviour002::m_RightSide);
    b.Field("startAngle", &EnemyBehaviour002::m_StartAngle);
    b.Field("targetAngle", &EnemyBehaviour002::m_TargetAngle);
    b.Field("phaseTime", &EnemyBehaviour002::m_PhaseTime);
    b.Field("sweepAngle", &EnemyBehaviour002::m_SweepAngle);
    b.Field("sweepSpeed", &EnemyBehaviour002::m_SweepSpeed);
    b.Field("sweepTargetSpeed", &EnemyBehaviour002::m_SweepTargetSpeed);
    b.Field("sweepVelocity", &EnemyBehaviour002::m_SweepVelocity);
    b.Field("fanInterval", &EnemyBehaviour002::m_FanInterval);
    b.Field("fanTimer", &EnemyBehaviour002::m_FanTimer);
    b.Field("pairInterval", &EnemyBehaviour002::m_PairInterval);
    b.Field("pairTimer", &EnemyBehaviour002::m_PairTimer);
    b.Field("spinAngle", &EnemyBehaviour002::m_SpinAngle);
    b.Field("spinSpeed", &EnemyBehaviour002::m_SpinSpeed);
    b.Field("spinTargetSpeed", &EnemyBehaviour002::m_SpinTargetSpeed);
    b.Field("spinVelocity", &EnemyBehaviour002::m_SpinVelocity);
})
