// Game.UI.IBlinkGroup: what the command box and the menu items ask of the blink group among
// their children (the alpha pulse component): set-up, start, stop (a short fade back to full
// alpha) and the per-frame step.
#pragma once

#include "Platform/tarnic/TarnicObject.h"

namespace Game::UI {

class IBlinkGroup
{
    TARNIC_INTERFACE(IBlinkGroup)
    virtual void Init() = 0;
    virtual void StartBlink() = 0;
    virtual void StopBlink() = 0;
    virtual void Update(float deltaTime) = 0;
};

} // namespace Game::UI
