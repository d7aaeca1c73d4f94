// Game.UI.ITouchButton: a button the in-game menus and displays drive by touch. The driver
// hit-tests GetTouchRect (virtual-screen units), calls Press on touch-down, Hold while the
// finger stays, Release when the press ends and Click on lift; IgnoresDragOut says whether
// dragging off the button keeps it held. SetIndex is the button's set-up with its place
// among its driver's buttons.
#pragma once

#include <cstdint>

#include "Platform/tarnic/TarnicObject.h"
#include "Scripting/VorlaEngine/math/Color.h"
#include "Scripting/VorlaEngine/math/Rect.h"

namespace Game::UI {

class ITouchButton
{
    TARNIC_INTERFACE(ITouchButton)

    virtual int32_t get_Index() = 0;
    virtual void set_Index(int32_t value) = 0;
    virtual VorlaEngine::Rect GetTouchRect() = 0;
    virtual int32_t GetIntValue() = 0;
    virtual void SetIntValue(int32_t value) = 0;
    virtual float GetValue() = 0;
    virtual void SetValue(float value) = 0;
    virtual VorlaEngine::Color GetColor() = 0;
    virtual void SetColor(VorlaEngine::Color color) = 0;
    virtual bool IgnoresDragOut() = 0;
    virtual void SetIndex(int32_t index) = 0;
    virtual void Hold() = 0;
    virtual void Press() = 0;
    virtual void Release() = 0;
    virtual void Click() = 0;
};

} // namespace Game::UI
