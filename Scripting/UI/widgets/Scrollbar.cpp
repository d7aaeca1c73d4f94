#include "Scripting/UI/widgets/Scrollbar.h"

#include "Platform/tarnic/TarnicRegistration.h"
#include "Scripting/UI/core/SetPropertyUtility.h"
#include "Scripting/UI/events/EventData.h"
#include "Scripting/VorlaEngine/YieldInstructions.h"
#include "Scripting/VorlaEngine/math/Mathf.h"
#include "Scripting/VorlaEngine/objects/RectTransform.h"
#include "Scripting/VorlaEngine/objects/Transform.h"
#include "Scripting/VorlaEngine/ui/RectTransformUtility.h"

namespace VorlaEngine::UI {

using namespace VorlaEngine::EventSystems;

Scrollbar::Scrollbar()
    : m_Direction(GrowDirection::FromLeft), m_Value(0.0f), m_Size(0.2f), m_Steps(0),
      m_OnValueChanged(TarnicNew<ScrollChangedEvent>()), m_GrabOffset(0.0f, 0.0f), m_PressedNotDragging(false)
{
}

int32_t Scrollbar::Axis() const
{
    return (m_Direction == GrowDirection::FromBottom || m_Direction == GrowDirection::FromTop) ? 1 : 0;
}

bool Scrollbar::Reversed() const
{
    return m_Direction == GrowDirection::FromRight || m_Direction == GrowDirection::FromTop;
}

void Scrollbar::set_handle(Ref<RectTransform> value)
{
    if (!SetPropertyUtility::SetClass(m_Handle, value))
        return;
    CacheParts();
    LayoutParts();
}

void Scrollbar::set_direction(GrowDirection value)
{
    if (SetPropertyUtility::SetStruct(m_Direction, value))
        LayoutParts();
}

float Scrollbar::get_value()
{
    if (m_Steps > 1)
        return Mathf::Round(m_Value * (m_Steps - 1)) / (m_Steps - 1);
    return m_Value;
}

void Scrollbar::set_size(float value)
{
    if (SetPropertyUtility::SetStruct(m_Size, Mathf::Clamp01(value)))
        LayoutParts();
}

void Scrollbar::set_steps(int32_t value)
{
    if (!SetPropertyUtility::SetStruct(m_Steps, value))
        return;
    SetValue(m_Value, true);
    LayoutParts();
}

// The raw previous value is compared with the new stepped one.
void Scrollbar::SetValue(float value, bool notify)
{
    const float old = m_Value;
    m_Value = Mathf::Clamp01(value);
    if (old == get_value())
        return;
    LayoutParts();
    if (notify)
        m_OnValueChanged->Invoke(get_value());
}

void Scrollbar::CacheParts()
{
    m_Track = nullptr;
    if (IsLiveObject(m_Handle)) {
        Ref<Transform> parent = m_Handle->get_transform()->get_parent();
        if (IsLiveObject(parent))
            m_Track = parent->GetComponent<RectTransform>();
    }
}

void Scrollbar::LayoutParts()
{
    if (!m_Track)
        return;
    const int32_t axis = Axis();
    Vector2 min(0, 0);
    Vector2 max(1, 1);
    const float m = get_value() * (1.0f - m_Size);
    if (Reversed()) {
        min.set_Item(axis, 1.0f - m - m_Size);
        max.set_Item(axis, 1.0f - m);
    } else {
        min.set_Item(axis, m);
        max.set_Item(axis, m + m_Size);
    }
    m_Handle->set_anchorMin(min);
    m_Handle->set_anchorMax(max);
}

void Scrollbar::DragTo(Ref<PointerEventData> e)
{
    if (e->get_button() != PointerButton::Left || !m_Track)
        return;
    Vector2 local;
    if (!RectTransformUtility::ScreenPointToLocalPointInRectangle(m_Track, e->get_position(), e->get_pressEventCamera(),
                                                                  local))
        return;
    const Rect track = m_Track->get_rect();
    const Rect handle = m_Handle->get_rect();
    const Vector2 corner =
        (local - m_GrabOffset - Vector2(track.x, track.y)) - (handle.get_size() - m_Handle->get_sizeDelta()) * 0.5f;
    const float room = (Axis() == 0 ? track.width : track.height) * (1.0f - m_Size);
    if (room <= 0.0f)
        return;
    switch (m_Direction) {
    case GrowDirection::FromLeft:
        SetValue(corner.x / room, true);
        break;
    case GrowDirection::FromRight:
        SetValue(1.0f - corner.x / room, true);
        break;
    case GrowDirection::FromBottom:
        SetValue(corner.y / room, true);
        break;
    case GrowDirection::FromTop:
        SetValue(1.0f - corner.y / room, true);
        break;
    }
}

bool Scrollbar::CanDrag(Ref<PointerEventData> e)
{
    return IsActive() && AcceptsInteraction() && e->get_button() == PointerButton::Left;
}

void Scrollbar::ChangeDirection(GrowDirection direction, bool flipLayout)
{
    const int32_t oldAxis = Axis();
    const bool oldReversed = Reversed();
    set_direction(direction);
    if (!flipLayout)
        return;
    Ref<RectTransform> own(static_cast<RectTransform*>(
        tarnic_codegen_is_inst(Component::get_transform().Get(), RectTransform::StaticClass())));
    if (Axis() != oldAxis)
        RectTransformUtility::FlipLayoutAxes(own, true, true);
    if (Reversed() != oldReversed)
        RectTransformUtility::FlipLayoutOnAxis(own, Axis(), true, true);
}

TarnicCoroutine Scrollbar::RepeatWhileHeld(Ref<PointerEventData> e)
{
    while (m_PressedNotDragging) {
        Vector2 local;
        if (!RectTransformUtility::RectangleContainsScreenPoint(m_Handle, e->get_position(),
                                                                e->get_enterEventCamera()) &&
            RectTransformUtility::ScreenPointToLocalPointInRectangle(m_Handle, e->get_position(),
                                                                     e->get_pressEventCamera(), local)) {
            const float c = Axis() == 0 ? local.x : local.y;
            if (Reversed())
                SetValue(c < 0 ? get_value() + m_Size : get_value() - m_Size, true);
            else
                SetValue(c < 0 ? get_value() - m_Size : get_value() + m_Size, true);
        }
        co_yield TarnicNew<WaitForEndOfFrame>();
    }
    m_RepeatRoutine = nullptr;
}

void Scrollbar::OnEnable()
{
    Selectable::OnEnable();
    CacheParts();
    SetValue(m_Value, false);
    LayoutParts();
}

void Scrollbar::OnRectTransformDimensionsChange()
{
    Selectable::OnRectTransformDimensionsChange();
    if (IsActive())
        LayoutParts();
}

void Scrollbar::HandleDragPrepare(Ref<PointerEventData> e)
{
    e->set_useDragThreshold(false);
}

void Scrollbar::HandleDragBegin(Ref<PointerEventData> e)
{
    m_PressedNotDragging = false;
    if (!CanDrag(e) || !m_Track)
        return;
    m_GrabOffset = Vector2(0, 0);
    Vector2 local;
    if (RectTransformUtility::RectangleContainsScreenPoint(m_Handle, e->get_position(), e->get_enterEventCamera()) &&
        RectTransformUtility::ScreenPointToLocalPointInRectangle(m_Handle, e->get_position(), e->get_pressEventCamera(),
                                                                 local))
        m_GrabOffset = local - m_Handle->get_rect().get_center();
}

void Scrollbar::HandleDrag(Ref<PointerEventData> e)
{
    if (CanDrag(e) && m_Track)
        DragTo(e);
}

void Scrollbar::HandlePointerDown(Ref<PointerEventData> e)
{
    if (!CanDrag(e))
        return;
    Selectable::HandlePointerDown(e);
    m_PressedNotDragging = true;
    m_RepeatRoutine = StartCoroutine(RepeatWhileHeld(e));
}

void Scrollbar::HandlePointerUp(Ref<PointerEventData> e)
{
    Selectable::HandlePointerUp(e);
    m_PressedNotDragging = false;
}

void Scrollbar::HandleMove(Ref<MoveEventData> e)
{
    if (!IsActive() || !AcceptsInteraction()) {
        Selectable::HandleMove(e);
        return;
    }
    const bool horizontal = Axis() == 0;
    const bool reversed = Reversed();
    const float step = get_keyStep();
    switch (e->get_moveDir()) {
    case NavDirection::Left:
        if (horizontal && !NeighbourLeft()) {
            SetValue(reversed ? get_value() + step : get_value() - step, true);
            return;
        }
        break;
    case NavDirection::Right:
        if (horizontal && !NeighbourRight()) {
            SetValue(reversed ? get_value() - step : get_value() + step, true);
            return;
        }
        break;
    case NavDirection::Up:
        if (!horizontal && !NeighbourUp()) {
            SetValue(reversed ? get_value() - step : get_value() + step, true);
            return;
        }
        break;
    case NavDirection::Down:
        if (!horizontal && !NeighbourDown()) {
            SetValue(reversed ? get_value() + step : get_value() - step, true);
            return;
        }
        break;
    default:
        break;
    }
    Selectable::HandleMove(e);
}

Ref<Selectable> Scrollbar::NeighbourLeft()
{
    if (m_Navigation.m_Mode == NavigationMode::BothAuto && Axis() == 0)
        return nullptr;
    return Selectable::NeighbourLeft();
}

Ref<Selectable> Scrollbar::NeighbourRight()
{
    if (m_Navigation.m_Mode == NavigationMode::BothAuto && Axis() == 0)
        return nullptr;
    return Selectable::NeighbourRight();
}

Ref<Selectable> Scrollbar::NeighbourUp()
{
    if (m_Navigation.m_Mode == NavigationMode::BothAuto && Axis() == 1)
        return nullptr;
    return Selectable::NeighbourUp();
}

Ref<Selectable> Scrollbar::NeighbourDown()
{
    if (m_Navigation.m_Mode == NavigationMode::BothAuto && Axis() == 1)
        return nullptr;
    return Selectable::NeighbourDown();
}

} // namespace VorlaEngine::UI

