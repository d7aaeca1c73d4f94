// VorlaEngine.UI.Selectable: the base of every interactive widget. It keeps the widget's visual
// state (normal, highlighted, pressed, disabled) in step with the pointer, the event system's
// selection and interactability, shows it by tinting a graphic, swapping a sprite or firing
// animator triggers, and finds the neighbour the keyboard or gamepad selection moves to. Every
// enabled selectable is in one class-wide list that the automatic neighbour search scans.
// Main thread only.
#pragma once

#include "Platform/tarnic/TarnicEnum.h"
#include "Platform/tarnic/collections/TarnicList.h"
#include "Scripting/UI/core/UIComponent.h"
#include "Scripting/UI/events/EventInterfaces.h"
#include "Scripting/VorlaEngine/math/Color.h"
#include "Scripting/VorlaEngine/math/Vector2.h"
#include "Scripting/VorlaEngine/math/Vector3.h"

namespace VorlaEngine {
class Animator;
class CanvasGroup;
class RectTransform;
class Sprite;
} // namespace VorlaEngine

namespace VorlaEngine::UI {

class Graphic;
class Image;
class Selectable;

// Tint colours per state, a multiplier for all of them and the fade time.
struct ColorBlock
{
    TARNIC_STRUCT(ColorBlock)

    Color m_NormalColor;
    Color m_HighlightedColor;
    Color m_PressedColor;
    Color m_DisabledColor;
    float m_TintScale;
    float m_FadeDuration;

    static ColorBlock get_defaults();
    Color get_normalColor() const { return m_NormalColor; }
    void set_normalColor(Color value) { m_NormalColor = value; }
    Color get_highlightedColor() const { return m_HighlightedColor; }
    void set_highlightedColor(Color value) { m_HighlightedColor = value; }
    Color get_pressedColor() const { return m_PressedColor; }
    void set_pressedColor(Color value) { m_PressedColor = value; }
    Color get_disabledColor() const { return m_DisabledColor; }
    void set_disabledColor(Color value) { m_DisabledColor = value; }
    float get_tintScale() const { return m_TintScale; }
    void set_tintScale(float value) { m_TintScale = value; }
    float get_fadeDuration() const { return m_FadeDuration; }
    void set_fadeDuration(float value) { m_FadeDuration = value; }
    bool Equals(const ColorBlock& other) const;
};

// Sprites per state; the normal state shows the image's own sprite.
struct SpriteState
{
    TARNIC_STRUCT(SpriteState)

    Ref<Sprite> m_HighlightedSprite;
    Ref<Sprite> m_PressedSprite;
    Ref<Sprite> m_DisabledSprite;

    Ref<Sprite> get_highlightedSprite() const { return m_HighlightedSprite; }
    void set_highlightedSprite(Ref<Sprite> value) { m_HighlightedSprite = value; }
    Ref<Sprite> get_pressedSprite() const { return m_PressedSprite; }
    void set_pressedSprite(Ref<Sprite> value) { m_PressedSprite = value; }
    Ref<Sprite> get_disabledSprite() const { return m_DisabledSprite; }
    void set_disabledSprite(Ref<Sprite> value) { m_DisabledSprite = value; }
    bool Equals(const SpriteState& other) const;
};

// Animator trigger names per state.
class AnimatorTriggerNames final : public System::Object
{
    TARNIC_CLASS_WITH_CTORS(AnimatorTriggerNames, System::Object)
    AnimatorTriggerNames();

    Ref<System::String> get_normalTrigger() { return m_NormalTrigger; }
    void set_normalTrigger(Ref<System::String> value) { m_NormalTrigger = value; }
    Ref<System::String> get_highlightedTrigger() { return m_HighlightedTrigger; }
    void set_highlightedTrigger(Ref<System::String> value) { m_HighlightedTrigger = value; }
    Ref<System::String> get_pressedTrigger() { return m_PressedTrigger; }
    void set_pressedTrigger(Ref<System::String> value) { m_PressedTrigger = value; }
    Ref<System::String> get_disabledTrigger() { return m_DisabledTrigger; }
    void set_disabledTrigger(Ref<System::String> value) { m_DisabledTrigger = value; }

