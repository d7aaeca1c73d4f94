// Game.UI.ExtrasPage: page 5 of the settings panel: a heading, three captions and three
// items: information (page 6), the reset of the save (page 7) and the staff roll (a fade
// to white, the music fading out, then the scene root leads to the staff-roll scene). It
// acts on a touch at once, even while it animates.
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
class MenuController;
class MenuItem;

class ExtrasPage : public VorlaEngine::ScriptBehaviour, public virtual IMenuPage
{
    TARNIC_CLASS(ExtrasPage, VorlaEngine::ScriptBehaviour)

    static constexpr int32_t kInfoPage = 6;
    static constexpr int32_t kResetPage = 7;
    static constexpr float kEndingFade = 1.0f;

    struct Statics
    {
        Ref<Array<int32_t>> itemTexts;
    };
    static Statics& GetStatics();
    static void StaticConstructor();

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
    Ref<HeadingLabel> heading;
    Ref<Array<Ref<CaptionPanel>>> captions;
    Ref<Array<Ref<MenuItem>>> items;
};

} // namespace Game::UI
