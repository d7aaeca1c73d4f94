// Game.InGame.EnemyBehaviour059: the satellite's diamonds: 2 sets, 3.0667279 s apart, of 5
// volleys 0.15000299 s apart shaped 1, 7, 5, 3, 1 (row 17 in the middle, 3 at the sides, 8
// degrees apart, 230); before each set the aim turns toward the player and the base rolls
// with it.
#pragma once

#include "Game/InGame/enemies/base/EnemyBehaviour.h"

namespace Game::InGame {

class EnemyBehaviour059 final : public EnemyBehaviour
{
    TARNIC_CLASS_WITH_CTORS(EnemyBehaviour059, EnemyBehaviour)

    EnemyBehaviour059() {}
    void Begin(float elapsed, float delay) override;
    void Stop() override { m_Busy = false; }
    void Update(float dt) override;

    int32_t m_SetCount;
    int32_t m_VolleyCount;
    float m_Timer;
    VorlaEngine::Vector3 m_BaseEuler;

private:
    void FireVolley(float advance);
};

} // namespace Game::InGame