    Ref<System::String> m_NormalTrigger;
    Ref<System::String> m_HighlightedTrigger;
    Ref<System::String> m_PressedTrigger;
    Ref<System::String> m_DisabledTrigger;
};

enum class NavigationMode : int32_t
{
    Off = 0,
    HorizontalAuto = 1,
    VerticalAuto = 2,
    BothAuto = 3,
    ExplicitLinks = 4,
};

// How the neighbours are found: automatically along the allowed axes, or by explicit links.
struct Navigation
{
    TARNIC_STRUCT(Navigation)

    NavigationMode m_Mode;
    Ref<Selectable> m_SelectOnUp;
    Ref<Selectable> m_SelectOnDown;
    Ref<Selectable> m_SelectOnLeft;
    Ref<Selectable> m_SelectOnRight;

    static Navigation get_defaults();
    NavigationMode get_mode() const { return m_Mode; }
    void set_mode(NavigationMode value) { m_Mode = value; }
    Ref<Selectable> get_selectOnUp() const { return m_SelectOnUp; }
    void set_selectOnUp(Ref<Selectable> value) { m_SelectOnUp = value; }
    Ref<Selectable> get_selectOnDown() const { return m_SelectOnDown; }
    void set_selectOnDown(Ref<Selectable> value) { m_SelectOnDown = value; }
    Ref<Selectable> get_selectOnLeft() const { return m_SelectOnLeft; }
    void set_selectOnLeft(Ref<Selectable> value) { m_SelectOnLeft = value; }
    Ref<Selectable> get_selectOnRight() const { return m_SelectOnRight; }
    void set_selectOnRight(Ref<Selectable> value) { m_SelectOnRight = value; }
    bool Equals(const Navigation& other) const;
};

class Selectable : public EventSystems::UIComponent,
                   public virtual EventSystems::IMoveTarget,
                   public virtual EventSystems::IPointerDownTarget,
                   public virtual EventSystems::IPointerUpTarget,
                   public virtual EventSystems::IPointerEnterTarget,
                   public virtual EventSystems::IPointerExitTarget,
                   public virtual EventSystems::ISelectTarget,
                   public virtual EventSystems::IDeselectTarget
{
    TARNIC_CLASS_WITH_CTORS(Selectable, EventSystems::UIComponent)
    Selectable();

    enum class TransitionKind : int32_t
    {
        None = 0,
        TintColors = 1,
        SwapSprites = 2,
        AnimatorTriggers = 3,
    };
    enum class VisualState : int32_t
    {
        Normal = 0,
        Highlighted = 1,
        Pressed = 2,
        Disabled = 3,
    };
    typedef System::Collections::Generic::List<Ref<Selectable>> SelectableList;

    struct Statics
    {
        Ref<SelectableList> s_EnabledSelectables;
    };
    static Statics& GetStatics();
    static void StaticConstructor();

    static Ref<SelectableList> get_enabledSelectables() { return GetStatics().s_EnabledSelectables; }
    Navigation get_navigation() const { return m_Navigation; }
    void set_navigation(Navigation value);
    TransitionKind get_transition() const { return m_Transition; }
    void set_transition(TransitionKind value);
    ColorBlock get_colors() const { return m_Colors; }
    void set_colors(ColorBlock value);
    SpriteState get_spriteState() const { return m_SpriteState; }
    void set_spriteState(SpriteState value);
    Ref<AnimatorTriggerNames> get_animationTriggers() { return m_AnimationTriggers; }
    void set_animationTriggers(Ref<AnimatorTriggerNames> value);
    Ref<Graphic> get_tintTarget() { return m_TintTarget; }
    void set_tintTarget(Ref<Graphic> value);
    bool get_canInteract() const { return m_Interactable; }
    void set_canInteract(bool value);
    // The tint target when it is an image (the sprite transition swaps its override sprite).
    Ref<Image> get_tintImage();
    void set_tintImage(Ref<Image> value);
    Ref<Animator> get_animator();
    VisualState get_currentState() const { return m_CurrentState; }
    bool get_pointerInside() const { return m_PointerInside; }
    void set_pointerInside(bool value) { m_PointerInside = value; }
    bool get_pointerHeld() const { return m_PointerHeld; }
    void set_pointerHeld(bool value) { m_PointerHeld = value; }
    bool get_hasFocus() const { return m_HasFocus; }
    void set_hasFocus(bool value) { m_HasFocus = value; }

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnCanvasGroupChanged() override;
    void OnDidApplyAnimationProperties() override;

    virtual bool AcceptsInteraction() { return m_CanvasGroupsAllow && m_Interactable; }
    virtual void ResetVisualStateImmediately();
    virtual void ApplyVisualState(VisualState state, bool instant);
    virtual Ref<Selectable> NeighbourLeft();
    virtual Ref<Selectable> NeighbourRight();
    virtual Ref<Selectable> NeighbourUp();
    virtual Ref<Selectable> NeighbourDown();
    void HandleMove(Ref<EventSystems::MoveEventData> e) override;
    void HandlePointerDown(Ref<EventSystems::PointerEventData> e) override;
    void HandlePointerUp(Ref<EventSystems::PointerEventData> e) override;
    void HandlePointerEnter(Ref<EventSystems::PointerEventData> e) override;
    void HandlePointerExit(Ref<EventSystems::PointerEventData> e) override;
    void HandleSelect(Ref<EventSystems::SystemEventData> e) override;
    void HandleDeselect(Ref<EventSystems::SystemEventData> e) override;
    virtual void TakeSelection();

    Ref<Selectable> FindNeighbour(Vector3 direction);
    static Vector3 EdgePointToward(Ref<RectTransform> rect, Vector2 direction);
    static void MoveSelectionTo(Ref<EventSystems::MoveEventData> e, Ref<Selectable> target);
    void TintTo(Color color, bool instant);
    void ShowSprite(Ref<Sprite> sprite);
    void FireAnimatorTrigger(Ref<System::String> name);
    bool ShouldHighlight(Ref<EventSystems::SystemEventData> e);
    bool IsHeldDown();
    bool IsHeldDown(Ref<EventSystems::SystemEventData>) { return IsHeldDown(); }
    void RecomputeState(Ref<EventSystems::SystemEventData> e);
    void RefreshState(Ref<EventSystems::SystemEventData> e);
    void ApplyCurrentState(bool instant);
    void OnPropertyChanged() { ApplyCurrentState(false); }
    // Engine object equality (a destroyed object equals null) and liveness.
    static bool SameObject(Ref<VorlaEngine::Object> a, Ref<VorlaEngine::Object> b);
    static bool IsLiveObject(Ref<VorlaEngine::Object> o);

    Navigation m_Navigation;
    TransitionKind m_Transition;
    ColorBlock m_Colors;
    SpriteState m_SpriteState;
    Ref<AnimatorTriggerNames> m_AnimationTriggers;
    bool m_Interactable;
    Ref<Graphic> m_TintTarget;
    bool m_CanvasGroupsAllow;
    VisualState m_CurrentState;
    Ref<System::Collections::Generic::List<Ref<CanvasGroup>>> m_GroupScratch;
    bool m_PointerInside;
    bool m_PointerHeld;
    bool m_HasFocus;
};

} // namespace VorlaEngine::UI

TARNIC_ENUM(VorlaEngine::UI::NavigationMode)
TARNIC_ENUM(VorlaEngine::UI::Selectable::TransitionKind)
TARNIC_ENUM(VorlaEngine::UI::Selectable::VisualState)
