#include "Game/InGame/enemies/parts/e/EnemyBehaviour062.h"

#include <cmath>

#include "Game/InGame/enemies/base/PatternFire.h"
#include "Game/InGame/enemies/behaviours/LeadingCountdown.h"
#include "Game/InGame/projectiles/Shot.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/reflection/TarnicMethodInfo.h"
#include "Scripting/VorlaEngine/math/Random.h"

namespace Game::InGame {

using VorlaEngine::Vector3;

void EnemyBehaviour062::Init(Ref<System::Object> owner)
{
    EnemyBehaviour::Init(owner);
    m_BurstPause = 0.83334994f;
    m_Interval = 0.133336f;
}

void EnemyBehaviour062::Begin(float elapsed, float delay)
{
    m_Busy = true;
    m_Timer = delay + 0.016667f;
    RefreshGunPorts(false, true);
    m_Phase = VorlaEngine::Random::get_value() * 180;
    if (elapsed > LeadingCountdown::kThreshold)
        Update(elapsed);
}

void EnemyBehaviour062::Update(float dt)
{
    LeadingCountdown::Run(m_Timer, m_Interval, dt, m_Busy, [this](float advance) { FireVolley(advance); });
}

void EnemyBehaviour062::FireVolley(float advance)
{
    if (CanFire()) {
        const float degrees = m_Phase + 45.0f * static_cast<float>(m_VolleyCount);
        const float w = 28.0f * std::cos(degrees * static_cast<float>(M_PI) / 180.0f);
        const Vector3 gun = m_GunPortScreenPositions[0];
        float x = gun.x - w + VorlaEngine::Random::Range(-15.0f, 15.0f);
        for (int32_t k = 0; k < 3; ++k) {
            if (Shot* shot = PatternFire::TakeShot(Vector3(x, gun.y, gun.z)))
                shot->Init(m_Enemy, kRow, m_GunPortDirections[0], 360, 0, advance);
            x += w;
        }
    }
    if (++m_VolleyCount >= 5) {
        m_VolleyCount = 0;
        m_Timer += m_BurstPause;
        m_Phase = VorlaEngine::Random::get_value() * 180;
    }
}

} // namespace Game::InGame

TARNIC_DEFINE_CLASS(Game::InGame::EnemyBehaviour062, "Game.InGame", "EnemyBehaviour062", [](TarnicClassBuilder& b) {
    using Game::InGame::EnemyBehaviour062;
    TarnicAddConstructor<EnemyBehaviour062>(b);
    b.Field("burstPause", &EnemyBehaviour062::m_BurstPause);
    b.Field("timer", &EnemyBehaviour062::m_Timer);
    b.Field("interval", &EnemyBehaviour062::m_Interval);
    b.Field("volleyCount", &EnemyBehaviour062::m_VolleyCount);
    b.Field("phase", &EnemyBehaviour062::m_Phase);
})