using namespace VorlaEngine::UI;

TARNIC_DEFINE_ENUM(Scrollbar::GrowDirection, "VorlaEngine.UI", "Scrollbar/GrowDirection",
                   TARNIC_ENUM_VALUE(Scrollbar::GrowDirection, FromLeft),
                   TARNIC_ENUM_VALUE(Scrollbar::GrowDirection, FromRight),
                   TARNIC_ENUM_VALUE(Scrollbar::GrowDirection, FromBottom),
                   TARNIC_ENUM_VALUE(Scrollbar::GrowDirection, FromTop))
TARNIC_DEFINE_CLASS(Scrollbar::ScrollChangedEvent, "VorlaEngine.UI", "ScrollChangedEvent", [](TarnicClassBuilder& b) {
    b.TypeAttributes(0x2000); // serializable
    b.DeclaringClass(&Scrollbar::StaticClass);
})
TARNIC_DEFINE_CLASS(Scrollbar, "VorlaEngine.UI", "Scrollbar", [](TarnicClassBuilder& b) {
    b.Field("m_Handle", &Scrollbar::m_Handle);
    b.Field("m_Direction", &Scrollbar::m_Direction);
    b.Field("m_Value", &Scrollbar::m_Value);
    b.Field("m_Size", &Scrollbar::m_Size);
    b.Field("m_Steps", &Scrollbar::m_Steps);
    b.Field("m_OnValueChanged", &Scrollbar::m_OnValueChanged);
    b.Field("m_Track", &Scrollbar::m_Track, kTarnicFieldPrivate | kTarnicFieldNotSerialized);
    b.Field("m_GrabOffset", &Scrollbar::m_GrabOffset, kTarnicFieldPrivate | kTarnicFieldNotSerialized);
    b.Field("m_RepeatRoutine", &Scrollbar::m_RepeatRoutine, kTarnicFieldPrivate | kTarnicFieldNotSerialized);
    b.Field("m_PressedNotDragging", &Scrollbar::m_PressedNotDragging, kTarnicFieldPrivate | kTarnicFieldNotSerialized);
    TARNIC_IMPLEMENTS(b, Scrollbar, VorlaEngine::EventSystems::IDragBeginTarget);
    TARNIC_IMPLEMENTS(b, Scrollbar, VorlaEngine::EventSystems::IDragTarget);
    TARNIC_IMPLEMENTS(b, Scrollbar, VorlaEngine::EventSystems::IDragPrepareTarget);
    TARNIC_IMPLEMENTS(b, Scrollbar, VorlaEngine::UI::IRebuildableElement);
})
