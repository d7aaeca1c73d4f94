// Game.UI.VolumePage: page 4 of the settings panel (and a page of the in-game menu): a
// heading, three captions and three slider rows for the music, effects and voice volumes
// of the save. A change of the effects volume plays an effect, one of the voice volume the
// next of four voice samples; every change reaches the sound service at once. The reset and
// back commands; touches are ignored while a slider animates. Its owner is any IMenuOwner.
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
class MenuSlider;

class VolumePage : public VorlaEngine::ScriptBehaviour, public virtual IMenuPage
{
    TARNIC_CLASS_WITH_CTORS(VolumePage, VorlaEngine::ScriptBehaviour)

    static constexpr int32_t kFirstSliderText = 38;
    static constexpr int32_t kVoiceSheet = 0;
    static constexpr int32_t kVoiceChannel = 2;

    struct Statics
    {
        Ref<Array<int32_t>> voiceSamples;
    };
    static Statics& GetStatics();
    static void StaticConstructor();

    VolumePage();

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
    Ref<Array<Ref<CaptionPanel>>> captions;
    Ref<Array<Ref<MenuSlider>>> sliders;
    int32_t voiceSampleIndex;

private:
    void ShowValues();
};

} // namespace Game::UI
