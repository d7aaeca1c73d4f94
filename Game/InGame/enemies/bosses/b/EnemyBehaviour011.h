// Game.InGame.EnemyBehaviour011: boss B's aimed fans: n fans of m bullets (row 9,
// 18 degrees apart) along the current aim every 0.033334 s, 35 faster each from 450; a volley
// may fire up to a frame early. Its bullets move to the upper layer on their first update.
#pragma once

#include "Game/InGame/enemies/base/EnemyBehaviour.h"

namespace Game::InGame {

class Bullet;

class EnemyBehaviour011 final : public EnemyBehaviour
{
    TARNIC_CLASS_WITH_CTORS(EnemyBehaviour011, EnemyBehaviour)

    EnemyBehaviour011();
    void Init(Ref<System::Object> owner) override;
    void Setup(int32_t volleys, int32_t fan);
    void Begin(float elapsed, float delay) override;
    void Stop() override { m_Busy = false; }
    void Update(float dt) override;
    void Sort(Ref<Bullet> bullet, float dt);

    int32_t m_FanCount;
    int32_t m_VolleyCount;
    int32_t m_VolleyLimit;
    float m_Speed;
    float m_Timer;
    float m_Interval;
    Ref<System::Object> m_SortMover;
};

} // namespace Game::InGame
