#include "Game/InGame/enemies/bosses/b/EnemyBehaviour027.h"

#include "Game/InGame/enemies/base/PatternFire.h"
#include "Game/InGame/enemies/base/ShotUtil.h"
#include "Game/InGame/enemies/bosses/b/BossBFire.h"
#include "Game/framework/math/MathUtil.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/reflection/TarnicMethodInfo.h"

namespace Game::InGame {

using VorlaEngine::Vector3;

EnemyBehaviour027::EnemyBehaviour027()
{
    m_VolleyLimit = 3;
    m_Row = 25;
}

void EnemyBehaviour027::Init(Ref<System::Object> owner)
{
    EnemyBehaviour::Init(owner);
    m_TurnRate = 20;
}

void EnemyBehaviour027::Setup(bool first)
{
    m_VolleyLimit = first ? 3 : 4;
    m_TurnRate = first ? 20.0f : -20.0f;
    m_Row = first ? 25 : 16;
}

void EnemyBehaviour027::Begin(float elapsed, float delay)
{
    m_Busy = true;
    m_Timer = delay + BossBFire::kFirstWait;
    m_VolleyIndex = 0;
    m_ShotCount = 0;
    const float angle = MathUtil::AngleBetween(m_FrontDirection, m_AimDirection);
    m_Angle = m_AimDirection.x > 0 ? -angle : angle;
    if (elapsed > BossBFire::kMinimumStep)
        Update(elapsed);
}

void EnemyBehaviour027::Update(float dt)
{
    while (m_Busy) {
        m_Timer -= dt;
        if (m_Timer > BossBFire::kMinimumStep) {
            // The body sweeps between the shots of the firing volleys.
            if (m_ShotCount >= 1 && m_VolleyIndex % 2 == 0) {
                m_Angle += dt * m_TurnRate;
                AimAtAngle(true, false, m_Angle);
            }
            return;
        }
        const float advance = -m_Timer;
        m_Angle += (dt + m_Timer) * m_TurnRate;
        AimAtAngle(true, false, m_Angle);
        m_Timer = 0.050000995f;
        Volley(advance);
        if (!(advance > BossBFire::kMinimumStep))
            return;
        dt = advance;
    }
}

void EnemyBehaviour027::Volley(float advance)
{
    // Odd volleys are silent: the body turns back without firing.
    if (m_VolleyIndex % 2 == 0 && CanFire())
        ShotUtil::FireFan(m_Enemy, m_Row, m_GunPortScreenPositions[0], m_GunPortDirections[0], 11, nullptr, 380, 0, 12,
                          advance);
    if (++m_ShotCount >= kShots) {
        m_Timer += 0.11666899f;
        m_TurnRate = -m_TurnRate;
        m_ShotCount = 0;
        if (++m_VolleyIndex >= m_VolleyLimit)
            m_Busy = false;
    }
}

} // namespace Game::InGame

TARNIC_DEFINE_CLASS(Game::InGame::EnemyBehaviour027, "Game.InGame", "EnemyBehaviour027", [](TarnicClassBuilder& b) {
    using Game::InGame::EnemyBehaviour027;
    TarnicAddConstructor<EnemyBehaviour027>(b);
    b.Field("volleyLimit", &EnemyBehaviour027::m_VolleyLimit);
    b.Field("volleyIndex", &EnemyBehaviour027::m_VolleyIndex);
    b.Field("shotCount", &EnemyBehaviour027::m_ShotCount);
    b.Field("timer", &EnemyBehaviour027::m_Timer);
    b.Field("turnRate", &EnemyBehaviour027::m_TurnRate);
    b.Field("angle", &EnemyBehaviour027::m_Angle);
    b.Field("row", &EnemyBehaviour027::m_Row);
    TARNIC_METHOD(b, EnemyBehaviour027, Setup);
})
