// Game.UI.IWindowListener: who a confirmation window tells the button the finger was lifted
// over (0 cancel, 1 decide). The window does not close itself: the listener decides.
#pragma once

#include <cstdint>

#include "Platform/tarnic/TarnicObject.h"

namespace Game::UI {

class IWindowListener
{
    TARNIC_INTERFACE(IWindowListener)
    virtual void OnWindowButton(int32_t index) = 0;
};

} // namespace Game::UI
