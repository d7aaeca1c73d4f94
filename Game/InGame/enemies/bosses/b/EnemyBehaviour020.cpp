#include "Game/InGame/enemies/bosses/b/EnemyBehaviour020.h"

#include "Game/InGame/enemies/base/PatternFire.h"
#include "Game/InGame/enemies/bosses/b/BossBFire.h"
#include "Game/InGame/projectiles/Bullet.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/reflection/TarnicMethodInfo.h"
#include "Scripting/VorlaEngine/objects/Transform.h"

namespace Game::InGame {

using VorlaEngine::Vector3;

void EnemyBehaviour020::Init(Ref<System::Object> owner)
{
    EnemyBehaviour::Init(owner);
    const bool left = m_OwnTransform->get_position().x < m_EnemyTransform->get_position().x;
    m_Turn = left ? -10.0f : 10.0f;
    m_Spread = left ? 1.0f : -1.0f;
    m_BaseAngle = left ? -100.0f : 100.0f;
    m_VolleyLimit = 60;
}

void EnemyBehaviour020::Begin(float elapsed, float delay)
{
    m_Busy = true;
    m_Timer = delay + BossBFire::kFirstWait;
    m_VolleyCount = 0;
    m_Angle = m_BaseAngle;
    AimAtPlayer(false, true);
    if (elapsed > BossBFire::kMinimumStep)
        Update(elapsed);
}

void EnemyBehaviour020::Update(float dt)
{
    BossBFire::Countdown(m_Timer, dt, 0.16667f, BossBFire::kMinimumStep, m_Busy, [this](float advance) {
        m_Angle += m_Turn;
        if (++m_VolleyCount >= m_VolleyLimit)
            m_Busy = false;
        if (m_VolleyCount % 9 == 0)
            m_Turn = -m_Turn;
        AimAtAngle(false, true, m_Angle);
        if (!CanFire())
            return;
        const Vector3 gun = m_GunPortScreenPositions[0];
        const Vector3 d = m_GunPortDirections[0];
        const VorlaEngine::Quaternion turn = PatternFire::Turn(m_Spread);
        for (int32_t s = 0; s < 2; ++s) {
            const Vector3 along = s == 0 ? d : -d;
            Vector3 direction = PatternFire::Turned(-m_Spread, along);
            for (int32_t k = 0; k < 3; ++k, direction = turn * direction) {
                Bullet* bullet = PatternFire::TakeBullet(gun + along * 16);
                if (bullet != nullptr)
                    bullet->Init(m_Enemy, 6, direction, true, true, 320 + 15.0f * k, 0, advance);
            }
        }
    });
}

} // namespace Game::InGame

TARNIC_DEFINE_CLASS(Game::InGame::EnemyBehaviour020, "Game.InGame", "EnemyBehaviour020", [](TarnicClassBuilder& b) {
    using Game::InGame::EnemyBehaviour020;
    TarnicAddConstructor<EnemyBehaviour020>(b);
    b.Field("volleyLimit", &EnemyBehaviour020::m_VolleyLimit);
    b.Field("timer", &EnemyBehaviour020::m_Timer);
    b.Field("volleyCount", &EnemyBehaviour020::m_VolleyCount);
    b.Field("turn", &EnemyBehaviour020::m_Turn);
    b.Field("spread", &EnemyBehaviour020::m_Spread);
    b.Field("baseAngle", &EnemyBehaviour020::m_BaseAngle);
    b.Field("angle", &EnemyBehaviour020::m_Angle);
})
