// Game.InGame.EnemyBehaviour021: boss B's ring series: three series of twelve shots
// 0.16667 s apart at the player, alternating a ring of 17 bullets (row 17) and a ring of 16
// shootable orbs (row 13, 2500 hit points); 0.50000995 s between series. The delay is ignored.
#pragma once

#include "Game/InGame/enemies/base/EnemyBehaviour.h"

namespace Game::InGame {

class EnemyBehaviour021 final : public EnemyBehaviour
{
    TARNIC_CLASS_WITH_CTORS(EnemyBehaviour021, EnemyBehaviour)

    static constexpr float kInterval = 0.16667f;

    EnemyBehaviour021() {}
    void Begin(float elapsed, float delay) override;
    void Stop() override { m_Busy = false; }
    void Update(float dt) override;

    int32_t m_ShotCount;
    float m_Accumulator;
    int32_t m_SeriesCount;

private:
    void Volley(float advance);
};

} // namespace Game::InGame
