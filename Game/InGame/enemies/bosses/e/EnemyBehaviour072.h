// Game.InGame.EnemyBehaviour072: one of boss E's spread-arm guns: 26 full rings (row 3, 340)
// 0.266672 s apart, alternately 24 and 23 bullets, from an aim 30 degrees off straight down
// (toward -x unless `mirrored`).
#pragma once

#include "Game/InGame/enemies/base/EnemyBehaviour.h"

namespace Game::InGame {

class EnemyBehaviour072 final : public EnemyBehaviour
{
    TARNIC_CLASS_WITH_CTORS(EnemyBehaviour072, EnemyBehaviour)

    EnemyBehaviour072() {}
    void Begin(float elapsed, float delay) override;
    void Stop() override { m_Busy = false; }
    void Update(float dt) override;

    bool m_Mirrored;
    float m_Timer;
    int32_t m_RingCount;

private:
    void FireRing(float advance);
};

} // namespace Game::InGame
