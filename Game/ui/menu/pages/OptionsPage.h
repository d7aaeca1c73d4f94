// Game.UI.OptionsPage: page 1 of the settings panel (and a page of the in-game menu): a
// heading, captions and three on/off pairs of items: the control mode and the two option
// switches of the save; the reset and back commands. Touches are ignored while an item or
// a caption animates. Its owner is any IMenuOwner.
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

class OptionsPage : public VorlaEngine::ScriptBehaviour, public virtual IMenuPage
{
    TARNIC_CLASS(OptionsPage, VorlaEngine::ScriptBehaviour)

    // The progress flag of the answered completion question.
    static constexpr int32_t kAnsweredFlag = 6;

    void Init(Ref<IMenuOwner> owner) override;
    void Exit() override {}
    bool Update(float deltaTime) override;
    void Open(bool immediate) override;
    void Close(bool immediate) override;
    void OnButton(int32_t index) override;
    void OnSlider(int32_t, float) override {}
    bool IsBusy() override;

    Ref<VorlaEngine::Canvas> pageCanvas;
    Ref<IMenuOwner> menu;
    Ref<HeadingLabel> heading;
    Ref<Array<Ref<CaptionPanel>>> captions;
    Ref<Array<Ref<MenuItem>>> items;

private:
    void ShowSelection();
};

} // namespace Game::UI
