// Game.InGame.EnemyBehaviour044: set piece C's aimed pairs: 11 pairs (row 6, 430, 2
// degrees apart) at the player every 0.50000995 s.
#pragma once

#include "Game/InGame/enemies/base/EnemyBehaviour.h"

namespace Game::InGame {

class EnemyBehaviour044 final : public EnemyBehaviour
{
    TARNIC_CLASS_WITH_CTORS(EnemyBehaviour044, EnemyBehaviour)

    EnemyBehaviour044() {}
    void Init(Ref<System::Object> owner) override;
    void Begin(float elapsed, float delay) override;
    void Stop() override { m_Busy = false; }
    void Update(float dt) override;

    float m_Accumulator;
    float m_Interval;
    int32_t m_VolleyCount;
};

} // namespace Game::InGame
