// Game.InGame.EnemyBehaviour019: boss B's swinging pairs: 59 pairs (row 9, 200, 60
// degrees apart) every 0.16667 s, the aim swinging 14 degrees a volley and turning back every
// ninth, from -45 on the boss's right side or 45 on its left. Bullets go to the upper layer.
#pragma once

#include "Game/InGame/enemies/base/EnemyBehaviour.h"

namespace Game::InGame {

class Bullet;

class EnemyBehaviour019 final : public EnemyBehaviour
{
    TARNIC_CLASS_WITH_CTORS(EnemyBehaviour019, EnemyBehaviour)

    EnemyBehaviour019() {}
    void Init(Ref<System::Object> owner) override;
    void Begin(float elapsed, float delay) override;
    void Stop() override { m_Busy = false; }
    void Update(float dt) override;
    void Sort(Ref<Bullet> bullet, float dt);

    int32_t m_VolleyLimit;
    float m_Timer;
    int32_t m_VolleyCount;
    float m_BaseAngle;
    float m_Turn;
    float m_Angle;
    Ref<System::Object> m_SortMover;
    bool m_RightSide;
};

} // namespace Game::InGame
