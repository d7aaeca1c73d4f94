#include "Game/InGame/enemies/bosses/g/EnemyBehaviour097.h"

#include "Game/InGame/enemies/base/PatternFire.h"
#include "Game/InGame/enemies/base/ShotUtil.h"
#include "Game/InGame/enemies/bosses/g/BossGFire.h"
#include "Game/InGame/projectiles/Shot.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/reflection/TarnicMethodInfo.h"

namespace Game::InGame {

void EnemyBehaviour097::Init(Ref<System::Object> owner)
{
    EnemyBehaviour::Init(owner);
    m_Interval = 1.0000199f;
}

void EnemyBehaviour097::Begin(float elapsed, float delay)
{
    m_Busy = true;
    m_VolleyCount = 0;
    m_Accumulator = -delay;
    if (elapsed > PatternFire::kMinimumStep)
        Update(elapsed);
}

void EnemyBehaviour097::Update(float dt)
{
    // The turn runs every frame, busy or not; each volley due within the frame turns again
    // over the time left after it.
    for (;;) {
        if (!BossGFire::IsSilenced(m_OwnerPart))
            TurnTowardPlayer(true, true, dt);
        if (!m_Busy)
            return;
        m_Accumulator += dt;
        if (m_Accumulator < m_Interval)
            return;
        const float leftover = m_Accumulator - m_Interval;
        m_Accumulator = 0;
        FireVolley(leftover);
        if (!(leftover > PatternFire::kMinimumStep))
            return;
        dt = leftover;
    }
}

void EnemyBehaviour097::FireVolley(float advance)
{
    if (!BossGFire::IsSilenced(m_OwnerPart) && m_GunPortScreenPositions) {
        const int32_t ports = m_GunPortCount < m_GunPortScreenPositions->GetLength()
                                  ? m_GunPortCount
                                  : m_GunPortScreenPositions->GetLength();
        for (int32_t i = 0; i < ports; ++i) {
            Shot* shot = PatternFire::TakeShot(m_GunPortScreenPositions[i]);
            if (shot == nullptr)
                continue;
            shot->SetValue(kHitPoints, true);
            if (shot->Init(m_Enemy, kRow, m_GunPortDirections[i], kSpeed, 0, advance))
                PatternFire::PlayCue(ShotUtil::kSpecialSoundCue);
        }
    }
    if (++m_VolleyCount >= kVolleys)
        m_Busy = false;
}

} // namespace Game::InGame

TARNIC_DEFINE_CLASS(Game::InGame::EnemyBehaviour097, "Game.InGame", "EnemyBehaviour097", [](TarnicClassBuilder& b) {
    using Game::InGame::EnemyBehaviour097;
    TarnicAddConstructor<EnemyBehaviour097>(b);
    b.Field("volleyCount", &EnemyBehaviour097::m_VolleyCount);
    b.Field("accumulator", &EnemyBehaviour097::m_Accumulator);
    b.Field("interval", &EnemyBehaviour097::m_Interval);
})
