// Game.InGame.EnemyBehaviour071: one of boss E's spread-arm guns: 22 full rings of 31 (row 3,
// 340) 0.266672 s apart, each with one bullet straight up the screen from its gun port.
#pragma once

#include "Game/InGame/enemies/base/EnemyBehaviour.h"

namespace Game::InGame {

class EnemyBehaviour071 final : public EnemyBehaviour
{
    TARNIC_CLASS_WITH_CTORS(EnemyBehaviour071, EnemyBehaviour)

    EnemyBehaviour071() {}
    void Begin(float elapsed, float delay) override;
    void Stop() override { m_Busy = false; }
    void Update(float dt) override;

    float m_Timer;
    int32_t m_RingCount;

private:
    void FireRing(float advance);
};

} // namespace Game::InGame
