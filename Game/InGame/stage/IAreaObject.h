// Game.InGame.IAreaObject: a component below a load area that the area initialises, tells
// when it is shown or hidden, and updates every frame (visible or not). Slot order kept.
#pragma once

#include "Platform/tarnic/TarnicObject.h"

namespace Game::InGame {

class IAreaObject
{
    TARNIC_INTERFACE(IAreaObject)
    virtual void Init() = 0;
    virtual void OnShow() = 0;
    virtual void OnHide() = 0;
    virtual void UpdateObject(float dt) = 0;
};

} // namespace Game::InGame
