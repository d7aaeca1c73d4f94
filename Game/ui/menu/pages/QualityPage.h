// Game.UI.QualityPage: page 3 of the settings panel: a heading, a caption and one slider
// row for the graphics quality of the save; on an older device (generation 20 or lower)
// the slider stops at 1. The reset and back commands; it acts on a touch at once.
#pragma once

#include <cstdint>

#include "Game/ui/common/IMenuPage.h"
#include "Scripting/VorlaEngine/objects/ScriptBehaviour.h"

namespace VorlaEngine {
class Canvas;
}

namespace Game::UI {

class CaptionPanel;
class HeadingLabel;
class MenuController;
class MenuSlider;

class QualityPage : public VorlaEngine::ScriptBehaviour, public virtual IMenuPage
{
    TARNIC_CLASS(QualityPage, VorlaEngine::ScriptBehaviour)

    static constexpr int32_t kOldestFullDevice = 20;
    static constexpr float kOldDeviceMaximum = 1.0f;
    static constexpr int32_t kSliderText = 37;

    void Init(Ref<IMenuOwner> owner) override;
    void Exit() override {}
    bool Update(float deltaTime) override;
    void Open(bool immediate) override;
    void Close(bool immediate) override;
    void OnButton(int32_t index) override;
    void OnSlider(int32_t index, float value) override;
    bool IsBusy() override;

    Ref<VorlaEngine::Canvas> pageCanvas;
    Ref<MenuController> menu;
    Ref<HeadingLabel> heading;
    Ref<CaptionPanel> caption;
    Ref<MenuSlider> slider;
};

} // namespace Game::UI
