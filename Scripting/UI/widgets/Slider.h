// VorlaEngine.UI.Slider: a selectable holding a number in a range, shown by the anchors of a
// fill and a handle rect, changed by dragging, by a press on the track (jumps there), and by
// moves along its own axis. Main thread only.
#pragma once

#include "Scripting/UI/core/IRebuildableElement.h"
#include "Scripting/UI/widgets/Selectable.h"
#include "Scripting/VorlaEngine/events/EngineEvent.h"

namespace VorlaEngine {
class Camera;
} // namespace VorlaEngine

namespace VorlaEngine::UI {

class Image;

class Slider : public Selectable,
               public virtual EventSystems::IDragTarget,
               public virtual EventSystems::IDragPrepareTarget,
               public virtual IRebuildableElement
{
    TARNIC_CLASS_WITH_CTORS(Slider, Selectable)
    Slider();

    enum class GrowDirection : int32_t
    {
        FromLeft = 0,
        FromRight = 1,
        FromBottom = 2,
        FromTop = 3,
    };
    class ValueChangedEvent final : public EngineEventOf<float>
    {
        TARNIC_CLASS(ValueChangedEvent, EngineEventOf<float>)
    };

    Ref<RectTransform> get_fill() { return m_Fill; }
    void set_fill(Ref<RectTransform> value);
    Ref<RectTransform> get_handle() { return m_Handle; }
    void set_handle(Ref<RectTransform> value);
    GrowDirection get_direction() const { return m_Direction; }
    void set_direction(GrowDirection value);
    float get_minValue() const { return m_MinValue; }
    void set_minValue(float value);
    float get_maxValue() const { return m_MaxValue; }
    void set_maxValue(float value);
    bool get_wholeNumbers() const { return m_WholeNumbers; }
    void set_wholeNumbers(bool value);
    virtual float get_value();
    virtual void set_value(float value) { SetValue(value, true); }
    float get_valueFraction();
    void set_valueFraction(float value);
    Ref<ValueChangedEvent> get_onValueChanged() { return m_OnValueChanged; }
    void set_onValueChanged(Ref<ValueChangedEvent> value) { m_OnValueChanged = value; }
    float get_keyStep() const { return m_WholeNumbers ? 1.0f : (m_MaxValue - m_MinValue) * 0.1f; }
    // The vertical axis (1) for the bottom and top directions, else the horizontal one (0).
    int32_t Axis() const;
    bool Reversed() const;

    void SetValue(float value) { SetValue(value, true); }
    virtual void SetValue(float value, bool notify);
    float Constrain(float value);
    void CacheParts();
    void LayoutParts();
    void DragTo(Ref<EventSystems::PointerEventData> e, Ref<Camera> camera);
    bool CanDrag(Ref<EventSystems::PointerEventData> e);
    void ChangeDirection(GrowDirection direction, bool flipLayout);

    void OnEnable() override;
    void OnRectTransformDimensionsChange() override;
    void OnDidApplyAnimationProperties() override;
    void HandleDragPrepare(Ref<EventSystems::PointerEventData> e) override;
    void HandleDrag(Ref<EventSystems::PointerEventData> e) override;
    void HandlePointerDown(Ref<EventSystems::PointerEventData> e) override;
    void HandleMove(Ref<EventSystems::MoveEventData> e) override;
    Ref<Selectable> NeighbourLeft() override;
    Ref<Selectable> NeighbourRight() override;
    Ref<Selectable> NeighbourUp() override;
    Ref<Selectable> NeighbourDown() override;

    void Rebuild(RebuildPhase) override {}
    void LayoutRebuildComplete() override {}
    void GraphicRebuildComplete() override {}
    Ref<Transform> get_transform() override { return Component::get_transform(); }
    bool IsDestroyed() override { return UIComponent::IsDestroyed(); }

    Ref<RectTransform> m_Fill;
    Ref<RectTransform> m_Handle;
    GrowDirection m_Direction;
    float m_MinValue;
    float m_MaxValue;
    bool m_WholeNumbers;
    float m_Value;
    Ref<ValueChangedEvent> m_OnValueChanged;
    Ref<Image> m_FillImage;
    Ref<Transform> m_FillTransform;
    Ref<RectTransform> m_FillArea;
    Ref<Transform> m_HandleTransform;
    Ref<RectTransform> m_HandleArea;
    Vector2 m_GrabOffset;
};

} // namespace VorlaEngine::UI

TARNIC_ENUM(VorlaEngine::UI::Slider::GrowDirection)
