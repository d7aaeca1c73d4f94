// Game.InGame.EnemyBehaviour018: boss B's orb pairs: n pairs of shootable
// projectiles (row 12, 300, 20 degrees apart) every 0.266672 s. The delay is ignored.
#pragma once

#include "Game/InGame/enemies/base/EnemyBehaviour.h"

namespace Game::InGame {

class EnemyBehaviour018 final : public EnemyBehaviour
{
    TARNIC_CLASS_WITH_CTORS(EnemyBehaviour018, EnemyBehaviour)

    EnemyBehaviour018() {}
    void Init(Ref<System::Object> owner) override;
    void Setup(int32_t pairs);
    void Begin(float elapsed, float delay) override;
    void Stop() override { m_Busy = false; }
    void Update(float dt) override;

    int32_t m_VolleyCount;
    int32_t m_VolleyLimit;
    float m_Speed;
    float m_Accumulator;
    float m_Interval;
};

} // namespace Game::InGame
