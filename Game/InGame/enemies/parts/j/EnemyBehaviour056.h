// Game.InGame.EnemyBehaviour056: the satellite's string: until Stop, every 0.66668 s a line of
// 8 bullets (row 3, 250 to 390) straight down the screen.
#pragma once

#include "Game/InGame/enemies/base/EnemyBehaviour.h"

namespace Game::InGame {

class EnemyBehaviour056 final : public EnemyBehaviour
{
    TARNIC_CLASS_WITH_CTORS(EnemyBehaviour056, EnemyBehaviour)

    EnemyBehaviour056() : m_Interval(0.66668f) {}
    void Begin(float elapsed, float delay) override;
    void Stop() override { m_Busy = false; }
    void Update(float dt) override;

    float m_Timer;
    float m_Interval;
};

} // namespace Game::InGame
