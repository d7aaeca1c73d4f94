// Game.InGame.EnemyBehaviour037: the slower commandable turret: it turns over 0.6 s, keeps
// its aim modes even while the owner part is disabled and has no special shots.
#pragma once

#include "Game/InGame/enemies/guns/CommandableTurret.h"

namespace Game::InGame {

class EnemyBehaviour037 final : public CommandableTurret
{
    TARNIC_CLASS_WITH_CTORS(EnemyBehaviour037, CommandableTurret)

    EnemyBehaviour037() {}
    void Init(Ref<System::Object> owner) override;

protected:
    bool PausesWhenDisabled() override { return false; }
    bool AlwaysTurns() override { return true; }
};

} // namespace Game::InGame
