// Game.InGame.EnemyBehaviour040: set piece C's bending fans: one volley of two
// 7-bullet fans (row 22, 350, 2 degrees apart) to the right; the first fan's bullets are pushed
// back along the gun with a growing push, the second's accelerate sideways, each its own way.
#pragma once

#include "Game/InGame/enemies/base/EnemyBehaviour.h"

namespace Game::InGame {

class Bullet;

class EnemyBehaviour040 final : public EnemyBehaviour
{
    TARNIC_CLASS_WITH_CTORS(EnemyBehaviour040, EnemyBehaviour)

    static constexpr float kSideAcceleration[7] = {-90, -60, -30, 0, 30, 60, 90};
    static constexpr float kDegrees = 0.017453292f;

    EnemyBehaviour040() {}
    void Init(Ref<System::Object> owner) override;
    void Begin(float elapsed, float delay) override;
    void Stop() override { m_Busy = false; }
    void Update(float dt) override;
    void MoveBack(Ref<Bullet> bullet, float dt);
    void MoveSide(Ref<Bullet> bullet, float dt);

    float m_Timer;
    int32_t m_VolleyCount;
    Ref<System::Object> m_BackMover;
    Ref<System::Object> m_SideMover;

private:
    void FireVolley(float advance);
};

} // namespace Game::InGame
