// Game.UI.IPanelDecoration: what the window, the command box and the menu items ask of the
// animated panel backgrounds among their children (the panel shader component): set-up
// with two phase offsets and an alpha, the alpha alone (the in-game form may hide the
// renderer in play when effects are off), the scroll of the ever-running phases, and the
// renderer shown or hidden.
#pragma once

#include "Platform/tarnic/TarnicObject.h"

namespace Game::UI {

class IPanelDecoration
{
    TARNIC_INTERFACE(IPanelDecoration)
    virtual void Init(float offsetA, float offsetB, float alpha) = 0;
    virtual void SetAlpha(float alpha) = 0;
    virtual void SetAlphaInGame(float alpha) = 0;
    virtual float GetAlpha() = 0;
    virtual void Scroll(float deltaTime) = 0;
    // Shows or hides the renderer.
    virtual void SetVisible(bool visible) = 0;
};

} // namespace Game::UI
