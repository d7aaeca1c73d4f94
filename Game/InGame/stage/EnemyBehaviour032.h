// Game.InGame.EnemyBehaviour032: the set piece's turning fans: 11 volleys of three two frames
// apart, a pause of 100 frames, then 10 more; the fan turns 3 degrees a volley (one way when
// begun without delay, the other with one). Every bullet leaves a follower where it has
// slowed its count to rest at 0.5 s; the follower speeds up from 0 to 500 over 2 s (both the
// bullets' own movers). Frames are of the application's target rate (60 when unset).
#pragma once

#include "Game/InGame/enemies/base/EnemyBehaviour.h"

namespace Game::InGame {

class Bullet;

class EnemyBehaviour032 final : public EnemyBehaviour
{
    TARNIC_CLASS_WITH_CTORS(EnemyBehaviour032, EnemyBehaviour)

    static constexpr int32_t kRow = 25;
    static constexpr int32_t kFollowerRow = 16;
    static constexpr int32_t kSeriesVolleys = 11;
    static constexpr float kDefaultRate = 60.0f;

    EnemyBehaviour032() {}
    void Init(Ref<System::Object> owner) override;
    void Begin(float elapsed, float delay) override;
    void Stop() override { m_Busy = false; }
    void Update(float dt) override;
    void SpawnFollower(Ref<Bullet> bullet, float dt);
    void RampSpeed(Ref<Bullet> bullet, float dt);

    float m_Pause;
    int32_t m_SeriesCount;
    float m_Accumulator;
    float m_Interval;
    int32_t m_VolleyCount;
    float m_Turn;
    Ref<System::Object> m_SpawnMover;
    Ref<System::Object> m_RampMover;

private:
    void Volley(float advance);
};

} // namespace Game::InGame
