// Game.InGame.EffectPool: the pool of the effect actors (object kind 2), addressed by sub-kind. It adds nothing to the
// pool but its constructor; the hub fills it from its prefab list at boot and creates every instance then.
#pragma once

#include "Game/framework/actors/ObjectPool.h"

namespace Game::InGame {

class EffectPool final : public ObjectPool<Actor>
{
    TARNIC_CLASS_WITH_CTORS(EffectPool, ObjectPool<Actor>)

    EffectPool() = default;
};

} // namespace Game::InGame
