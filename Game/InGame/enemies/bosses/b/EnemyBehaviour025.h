// Game.InGame.EnemyBehaviour025: boss B's slanted triple rings: 15 volleys every
// 0.050000995 s of three rings of 15 (rows 17, 25, 17) in a line slanting away from the boss's
// middle, 40 faster each from 440, while the guns turn toward the player.
#pragma once

#include "Game/InGame/enemies/base/EnemyBehaviour.h"

namespace Game::InGame {

class Bullet;

class EnemyBehaviour025 final : public EnemyBehaviour
{
    TARNIC_CLASS_WITH_CTORS(EnemyBehaviour025, EnemyBehaviour)

    EnemyBehaviour025();
    void Init(Ref<System::Object> owner) override;
    void Begin(float elapsed, float delay) override;
    void Stop() override { m_Busy = false; }
    void Update(float dt) override;
    void Sort(Ref<Bullet> bullet, float dt);

    int32_t m_VolleyCount;
    float m_Speed;
    float m_Timer;
    bool m_LeftSide;
    Ref<System::Object> m_SortMover;

private:
    void Volley(float advance);
};

} // namespace Game::InGame
