#include "Game/InGame/enemies/parts/j/EnemyBehaviour052.h"

#include "Game/InGame/enemies/base/PatternFire.h"
#include "Game/InGame/enemies/behaviours/LeadingCountdown.h"
#include "Game/InGame/projectiles/Bullet.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/reflection/TarnicMethodInfo.h"
#include "Scripting/VorlaEngine/objects/Transform.h"

namespace Game::InGame {

using VorlaEngine::Quaternion;
using VorlaEngine::Vector3;

namespace {
const Vector3 kFormationOffsets052[5] = {Vector3(-40, 13, 0), Vector3(40, 13, 0), Vector3(-20, 0, 0), Vector3(20, 0, 0),
                                         Vector3(0, -13, 0)};
} // namespace

void EnemyBehaviour052::Begin(float elapsed, float delay)
{
    m_Busy = true;
    m_CycleCount = 0;
    m_Timer = delay + 0.016667f;
    m_RightSide = m_OwnTransform->get_position().x > 0;
    if (elapsed > LeadingCountdown::kThreshold)
        Update(elapsed);
}

void EnemyBehaviour052::Update(float dt)
{
    LeadingCountdown::Run(m_Timer, 0.20000398f, dt, m_Busy, [this](float advance) { FireVolley(advance); });
}

void EnemyBehaviour052::FireVolley(float advance)
{
    if (m_CycleCount == 0)
        AimAtPlayer(false, true);
    else
        AimAtTarget(false, true);
    m_CycleCount = (m_CycleCount + 1) % 5;
    if (!CanFire())
        return;
    const Vector3 p = m_GunPortScreenPositions[0];
    Vector3 down = m_DownDirection;
    for (const Vector3& o : kFormationOffsets052)
        if (Bullet* bullet = PatternFire::TakeBullet(p + o))
            bullet->Init(m_Enemy, 25, down, true, true, 380, 0, advance);
    const Quaternion r = PatternFire::Turn(m_RightSide ? 90.0f : -90.0f);
    Vector3 side = r * m_DownDirection;
    for (const Vector3& o : kFormationOffsets052)
        if (Bullet* bullet = PatternFire::TakeBullet(p + r * o))
            bullet->Init(m_Enemy, 25, side, true, true, 380, 0, advance);
}

} // namespace Game::InGame

TARNIC_DEFINE_CLASS(Game::InGame::EnemyBehaviour052, "Game.InGame", "EnemyBehaviour052", [](TarnicClassBuilder& b) {
    using Game::InGame::EnemyBehaviour052;
    TarnicAddConstructor<EnemyBehaviour052>(b);
    b.Field("timer", &EnemyBehaviour052::m_Timer);
    b.Field("cycleCount", &EnemyBehaviour052::m_CycleCount);
    b.Field("rightSide", &EnemyBehaviour052::m_RightSide);
})
