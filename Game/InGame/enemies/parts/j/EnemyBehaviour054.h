// Game.InGame.EnemyBehaviour054: the satellite's sweep: for `duration` seconds, every 0.033334
// s, two lines of 4 bullets (400 to 475) at right angles to an aim that sweeps from 6 to -348
// degrees with ease-in-out, the rows alternating between 25 and 17.
#pragma once

#include "Game/InGame/enemies/base/EnemyBehaviour.h"

namespace Game::InGame {

class EnemyBehaviour054 final : public EnemyBehaviour
{
    TARNIC_CLASS_WITH_CTORS(EnemyBehaviour054, EnemyBehaviour)

    EnemyBehaviour054() : m_Interval(0.033334f), m_Row(16) {}
    void Setup(bool altRow, float duration);
    void Begin(float elapsed, float delay) override;
    void Stop() override { m_Busy = false; }
    void Update(float dt) override;

    float m_Elapsed;
    float m_Duration;
    float m_Timer;
    float m_Interval;
    int32_t m_Row;

private:
    void FireVolley(float advance);
};

} // namespace Game::InGame
