// Game.UI.MenuTopPage: page 0 of the settings panel: five items (options, adjust, quality,
// volume, extras; they open pages 1-5) opening one step apart, a message ticker and the
// back command. Touches are ignored while an item animates.
#pragma once

#include <cstdint>

#include "Game/ui/common/IMenuPage.h"
#include "Platform/tarnic/TarnicArray.h"
#include "Scripting/VorlaEngine/objects/ScriptBehaviour.h"

namespace VorlaEngine {
class Canvas;
}

namespace Game::UI {

class MenuController;
class MenuItem;
class MessageTicker;

class MenuTopPage : public VorlaEngine::ScriptBehaviour, public virtual IMenuPage
{
    TARNIC_CLASS(MenuTopPage, VorlaEngine::ScriptBehaviour)

    static constexpr int32_t kTickerText = 8;
    static constexpr int32_t kFirstItemText = 9;

    void Init(Ref<IMenuOwner> owner) override;
    void Exit() override {}
    bool Update(float deltaTime) override;
    void Open(bool immediate) override;
    void Close(bool immediate) override;
    void OnButton(int32_t index) override;
    void OnSlider(int32_t, float) override {}
    bool IsBusy() override;

    Ref<VorlaEngine::Canvas> pageCanvas;
    Ref<MenuController> menu;
    Ref<Array<Ref<MenuItem>>> items;
    Ref<MessageTicker> ticker;
};

} // namespace Game::UI
