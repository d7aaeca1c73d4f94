// Game.UI.IMenuPage and Game.UI.IMenuOwner: a menu page and the owner that drives it (a menu
// controller, or the in-game menu panel). The owner calls Init once, then Update every
// frame, Open / Close, and hands it the touches of its widgets (OnButton) and slider values
// (OnSlider); the page places command boxes through its owner. `panel` -1 means every
// command box. The operations keep the interfaces' slot order.
#pragma once

#include <cstdint>

#include "Platform/tarnic/TarnicObject.h"

namespace Game::UI {

class IMenuOwner;

class IMenuPage
{
    TARNIC_INTERFACE(IMenuPage)
    virtual void Init(Ref<IMenuOwner> owner) = 0;
    virtual void Exit() = 0;
    virtual bool Update(float deltaTime) = 0;
    virtual void Open(bool immediate) = 0;
    virtual void Close(bool immediate) = 0;
    virtual void OnButton(int32_t index) = 0;
    virtual void OnSlider(int32_t index, float value) = 0;
    virtual bool IsBusy() = 0;
};

class IMenuOwner
{
    TARNIC_INTERFACE(IMenuOwner)
    virtual bool Back() = 0;
    virtual void ShowCommand(int32_t position, int32_t panel, int32_t titleIndex, int32_t bodyIndex) = 0;
    virtual void CloseCommand(int32_t panel) = 0;
    virtual void ShowCommandImmediate(int32_t position, int32_t panel, int32_t titleIndex, int32_t bodyIndex) = 0;
    virtual void HideCommand(int32_t panel) = 0;
};

} // namespace Game::UI
