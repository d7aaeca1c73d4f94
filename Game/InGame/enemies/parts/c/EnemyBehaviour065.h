// Game.InGame.EnemyBehaviour065: the battery's spinning streams: every 2.5000498 s until Stop,
// one shootable projectile (row 15, 4500 hit points) from each of the first two gun ports that
// ramps up to 400 in 0.33334 s and then, every 0.066668 s for as long as it lives, fires twin
// bullets (row 3, 200) both ways along a direction that turns 11 degrees a step (clockwise
// from gun port 0, counter-clockwise from gun port 1). A prefab with more gun ports fires from
// the first two only (logged once).
#pragma once

#include "Game/InGame/enemies/base/EnemyBehaviour.h"

namespace Game::InGame {

class Shot;

class EnemyBehaviour065 final : public EnemyBehaviour
{
    TARNIC_CLASS_WITH_CTORS(EnemyBehaviour065, EnemyBehaviour)

    static constexpr int32_t kShotRow = 15;
    static constexpr int32_t kStreamRow = 3;
    static constexpr int32_t kCue = 261;

    EnemyBehaviour065();
    void Init(Ref<System::Object> owner) override;
    void Begin(float elapsed, float delay) override;
    void Stop() override { m_Busy = false; }
    void Update(float dt) override;
    void UpdateSpinShot(Ref<Shot> shot, float dt);

    float m_Interval;
    float m_Timer;
    VorlaEngine::Quaternion m_SpinBase;
    Ref<System::Object> m_ShotMover;
    bool m_ExtraPortsReported;

private:
    void FireVolley(float advance);
};

} // namespace Game::InGame
