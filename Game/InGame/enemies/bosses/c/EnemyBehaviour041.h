// Game.InGame.EnemyBehaviour041: set piece C's widening waves: four waves of four
// aimed fans 0.050000995 s apart, 320 to 470; wave w fans have w + 5 bullets (20 degrees apart),
// rows 23 and 9 by wave; 0.15000299 s between waves.
#pragma once

#include "Game/InGame/enemies/base/EnemyBehaviour.h"

namespace Game::InGame {

class EnemyBehaviour041 final : public EnemyBehaviour
{
    TARNIC_CLASS_WITH_CTORS(EnemyBehaviour041, EnemyBehaviour)

    EnemyBehaviour041();
    void Begin(float elapsed, float delay) override;
    void Stop() override { m_Busy = false; }
    void Update(float dt) override;

    int32_t m_WaveCount;
    float m_Timer;
    int32_t m_FanCount;
    float m_Speed;

private:
    void FireVolley(float advance);
};

} // namespace Game::InGame
