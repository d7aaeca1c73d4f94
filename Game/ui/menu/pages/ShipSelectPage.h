// Game.UI.ShipSelectPage: the menu page on which the player picks one of six ships. The
// caption shows the selected ship's two name lines, a description panel unfolds (0.133336 s)
// and types the ship's description, a name text and a picture show the ship, and the strip
// of pictures (ShipCarousel) is swiped or stepped by the owner's two command boxes (button 0
// towards ship 0, button 1 towards ship 5; at an end the box leaves the page). The owner
// calls Init once, Open / Close and Update every frame; the canvas goes off once the
// caption's closing ends.
#pragma once

#include <cstdint>

#include "Game/ui/common/IMenuPage.h"
#include "Platform/tarnic/TarnicArray.h"
#include "Platform/tarnic/TarnicString.h"
#include "Scripting/VorlaEngine/math/Vector2.h"
#include "Scripting/VorlaEngine/objects/ScriptBehaviour.h"

namespace VorlaEngine {
class Canvas;
class RectTransform;
class Sprite;
namespace UI {
class Image;
class Text;
} // namespace UI
} // namespace VorlaEngine

namespace Game {
class TypewriterText;
}

namespace Game::UI {

class CaptionPanel;
class ShipCarousel;

class ShipSelectPage : public VorlaEngine::ScriptBehaviour, public virtual IMenuPage
{
    TARNIC_CLASS_WITH_CTORS(ShipSelectPage, VorlaEngine::ScriptBehaviour)

    enum PanelState : int32_t
    {
        kUnfolding = 0,
        kOpen = 1,
        kFolding = 2,
        kFolded = 3,
    };
    static constexpr int32_t kShipCount = 6;
    static constexpr int32_t kPictureSlots = 10;
    static constexpr float kPanelStep = 0.133336f;
    static constexpr float kTypeInterval = 0.0083335f;
    static constexpr int32_t kPanelEasing = 2;
    static constexpr int32_t kEffectSheet = 0;
    static constexpr int32_t kStepCue = 5;
    static constexpr int32_t kBackCue = 247;
    // Command box places and their texts: the left box (place 1, box 0) steps back, the
    // right (place 2, box 1) forward; at an end a box shows the leaving texts 21/26.
    static constexpr int32_t kLeaveTitle = 21;
    static constexpr int32_t kLeaveBody = 26;

    struct Statics
    {
        Ref<Array<int32_t>> firstLines;
        Ref<Array<int32_t>> secondLines;
        Ref<Array<int32_t>> descriptions;
        Ref<Array<Ref<System::String>>> names;
    };
    static Statics& GetStatics();
    static void StaticConstructor();

    ShipSelectPage();

    void Init(Ref<IMenuOwner> owner) override;
    void Exit() override {}
    bool Update(float deltaTime) override;
    void Open(bool immediate) override;
    void Close(bool immediate) override;
    void OnButton(int32_t index) override;
    void OnSlider(int32_t, float) override {}
    bool IsBusy() override;
    // The carousel's step: the caption, description, name and picture of the ship, and the
    // command boxes' labels at and off the ends.
    void SelectShip(int32_t ship);
    int32_t GetSelected() const { return selected; }

    VorlaEngine::Vector2 closedSize;
    // Serialized.
    Ref<VorlaEngine::RectTransform> descriptionPanel;
    Ref<TypewriterText> description;
    Ref<VorlaEngine::UI::Text> nameText;
    Ref<VorlaEngine::UI::Image> picture;
    // Ship i shows entry i + 1.
    Ref<Array<Ref<VorlaEngine::Sprite>>> pictures;
    // Found by Init.
    Ref<VorlaEngine::Canvas> pageCanvas;
    Ref<IMenuOwner> menu;
    Ref<CaptionPanel> caption;
    Ref<ShipCarousel> carousel;
    int32_t panelState;
    float panelTime;
    VorlaEngine::Vector2 openSize;
    int32_t selected;

private:
    void StepPanel(float deltaTime);
    void ShowShip(int32_t ship);
};

} // namespace Game::UI
