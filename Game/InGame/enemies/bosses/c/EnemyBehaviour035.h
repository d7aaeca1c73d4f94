// Game.InGame.EnemyBehaviour035: set piece B's drifting rings: rings of 7 bullets
// (row 22, 300) every 0.066668 s in volleys of 6 rings turning +3 degrees a ring and 8 turning
// -3 (reversed when begun with a delay), 1.5000299 s apart. Each ring bullet drifts across the
// screen as it slows, fires a 3-way burst at the player as it stops, and reverses as row 8 at
// -300 (-350 for odd rings). Until Stop.
#pragma once

#include "Game/InGame/enemies/base/EnemyBehaviour.h"

namespace Game::InGame {

class Bullet;

class EnemyBehaviour035 final : public EnemyBehaviour
{
    TARNIC_CLASS_WITH_CTORS(EnemyBehaviour035, EnemyBehaviour)

    static constexpr float kInterval = 0.066668f;
    static constexpr float kVolleyPause = 1.5000299f;
    static constexpr int32_t kRingLayer = 1256348835;
    static constexpr int32_t kRingsPerVolley[2] = {6, 8};
    static constexpr float kRingTurn[2] = {3.0f, -3.0f};
    static constexpr float kRingSpacing = 51.42857f;
    static constexpr float kPi = 3.1415927f;

    EnemyBehaviour035();
    void Init(Ref<System::Object> owner) override;
    void Begin(float elapsed, float delay) override;
    void Stop() override { m_Busy = false; }
    void Update(float dt) override;
    void MoveRingBullet(Ref<Bullet> bullet, float dt);

    int32_t m_VolleyIndex;
    int32_t m_RingCount;
    float m_Accumulator;
    float m_BaseAngle;
    float m_TurnSign;
    Ref<System::Object> m_RingMover;

private:
    void FireVolley(float advance);
};

} // namespace Game::InGame
