// Game.InGame.EnemyBehaviour064: the battery's ring bombs: every 2.5000498 s until Stop, one
// shootable projectile (row 15, 4500 hit points) from every gun port along the body's facing;
// each ramps up to 400 in 0.33334 s and then, while there is a player, bursts a ring of 26
// twin bullets (row 8, 160) about every 0.65 s, the first 0.016667 s after the ramp. Once
// StartSpin has run (until AimDefault), the body turns at 45 degrees a second.
#pragma once

#include "Game/InGame/enemies/base/EnemyBehaviour.h"

namespace Game::InGame {

class Shot;

class EnemyBehaviour064 final : public EnemyBehaviour
{
    TARNIC_CLASS_WITH_CTORS(EnemyBehaviour064, EnemyBehaviour)

    static constexpr int32_t kShotRow = 15;
    static constexpr int32_t kRingRow = 8;
    static constexpr int32_t kCue = 261;
    static constexpr float kRingStart = -173.07693f;
    static constexpr float kRingStep = 13.846154f;

    EnemyBehaviour064() {}
    void Init(Ref<System::Object> owner) override;
    void AimDefault() override;
    void Begin(float elapsed, float delay) override;
    void Stop() override { m_Busy = false; }
    void Update(float dt) override;
    void StartSpin() { m_Spinning = true; }
    void UpdateRingShot(Ref<Shot> shot, float dt);

    bool m_Spinning;
    float m_Interval;
    float m_Timer;
    float m_SpinAngle;
    Ref<System::Object> m_ShotMover;

private:
    void FireVolley(float advance);
};

} // namespace Game::InGame
