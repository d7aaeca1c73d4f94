// Game.InGame.EnemyBehaviour116: one aimed five-way fan (row 3, 250, 4 degrees apart) each
// time its parts enemy calls Fire at its own fire moments, moved on by the elapsed time it
// is given. It keeps no state: Update and Stop do nothing and it is never busy; Begin fires
// as Fire does, for a driver that begins every behaviour below it.
#pragma once

#include "Game/InGame/enemies/base/EnemyBehaviour.h"

namespace Game::InGame {

class EnemyBehaviour116 final : public EnemyBehaviour
{
    TARNIC_CLASS_WITH_CTORS(EnemyBehaviour116, EnemyBehaviour)

    static constexpr int32_t kRow = 3;

    EnemyBehaviour116() {}
    void Begin(float elapsed, float delay) override { Fire(elapsed, delay); }
    void Stop() override {}
    void Update(float) override {}
    void Fire(float elapsed, float delay);
};

} // namespace Game::InGame
