// Game.InGame.EnemyBehaviour003: boss A's burst at the player, fired whole by Begin: 25
// rings of five bullets 25 degrees apart, each ring faster and a little askew. It never
// becomes busy; Update and Stop do nothing.
#pragma once

#include "Game/InGame/enemies/base/EnemyBehaviour.h"

namespace Game::InGame {

class EnemyBehaviour003 final : public EnemyBehaviour
{
    TARNIC_CLASS_WITH_CTORS(EnemyBehaviour003, EnemyBehaviour)
    EnemyBehaviour003() {}

    static constexpr int32_t kRow = 3;
    static constexpr int32_t kRings = 25;

    void Begin(float elapsed, float delay) override;
    void Stop() override {}
    void Update(float) override {}
};

} // namespace Game::InGame
