// VorlaEngine.UI.ScrollRect: moves a content rectangle inside a view rectangle in answer to
// drags and the scroll wheel, in free, elastic or clamped mode, with inertia, an elastic spring,
// scrollbars kept in step both ways (optionally hidden when nothing scrolls, with the view
// shrunk for a shown bar), and an event carrying the normalized position. Main thread only.
#pragma once

#include "Platform/tarnic/TarnicEnum.h"
#include "Scripting/UI/core/IRebuildableElement.h"
#include "Scripting/UI/core/LayoutInterfaces.h"
#include "Scripting/UI/core/UIComponent.h"
#include "Scripting/UI/events/EventInterfaces.h"
#include "Scripting/VorlaEngine/events/EngineEvent.h"
#include "Scripting/VorlaEngine/math/Bounds.h"
#include "Scripting/VorlaEngine/math/Vector2.h"

namespace VorlaEngine {
class RectTransform;
}

namespace VorlaEngine::UI {

class Scrollbar;

class ScrollRect : public EventSystems::UIComponent,
                   public virtual EventSystems::IDragPrepareTarget,
                   public virtual EventSystems::IDragBeginTarget,
                   public virtual EventSystems::IDragTarget,
                   public virtual EventSystems::IDragEndTarget,
                   public virtual EventSystems::IScrollTarget,
                   public virtual IRebuildableElement,
                   public virtual ILayoutSizeSource,
                   public virtual ILayoutChildDriver
{
    TARNIC_CLASS_WITH_CTORS(ScrollRect, EventSystems::UIComponent)
    ScrollRect();

    enum class MovementMode : int32_t
    {
        Free = 0,
        Elastic = 1,
        Clamped = 2,
    };
    enum class BarVisibility : int32_t
    {
        AlwaysShown = 0,
        HideWhenFits = 1,
        HideWhenFitsAndExpandView = 2,
    };
    class PositionChangedEvent final : public EngineEventOf<Vector2>
    {
        TARNIC_CLASS(PositionChangedEvent, EngineEventOf<Vector2>)
    };

    Ref<RectTransform> get_content() { return m_Content; }
    void set_content(Ref<RectTransform> value) { m_Content = value; }
    bool get_scrollHorizontally() const { return m_ScrollHorizontally; }
    void set_scrollHorizontally(bool value) { m_ScrollHorizontally = value; }
    bool get_scrollVertically() const { return m_ScrollVertically; }
    void set_scrollVertically(bool value) { m_ScrollVertically = value; }
    MovementMode get_movementMode() const { return m_MovementMode; }
    void set_movementMode(MovementMode value) { m_MovementMode = value; }
    float get_elasticity() const { return m_Elasticity; }
    void set_elasticity(float value) { m_Elasticity = value; }
    bool get_inertia() const { return m_Inertia; }
    void set_inertia(bool value) { m_Inertia = value; }
    float get_decelerationRate() const { return m_DecelerationRate; }
    void set_decelerationRate(float value) { m_DecelerationRate = value; }
    float get_wheelSensitivity() const { return m_WheelSensitivity; }
    void set_wheelSensitivity(float value) { m_WheelSensitivity = value; }
    Ref<RectTransform> get_viewport() { return m_Viewport; }
    void set_viewport(Ref<RectTransform> value);
    Ref<Scrollbar> get_horizontalBar() { return m_HorizontalBar; }
    void set_horizontalBar(Ref<Scrollbar> value);
    Ref<Scrollbar> get_verticalBar() { return m_VerticalBar; }
    void set_verticalBar(Ref<Scrollbar> value);
    BarVisibility get_horizontalBarMode() const { return m_HorizontalBarMode; }
    void set_horizontalBarMode(BarVisibility value);
    BarVisibility get_verticalBarMode() const { return m_VerticalBarMode; }
    void set_verticalBarMode(BarVisibility value);
    float get_horizontalBarSpacing() const { return m_HorizontalBarSpacing; }
    void set_horizontalBarSpacing(float value);
    float get_verticalBarSpacing() const { return m_VerticalBarSpacing; }
    void set_verticalBarSpacing(float value);
    Ref<PositionChangedEvent> get_onPositionChanged() { return m_OnPositionChanged; }
    void set_onPositionChanged(Ref<PositionChangedEvent> value) { m_OnPositionChanged = value; }
    Vector2 get_velocity() const { return m_Velocity; }
    void set_velocity(Vector2 value) { m_Velocity = value; }

    Ref<RectTransform> get_viewRect();
    Ref<RectTransform> get_rectTransform();
    Vector2 get_normalizedScroll();
    void set_normalizedScroll(Vector2 value);
    float get_horizontalNormalizedScroll();
    void set_horizontalNormalizedScroll(float value) { SetNormalizedScrollOnAxis(value, 0); }
    float get_verticalNormalizedScroll();
    void set_verticalNormalizedScroll(float value) { SetNormalizedScrollOnAxis(value, 1); }
    void OnHorizontalBarChanged(float value) { SetNormalizedScrollOnAxis(value, 0); }
    void OnVerticalBarChanged(float value) { SetNormalizedScrollOnAxis(value, 1); }
    void StopScrolling() { m_Velocity = Vector2(0, 0); }
    virtual void SetContentPosition(Vector2 position);

    void Rebuild(RebuildPhase phase) override;
    void LayoutRebuildComplete() override {}
    void GraphicRebuildComplete() override {}
    bool IsDestroyed() override { return UIComponent::IsDestroyed(); }
    Ref<Transform> get_transform() override { return Component::get_transform(); }
    bool IsActive() override;

    void ComputeHorizontalInput() override {}
    void ComputeVerticalInput() override {}
    float get_minWidth() override { return -1; }
    float get_preferredWidth() override { return -1; }
    float get_flexibleWidth() override { return -1; }
    float get_minHeight() override { return -1; }
    float get_preferredHeight() override { return -1; }
    float get_flexibleHeight() override { return -1; }
    int32_t get_layoutPriority() override { return -1; }
    void ApplyHorizontalLayout() override;
    void ApplyVerticalLayout() override;

    void OnEnable() override;
    void OnDisable() override;
    void OnRectTransformDimensionsChange() override { MarkLayoutDirty(); }
    void LateUpdate();
    void HandleDragPrepare(Ref<EventSystems::PointerEventData> e) override;
    void HandleDragBegin(Ref<EventSystems::PointerEventData> e) override;
    void HandleDrag(Ref<EventSystems::PointerEventData> e) override;
    void HandleDragEnd(Ref<EventSystems::PointerEventData> e) override;
    void HandleScroll(Ref<EventSystems::PointerEventData> e) override;

    void MarkLayoutDirty();
    void MarkLayoutAndCacheDirty();
    void EnsureLayoutBuilt();
    void RefreshCachedLayoutData();
    void RecomputeBounds();
    Bounds ComputeContentBoundsInView();
    Vector2 ComputeBoundsCorrection(Vector2 delta);
    static float ElasticOverscroll(float overstretch, float viewSize);
    void SetNormalizedScrollOnAxis(float value, int32_t axis);
    float NormalizedOnAxis(int32_t axis);
    bool ScrollingNeeded(int32_t axis);
    void RefreshScrollbars(Vector2 offset);
    void RefreshScrollbarVisibility();
    void LayOutScrollbars();
    void RefreshBoundsFromView();
    void RecordPreviousState();

    Ref<RectTransform> m_Content;
    bool m_ScrollHorizontally;
    bool m_ScrollVertically;
    MovementMode m_MovementMode;
    float m_Elasticity;
    bool m_Inertia;
    float m_DecelerationRate;
    float m_WheelSensitivity;
    Ref<RectTransform> m_Viewport;
    Ref<Scrollbar> m_HorizontalBar;
    Ref<Scrollbar> m_VerticalBar;
    BarVisibility m_HorizontalBarMode;
    BarVisibility m_VerticalBarMode;
    float m_HorizontalBarSpacing;
    float m_VerticalBarSpacing;
    Ref<PositionChangedEvent> m_OnPositionChanged;

    Vector2 m_DragStartCursor;
    Vector2 m_DragStartContentPosition;
    Ref<RectTransform> m_CachedViewRect;
    Bounds m_ContentBounds;
    Bounds m_ViewBounds;
    Vector2 m_Velocity;
    bool m_IsDragging;
    Vector2 m_PreviousPosition;
    Bounds m_PreviousContentBounds;
    Bounds m_PreviousViewBounds;
    bool m_LayoutBuiltOnce;
    bool m_ExpandForHorizontalBar;
    bool m_ExpandForVerticalBar;
    float m_HorizontalBarHeight;
    float m_VerticalBarWidth;
    Ref<RectTransform> m_CachedRectTransform;
    Ref<RectTransform> m_HorizontalBarRect;
    Ref<RectTransform> m_VerticalBarRect;
    Ref<Array<Vector3>> m_CornerBuffer;
};

} // namespace VorlaEngine::UI

TARNIC_ENUM(VorlaEngine::UI::ScrollRect::MovementMode)
TARNIC_ENUM(VorlaEngine::UI::ScrollRect::BarVisibility)
