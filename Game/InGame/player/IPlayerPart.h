// Game.InGame.IPlayerPart and Game.InGame.IPlayerGun: the two interfaces the player craft
// drives its visuals and guns through. A body part lives under the craft's body node and
// follows its motion and roll (operations 3 and 4 are unused by the craft and empty); a gun
// is set up once with the craft, shown and hidden with it, updated every frame and told
// when firing starts (1), stops (0) or freezes (2).
#pragma once

#include <cstdint>

#include "Platform/tarnic/TarnicObject.h"
#include "Scripting/VorlaEngine/math/Vector3.h"

namespace Game::InGame {

class IPlayerPart
{
    TARNIC_INTERFACE(IPlayerPart)

    virtual void Setup() = 0;
    virtual void Move(VorlaEngine::Vector3 motion, float dt) = 0;
    virtual void Reset() = 0;
    virtual void Unused3() {}
    virtual void Unused4() {}
    virtual void SetRoll(float angle) = 0;
};

class IPlayerGun
{
    TARNIC_INTERFACE(IPlayerGun)

    virtual void Setup(Ref<System::Object> owner) = 0;
    virtual void Show() = 0;
    virtual void Hide() = 0;
    virtual void Update(float dt) = 0;
    virtual void SetFiring(int32_t firingMode) = 0;
};

} // namespace Game::InGame
