// Game.InGame.EnemyBehaviour049: the satellite's twin stream: until Stop, every 0.133336 s
// two opposite bullets (row 8, 150) along an aim set by AimAt and turned 30 degrees.
#pragma once

#include "Game/InGame/enemies/base/EnemyBehaviour.h"

namespace Game::InGame {

class EnemyBehaviour049 final : public EnemyBehaviour
{
    TARNIC_CLASS_WITH_CTORS(EnemyBehaviour049, EnemyBehaviour)

    EnemyBehaviour049() {}
    using EnemyBehaviour::AimAt;
    // The aim (flattened onto the x-z plane), then turned by -30 degrees.
    void AimAt(float x, float y, float z);
    void Begin(float elapsed, float delay) override;
    void Stop() override { m_Busy = false; }
    void Update(float dt) override;

    float m_Timer;
};

} // namespace Game::InGame
