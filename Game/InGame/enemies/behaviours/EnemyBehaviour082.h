// Game.InGame.EnemyBehaviour082: a line burst gun begun at its enemy's fire interval: four
// bursts of five lines of eight bullets (440 down to 230, so each line spreads as it flies),
// the lines of a burst sweeping from 10 to -50 degrees off straight down (the other side when
// `mirrored`), 0.10000199 s apart, 1.2500249 s between bursts; then it is idle until begun
// again. An exhausted pool ends the line being fired.
#pragma once

#include "Game/InGame/enemies/base/EnemyBehaviour.h"

namespace Game::InGame {

class EnemyBehaviour082 final : public EnemyBehaviour
{
    TARNIC_CLASS_WITH_CTORS(EnemyBehaviour082, EnemyBehaviour)

    static constexpr int32_t kRow = 8;
    static constexpr float kLineInterval = 0.10000199f;
    static constexpr float kBurstInterval = 1.2500249f;

    EnemyBehaviour082() {}
    void Begin(float elapsed, float delay) override;
    void Stop() override { m_Busy = false; }
    void Update(float dt) override;
    void FireVolley(float advance);

    bool m_Mirrored; // authored
    float m_Timer;
    int32_t m_BurstCount;
    int32_t m_VolleyCount;
};

} // namespace Game::InGame
