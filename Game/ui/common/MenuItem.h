// Game.UI.MenuItem: the touchable item of the menu pages: its bar image grows open
// (0.10000199 s, after a delay), its panel shaders fade in, its title types in and its
// optional second line follows; closing fades the shaders, waits for the delay and shrinks
// the bar. A click reports the item's index to the page that opened it, in any state (the
// pages filter it), and stops the blink. Two bar sprites show an on/off choice. The page
// calls Update every frame; it is false once closed.
#pragma once

#include <cstdint>

#include "Platform/tarnic/TarnicArray.h"
#include "Scripting/UI/events/EventInterfaces.h"
#include "Scripting/VorlaEngine/math/Vector3.h"
#include "Scripting/VorlaEngine/objects/ScriptBehaviour.h"

namespace VorlaEngine {
class GameObject;
class RectTransform;
class Sprite;
namespace UI {
class Image;
}
} // namespace VorlaEngine

namespace Game {
class TypewriterText;
}

namespace Game::UI {

class IBlinkGroup;
class IMenuPage;
class IPanelDecoration;

class MenuItem : public VorlaEngine::ScriptBehaviour, public virtual VorlaEngine::EventSystems::IPointerClickTarget
{
    TARNIC_CLASS_WITH_CTORS(MenuItem, VorlaEngine::ScriptBehaviour)

    enum State : int32_t
    {
        kOpening = 0,
        kFadingIn = 1,
        kOpen = 2,
        kFadingOut = 3,
        kWaiting = 4,
        kClosing = 5,
        kClosed = 6,
    };
    static constexpr float kStep = 0.10000199f;
    static constexpr float kTypeInterval = 0.0083335f;
    static constexpr float kShaderAlpha = 0.06f;
    static constexpr float kShaderFalloff = 0.95f;
    static constexpr float kQuarterTurn = 0.7853982f;
    static constexpr float kCarryMinimum = 0.00001f;

    MenuItem();

    void Init(int32_t itemIndex);
    void ShowImmediate(Ref<IMenuPage> page, int32_t titleIndex, int32_t subIndex);
    void Open(Ref<IMenuPage> page, int32_t titleIndex, int32_t subIndex, float delay);
    void Close(float delay);
    void Hide();
    void SetSelected(bool selected);
    bool IsAnimating() const { return state != kOpen && state != kClosed; }
    bool Update(float deltaTime);
    void HandlePointerClick(Ref<VorlaEngine::EventSystems::PointerEventData> eventData) override;

    // Serialized.
    Ref<VorlaEngine::UI::Image> image;
    Ref<TypewriterText> label;
    Ref<TypewriterText> subLabel;
    Ref<VorlaEngine::Sprite> offSprite;
    // Second line: x its local x, y its letter spacing, z its font size.
    VorlaEngine::Vector3 jpLayout;
    VorlaEngine::Vector3 enLayout;
    bool subLabelAtOnce;
    Ref<VorlaEngine::GameObject> holder;
    Ref<IMenuPage> owner;
    Ref<VorlaEngine::RectTransform> imageRect;
    Ref<VorlaEngine::Sprite> onSprite;
    int32_t index;
    int32_t state;
    float timer;
    float fadeTimer;
    float width;
    float height;
    float fullWidth;
    Ref<Array<Ref<IPanelDecoration>>> shaders;
    bool hasBlink;
    Ref<IBlinkGroup> blink;

private:
    void Animate(float deltaTime);
    void SetWidth(float value);
    void SetShaderAlpha(float x);
};

} // namespace Game::UI
