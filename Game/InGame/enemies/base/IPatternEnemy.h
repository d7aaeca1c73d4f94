// Game.InGame.IPatternEnemy: an enemy that a scripted group spawns from the enemy pool and
// then starts on one of its numbered patterns, handing it the enemy that its core part reports
// hits and destruction to. The group needs nothing else of it. Main thread only.
#pragma once

#include <cstdint>

#include "Platform/tarnic/TarnicObject.h"

namespace Game::InGame {

class PartsEnemy;

class IPatternEnemy
{
    TARNIC_INTERFACE(IPatternEnemy)

    // A pattern the enemy does not know logs and changes nothing.
    virtual void StartPattern(Ref<PartsEnemy> owner, int32_t pattern) = 0;
};

} // namespace Game::InGame
