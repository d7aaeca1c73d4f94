// Game.InGame.EnemyBehaviour087: boss E's claw sweep fans: two bursts of ten fans of
// shootable projectiles (row 14, 280) aimed at the player, the n-th fan of a burst n + 7 wide
// and 12 degrees apart, 0.10000199 s between fans and 3.3333998 s between bursts.
#pragma once

#include "Game/InGame/enemies/base/EnemyBehaviour.h"

namespace Game::InGame {

class EnemyBehaviour087 final : public EnemyBehaviour
{
    TARNIC_CLASS_WITH_CTORS(EnemyBehaviour087, EnemyBehaviour)
    EnemyBehaviour087() = default;

    static constexpr int32_t kRow = 14;
    static constexpr float kSpeed = 280.0f;
    static constexpr float kFanTurn = 12.0f;
    static constexpr float kInterval = 0.10000199f;
    static constexpr float kBurstPause = 3.3333998f;
    static constexpr int32_t kVolleys = 10;
    static constexpr int32_t kBursts = 2;

    void Begin(float elapsed, float delay) override;
    void Stop() override { m_Busy = false; }
    void Update(float dt) override;
    void FireVolley(float advance);

    float m_Timer;
    int32_t m_BurstCount;
    int32_t m_VolleyCount;
};

} // namespace Game::InGame
