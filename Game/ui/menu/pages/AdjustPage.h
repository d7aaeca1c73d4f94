// Game.UI.AdjustPage: page 2 of the settings panel (and a page of the in-game menu): a
// heading, two slider rows (the option scale and the option level of the save), captions,
// an on/off pair for the fire option and one for the in-play dialogue, which can only be
// changed in the menu scene; the reset and back commands. Touches are ignored while an item
// or a caption animates. Its owner is any IMenuOwner.
#pragma once

#include <cstdint>

#include "Game/ui/common/IMenuPage.h"
#include "Platform/tarnic/TarnicArray.h"
#include "Scripting/VorlaEngine/objects/ScriptBehaviour.h"

namespace VorlaEngine {
class Canvas;
}

namespace Game::UI {

class CaptionPanel;
class HeadingLabel;
class MenuItem;
class MenuSlider;

class AdjustPage : public VorlaEngine::ScriptBehaviour, public virtual IMenuPage
{
    TARNIC_CLASS(AdjustPage, VorlaEngine::ScriptBehaviour)

    static constexpr int32_t kMenuScene = 2;

    void Init(Ref<IMenuOwner> owner) override;
    void Exit() override {}
    bool Update(float deltaTime) override;
    void Open(bool immediate) override;
    void Close(bool immediate) override;
    void OnButton(int32_t index) override;
    void OnSlider(int32_t index, float value) override;
    bool IsBusy() override;

    Ref<VorlaEngine::Canvas> pageCanvas;
    Ref<IMenuOwner> menu;
    Ref<HeadingLabel> heading;
    Ref<Array<Ref<MenuSlider>>> sliders;
    Ref<Array<Ref<CaptionPanel>>> captions;
    Ref<Array<Ref<MenuItem>>> items;

private:
    void ShowValues();
};

} // namespace Game::UI
