// Game.UI.IPanelRoot: the in-game UI root (the pause menu) as a panel among its pages sees
// it: whether it is between pages, a request to show another of its pages (animated), the
// camera its canvases draw with, and a note that the settings may have changed (the root
// saves them when the player leaves its settings page). The operations keep the
// interface's slot order.
#pragma once

#include <cstdint>

#include "Platform/tarnic/TarnicObject.h"

namespace VorlaEngine {
class Camera;
}

namespace Game::UI {

class IPanelRoot
{
    TARNIC_INTERFACE(IPanelRoot)
    virtual bool IsSwitching() = 0;
    virtual void SwitchPanel(int32_t page) = 0;
    virtual Ref<VorlaEngine::Camera> GetCanvasCamera() = 0;
    virtual void MarkSettingsChanged() = 0;
};

} // namespace Game::UI
