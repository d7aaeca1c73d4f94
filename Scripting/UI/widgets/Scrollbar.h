// VorlaEngine.UI.Scrollbar: a selectable holding a fraction in [0, 1] with a handle whose length
// is a fraction of its track, optional discrete steps, dragging, and paging towards the pointer
// while a press on the track is held. Main thread only.
#pragma once

#include "Platform/tarnic/coroutines/TarnicCoroutine.h"
#include "Scripting/UI/core/IRebuildableElement.h"
#include "Scripting/UI/widgets/Selectable.h"
#include "Scripting/VorlaEngine/events/EngineEvent.h"

namespace VorlaEngine {
class Coroutine;
} // namespace VorlaEngine

namespace VorlaEngine::UI {

class Scrollbar : public Selectable,
                  public virtual EventSystems::IDragBeginTarget,
                  public virtual EventSystems::IDragTarget,
                  public virtual EventSystems::IDragPrepareTarget,
                  public virtual IRebuildableElement
{
    TARNIC_CLASS_WITH_CTORS(Scrollbar, Selectable)
    Scrollbar();

    enum class GrowDirection : int32_t
    {
        FromLeft = 0,
        FromRight = 1,
        FromBottom = 2,
        FromTop = 3,
    };
    class ScrollChangedEvent final : public EngineEventOf<float>
    {
        TARNIC_CLASS(ScrollChangedEvent, EngineEventOf<float>)
    };

    Ref<RectTransform> get_handle() { return m_Handle; }
    void set_handle(Ref<RectTransform> value);
    GrowDirection get_direction() const { return m_Direction; }
    void set_direction(GrowDirection value);
    float get_value();
    void set_value(float value) { SetValue(value, true); }
    float get_size() const { return m_Size; }
    void set_size(float value);
    int32_t get_steps() const { return m_Steps; }
    void set_steps(int32_t value);
    Ref<ScrollChangedEvent> get_onValueChanged() { return m_OnValueChanged; }
    void set_onValueChanged(Ref<ScrollChangedEvent> value) { m_OnValueChanged = value; }
    float get_keyStep() const { return m_Steps > 1 ? 1.0f / (m_Steps - 1) : 0.1f; }
    int32_t Axis() const;
    bool Reversed() const;

    void SetValue(float value) { SetValue(value, true); }
    void SetValue(float value, bool notify);
    void CacheParts();
    void LayoutParts();
    void DragTo(Ref<EventSystems::PointerEventData> e);
    bool CanDrag(Ref<EventSystems::PointerEventData> e);
    void ChangeDirection(GrowDirection direction, bool flipLayout);
    TarnicCoroutine RepeatWhileHeld(Ref<EventSystems::PointerEventData> e);

    void OnEnable() override;
    void OnRectTransformDimensionsChange() override;
    void HandleDragPrepare(Ref<EventSystems::PointerEventData> e) override;
    void HandleDragBegin(Ref<EventSystems::PointerEventData> e) override;
    void HandleDrag(Ref<EventSystems::PointerEventData> e) override;
    void HandlePointerDown(Ref<EventSystems::PointerEventData> e) override;
    void HandlePointerUp(Ref<EventSystems::PointerEventData> e) override;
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

    Ref<RectTransform> m_Handle;
    GrowDirection m_Direction;
    float m_Value;
    float m_Size;
    int32_t m_Steps;
    Ref<ScrollChangedEvent> m_OnValueChanged;
    Ref<RectTransform> m_Track;
    Vector2 m_GrabOffset;
    Ref<Coroutine> m_RepeatRoutine;
    bool m_PressedNotDragging;
};

} // namespace VorlaEngine::UI

TARNIC_ENUM(VorlaEngine::UI::Scrollbar::GrowDirection)
