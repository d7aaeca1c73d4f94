#include "Game/InGame/enemies/parts/j/EnemyBehaviour055.h"

#include "Game/InGame/enemies/base/PatternFire.h"
#include "Game/InGame/enemies/behaviours/LeadingCountdown.h"
#include "Game/InGame/projectiles/Bullet.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/reflection/TarnicMethodInfo.h"

namespace Game::InGame {

using VorlaEngine::Vector3;

void EnemyBehaviour055::Init(Ref<System::Object> owner)
{
    EnemyBehaviour::Init(owner);
    m_StepFanStart = PatternFire::Turn(-40);
    m_StepFanTurn = PatternFire::Turn(20);
    m_OpenFanStart = PatternFire::Turn(-30);
    m_OpenFanTurn = PatternFire::Turn(15);
}

void EnemyBehaviour055::Fire(bool followUp, float x, float y, float z)
{
    m_StepCount = -4;
    m_FollowUp = followUp;
    AimAtPlayer(false, true);
    if (CanFire()) {
        Vector3 d = m_OpenFanStart * m_GunPortDirections[0];
        for (int32_t k = 0; k < 5; ++k) {
            for (float speed : {220.0f, 230.0f})
                if (Bullet* bullet = PatternFire::TakeBullet(m_GunPortScreenPositions[0]))
                    bullet->Init(m_Enemy, 16, d, true, true, speed, 0, 0);
            d = m_OpenFanTurn * d;
        }
    }
    m_AimDirection = Vector3(x, y, z);
}

void EnemyBehaviour055::Begin(float elapsed, float delay)
{
    m_Busy = true;
    m_Timer = delay + 0.016667f;
    m_StepCount = 0;
    if (elapsed > LeadingCountdown::kThreshold)
        Update(elapsed);
}

void EnemyBehaviour055::Update(float dt)
{
    LeadingCountdown::Run(m_Timer, 0.050000995f, dt, m_Busy, [this](float) { FireStep(); });
}

void EnemyBehaviour055::FireStep()
{
    if (m_FollowUp && m_StepCount >= 0 && m_StepCount <= 23) {
        AimAtTarget(false, true);
        if (CanFire()) {
            const float turn = 2.75f * static_cast<float>(m_StepCount);
            Vector3 d = m_StepFanStart * PatternFire::Turned(m_TurnPositive ? turn : -turn, m_GunPortDirections[0]);
            for (int32_t k = 0; k < 5; ++k) {
                if (Bullet* bullet = PatternFire::TakeBullet(m_GunPortScreenPositions[0])) {
                    bullet->Init(m_Enemy, 9, d, true, true, 180, 0, 0);
                    bullet->SetSortingLayer(kFanSortingLayer);
                }
                d = m_StepFanTurn * d;
            }
        }
    }
    m_StepCount += 1;
}

} // namespace Game::InGame

TARNIC_DEFINE_CLASS(Game::InGame::EnemyBehaviour055, "Game.InGame", "EnemyBehaviour055", [](TarnicClassBuilder& b) {
    using Game::InGame::EnemyBehaviour055;
    TarnicAddConstructor<EnemyBehaviour055>(b);
    b.Field("stepFanStart", &EnemyBehaviour055::m_StepFanStart);
    b.Field("stepFanTurn", &EnemyBehaviour055::m_StepFanTurn);
    b.Field("openFanStart", &EnemyBehaviour055::m_OpenFanStart);
    b.Field("openFanTurn", &EnemyBehaviour055::m_OpenFanTurn);
    b.Field("timer", &EnemyBehaviour055::m_Timer);
    b.Field("stepCount", &EnemyBehaviour055::m_StepCount);
    b.Field("followUp", &EnemyBehaviour055::m_FollowUp);
    b.Field("turnPositive", &EnemyBehaviour055::m_TurnPositive);
    TARNIC_METHOD(b, EnemyBehaviour055, Fire);
    TARNIC_METHOD(b, EnemyBehaviour055, Setup);
})
