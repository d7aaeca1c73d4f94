// Game.InGame.DirectionTable: the in-game constants: the player's start, the axes, the
// virtual-screen point and the stage lights.
#pragma once

#include <cstdint>

#include "Platform/tarnic/TarnicArray.h"
#include "Scripting/VorlaEngine/math/Vector3.h"

namespace Game::InGame {

class DirectionTable final : public System::Object
{
    TARNIC_CLASS(DirectionTable, System::Object)

    struct Statics
    {
        VorlaEngine::Vector3 playerStart;
        VorlaEngine::Vector3 upAxis;
        VorlaEngine::Vector3 backAxis;
        VorlaEngine::Vector3 virtualPoint;
        Ref<Array<VorlaEngine::Vector3>> stageLights; // index = stage number - 1
    };
    static Statics& GetStatics();
    static void StaticConstructor();
};

} // namespace Game::InGame
