#include "Game/InGame/enemies/bosses/c/EnemyBehaviour043.h"

#include "Game/InGame/enemies/base/PatternFire.h"
#include "Game/InGame/enemies/base/ShotUtil.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/reflection/TarnicMethodInfo.h"
#include "Scripting/VorlaEngine/math/Random.h"

namespace Game::InGame {

using VorlaEngine::Vector3;

void EnemyBehaviour043::Begin(float elapsed, float delay)
{
    m_Busy = true;
    m_VolleyIndex = 0;
    m_Timer = delay + 0.016667f;
    m_TurnSmoothTime = 0.4f;
    if (elapsed > PatternFire::kMinimumStep)
        Update(elapsed);
}

void EnemyBehaviour043::Update(float dt)
{
    PatternFire::Countdown(m_Timer, dt, m_Busy, [this](float advance) {
        FireVolley(advance);
        if (++m_VolleyIndex >= 3)
            m_Busy = false;
        return 1.5000299f;
    });
}

void EnemyBehaviour043::FireVolley(float advance)
{
    const int32_t k = m_VolleyIndex;
    AimAtPlayer(false, true);
    if (!CanFire())
        return;
    const Vector3 a(m_AimDirection.x, m_AimDirection.z, 0);
    for (int32_t r = 0; r < kRowsPerVolley[k]; ++r) {
        // Rows centred on the gun port, 6 apart; row 0 the lowest and slowest.
        Vector3 p = m_GunPortScreenPositions[0];
        p.x -= static_cast<float>(kBulletsPerRow[k] - 1) * 3;
        p.y -= static_cast<float>((kRowsPerVolley[k] - 1) / 2 - r) * 6;
        for (int32_t i = 0; i < kBulletsPerRow[k]; ++i) {
            const float extra = VorlaEngine::Random::Range(0.0f, kExtraSpeedMax[k]);
            const float t = VorlaEngine::Random::Range(-kSpreadHalfAngle[k], kSpreadHalfAngle[k]);
            Vector3 d = PatternFire::Turned(t, a);
            ShotUtil::FireOne(m_Enemy, 3, p, d, nullptr,
                              kBaseSpeed[k] + kRowSpeedStep[k] * static_cast<float>(r) + extra, 0, advance);
            p.x += 6;
        }
    }
    PatternFire::PlayCue(93);
}

} // namespace Game::InGame

TARNIC_DEFINE_CLASS(Game::InGame::EnemyBehaviour043, "Game.InGame", "EnemyBehaviour043", [](TarnicClassBuilder& b) {
    using Game::InGame::EnemyBehaviour043;
    TarnicAddConstructor<EnemyBehaviour043>(b);
    b.Field("volleyIndex", &EnemyBehaviour043::m_VolleyIndex);
    b.Field("timer", &EnemyBehaviour043::m_Timer);
})
