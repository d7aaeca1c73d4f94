// Game.InGame.EnemyBehaviour033: enemy G's dropping orbs: three volleys of three shootable
// orbs 0.75 s apart, then a 3 s pause, until Stop. Each orb drops a slow bullet across its
// path at once and then every 0.583345 s (the orb's own mover, also after the attack ends).
#pragma once

#include "Game/InGame/enemies/base/EnemyBehaviour.h"

namespace Game::InGame {

class Shot;

class EnemyBehaviour033 final : public EnemyBehaviour
{
    TARNIC_CLASS_WITH_CTORS(EnemyBehaviour033, EnemyBehaviour)

    static constexpr int32_t kOrbRow = 14;
    static constexpr int32_t kDropRow = 2;
    static constexpr int32_t kOrbHitPoints = 2000;
    static constexpr float kDropInterval = 0.583345f;

    EnemyBehaviour033() {}
    void Init(Ref<System::Object> owner) override;
    void Aim(float angle) { AimAtAngle(false, true, angle); }
    void Begin(float elapsed, float delay) override;
    void Stop() override { m_Busy = false; }
    void Update(float dt) override;
    void DropBullet(Ref<Shot> orb, float dt);

    float m_Timer;
    int32_t m_VolleyCount;
    Ref<System::Object> m_DropMover;

private:
    float Volley(float advance);
};

} // namespace Game::InGame
