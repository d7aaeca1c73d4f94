// Game.InGame.EnemyBehaviour036: the commandable turret with special shots: its aim modes pause
// while the owner part is disabled, it reports a finished turn, and it also fires shootable
// projectiles (row 12) on command.
#pragma once

#include "Game/InGame/enemies/guns/CommandableTurret.h"

namespace Game::InGame {

class EnemyBehaviour036 final : public CommandableTurret
{
    TARNIC_CLASS_WITH_CTORS(EnemyBehaviour036, CommandableTurret)

    static constexpr int32_t kSpecialRow = 12;

    EnemyBehaviour036() {}
    bool IsTurnDone() { return m_AimMode == kTurned; }
    void FireSpecialAt(int32_t gunPort, float speed, float advance, float turn);
    void FireSpecialFanAt(int32_t gunPort, int32_t count, float speed, float step, float advance, float turn);
};

} // namespace Game::InGame
