// Game.InGame.EnemyBehaviour098: boss G's spinning three-way shot: every 0.066668 s until
// Stop, one bullet per gun port (row 25, 200), the ports' directions 120 degrees apart about
// the body's backward axis, the whole pattern spinning at 135 degrees per second. The spin
// angle carries over between attacks.
#pragma once

#include "Game/InGame/enemies/base/EnemyBehaviour.h"

namespace Game::InGame {

class EnemyBehaviour098 final : public EnemyBehaviour
{
    TARNIC_CLASS_WITH_CTORS(EnemyBehaviour098, EnemyBehaviour)
    EnemyBehaviour098() {}

    static constexpr int32_t kRow = 25;
    static constexpr float kSpeed = 200.0f;
    static constexpr float kSpin = -135.0f;
    static constexpr float kPortTurn = 120.0f;

    void Init(Ref<System::Object> owner) override;
    void Begin(float elapsed, float delay) override;
    void Stop() override { m_Busy = false; }
    void Update(float dt) override;
    void FireVolley(float advance);

    float m_Accumulator;
    float m_Interval;
    float m_Angle;
};

} // namespace Game::InGame
