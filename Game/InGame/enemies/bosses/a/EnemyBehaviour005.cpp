#include "Game/InGame/enemies/bosses/a/EnemyBehaviour005.h"

#include "Game/InGame/enemies/base/PatternFire.h"
#include "Game/InGame/enemies/base/ShotUtil.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/reflection/TarnicMethodInfo.h"
#include "Scripting/VorlaEngine/math/Random.h"

namespace Game::InGame {

void EnemyBehaviour005::Init(Ref<System::Object> owner)
{
    EnemyBehaviour::Init(owner);
    SetFanStep(25);
}

void EnemyBehaviour005::Begin(float elapsed, float)
{
    if (IsOwnerDisabled())
        return;
    m_Busy = true;
    m_Phase = 1;
    m_PhaseTime = 0;
    m_VolleyCount = 0;
    m_Timer = 0;
    if (elapsed > PatternFire::kMinimumStep)
        Update(elapsed);
}

void EnemyBehaviour005::Update(float dt)
{
    while (m_Busy) {
        if (m_Phase == 1) {
            m_PhaseTime += dt;
            if (m_PhaseTime < kWait)
                return;
            m_Phase = 2;
            dt = m_PhaseTime - kWait;
            continue;
        }
        if (m_Phase == 2) {
            m_Timer -= dt;
            if (m_Timer > PatternFire::kMinimumStep)
                return;
            SetFanStep(25 + VorlaEngine::Random::Range(-20.0f, 20.0f));
            AimAt(false, true, m_AimDirection);
            const float advance = -m_Timer;
            m_Timer = kInterval;
            for (int32_t i = 0; CanFire() && i < m_GunPortCount; ++i)
                ShotUtil::FireOne(m_Enemy, kRow, m_GunPortScreenPositions[i], m_GunPortDirections[i], nullptr, 250, 0,
                                  advance);
            if (++m_VolleyCount >= kVolleys) {
                m_PhaseTime = 0;
                m_Phase = 3;
            }
            if (!(advance > PatternFire::kMinimumStep))
                return;
            dt = advance;
            continue;
        }
        m_PhaseTime += dt;
        if (m_PhaseTime >= kWait) {
            m_Busy = false;
            m_Phase = 0;
        }
        return;
    }
}

} // namespace Game::InGame

TARNIC_DEFINE_CLASS(Game::InGame::EnemyBehaviour005, "Game.InGame", "EnemyBehaviour005", [](TarnicClassBuilder& b) {
    using Game::InGame::EnemyBehaviour005;
    TarnicAddConstructor<EnemyBehaviour005>(b);
    b.Field("phase", &EnemyBehaviour005::m_Phase);
    b.Field("phaseTime", &EnemyBehaviour005::m_PhaseTime);
    b.Field("volleyCount", &EnemyBehaviour005::m_VolleyCount);
    b.Field("timer", &EnemyBehaviour005::m_Timer);
})
