// Game.InGame.EnemyBehaviour070: one of boss E's spread-arm guns: two bursts of two full rings
// of 32 (row 23, 180), the first leaving the player between two bullets, the second, 0.133336 s
// later, turned half a step onto the aim; 2.0000398 s between bursts.
#pragma once

#include "Game/InGame/enemies/base/EnemyBehaviour.h"

namespace Game::InGame {

class EnemyBehaviour070 final : public EnemyBehaviour
{
    TARNIC_CLASS_WITH_CTORS(EnemyBehaviour070, EnemyBehaviour)

    EnemyBehaviour070() {}
    void Begin(float elapsed, float delay) override;
    void Stop() override { m_Busy = false; }
    void Update(float dt) override;

    float m_Timer;
    int32_t m_BurstCount;
    int32_t m_RingCount;

private:
    void FireRing(float advance);
};

} // namespace Game::InGame
