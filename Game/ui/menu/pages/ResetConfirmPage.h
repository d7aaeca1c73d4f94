// Game.UI.ResetConfirmPage: the menu page that asks before all save data is deleted. Frame
// pieces A and B and the bars grow open (0.133336 s), then the warning message (text 44)
// shows whole and the confirming item (text 45) opens; two bands drift up and down, wrapping
// every 38.5 units. A touch on the item (button 1) resets the save data, writes it (through
// the file store's temporary file and rename) and returns to page 0; the command (button 0)
// returns to page 5. Pages are switched through the owner's IPageSwitcher.
#pragma once

#include <cstdint>

#include "Game/ui/common/IMenuPage.h"
#include "Platform/tarnic/TarnicArray.h"
#include "Scripting/VorlaEngine/math/Vector2.h"
#include "Scripting/VorlaEngine/objects/ScriptBehaviour.h"

namespace VorlaEngine {
class Canvas;
class RectTransform;
} // namespace VorlaEngine

namespace Game {
class TypewriterText;
}

namespace Game::UI {

class HeadingLabel;
class MenuItem;

class ResetConfirmPage : public VorlaEngine::ScriptBehaviour, public virtual IMenuPage
{
    TARNIC_CLASS_WITH_CTORS(ResetConfirmPage, VorlaEngine::ScriptBehaviour)

    enum State : int32_t
    {
        kOpening = 0,
        kOpen = 1,
        kClosing = 2,
        kClosed = 3,
    };
    static constexpr float kStep = 0.133336f;
    static constexpr float kEraseInterval = 0.0083335f;
    static constexpr float kBandSpeed = 10.0f;
    static constexpr float kBandPeriod = 38.5f;
    static constexpr int32_t kMessageText = 44;
    static constexpr int32_t kItemText = 45;
    static constexpr int32_t kTopPage = 0;
    static constexpr int32_t kExtrasPage = 5;
    static constexpr int32_t kEffectSheet = 0;
    static constexpr int32_t kDecideCue = 5;
    static constexpr int32_t kBackCue = 247;

    ResetConfirmPage();

    void Init(Ref<IMenuOwner> owner) override;
    void Exit() override {}
    bool Update(float deltaTime) override;
    void Open(bool immediate) override;
    void Close(bool immediate) override;
    void OnButton(int32_t index) override;
    void OnSlider(int32_t, float) override {}
    bool IsBusy() override { return false; }

    VorlaEngine::Vector2 closedSize;
    VorlaEngine::Vector2 closedBarSize;
    // Serialized.
    Ref<VorlaEngine::RectTransform> pieceA;
    Ref<VorlaEngine::RectTransform> pieceB;
    Ref<Array<Ref<VorlaEngine::RectTransform>>> bars;
    Ref<Array<Ref<VorlaEngine::RectTransform>>> bands;
    Ref<TypewriterText> message;
    // Found by Init.
    Ref<IMenuOwner> menu;
    Ref<VorlaEngine::Canvas> pageCanvas;
    Ref<HeadingLabel> heading;
    Ref<MenuItem> item;
    float timer;
    int32_t state;
    VorlaEngine::Vector2 fullSizeA;
    VorlaEngine::Vector2 fullSizeB;
    VorlaEngine::Vector2 fullBarSize;

private:
    void Animate(float deltaTime);
    void SizePieces(VorlaEngine::Vector2 a, VorlaEngine::Vector2 b, VorlaEngine::Vector2 bar);
    void DriftBand(int32_t band, float deltaY);
    void SwitchPage(int32_t page);
};

} // namespace Game::UI
