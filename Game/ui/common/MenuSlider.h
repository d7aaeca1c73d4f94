// Game.UI.MenuSlider: a slider row of the menu pages: its bar grows open (0.133336 s, after
// a delay), the label types in, then the frame around the UI slider grows. The slider's
// value event calls OnValueChanged, which hands the value to the page unless the page's
// owner is busy. The page calls Update every frame; it is false once closed.
#pragma once

#include <cstdint>

#include "Scripting/VorlaEngine/math/Vector2.h"
#include "Scripting/VorlaEngine/objects/ScriptBehaviour.h"

namespace VorlaEngine {
class GameObject;
class RectTransform;
namespace UI {
class Slider;
}
} // namespace VorlaEngine

namespace Game {
class TypewriterText;
}

namespace Game::UI {

class IMenuPage;
class IScenePart;

class MenuSlider : public VorlaEngine::ScriptBehaviour
{
    TARNIC_CLASS_WITH_CTORS(MenuSlider, VorlaEngine::ScriptBehaviour)

    enum State : int32_t
    {
        kBarOpening = 0,
        kFrameOpening = 1,
        kOpen = 2,
        kFrameClosing = 3,
        kBarClosing = 4,
        kClosed = 5,
    };
    static constexpr float kStep = 0.133336f;
    static constexpr float kTypeInterval = 0.0083335f;
    static constexpr float kCarryMinimum = 0.00001f;
    // The easing table's entries for the frame's opening and closing.
    static constexpr int32_t kFrameOpenEasing = 14;
    static constexpr int32_t kFrameCloseEasing = 13;

    MenuSlider();

    void Init(int32_t rowIndex, Ref<IScenePart> busyOwner);
    void Open(Ref<IMenuPage> receiver, int32_t textIndex, float delay);
    void ShowImmediate(Ref<IMenuPage> receiver, int32_t textIndex);
    void Close(float delay);
    void Hide();
    bool IsAnimating() const { return state != kOpen && state != kClosed; }
    bool Update(float deltaTime);
    float GetValue();
    void SetValue(float value);
    float GetMaxValue();
    void SetMaxValue(float value);
    // The slider's value event.
    void OnValueChanged(float value);

    VorlaEngine::Vector2 closedFrameSize;
    // Serialized.
    Ref<VorlaEngine::RectTransform> bar;
    Ref<VorlaEngine::RectTransform> frame;
    Ref<TypewriterText> label;
    Ref<VorlaEngine::GameObject> holder;
    Ref<IScenePart> owner;
    Ref<IMenuPage> page;
    int32_t index;
    int32_t state;
    float timer;
    float width;
    float height;
    VorlaEngine::Vector2 fullFrameSize;
    float fullWidth;
    Ref<VorlaEngine::UI::Slider> slider;

private:
    void Animate(float deltaTime);
    void SetWidth(float value);
};

} // namespace Game::UI
