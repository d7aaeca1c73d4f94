// Game.InGame.EnemyBehaviour092: boss E's twin-lance cross gun: two cycles of three bursts of
// twelve eight-way crosses (row 24, 350 falling 15 a volley), one a frame, turning 4 degrees a
// volley and 45 more every other burst; every third volley adds a ring of 13 (row 3, 200).
// 0.33334 s between bursts, 2.2556002 s between cycles. Its bullets are removed at the side
// edges once they have been inside the field.
#pragma once

#include "Game/InGame/enemies/base/EnemyBehaviour.h"

namespace Game::InGame {

class Bullet;

class EnemyBehaviour092 final : public EnemyBehaviour
{
    TARNIC_CLASS_WITH_CTORS(EnemyBehaviour092, EnemyBehaviour)

    static constexpr int32_t kSortingLayer = 0x4AE25CA3;

    EnemyBehaviour092() {}
    void Init(Ref<System::Object> owner) override;
    void Begin(float elapsed, float delay) override;
    void Stop() override { m_Busy = false; }
    void Update(float dt) override;
    void RemoveAtEdge(Ref<Bullet> bullet, float dt);

    float m_Timer;
    int32_t m_VolleyCount;
    int32_t m_CycleCount;
    int32_t m_BurstCount;
    Ref<System::Object> m_EdgeMover;

private:
    void FireVolley(float advance);
};

} // namespace Game::InGame
