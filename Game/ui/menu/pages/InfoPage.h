// Game.UI.InfoPage: page 6 of the settings panel: its canvas and the back command to the
// extras page; no widgets of its own. It acts on a touch at once.
#pragma once

#include <cstdint>

#include "Game/ui/common/IMenuPage.h"
#include "Scripting/VorlaEngine/objects/ScriptBehaviour.h"

namespace VorlaEngine {
class Canvas;
}

namespace Game::UI {

class MenuController;

class InfoPage : public VorlaEngine::ScriptBehaviour, public virtual IMenuPage
{
    TARNIC_CLASS(InfoPage, VorlaEngine::ScriptBehaviour)

    static constexpr int32_t kExtrasPage = 5;

    void Init(Ref<IMenuOwner> owner) override;
    void Exit() override {}
    bool Update(float deltaTime) override;
    void Open(bool immediate) override;
    void Close(bool immediate) override;
    void OnButton(int32_t index) override;
    void OnSlider(int32_t, float) override {}
    bool IsBusy() override { return false; }

    Ref<VorlaEngine::Canvas> pageCanvas;
    Ref<MenuController> menu;
};

} // namespace Game::UI
