#include "Game/InGame/enemies/parts/j/EnemyBehaviour049.h"

#include "Game/InGame/enemies/base/ShotUtil.h"
#include "Game/InGame/enemies/behaviours/LeadingCountdown.h"
#include "Game/framework/math/MathUtil.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/reflection/TarnicMethodInfo.h"

namespace Game::InGame {

using VorlaEngine::Vector3;

void EnemyBehaviour049::AimAt(float x, float y, float z)
{
    Vector3 d(x, y, z);
    MathUtil::NormalizeXZ(d);
    m_AimDirection = d;
    RotateAimBy(false, true, -30);
}

void EnemyBehaviour049::Begin(float elapsed, float delay)
{
    m_Busy = true;
    m_Timer = delay + 0.016667f;
    if (elapsed > LeadingCountdown::kThreshold)
        Update(elapsed);
}

void EnemyBehaviour049::Update(float dt)
{
    LeadingCountdown::Run(m_Timer, 0.133336f, dt, m_Busy, [this](float advance) {
        AimAtTarget(false, true);
        if (!CanFire())
            return;
        Vector3 d = m_GunPortDirections[0];
        Vector3 back = -d;
        ShotUtil::FireOne(m_Enemy, 8, m_GunPortScreenPositions[0], d, nullptr, 150, 0, advance);
        ShotUtil::FireOne(m_Enemy, 8, m_GunPortScreenPositions[0], back, nullptr, 150, 0, advance);
    });
}

} // namespace Game::InGame

TARNIC_DEFINE_CLASS(Game::InGame::EnemyBehaviour049, "Game.InGame", "EnemyBehaviour049", [](TarnicClassBuilder& b) {
    using Game::InGame::EnemyBehaviour049;
    TarnicAddConstructor<EnemyBehaviour049>(b);
    b.Field("timer", &EnemyBehaviour049::m_Timer);
})
