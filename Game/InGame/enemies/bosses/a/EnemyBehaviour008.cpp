#include "Game/InGame/enemies/bosses/a/EnemyBehaviour008.h"

#include "Game/InGame/enemies/base/PatternFire.h"
#include "Game/InGame/enemies/base/ShotUtil.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/reflection/TarnicMethodInfo.h"

namespace Game::InGame {

EnemyBehaviour008::EnemyBehaviour008()
{
    m_FanCount = 1;
    m_Row = 16;
}

void EnemyBehaviour008::Init(Ref<System::Object> owner)
{
    EnemyBehaviour::Init(owner);
    m_Interval = 0.066668f;
}

void EnemyBehaviour008::AimDefault()
{
    EnemyBehaviour::AimDefault();
    m_Phase = 0;
    RefreshGunPorts(true, true);
}

void EnemyBehaviour008::Setup(int32_t count)
{
    m_FanCount = count;
    m_Row = 16;
}

void EnemyBehaviour008::Begin(float elapsed, float)
{
    if (IsOwnerDisabled())
        return;
    m_Busy = true;
    m_SpeedBonus = 0;
    m_Timer = 0;
    m_PhaseTime = 0;
    m_Phase = 1;
    m_VolleyCount = 0;
    AimAlongBody();
    if (elapsed > PatternFire::kMinimumStep)
        Update(elapsed);
}

void EnemyBehaviour008::Update(float dt)
{
    if (!m_Busy)
        return;
    if (m_Phase == 1) {
        TurnTowardPlayer(true, true, dt);
        m_PhaseTime += dt;
        if (m_PhaseTime < 0.5f)
            return;
        m_Timer = 0;
        m_Phase = 2;
        dt = m_PhaseTime - 0.5f;
    }
    if (m_Phase == 2) {
        // The timer keeps its overshoot, so every volley due within the frame fires.
        m_Timer -= dt;
        while (m_VolleyCount < kVolleys && m_Timer <= PatternFire::kMinimumStep) {
            Volley(-m_Timer);
            m_Timer += m_Interval;
        }
        if (m_VolleyCount >= kVolleys)
            m_Phase = 3;
    }
    if (m_Phase == 3) {
        m_Busy = false;
        m_Phase = 0;
    }
}

void EnemyBehaviour008::Volley(float advance)
{
    AimAt(false, true, m_AimDirection);
    if (CanFire())
        ShotUtil::FireFan(m_Enemy, m_Row, m_GunPortScreenPositions[0], m_GunPortDirections[0], m_FanCount, nullptr,
                          320 + m_SpeedBonus, 0, 25, advance);
    m_VolleyCount += 1;
    m_SpeedBonus += 60;
}

} // namespace Game::InGame

TARNIC_DEFINE_CLASS(Game::InGame::EnemyBehaviour008, "Game.InGame", "EnemyBehaviour008", [](TarnicClassBuilder& b) {
    using Game::InGame::EnemyBehaviour008;
    TarnicAddConstructor<EnemyBehaviour008>(b);
    b.Field("phase", &EnemyBehaviour008::m_Phase);
    b.Field("volleyCount", &EnemyBehaviour008::m_VolleyCount);
    b.Field("speedBonus", &EnemyBehaviour008::m_SpeedBonus);
    b.Field("interval", &EnemyBehaviour008::m_Interval);
    b.Field("timer", &EnemyBehaviour008::m_Timer);
    b.Field("phaseTime", &EnemyBehaviour008::m_PhaseTime);
    b.Field("fanCount", &EnemyBehaviour008::m_FanCount);
    b.Field("row", &EnemyBehaviour008::m_Row);
    TARNIC_METHOD(b, EnemyBehaviour008, Setup);
})
