#include "Game/InGame/enemies/bosses/c/EnemyBehaviour042.h"

#include "Game/InGame/enemies/base/PatternFire.h"
#include "Game/InGame/enemies/base/ShotUtil.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/reflection/TarnicMethodInfo.h"

namespace Game::InGame {

using VorlaEngine::Vector3;

EnemyBehaviour042::EnemyBehaviour042()
{
    m_VolleyLimit = 7;
}

void EnemyBehaviour042::Init(Ref<System::Object> owner)
{
    EnemyBehaviour::Init(owner);
    m_Interval = 0.66668f;
}

void EnemyBehaviour042::Begin(float elapsed, float delay)
{
    m_Busy = true;
    m_VolleyCount = 0;
    m_Timer = delay + 0.016667f;
    if (elapsed > PatternFire::kMinimumStep)
        Update(elapsed);
}

void EnemyBehaviour042::Update(float dt)
{
    PatternFire::Countdown(m_Timer, dt, m_Busy, [this](float advance) {
        AimAtPlayer(false, true);
        if (CanFire()) {
            if (m_VolleyLimit == kSpecialVolleys)
                ShotUtil::FireSpecialFan(m_Enemy, 12, m_GunPortScreenPositions[0], m_GunPortDirections[0], 4, nullptr,
                                         350, 0, 15, advance);
            else
                ShotUtil::FireFan(m_Enemy, 11, m_GunPortScreenPositions[0], m_GunPortDirections[0], 5, nullptr, 350, 0,
                                  8, advance);
        }
        if (++m_VolleyCount >= m_VolleyLimit)
            m_Busy = false;
        return m_Interval;
    });
}

} // namespace Game::InGame

TARNIC_DEFINE_CLASS(Game::InGame::EnemyBehaviour042, "Game.InGame", "EnemyBehaviour042", [](TarnicClassBuilder& b) {
    using Game::InGame::EnemyBehaviour042;
    TarnicAddConstructor<EnemyBehaviour042>(b);
    b.Field("timer", &EnemyBehaviour042::m_Timer);
    b.Field("interval", &EnemyBehaviour042::m_Interval);
    b.Field("volleyCount", &EnemyBehaviour042::m_VolleyCount);
    b.Field("volleyLimit", &EnemyBehaviour042::m_VolleyLimit);
    TARNIC_METHOD(b, EnemyBehaviour042, Setup);
    TARNIC_METHOD(b, EnemyBehaviour042, SetNormalVariant);
})
