// Game.InGame.EnemyBehaviour089: boss E's claw sweep rain: sixteen bursts of three volleys
// straight down the screen, 0.10000199 s between volleys and 0.46667597 s between bursts. A
// volley is five groups 22 degrees apart, one bullet per gun port (row 2, 300), each port 5
// degrees further; `mirrored` (authored) starts the groups at -60 instead of -28 and fans the
// ports the other way.
#pragma once

#include "Game/InGame/enemies/base/EnemyBehaviour.h"

namespace Game::InGame {

class EnemyBehaviour089 final : public EnemyBehaviour
{
    TARNIC_CLASS_WITH_CTORS(EnemyBehaviour089, EnemyBehaviour)
    EnemyBehaviour089() = default;

    static constexpr int32_t kRow = 2;
    static constexpr float kSpeed = 300.0f;
    static constexpr float kInterval = 0.10000199f;
    static constexpr float kBurstPause = 0.46667597f;
    static constexpr int32_t kUpperLayer = 1256348835;

    void Begin(float elapsed, float delay) override;
    void Stop() override { m_Busy = false; }
    void Update(float dt) override;
    void FireVolley(float advance);

    bool m_Mirrored;
    float m_Timer;
    int32_t m_BurstCount;
    int32_t m_VolleyCount;
};

} // namespace Game::InGame
