// Game.InGame.EnemyBehaviour030: the set piece's aimed fans: a fan of five at the player
// `delay` seconds after Begin and then every 3.0000598 s until Stop.
#pragma once

#include "Game/InGame/enemies/base/EnemyBehaviour.h"

namespace Game::InGame {

class EnemyBehaviour030 final : public EnemyBehaviour
{
    TARNIC_CLASS_WITH_CTORS(EnemyBehaviour030, EnemyBehaviour)

    static constexpr int32_t kRow = 9;
    static constexpr float kInterval = 3.0000598f;

    EnemyBehaviour030() {}
    void Begin(float elapsed, float delay) override;
    void Stop() override { m_Busy = false; }
    void Update(float dt) override;

    float m_Accumulator;

private:
    void Volley(float advance);
};

} // namespace Game::InGame
