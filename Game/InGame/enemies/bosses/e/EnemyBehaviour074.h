// Game.InGame.EnemyBehaviour074: one of boss E's spread-arm guns: 22 fans of 13 (row 2, 340,
// 6 degrees apart) 0.30000597 s apart, aimed 60 degrees off straight down (toward +x when
// `mirrored`).
#pragma once

#include "Game/InGame/enemies/base/EnemyBehaviour.h"

namespace Game::InGame {

class EnemyBehaviour074 final : public EnemyBehaviour
{
    TARNIC_CLASS_WITH_CTORS(EnemyBehaviour074, EnemyBehaviour)

    EnemyBehaviour074() {}
    void Begin(float elapsed, float delay) override;
    void Stop() override { m_Busy = false; }
    void Update(float dt) override;

    bool m_Mirrored;
    float m_Timer;
    int32_t m_VolleyCount;

private:
    void FireVolley(float advance);
};

} // namespace Game::InGame
