#include "Scripting/UI/widgets/ScrollRect.h"

#include <limits>

#include "Platform/tarnic/TarnicRegistration.h"
#include "Scripting/UI/core/CanvasUpdateRegistry.h"
#include "Scripting/UI/core/LayoutRebuilder.h"
#include "Scripting/UI/events/EventData.h"
#include "Scripting/UI/widgets/Scrollbar.h"
#include "Scripting/VorlaEngine/application/Application.h"
#include "Scripting/VorlaEngine/math/Mathf.h"
#include "Scripting/VorlaEngine/math/Matrix4x4.h"
#include "Scripting/VorlaEngine/objects/GameObject.h"
#include "Scripting/VorlaEngine/objects/RectTransform.h"
#include "Scripting/VorlaEngine/objects/Transform.h"
#include "Scripting/VorlaEngine/ui/Canvas.h"
#include "Scripting/VorlaEngine/ui/RectTransformUtility.h"

namespace VorlaEngine::UI {

using namespace VorlaEngine::EventSystems;

namespace {
bool ScrollLive(Ref<VorlaEngine::Object> o)
{
    return VorlaEngine::Object::op_Implicit(o);
}

Ref<RectTransform> ScrollAsRect(Ref<Transform> transform)
{
    return Ref<RectTransform>(
        static_cast<RectTransform*>(tarnic_codegen_is_inst(transform.Get(), RectTransform::StaticClass())));
}

Ref<RectTransform> ScrollBarRect(Ref<Scrollbar> bar)
{
    return ScrollLive(bar) ? ScrollAsRect(bar->get_transform()) : Ref<RectTransform>();
}

Bounds ScrollViewBounds(Ref<RectTransform> view)
{
    const Rect r = view->get_rect();
    return Bounds(Vector3(r.get_center().x, r.get_center().y, 0), Vector3(r.width, r.height, 0));
}
} // namespace

ScrollRect::ScrollRect()
    : m_ScrollHorizontally(true), m_ScrollVertically(true), m_MovementMode(MovementMode::Elastic), m_Elasticity(0.1f),
      m_Inertia(true), m_DecelerationRate(0.135f), m_WheelSensitivity(1.0f),
      m_HorizontalBarMode(BarVisibility::AlwaysShown), m_VerticalBarMode(BarVisibility::AlwaysShown),
      m_HorizontalBarSpacing(0.0f), m_VerticalBarSpacing(0.0f), m_OnPositionChanged(TarnicNew<PositionChangedEvent>()),
      m_DragStartCursor(0, 0), m_DragStartContentPosition(0, 0), m_Velocity(0, 0), m_IsDragging(false),
      m_PreviousPosition(0, 0), m_LayoutBuiltOnce(false), m_ExpandForHorizontalBar(false),
      m_ExpandForVerticalBar(false), m_HorizontalBarHeight(0.0f), m_VerticalBarWidth(0.0f),
      m_CornerBuffer(Array<Vector3>::New(4))
{
}

void ScrollRect::set_viewport(Ref<RectTransform> value)
{
    m_Viewport = value;
    MarkLayoutAndCacheDirty();
}

void ScrollRect::set_horizontalBar(Ref<Scrollbar> value)
{
    typedef Scrollbar::ScrollChangedEvent::Action Action;
    if (ScrollLive(m_HorizontalBar))
        m_HorizontalBar->get_onValueChanged()->RemoveListener(
            TarnicNewDelegate<Action, &ScrollRect::OnHorizontalBarChanged>(this));
    m_HorizontalBar = value;
    if (ScrollLive(m_HorizontalBar))
        m_HorizontalBar->get_onValueChanged()->AddListener(
            TarnicNewDelegate<Action, &ScrollRect::OnHorizontalBarChanged>(this));
    MarkLayoutAndCacheDirty();
}

void ScrollRect::set_verticalBar(Ref<Scrollbar> value)
{
    typedef Scrollbar::ScrollChangedEvent::Action Action;
    if (ScrollLive(m_VerticalBar))
        m_VerticalBar->get_onValueChanged()->RemoveListener(
            TarnicNewDelegate<Action, &ScrollRect::OnVerticalBarChanged>(this));
    m_VerticalBar = value;
    if (ScrollLive(m_VerticalBar))
        m_VerticalBar->get_onValueChanged()->AddListener(
            TarnicNewDelegate<Action, &ScrollRect::OnVerticalBarChanged>(this));
    MarkLayoutAndCacheDirty();
}

void ScrollRect::set_horizontalBarMode(BarVisibility value)
{
    m_HorizontalBarMode = value;
    MarkLayoutAndCacheDirty();
}

void ScrollRect::set_verticalBarMode(BarVisibility value)
{
    m_VerticalBarMode = value;
    MarkLayoutAndCacheDirty();
}

void ScrollRect::set_horizontalBarSpacing(float value)
{
    m_HorizontalBarSpacing = value;
    MarkLayoutDirty();
}

void ScrollRect::set_verticalBarSpacing(float value)
{
    m_VerticalBarSpacing = value;
    MarkLayoutDirty();
}

Ref<RectTransform> ScrollRect::get_viewRect()
{
    if (!ScrollLive(m_CachedViewRect))
        m_CachedViewRect = m_Viewport;
    if (!ScrollLive(m_CachedViewRect))
        m_CachedViewRect = TarnicCast<RectTransform>(Component::get_transform().Get());
    return m_CachedViewRect;
}

Ref<RectTransform> ScrollRect::get_rectTransform()
{
    if (!m_CachedRectTransform)
        m_CachedRectTransform = GetComponent<RectTransform>();
    return m_CachedRectTransform;
}

bool ScrollRect::IsActive()
{
    return UIComponent::IsActive() && ScrollLive(m_Content);
}

void ScrollRect::MarkLayoutDirty()
{
    if (IsActive())
        LayoutRebuilder::MarkLayoutForRebuild(get_rectTransform());
}

void ScrollRect::MarkLayoutAndCacheDirty()
{
    if (!IsActive())
        return;
    CanvasUpdateRegistry::RegisterCanvasElementForLayoutRebuild(this);
    LayoutRebuilder::MarkLayoutForRebuild(get_rectTransform());
}

void ScrollRect::EnsureLayoutBuilt()
{
    if (!m_LayoutBuiltOnce && !CanvasUpdateRegistry::IsRebuildingLayout())
        Canvas::ForceUpdateCanvases();
}

void ScrollRect::Rebuild(RebuildPhase phase)
{
    if (phase == RebuildPhase::BeforeLayout)
        RefreshCachedLayoutData();
    if (phase == RebuildPhase::AfterLayout) {
        RecomputeBounds();
        RefreshScrollbars(Vector2(0, 0));
        RecordPreviousState();
        m_LayoutBuiltOnce = true;
    }
}

void ScrollRect::OnEnable()
{
    typedef Scrollbar::ScrollChangedEvent::Action Action;
    UIComponent::OnEnable();
    if (ScrollLive(m_HorizontalBar))
        m_HorizontalBar->get_onValueChanged()->AddListener(
            TarnicNewDelegate<Action, &ScrollRect::OnHorizontalBarChanged>(this));
    if (ScrollLive(m_VerticalBar))
        m_VerticalBar->get_onValueChanged()->AddListener(
            TarnicNewDelegate<Action, &ScrollRect::OnVerticalBarChanged>(this));
    CanvasUpdateRegistry::RegisterCanvasElementForLayoutRebuild(this);
}

void ScrollRect::OnDisable()
{
    typedef Scrollbar::ScrollChangedEvent::Action Action;
    CanvasUpdateRegistry::UnRegisterCanvasElementForRebuild(this);
    if (ScrollLive(m_HorizontalBar))
        m_HorizontalBar->get_onValueChanged()->RemoveListener(
            TarnicNewDelegate<Action, &ScrollRect::OnHorizontalBarChanged>(this));
    if (ScrollLive(m_VerticalBar))
        m_VerticalBar->get_onValueChanged()->RemoveListener(
            TarnicNewDelegate<Action, &ScrollRect::OnVerticalBarChanged>(this));
    m_LayoutBuiltOnce = false;
    m_Velocity = Vector2(0, 0);
    LayoutRebuilder::MarkLayoutForRebuild(get_rectTransform());
    UIComponent::OnDisable();
}

void ScrollRect::LateUpdate()
{
    if (!ScrollLive(m_Content))
        return;
    EnsureLayoutBuilt();
    RefreshScrollbarVisibility();
    RecomputeBounds();
    const float dt = Time::get_unscaledDeltaTime();
    Vector2 offset = ComputeBoundsCorrection(Vector2(0, 0));
    if (!m_IsDragging && (offset != Vector2(0, 0) || m_Velocity != Vector2(0, 0))) {
        const Vector2 anchored = m_Content->get_anchoredPosition();
        Vector2 position = anchored;
        for (int32_t axis = 0; axis < 2; ++axis) {
            if (m_MovementMode == MovementMode::Elastic && offset.get_Item(axis) != 0.0f) {
                float speed = m_Velocity.get_Item(axis);
                position.set_Item(axis, Mathf::SmoothDamp(anchored.get_Item(axis),
                                                          anchored.get_Item(axis) + offset.get_Item(axis), speed,
                                                          m_Elasticity, std::numeric_limits<float>::infinity(), dt));
                if (Mathf::Abs(speed) < 1.0f)
                    speed = 0.0f;
                m_Velocity.set_Item(axis, speed);
            } else if (m_Inertia) {
                float speed = m_Velocity.get_Item(axis) * Mathf::Pow(m_DecelerationRate, dt);
                if (Mathf::Abs(speed) < 1.0f)
                    speed = 0.0f;
                m_Velocity.set_Item(axis, speed);
                position.set_Item(axis, position.get_Item(axis) + speed * dt);
            } else {
                m_Velocity.set_Item(axis, 0.0f);
            }
        }
        if (m_Velocity != Vector2(0, 0)) {
            if (m_MovementMode == MovementMode::Clamped) {
                offset = ComputeBoundsCorrection(position - anchored);
                position = position + offset;
            }
            SetContentPosition(position);
        }
    }
    // A frame without elapsed time gives no velocity (dividing by it would store inf or NaN).
    if (m_IsDragging && m_Inertia && dt > 0.0f) {
        const Vector3 target = Vector2::op_Implicit((m_Content->get_anchoredPosition() - m_PreviousPosition) / dt);
        m_Velocity = Vector2::op_Implicit(Vector3::Lerp(Vector2::op_Implicit(m_Velocity), target, dt * 10.0f));
    }
    if (m_ViewBounds != m_PreviousViewBounds || m_ContentBounds != m_PreviousContentBounds ||
        m_Content->get_anchoredPosition() != m_PreviousPosition) {
        RefreshScrollbars(offset);
        m_OnPositionChanged->Invoke(get_normalizedScroll());
        RecordPreviousState();
    }
}

void ScrollRect::HandleDragPrepare(Ref<PointerEventData> e)
{
    if (e->get_button() == PointerButton::Left)
        m_Velocity = Vector2(0, 0);
}

void ScrollRect::HandleDragBegin(Ref<PointerEventData> e)
{
    if (e->get_button() != PointerButton::Left || !IsActive())
        return;
    RecomputeBounds();
    m_DragStartCursor = Vector2(0, 0);
    RectTransformUtility::ScreenPointToLocalPointInRectangle(get_viewRect(), e->get_position(),
                                                             e->get_pressEventCamera(), m_DragStartCursor);
    m_DragStartContentPosition = m_Content->get_anchoredPosition();
    m_IsDragging = true;
}

void ScrollRect::HandleDrag(Ref<PointerEventData> e)
{
    if (e->get_button() != PointerButton::Left || !IsActive())
        return;
    Vector2 cursor;
    if (!RectTransformUtility::ScreenPointToLocalPointInRectangle(get_viewRect(), e->get_position(),
                                                                  e->get_pressEventCamera(), cursor))
        return;
    RecomputeBounds();
    Vector2 position = m_DragStartContentPosition + (cursor - m_DragStartCursor);
    const Vector2 offset = ComputeBoundsCorrection(position - m_Content->get_anchoredPosition());
    position = position + offset;
    if (m_MovementMode == MovementMode::Elastic) {
        const Vector3 viewSize = m_ViewBounds.get_size();
        if (offset.x != 0.0f)
            position.x -= ElasticOverscroll(offset.x, viewSize.x);
        if (offset.y != 0.0f)
            position.y -= ElasticOverscroll(offset.y, viewSize.y);
    }
    SetContentPosition(position);
}

void ScrollRect::HandleDragEnd(Ref<PointerEventData> e)
{
    if (e->get_button() == PointerButton::Left)
        m_IsDragging = false;
}

void ScrollRect::HandleScroll(Ref<PointerEventData> e)
{
    if (!IsActive())
        return;
    EnsureLayoutBuilt();
    RecomputeBounds();
    Vector2 delta = e->get_scrollDelta();
    delta.y = -delta.y;
    if (m_ScrollVertically && !m_ScrollHorizontally) {
        if (Mathf::Abs(delta.x) > Mathf::Abs(delta.y))
            delta.y = delta.x;
        delta.x = 0.0f;
    }
    if (m_ScrollHorizontally && !m_ScrollVertically) {
        if (Mathf::Abs(delta.y) > Mathf::Abs(delta.x))
            delta.x = delta.y;
        delta.y = 0.0f;
    }
    const Vector2 anchored = m_Content->get_anchoredPosition();
    Vector2 position = anchored + delta * m_WheelSensitivity;
    if (m_MovementMode == MovementMode::Clamped)
        position = position + ComputeBoundsCorrection(position - anchored);
    SetContentPosition(position);
    RecomputeBounds();
}

void ScrollRect::SetContentPosition(Vector2 position)
{
    const Vector2 current = m_Content->get_anchoredPosition();
    if (!m_ScrollHorizontally)
        position.x = current.x;
    if (!m_ScrollVertically)
        position.y = current.y;
    if (position != current) {
        m_Content->set_anchoredPosition(position);
        RecomputeBounds();
    }
}

void ScrollRect::RecomputeBounds()
{
    m_ViewBounds = ScrollViewBounds(get_viewRect());
    m_ContentBounds = ComputeContentBoundsInView();
    if (!ScrollLive(m_Content))
        return;
    Vector3 size = m_ContentBounds.get_size();
    Vector3 centre = m_ContentBounds.get_center();
    const Vector2 pivot = m_Content->get_pivot();
    const Vector3 viewSize = m_ViewBounds.get_size();
    const float excessX = viewSize.x - size.x;
    if (excessX > 0.0f) {
        centre.x -= excessX * (pivot.x - 0.5f);
        size.x = viewSize.x;
    }
    const float excessY = viewSize.y - size.y;
    if (excessY > 0.0f) {
        centre.y -= excessY * (pivot.y - 0.5f);
        size.y = viewSize.y;
    }
    m_ContentBounds.set_size(size);
    m_ContentBounds.set_center(centre);
}

Bounds ScrollRect::ComputeContentBoundsInView()
{
    if (!ScrollLive(m_Content))
        return Bounds(Vector3(0, 0, 0), Vector3(0, 0, 0));
    m_Content->GetWorldCorners(m_CornerBuffer);
    const Matrix4x4 toView = get_viewRect()->get_worldToLocalMatrix();
    Vector3 min(3.4028235e38f, 3.4028235e38f, 3.4028235e38f);
    Vector3 max(-3.4028235e38f, -3.4028235e38f, -3.4028235e38f);
    for (int32_t i = 0; i < 4; ++i) {
        const Vector3 p = toView.MultiplyPoint3x4(m_CornerBuffer[i]);
        min = Vector3::Min(p, min);
        max = Vector3::Max(p, max);
    }
    Bounds bounds(min, Vector3(0, 0, 0));
    bounds.Encapsulate(max);
    return bounds;
}

Vector2 ScrollRect::ComputeBoundsCorrection(Vector2 delta)
{
    Vector2 offset(0, 0);
    if (m_MovementMode == MovementMode::Free)
        return offset;
    Vector2 min = Vector2::op_Implicit(m_ContentBounds.get_min());
    Vector2 max = Vector2::op_Implicit(m_ContentBounds.get_max());
    const Vector3 viewMin = m_ViewBounds.get_min();
    const Vector3 viewMax = m_ViewBounds.get_max();
    if (m_ScrollHorizontally) {
        min.x += delta.x;
        max.x += delta.x;
        if (min.x > viewMin.x)
            offset.x = viewMin.x - min.x;
        else if (max.x < viewMax.x)
            offset.x = viewMax.x - max.x;
    }
    if (m_ScrollVertically) {
        min.y += delta.y;
        max.y += delta.y;
        if (max.y < viewMax.y)
            offset.y = viewMax.y - max.y;
        else if (min.y > viewMin.y)
            offset.y = viewMin.y - min.y;
    }
    return offset;
}

float ScrollRect::ElasticOverscroll(float overstretch, float viewSize)
{
    return (1.0f - 1.0f / (Mathf::Abs(overstretch) * 0.55f / viewSize + 1.0f)) * viewSize * Mathf::Sign(overstretch);
}

float ScrollRect::NormalizedOnAxis(int32_t axis)
{
    RecomputeBounds();
    const float contentSize = m_ContentBounds.get_size().get_Item(axis);
    const float viewSize = m_ViewBounds.get_size().get_Item(axis);
    const float contentMin = m_ContentBounds.get_min().get_Item(axis);
    const float viewMin = m_ViewBounds.get_min().get_Item(axis);
    if (contentSize <= viewSize)
        return viewMin > contentMin ? 1.0f : 0.0f;
    return (viewMin - contentMin) / (contentSize - viewSize);
}

float ScrollRect::get_horizontalNormalizedScroll()
{
    return NormalizedOnAxis(0);
}

float ScrollRect::get_verticalNormalizedScroll()
{
    return NormalizedOnAxis(1);
}

Vector2 ScrollRect::get_normalizedScroll()
{
    const float x = get_horizontalNormalizedScroll();
    return Vector2(x, get_verticalNormalizedScroll());
}

void ScrollRect::set_normalizedScroll(Vector2 value)
{
    SetNormalizedScrollOnAxis(value.x, 0);
    SetNormalizedScrollOnAxis(value.y, 1);
}

void ScrollRect::SetNormalizedScrollOnAxis(float value, int32_t axis)
{
    EnsureLayoutBuilt();
    RecomputeBounds();
    const float hidden = m_ContentBounds.get_size().get_Item(axis) - m_ViewBounds.get_size().get_Item(axis);
    const float wantedMin = m_ViewBounds.get_min().get_Item(axis) - value * hidden;
    const float shift = wantedMin - m_ContentBounds.get_min().get_Item(axis);
    // The local position moves by the shift; the anchored position moves by the same amount, and
    // writing it keeps the two in step on every rectangle.
    if (Mathf::Abs(shift) > 0.01f) {
        Vector2 anchored = m_Content->get_anchoredPosition();
        anchored.set_Item(axis, anchored.get_Item(axis) + shift);
        m_Content->set_anchoredPosition(anchored);
        m_Velocity.set_Item(axis, 0.0f);
        RecomputeBounds();
    }
}

bool ScrollRect::ScrollingNeeded(int32_t axis)
{
    if (!Application::get_isPlaying())
        return true;
    return m_ContentBounds.get_size().get_Item(axis) > m_ViewBounds.get_size().get_Item(axis) + 0.01f;
}

void ScrollRect::RefreshScrollbars(Vector2 offset)
{
    if (ScrollLive(m_HorizontalBar)) {
        const float contentX = m_ContentBounds.get_size().x;
        m_HorizontalBar->set_size(
            contentX > 0 ? Mathf::Clamp01((m_ViewBounds.get_size().x - Mathf::Abs(offset.x)) / contentX) : 1.0f);
        m_HorizontalBar->set_value(get_horizontalNormalizedScroll());
    }
    if (ScrollLive(m_VerticalBar)) {
        const float contentY = m_ContentBounds.get_size().y;
        m_VerticalBar->set_size(
            contentY > 0 ? Mathf::Clamp01((m_ViewBounds.get_size().y - Mathf::Abs(offset.y)) / contentY) : 1.0f);
        m_VerticalBar->set_value(get_verticalNormalizedScroll());
    }
}

void ScrollRect::RefreshScrollbarVisibility()
{
    if (ScrollLive(m_VerticalBar) && m_VerticalBarMode != BarVisibility::AlwaysShown &&
        m_VerticalBar->get_gameObject()->get_activeSelf() != ScrollingNeeded(1))
        m_VerticalBar->get_gameObject()->SetActive(ScrollingNeeded(1));
    if (ScrollLive(m_HorizontalBar) && m_HorizontalBarMode != BarVisibility::AlwaysShown &&
        m_HorizontalBar->get_gameObject()->get_activeSelf() != ScrollingNeeded(0))
        m_HorizontalBar->get_gameObject()->SetActive(ScrollingNeeded(0));
}

void ScrollRect::RefreshCachedLayoutData()
{
    m_HorizontalBarRect = ScrollBarRect(m_HorizontalBar);
    m_VerticalBarRect = ScrollBarRect(m_VerticalBar);
    Ref<Transform> own = Component::get_transform();
    const bool viewIsChild = VorlaEngine::Object::op_Equality(get_viewRect()->get_parent(), own);
    const bool horizontalIsChild =
        !m_HorizontalBarRect || VorlaEngine::Object::op_Equality(m_HorizontalBarRect->get_parent(), own);
    const bool verticalIsChild =
        !m_VerticalBarRect || VorlaEngine::Object::op_Equality(m_VerticalBarRect->get_parent(), own);
    const bool allChildren = viewIsChild && horizontalIsChild && verticalIsChild;
    m_ExpandForHorizontalBar =
        allChildren && m_HorizontalBarRect && m_HorizontalBarMode == BarVisibility::HideWhenFitsAndExpandView;
    m_ExpandForVerticalBar =
        allChildren && m_VerticalBarRect && m_VerticalBarMode == BarVisibility::HideWhenFitsAndExpandView;
    m_HorizontalBarHeight = m_HorizontalBarRect ? m_HorizontalBarRect->get_rect().height : 0.0f;
    m_VerticalBarWidth = m_VerticalBarRect ? m_VerticalBarRect->get_rect().width : 0.0f;
}

void ScrollRect::RefreshBoundsFromView()
{
    m_ViewBounds = ScrollViewBounds(get_viewRect());
    m_ContentBounds = ComputeContentBoundsInView();
}

void ScrollRect::ApplyHorizontalLayout()
{
    Ref<RectTransform> view = get_viewRect();
    if (m_ExpandForHorizontalBar || m_ExpandForVerticalBar) {
        view->set_anchorMin(Vector2(0, 0));
        view->set_anchorMax(Vector2(1, 1));
        view->set_sizeDelta(Vector2(0, 0));
        view->set_anchoredPosition(Vector2(0, 0));
        if (ScrollLive(m_Content))
            LayoutRebuilder::RebuildLayoutNow(m_Content);
        RefreshBoundsFromView();
    }
    if (m_ExpandForVerticalBar && ScrollingNeeded(1)) {
        view->set_sizeDelta(Vector2(-(m_VerticalBarWidth + m_VerticalBarSpacing), view->get_sizeDelta().y));
        if (ScrollLive(m_Content))
            LayoutRebuilder::RebuildLayoutNow(m_Content);
        RefreshBoundsFromView();
    }
    if (m_ExpandForHorizontalBar && ScrollingNeeded(0)) {
        view->set_sizeDelta(Vector2(view->get_sizeDelta().x, -(m_HorizontalBarHeight + m_HorizontalBarSpacing)));
        RefreshBoundsFromView();
    }
    // The horizontal bar took height, so the vertical one may be needed now.
    if (m_ExpandForVerticalBar && ScrollingNeeded(1) && view->get_sizeDelta().x == 0.0f &&
        view->get_sizeDelta().y < 0.0f)
        view->set_sizeDelta(Vector2(-(m_VerticalBarWidth + m_VerticalBarSpacing), view->get_sizeDelta().y));
}

void ScrollRect::ApplyVerticalLayout()
{
    LayOutScrollbars();
    RefreshBoundsFromView();
}

void ScrollRect::LayOutScrollbars()
{
    if (m_ExpandForVerticalBar && m_HorizontalBarRect) {
        Ref<RectTransform> bar = m_HorizontalBarRect;
        bar->set_anchorMin(Vector2(0, bar->get_anchorMin().y));
        bar->set_anchorMax(Vector2(1, bar->get_anchorMax().y));
        bar->set_anchoredPosition(Vector2(0, bar->get_anchoredPosition().y));
        bar->set_sizeDelta(
            Vector2(ScrollingNeeded(1) ? -(m_VerticalBarWidth + m_VerticalBarSpacing) : 0.0f, bar->get_sizeDelta().y));
    }
    if (m_ExpandForHorizontalBar && m_VerticalBarRect) {
        Ref<RectTransform> bar = m_VerticalBarRect;
        bar->set_anchorMin(Vector2(bar->get_anchorMin().x, 0));
        bar->set_anchorMax(Vector2(bar->get_anchorMax().x, 1));
        bar->set_anchoredPosition(Vector2(bar->get_anchoredPosition().x, 0));
        bar->set_sizeDelta(Vector2(bar->get_sizeDelta().x,
                                   ScrollingNeeded(0) ? -(m_HorizontalBarHeight + m_HorizontalBarSpacing) : 0.0f));
    }
}

void ScrollRect::RecordPreviousState()
{
    m_PreviousPosition = ScrollLive(m_Content) ? m_Content->get_anchoredPosition() : Vector2(0, 0);
    m_PreviousViewBounds = m_ViewBounds;
    m_PreviousContentBounds = m_ContentBounds;
}

} // namespace VorlaEngine::UI

