// Game.UI.CommandPanel: the touchable command box of the menu pages: a thin bar grows to
// 232 wide, the panel beside it grows to 92 high while its panel shaders fade in, the
// title types in, then the body line; a click on the open box (state 3) reports its index
// to the owner page. Closing erases the title, shrinks the panel, then the bar, and hides
// the box. The owner calls Update every frame; it is false once the box is closed.
#pragma once

#include <cstdint>

#include "Platform/tarnic/TarnicArray.h"
#include "Scripting/UI/events/EventInterfaces.h"
#include "Scripting/VorlaEngine/math/Vector3.h"
#include "Scripting/VorlaEngine/objects/ScriptBehaviour.h"

namespace VorlaEngine {
class GameObject;
class RectTransform;
class Transform;
} // namespace VorlaEngine

namespace Game {
class TypewriterText;
}

namespace Game::UI {

class IBlinkGroup;
class IMenuPage;
class IPanelDecoration;

class CommandPanel : public VorlaEngine::ScriptBehaviour, public virtual VorlaEngine::EventSystems::IPointerClickTarget
{
    TARNIC_CLASS_WITH_CTORS(CommandPanel, VorlaEngine::ScriptBehaviour)

    enum State : int32_t
    {
        kBarGrowing = 0,
        kPanelGrowing = 1,
        kBodyTyping = 2,
        kOpen = 3,
        kPanelShrinking = 4,
        kBarShrinking = 5,
        kClosed = 6,
    };
    static constexpr float kStep = 0.16667f;
    static constexpr float kFullBarWidth = 232.0f;
    // The panel is the bar's width plus this.
    static constexpr float kPanelMargin = 4.0f;
    static constexpr float kCollapsedHeight = 38.5f;
    static constexpr float kOpenHeight = 92.0f;
    // Shader i's open alpha is kShaderAlpha * kShaderFalloff^i.
    static constexpr float kShaderAlpha = 0.06f;
    static constexpr float kShaderFalloff = 0.95f;
    static constexpr float kTitleInterval = 0.0083335f;
    static constexpr float kBodyInterval = 0.016667f;
    static constexpr float kQuarterTurn = 0.7853982f;
    static constexpr float kCarryMinimum = 0.00001f;

    CommandPanel();

    void Init(int32_t index);
    void Open(Ref<IMenuPage> owner, int32_t titleIndex, int32_t bodyIndex);
    void ShowImmediate(Ref<IMenuPage> owner, int32_t titleIndex, int32_t bodyIndex);
    void Close();
    void Hide();
    bool Update(float deltaTime);
    void HandlePointerClick(Ref<VorlaEngine::EventSystems::PointerEventData> eventData) override;
    VorlaEngine::Vector3 GetLocalPosition();
    void SetLocalPosition(float x, float y, float z);
    int32_t GetState() const { return state; }

    // Serialized.
    Ref<VorlaEngine::RectTransform> bar;
    Ref<VorlaEngine::RectTransform> panel;
    Ref<TypewriterText> title;
    Ref<TypewriterText> body;
    Ref<VorlaEngine::GameObject> holder;
    Ref<VorlaEngine::Transform> holderTransform;
    Ref<IMenuPage> owner;
    int32_t index;
    int32_t state;
    float time;
    float barWidth;
    float barHeight;
    float panelWidth;
    float panelHeight;
    Ref<Array<Ref<IPanelDecoration>>> shaders;
    Ref<IBlinkGroup> blink;

private:
    void Animate(float deltaTime);
    void WriteBar();
    void WritePanel();
    float OpenAlpha(int32_t shader) const;
};

} // namespace Game::UI
