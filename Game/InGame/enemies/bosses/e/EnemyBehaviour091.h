// Game.InGame.EnemyBehaviour091: boss E's cross fire turns (two instances, `mirrored`
// authored opposite): four cycles, in each of which one instance fires seven volleys of three
// arms of five bullets (row 16, 200) 0.10000199 s apart, each volley turned 2 degrees
// further, while the other fires five fans of 3 to 7 shootable projectiles (row 12, 300, 16
// degrees apart); the roles swap each cycle, with 1.8333699 s between cycles.
#pragma once

#include "Game/InGame/enemies/base/EnemyBehaviour.h"

namespace Game::InGame {

class EnemyBehaviour091 final : public EnemyBehaviour
{
    TARNIC_CLASS_WITH_CTORS(EnemyBehaviour091, EnemyBehaviour)
    EnemyBehaviour091() = default;

    static constexpr int32_t kBulletRow = 16;
    static constexpr int32_t kShotRow = 12;
    static constexpr float kInterval = 0.10000199f;
    static constexpr float kCyclePause = 1.8333699f;
    static constexpr int32_t kCycles = 4;

    void Begin(float elapsed, float delay) override;
    void Stop() override { m_Busy = false; }
    void Update(float dt) override;
    void FireVolleys(float dt);
    void FireFans(float dt);

    bool m_Mirrored;
    float m_VolleyTimer;
    int32_t m_CycleCount;
    int32_t m_VolleyCount;
    float m_FanTimer;
    int32_t m_FanCount;
};

} // namespace Game::InGame
