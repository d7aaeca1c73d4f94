// The in-game menus' touch buttons (Game::UI::ITouchButton), driven by their page or display:
//   NumberButton  shows a non-negative int with the SpriteText on its object and pulses while
//                 held (through a PulseHighlight below it, when there is one).
//   SliderButton  a handle (its own transform) that follows the finger along a MeshTint bar,
//                 stopping at either end; the bar's value is the handle's local x over the
//                 bar's width.
// Both hit-test a rectangle of their size centred on their world position. SetIndex is
// their set-up; call it before anything else.
#pragma once

#include <cstdint>

#include "Game/ui/common/ITouchButton.h"
#include "Platform/tarnic/TarnicArray.h"
#include "Scripting/VorlaEngine/math/Vector3.h"
#include "Scripting/VorlaEngine/math/Vector4.h"
#include "Scripting/VorlaEngine/objects/ScriptBehaviour.h"

namespace VorlaEngine {
class SpriteRenderer;
class Transform;
} // namespace VorlaEngine

namespace Game {
class SpriteText;
namespace UI {
class PulseHighlight;
} // namespace UI
} // namespace Game

namespace Game::InGame {

class MeshTint;

class NumberButton final : public VorlaEngine::ScriptBehaviour, public virtual Game::UI::ITouchButton
{
    TARNIC_CLASS_WITH_CTORS(NumberButton, VorlaEngine::ScriptBehaviour)

    NumberButton();

    int32_t get_Index() override { return m_Index; }
    void set_Index(int32_t value) override { m_Index = value; }
    VorlaEngine::Rect GetTouchRect() override;
    int32_t GetIntValue() override;
    void SetIntValue(int32_t value) override;
    float GetValue() override { return static_cast<float>(GetIntValue()); }
    void SetValue(float value) override { SetIntValue(static_cast<int32_t>(value)); }
    VorlaEngine::Color GetColor() override { return m_Color; }
    void SetColor(VorlaEngine::Color color) override;
    bool IgnoresDragOut() override { return false; }
    void SetIndex(int32_t index) override;
    void Hold() override;
    void Press() override {}
    void Release() override;
    void Click() override {}

    VorlaEngine::Vector2 m_Size;
    Ref<VorlaEngine::Transform> m_CachedTransform;
    Ref<Game::SpriteText> m_Text;
    Ref<Array<Ref<VorlaEngine::SpriteRenderer>>> m_Renderers;
    VorlaEngine::Color m_Color;
    Ref<Game::UI::PulseHighlight> m_Pulse;
    int32_t m_Index;
};

class SliderButton final : public VorlaEngine::ScriptBehaviour, public virtual Game::UI::ITouchButton
{
    TARNIC_CLASS_WITH_CTORS(SliderButton, VorlaEngine::ScriptBehaviour)

    SliderButton();

    int32_t get_Index() override { return m_Index; }
    void set_Index(int32_t value) override { m_Index = value; }
    VorlaEngine::Rect GetTouchRect() override;
    int32_t GetIntValue() override { return static_cast<int32_t>(GetValue()); }
    void SetIntValue(int32_t value) override;
    float GetValue() override;
    void SetValue(float value) override;
    VorlaEngine::Color GetColor() override { return m_Color; }
    void SetColor(VorlaEngine::Color color) override;
    // Dragging off the slider keeps it held.
    bool IgnoresDragOut() override { return true; }
    void SetIndex(int32_t index) override;
    // The drag step: the handle follows the finger within the bar.
    void Hold() override;
    // The grab: the offset from the finger to the handle.
    void Press() override;
    void Release() override {}
    void Click() override {}

    VorlaEngine::Vector2 m_Size;
    Ref<MeshTint> m_Bar;
    Ref<VorlaEngine::Transform> m_CachedTransform;
    // x the left end, y minus half the height, z the right end, w half the height.
    VorlaEngine::Vector4 m_Range;
    VorlaEngine::Vector3 m_DragOffset;
    Ref<Array<Ref<VorlaEngine::SpriteRenderer>>> m_Renderers;
    VorlaEngine::Color m_Color;
    int32_t m_Index;
};

// The rectangle of size centred on the transform's world position (x, y).
VorlaEngine::Rect CentredTouchRect(Ref<VorlaEngine::Transform> transform, VorlaEngine::Vector2 size);

} // namespace Game::InGame