using namespace VorlaEngine::UI;

TARNIC_DEFINE_ENUM(ScrollRect::MovementMode, "VorlaEngine.UI", "ScrollRect/MovementMode",
                   TARNIC_ENUM_VALUE(ScrollRect::MovementMode, Free),
                   TARNIC_ENUM_VALUE(ScrollRect::MovementMode, Elastic),
                   TARNIC_ENUM_VALUE(ScrollRect::MovementMode, Clamped))
TARNIC_DEFINE_ENUM(ScrollRect::BarVisibility, "VorlaEngine.UI", "ScrollRect/BarVisibility",
                   TARNIC_ENUM_VALUE(ScrollRect::BarVisibility, AlwaysShown),
                   TARNIC_ENUM_VALUE(ScrollRect::BarVisibility, HideWhenFits),
                   TARNIC_ENUM_VALUE(ScrollRect::BarVisibility, HideWhenFitsAndExpandView))
TARNIC_DEFINE_CLASS(ScrollRect::PositionChangedEvent, "VorlaEngine.UI", "PositionChangedEvent",
                    [](TarnicClassBuilder& b) {
                        b.TypeAttributes(0x2000); // serializable
                        b.DeclaringClass(&ScrollRect::StaticClass);
                    })
TARNIC_DEFINE_CLASS(ScrollRect, "VorlaEngine.UI", "ScrollRect", [](TarnicClassBuilder& b) {
    b.Field("m_Content", &ScrollRect::m_Content);
    b.Field("m_ScrollHorizontally", &ScrollRect::m_ScrollHorizontally);
    b.Field("m_ScrollVertically", &ScrollRect::m_ScrollVertically);
    b.Field("m_MovementMode", &ScrollRect::m_MovementMode);
    b.Field("m_Elasticity", &ScrollRect::m_Elasticity);
    b.Field("m_Inertia", &ScrollRect::m_Inertia);
    b.Field("m_DecelerationRate", &ScrollRect::m_DecelerationRate);
    b.Field("m_WheelSensitivity", &ScrollRect::m_WheelSensitivity);
    b.Field("m_Viewport", &ScrollRect::m_Viewport);
    b.Field("m_HorizontalBar", &ScrollRect::m_HorizontalBar);
    b.Field("m_VerticalBar", &ScrollRect::m_VerticalBar);
    b.Field("m_HorizontalBarMode", &ScrollRect::m_HorizontalBarMode);
    b.Field("m_VerticalBarMode", &ScrollRect::m_VerticalBarMode);
    b.Field("m_HorizontalBarSpacing", &ScrollRect::m_HorizontalBarSpacing);
    b.Field("m_VerticalBarSpacing", &ScrollRect::m_VerticalBarSpacing);
    b.Field("m_OnPositionChanged", &ScrollRect::m_OnPositionChanged);
    const uint32_t hidden = kTarnicFieldPrivate | kTarnicFieldNotSerialized;
    b.Field("m_DragStartCursor", &ScrollRect::m_DragStartCursor, hidden);
    b.Field("m_DragStartContentPosition", &ScrollRect::m_DragStartContentPosition, hidden);
    b.Field("m_CachedViewRect", &ScrollRect::m_CachedViewRect, hidden);
    b.Field("m_ContentBounds", &ScrollRect::m_ContentBounds, hidden);
    b.Field("m_ViewBounds", &ScrollRect::m_ViewBounds, hidden);
    b.Field("m_Velocity", &ScrollRect::m_Velocity, hidden);
    b.Field("m_IsDragging", &ScrollRect::m_IsDragging, hidden);
    b.Field("m_PreviousPosition", &ScrollRect::m_PreviousPosition, hidden);
    b.Field("m_PreviousContentBounds", &ScrollRect::m_PreviousContentBounds, hidden);
    b.Field("m_PreviousViewBounds", &ScrollRect::m_PreviousViewBounds, hidden);
    b.Field("m_LayoutBuiltOnce", &ScrollRect::m_LayoutBuiltOnce, hidden);
    b.Field("m_ExpandForHorizontalBar", &ScrollRect::m_ExpandForHorizontalBar, hidden);
    b.Field("m_ExpandForVerticalBar", &ScrollRect::m_ExpandForVerticalBar, hidden);
    b.Field("m_HorizontalBarHeight", &ScrollRect::m_HorizontalBarHeight, hidden);
    b.Field("m_VerticalBarWidth", &ScrollRect::m_VerticalBarWidth, hidden);
    b.Field("m_CachedRectTransform", &ScrollRect::m_CachedRectTransform, hidden);
    b.Field("m_HorizontalBarRect", &ScrollRect::m_HorizontalBarRect, hidden);
    b.Field("m_VerticalBarRect", &ScrollRect::m_VerticalBarRect, hidden);
    b.Field("m_CornerBuffer", &ScrollRect::m_CornerBuffer, hidden);
    TARNIC_IMPLEMENTS(b, ScrollRect, VorlaEngine::EventSystems::IDragPrepareTarget);
    TARNIC_IMPLEMENTS(b, ScrollRect, VorlaEngine::EventSystems::IDragBeginTarget);
    TARNIC_IMPLEMENTS(b, ScrollRect, VorlaEngine::EventSystems::IDragTarget);
    TARNIC_IMPLEMENTS(b, ScrollRect, VorlaEngine::EventSystems::IDragEndTarget);
    TARNIC_IMPLEMENTS(b, ScrollRect, VorlaEngine::EventSystems::IScrollTarget);
    TARNIC_IMPLEMENTS(b, ScrollRect, VorlaEngine::UI::IRebuildableElement);
    TARNIC_IMPLEMENTS(b, ScrollRect, VorlaEngine::UI::ILayoutSizeSource);
    TARNIC_IMPLEMENTS(b, ScrollRect, VorlaEngine::UI::ILayoutChildDriver);
    TARNIC_IMPLEMENTS(b, ScrollRect, VorlaEngine::UI::ILayoutDriver);
    TARNIC_VIRTUAL_METHOD(b, ScrollRect, OnEnable);
    TARNIC_VIRTUAL_METHOD(b, ScrollRect, OnDisable);
    TARNIC_VIRTUAL_METHOD(b, ScrollRect, OnRectTransformDimensionsChange);
    TARNIC_VIRTUAL_METHOD(b, ScrollRect, SetContentPosition);
    TARNIC_VIRTUAL_METHOD(b, ScrollRect, ApplyHorizontalLayout);
    TARNIC_VIRTUAL_METHOD(b, ScrollRect, ApplyVerticalLayout);
    TARNIC_METHOD(b, ScrollRect, LateUpdate);
    TARNIC_METHOD(b, ScrollRect, OnHorizontalBarChanged);
    TARNIC_METHOD(b, ScrollRect, OnVerticalBarChanged);
    TARNIC_METHOD(b, ScrollRect, StopScrolling);
    TARNIC_METHOD(b, ScrollRect, get_content);
    TARNIC_METHOD(b, ScrollRect, set_content);
    TARNIC_METHOD(b, ScrollRect, get_velocity);
    TARNIC_METHOD(b, ScrollRect, set_velocity);
    TARNIC_METHOD(b, ScrollRect, get_normalizedScroll);
    TARNIC_METHOD(b, ScrollRect, set_normalizedScroll);
})
