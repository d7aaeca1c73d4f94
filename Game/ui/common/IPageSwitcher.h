// Game.UI.IPageSwitcher: an owner of menu pages that moves between them at a page's request:
// SwitchPage closes the current page at once and opens page `index` (animated unless
// `immediate`). The menu controller implements it; a page reaches it through its owner.
#pragma once

#include <cstdint>

#include "Platform/tarnic/TarnicObject.h"

namespace Game::UI {

class IPageSwitcher
{
    TARNIC_INTERFACE(IPageSwitcher)
    virtual void SwitchPage(int32_t index, bool immediate) = 0;
};

} // namespace Game::UI
