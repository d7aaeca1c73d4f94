// Game.InGame.ISatellite and Game.InGame.ISatelliteHost: how a boss commands the satellite
// drones it takes from the enemy pool without knowing their class, and what a satellite asks
// of its host. The boss gives each satellite itself and a slot (0 to 5), then orders one
// manoeuvre step at a time (step 0 the entry flight, 1 to 9 its part of a formation pattern;
// `arg` the host's attack count); a new order drops the step under way. Main thread only.
#pragma once

#include <cstdint>

#include "Platform/tarnic/TarnicObject.h"

namespace Game::InGame {

class PartsEnemy;

class ISatellite
{
    TARNIC_INTERFACE(ISatellite)

    virtual void SetHost(Ref<PartsEnemy> host, int32_t slot) = 0;
    virtual void StartStep(int32_t index, int32_t arg) = 0;
    // True once the last ordered step has ended.
    virtual bool IsIdle() = 0;
};

class ISatelliteHost
{
    TARNIC_INTERFACE(ISatelliteHost)

    // The host's stage, from 0: the satellites fire harder on later ones.
    virtual int32_t GetHostStageIndex() = 0;
};

} // namespace Game::InGame
