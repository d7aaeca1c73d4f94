// Game.InGame.EnemyBehaviour024: boss B's triple rings: 17 volleys every 0.050000995 s
// of three rings of 15 (rows 16, 17, 16) side by side, 40 faster each from 440, while the guns
// turn toward the player. The delay is ignored; the bullets go to the upper layer.
#pragma once

#include "Game/InGame/enemies/base/EnemyBehaviour.h"

namespace Game::InGame {

class Bullet;

class EnemyBehaviour024 final : public EnemyBehaviour
{
    TARNIC_CLASS_WITH_CTORS(EnemyBehaviour024, EnemyBehaviour)

    EnemyBehaviour024() {}
    void Init(Ref<System::Object> owner) override;
    void Begin(float elapsed, float delay) override;
    void Stop() override { m_Busy = false; }
    void Update(float dt) override;
    void Sort(Ref<Bullet> bullet, float dt);

    int32_t m_VolleyCount;
    float m_Speed;
    float m_Accumulator;
    float m_Interval;
    Ref<System::Object> m_SortMover;

private:
    void Volley(float advance);
};

} // namespace Game::InGame
