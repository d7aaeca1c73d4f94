#include "Game/InGame/enemies/bosses/b/EnemyBehaviour009.h"

#include "Game/InGame/enemies/base/PatternFire.h"
#include "Game/InGame/enemies/base/ShotUtil.h"
#include "Game/InGame/enemies/bosses/b/BossBFire.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/reflection/TarnicMethodInfo.h"

namespace Game::InGame {

using VorlaEngine::Vector3;

EnemyBehaviour009::EnemyBehaviour009()
{
    m_Turn = 2;
    m_Row = 9;
}

void EnemyBehaviour009::AimDefault()
{
    EnemyBehaviour::AimDefault();
    AimAtAngle(true, false, 0);
}

void EnemyBehaviour009::Setup(int32_t volleys, bool clockwise, bool firstRow)
{
    m_VolleyLimit = volleys;
    m_Turn = clockwise ? 2.0f : -2.0f;
    m_Row = firstRow ? 9 : 8;
}

void EnemyBehaviour009::Begin(float elapsed, float delay)
{
    m_Busy = true;
    m_VolleyCount = 0;
    m_Timer = delay + BossBFire::kFirstWait;
    m_Speed = 380;
    AimAtPlayer(false, true);
    if (elapsed > BossBFire::kMinimumStep)
        Update(elapsed);
}

void EnemyBehaviour009::Update(float dt)
{
    BossBFire::Countdown(m_Timer, dt, kInterval, BossBFire::kMinimumStep, m_Busy,
                         [this](float advance) { Volley(advance); });
}

void EnemyBehaviour009::Volley(float advance)
{
    RotateAimBy(false, true, m_Turn);
    if (CanFire())
        ShotUtil::FireFan(m_Enemy, m_Row, m_GunPortScreenPositions[0], m_GunPortDirections[0], 10, nullptr, m_Speed, 0,
                          36, advance);
    m_Speed += 40;
    if (++m_VolleyCount >= m_VolleyLimit)
        m_Busy = false;
}

} // namespace Game::InGame

TARNIC_DEFINE_CLASS(Game::InGame::EnemyBehaviour009, "Game.InGame", "EnemyBehaviour009", [](TarnicClassBuilder& b) {
    using Game::InGame::EnemyBehaviour009;
    TarnicAddConstructor<EnemyBehaviour009>(b);
    b.Field("volleyCount", &EnemyBehaviour009::m_VolleyCount);
    b.Field("volleyLimit", &EnemyBehaviour009::m_VolleyLimit);
    b.Field("speed", &EnemyBehaviour009::m_Speed);
    b.Field("timer", &EnemyBehaviour009::m_Timer);
    b.Field("turn", &EnemyBehaviour009::m_Turn);
    b.Field("row", &EnemyBehaviour009::m_Row);
    TARNIC_METHOD(b, EnemyBehaviour009, Setup);
})
