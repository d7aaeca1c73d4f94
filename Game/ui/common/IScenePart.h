// Game.UI.IScenePart: a part of the menu scene, driven by its root: Init once from the
// root's start, Exit when the scene ends, HideNow to hide at once, Update every frame,
// Open (page, immediate) and Close (immediate), IsBusy while it animates. The operations
// keep the interface's slot order.
#pragma once

#include <cstdint>

#include "Platform/tarnic/TarnicObject.h"

namespace Game::UI {

class IScenePart
{
    TARNIC_INTERFACE(IScenePart)
    virtual void Init() = 0;
    virtual void Exit() = 0;
    virtual void HideNow() = 0;
    virtual void Update(float deltaTime) = 0;
    virtual void Open(int32_t pageIndex, bool immediate) = 0;
    virtual void Close(bool immediate) = 0;
    virtual bool IsBusy() = 0;
};

} // namespace Game::UI
