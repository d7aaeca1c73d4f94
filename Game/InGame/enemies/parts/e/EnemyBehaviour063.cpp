#include "Game/InGame/enemies/parts/e/EnemyBehaviour063.h"

#include "Game/InGame/enemies/base/PatternFire.h"
#include "Game/InGame/enemies/behaviours/LeadingCountdown.h"
#include "Game/InGame/player/PlayerManager.h"
#include "Game/InGame/projectiles/Bullet.h"
#include "Game/InGame/system/InGameSystem.h"
#include "Game/framework/math/MathUtil.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/reflection/TarnicMethodInfo.h"
#include "Scripting/VorlaEngine/math/Random.h"

namespace Game::InGame {

using VorlaEngine::Vector3;

void EnemyBehaviour063::Init(Ref<System::Object> owner)
{
    EnemyBehaviour::Init(owner);
    m_Interval = 1.5000299f;
}

void EnemyBehaviour063::Begin(float elapsed, float delay)
{
    m_Busy = true;
    m_Timer = delay + 0.016667f;
    if (elapsed > LeadingCountdown::kThreshold)
        Update(elapsed);
}

void EnemyBehaviour063::Update(float dt)
{
    LeadingCountdown::Run(m_Timer, m_Interval, dt, m_Busy, [this](float advance) { FireVolley(advance); });
}

void EnemyBehaviour063::FireVolley(float advance)
{
    AimAtPlayer(false, true);
    if (!CanFire())
        return;
    const int32_t k = VorlaEngine::Random::Range(0, m_GunPortCount);
    for (int32_t i = 0; i < m_GunPortCount; ++i) {
        const Vector3 at = m_GunPortScreenPositions[i];
        Vector3 d = PatternFire::Turned(
            -20, PatternFire::Turned(VorlaEngine::Random::Range(-15.0f, 15.0f), m_GunPortDirections[i]));
        for (int32_t n = 0; n < 2; ++n) {
            if (Bullet* bullet = PatternFire::TakeBullet(at))
                bullet->Init(m_Enemy, kRow, d, true, true, 140, 0, advance);
            d = PatternFire::Turned(40, d);
        }
        Ref<PlayerManager> players = InGameSystem::GetStatics().playerManager;
        Vector3 p;
        if (i != k || !m_AimedExtra || !players || !players->TryGetPlayerScrolledPosition(0, p, true))
            continue;
        Vector3 toward;
        MathUtil::DirectionTo(at, p, toward);
        if (Bullet* bullet = PatternFire::TakeBullet(at))
            bullet->Init(m_Enemy, kRow, toward, true, true, 140, 0, advance);
    }
}

} // namespace Game::InGame

TARNIC_DEFINE_CLASS(Game::InGame::EnemyBehaviour063, "Game.InGame", "EnemyBehaviour063", [](TarnicClassBuilder& b) {
    using Game::InGame::EnemyBehaviour063;
    TarnicAddConstructor<EnemyBehaviour063>(b);
    b.Field("aimedExtra", &EnemyBehaviour063::m_AimedExtra);
    b.Field("timer", &EnemyBehaviour063::m_Timer);
    b.Field("interval", &EnemyBehaviour063::m_Interval);
})
