// Game.InGame.InGameSystem: the static slots through which play-time objects reach the
// in-game control and managers.
#pragma once

#include "Game/InGame/CollisionSystem.h"
#include "Game/InGame/InGameControl.h"

namespace Game::InGame {

class InGameSystem final : public System::Object
{
    TARNIC_CLASS(InGameSystem, System::Object)

    struct Statics
    {
        Ref<InGameControl> control;           // slot 1
        Ref<CollisionSystem> collisionSystem; // slot 4
    };
    static Statics& GetStatics();
};

} // namespace Game::InGame
