// Game.InGame.EnemyBehaviour097: boss G's heavy shots: two volleys 1.0000199 s apart (the
// first after the delay and one interval), one shootable projectile per gun port (row 12,
// 400, 3500 hit points, slowing on hit) with its sound. The body keeps turning toward the
// player every frame, between attacks too; while the owner part is silenced it neither
// turns nor fires, but a silenced volley still counts.
#pragma once

#include "Game/InGame/enemies/base/EnemyBehaviour.h"

namespace Game::InGame {

class EnemyBehaviour097 final : public EnemyBehaviour
{
    TARNIC_CLASS_WITH_CTORS(EnemyBehaviour097, EnemyBehaviour)
    EnemyBehaviour097() {}

    static constexpr int32_t kRow = 12;
    static constexpr int32_t kVolleys = 2;
    static constexpr int32_t kHitPoints = 3500;
    static constexpr float kSpeed = 400.0f;

    void Init(Ref<System::Object> owner) override;
    void Begin(float elapsed, float delay) override;
    void Stop() override { m_Busy = false; }
    void Update(float dt) override;
    void FireVolley(float advance);

    int32_t m_VolleyCount;
    float m_Accumulator;
    float m_Interval;
};

} // namespace Game::InGame
