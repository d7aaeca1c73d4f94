#include "Game/InGame/enemies/bosses/b/EnemyBehaviour019.h"

#include "Game/InGame/enemies/base/PatternFire.h"
#include "Game/InGame/enemies/base/ShotUtil.h"
#include "Game/InGame/enemies/bosses/b/BossBFire.h"
#include "Game/InGame/projectiles/Bullet.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/reflection/TarnicMethodInfo.h"
#include "Scripting/VorlaEngine/objects/Transform.h"

namespace Game::InGame {

using VorlaEngine::Vector3;

void EnemyBehaviour019::Init(Ref<System::Object> owner)
{
    EnemyBehaviour::Init(owner);
    m_RightSide = m_OwnTransform->get_position().x >= m_EnemyTransform->get_position().x;
    m_BaseAngle = m_RightSide ? -45.0f : 45.0f;
    m_Turn = m_RightSide ? 14.0f : -14.0f;
    m_VolleyLimit = 59;
    m_SortMover = TarnicNewDelegate<Bullet::Mover, &EnemyBehaviour019::Sort>(this);
}

void EnemyBehaviour019::Begin(float elapsed, float delay)
{
    m_Busy = true;
    m_Timer = delay + BossBFire::kFirstWait;
    m_VolleyCount = 0;
    m_Angle = m_BaseAngle;
    m_Turn = m_RightSide ? 14.0f : -14.0f;
    if (elapsed > BossBFire::kMinimumStep)
        Update(elapsed);
}

void EnemyBehaviour019::Update(float dt)
{
    BossBFire::Countdown(m_Timer, dt, 0.16667f, BossBFire::kMinimumStep, m_Busy, [this](float advance) {
        m_Angle += m_Turn;
        AimAtAngle(false, true, m_Angle);
        if (CanFire())
            ShotUtil::FireFan(m_Enemy, 9, m_GunPortScreenPositions[0], m_GunPortDirections[0], 2, m_SortMover, 200, 0,
                              60, advance);
        if (++m_VolleyCount >= m_VolleyLimit)
            m_Busy = false;
        if (m_VolleyCount % 9 == 0)
            m_Turn = -m_Turn;
    });
}

void EnemyBehaviour019::Sort(Ref<Bullet> bullet, float)
{
    BossBFire::SortOnce(*bullet);
}

} // namespace Game::InGame

TARNIC_DEFINE_CLASS(Game::InGame::EnemyBehaviour019, "Game.InGame", "EnemyBehaviour019", [](TarnicClassBuilder& b) {
    using Game::InGame::EnemyBehaviour019;
    TarnicAddConstructor<EnemyBehaviour019>(b);
    b.Field("volleyLimit", &EnemyBehaviour019::m_VolleyLimit);
    b.Field("timer", &EnemyBehaviour019::m_Timer);
    b.Field("volleyCount", &EnemyBehaviour019::m_VolleyCount);
    b.Field("baseAngle", &EnemyBehaviour019::m_BaseAngle);
    b.Field("turn", &EnemyBehaviour019::m_Turn);
    b.Field("angle", &EnemyBehaviour019::m_Angle);
    b.Field("sortMover", &EnemyBehaviour019::m_SortMover, kTarnicFieldPrivate);
    b.Field("rightSide", &EnemyBehaviour019::m_RightSide);
    TARNIC_METHOD(b, EnemyBehaviour019, Sort);
})
