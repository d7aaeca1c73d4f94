// Game.InGame.EnemyBehaviour022: boss B's bouncing sweep: one bullet (row 24, 500)
// every 0.066668 s along an angle that sweeps from Setup's start to its end in 2 s, then
// bounces 120 degrees back and forth at 80 degrees per second; the fifth bounce ends it.
#pragma once

#include "Game/InGame/enemies/base/EnemyBehaviour.h"

namespace Game::InGame {

class EnemyBehaviour022 final : public EnemyBehaviour
{
    TARNIC_CLASS_WITH_CTORS(EnemyBehaviour022, EnemyBehaviour)

    EnemyBehaviour022() {}
    void Init(Ref<System::Object> owner) override;
    void Setup(float start, float end);
    void Begin(float elapsed, float delay) override;
    void Stop() override { m_Busy = false; }
    void Update(float dt) override;

    float m_Timer;
    int32_t m_BounceCount;
    float m_Angle;
    float m_SweepSpeed;
    float m_Limit;

private:
    void Sweep(float t);
};

} // namespace Game::InGame
