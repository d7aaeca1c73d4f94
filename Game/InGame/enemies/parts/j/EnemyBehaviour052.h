// Game.InGame.EnemyBehaviour052: the satellite's formations: until Stop, every 0.20000398 s two
// formations of 5 bullets (row 25, 380), one down the screen and one turned 90 degrees toward
// the side the satellite started on; the gun takes a fresh player aim every 5th volley.
#pragma once

#include "Game/InGame/enemies/base/EnemyBehaviour.h"

namespace Game::InGame {

class EnemyBehaviour052 final : public EnemyBehaviour
{
    TARNIC_CLASS_WITH_CTORS(EnemyBehaviour052, EnemyBehaviour)

    EnemyBehaviour052() {}
    void Begin(float elapsed, float delay) override;
    void Stop() override { m_Busy = false; }
    void Update(float dt) override;

    float m_Timer;
    int32_t m_CycleCount;
    bool m_RightSide;

private:
    void FireVolley(float advance);
};

} // namespace Game::InGame
