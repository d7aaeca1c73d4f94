#include "Scripting/UI/widgets/Slider.h"

#include "Platform/tarnic/TarnicRegistration.h"
#include "Scripting/UI/core/SetPropertyUtility.h"
#include "Scripting/UI/events/EventData.h"
#include "Scripting/UI/graphics/Image.h"
#include "Scripting/VorlaEngine/math/Mathf.h"
#include "Scripting/VorlaEngine/objects/RectTransform.h"
#include "Scripting/VorlaEngine/objects/Transform.h"
#include "Scripting/VorlaEngine/ui/RectTransformUtility.h"

namespace VorlaEngine::UI {

using namespace VorlaEngine::EventSystems;

namespace {
Ref<RectTransform> AsRect(Ref<Transform> transform)
{
    return Ref<RectTransform>(
        static_cast<RectTransform*>(tarnic_codegen_is_inst(transform.Get(), RectTransform::StaticClass())));
}
} // namespace

Slider::Slider()
    : m_Direction(GrowDirection::FromLeft), m_MinValue(0.0f), m_MaxValue(1.0f), m_WholeNumbers(false), m_Value(0.0f),
      m_OnValueChanged(TarnicNew<ValueChangedEvent>()), m_GrabOffset(0.0f, 0.0f)
{
}

int32_t Slider::Axis() const
{
    return (m_Direction == GrowDirection::FromBottom || m_Direction == GrowDirection::FromTop) ? 1 : 0;
}

bool Slider::Reversed() const
{
    return m_Direction == GrowDirection::FromRight || m_Direction == GrowDirection::FromTop;
}

void Slider::set_fill(Ref<RectTransform> value)
{
    if (!SetPropertyUtility::SetClass(m_Fill, value))
        return;
    CacheParts();
    LayoutParts();
}

void Slider::set_handle(Ref<RectTransform> value)
{
    if (!SetPropertyUtility::SetClass(m_Handle, value))
        return;
    CacheParts();
    LayoutParts();
}

void Slider::set_direction(GrowDirection value)
{
    if (SetPropertyUtility::SetStruct(m_Direction, value))
        LayoutParts();
}

void Slider::set_minValue(float value)
{
    if (!SetPropertyUtility::SetStruct(m_MinValue, value))
        return;
    SetValue(m_Value, true);
    LayoutParts();
}

void Slider::set_maxValue(float value)
{
    if (!SetPropertyUtility::SetStruct(m_MaxValue, value))
        return;
    SetValue(m_Value, true);
    LayoutParts();
}

void Slider::set_wholeNumbers(bool value)
{
    if (!SetPropertyUtility::SetStruct(m_WholeNumbers, value))
        return;
    SetValue(m_Value, true);
    LayoutParts();
}

float Slider::get_value()
{
    return m_WholeNumbers ? Mathf::Round(m_Value) : m_Value;
}

float Slider::get_valueFraction()
{
    if (Mathf::Approximately(m_MinValue, m_MaxValue))
        return 0.0f;
    return Mathf::Clamp01(Mathf::InverseLerp(m_MinValue, m_MaxValue, get_value()));
}

void Slider::set_valueFraction(float value)
{
    set_value(Mathf::Lerp(m_MinValue, m_MaxValue, Mathf::Clamp01(value)));
}

float Slider::Constrain(float value)
{
    value = Mathf::Clamp(value, m_MinValue, m_MaxValue);
    return m_WholeNumbers ? Mathf::Round(value) : value;
}

void Slider::SetValue(float value, bool notify)
{
    const float constrained = Constrain(value);
    if (constrained == m_Value)
        return;
    m_Value = constrained;
    LayoutParts();
    if (notify)
        m_OnValueChanged->Invoke(constrained);
}

void Slider::CacheParts()
{
    if (IsLiveObject(m_Fill)) {
        m_FillTransform = m_Fill->get_transform();
        m_FillImage = m_Fill->GetComponent<Image>();
        Ref<Transform> parent = m_FillTransform->get_parent();
        if (IsLiveObject(parent))
            m_FillArea = parent->GetComponent<RectTransform>();
    } else {
        m_FillArea = nullptr;
        m_FillImage = nullptr;
    }
    if (IsLiveObject(m_Handle)) {
        m_HandleTransform = m_Handle->get_transform();
        Ref<Transform> parent = m_HandleTransform->get_parent();
        if (IsLiveObject(parent))
            m_HandleArea = parent->GetComponent<RectTransform>();
    } else {
        m_HandleArea = nullptr;
    }
}

void Slider::LayoutParts()
{
    const float f = get_valueFraction();
    const int32_t axis = Axis();
    if (m_FillArea) {
        Vector2 min(0, 0);
        Vector2 max(1, 1);
        if (m_FillImage && m_FillImage->get_type() == ImageType::Filled)
            m_FillImage->set_fillAmount(f);
        else if (Reversed())
            min.set_Item(axis, 1.0f - f);
        else
            max.set_Item(axis, f);
        m_Fill->set_anchorMin(min);
        m_Fill->set_anchorMax(max);
    }
    if (m_HandleArea) {
        Vector2 min(0, 0);
        Vector2 max(1, 1);
        const float at = Reversed() ? 1.0f - f : f;
        min.set_Item(axis, at);
        max.set_Item(axis, at);
        m_Handle->set_anchorMin(min);
        m_Handle->set_anchorMax(max);
    }
}

void Slider::DragTo(Ref<PointerEventData> e, Ref<Camera> camera)
{
    Ref<RectTransform> area = m_HandleArea ? m_HandleArea : m_FillArea;
    if (!area)
        return;
    const int32_t axis = Axis();
    const Rect rect = area->get_rect();
    if (!(rect.get_size().get_Item(axis) > 0.0f))
        return;
    Vector2 point;
    if (!RectTransformUtility::ScreenPointToLocalPointInRectangle(area, e->get_position(), camera, point))
        return;
    const Vector2 local = point - Vector2(rect.x, rect.y);
    const float t = Mathf::Clamp01((local - m_GrabOffset).get_Item(axis) / rect.get_size().get_Item(axis));
    set_valueFraction(Reversed() ? 1.0f - t : t);
}

bool Slider::CanDrag(Ref<PointerEventData> e)
{
    return IsActive() && AcceptsInteraction() && e->get_button() == PointerButton::Left;
}

void Slider::ChangeDirection(GrowDirection direction, bool flipLayout)
{
    const int32_t oldAxis = Axis();
    const bool oldReversed = Reversed();
    set_direction(direction);
    if (!flipLayout)
        return;
    Ref<RectTransform> own = AsRect(Component::get_transform());
    if (Axis() != oldAxis)
        RectTransformUtility::FlipLayoutAxes(own, true, true);
    if (Reversed() != oldReversed)
        RectTransformUtility::FlipLayoutOnAxis(own, Axis(), true, true);
}

void Slider::OnEnable()
{
    Selectable::OnEnable();
    CacheParts();
    SetValue(m_Value, false);
    LayoutParts();
}

void Slider::OnRectTransformDimensionsChange()
{
    Selectable::OnRectTransformDimensionsChange();
    if (IsActive())
        LayoutParts();
}

void Slider::OnDidApplyAnimationProperties()
{
    m_Value = Constrain(m_Value);
    float old = get_valueFraction();
    const int32_t axis = Axis();
    if (m_FillArea && m_FillImage && m_FillImage->get_type() == ImageType::Filled)
        old = m_FillImage->get_fillAmount();
    else if (m_FillArea)
        old = Reversed() ? 1.0f - m_Fill->get_anchorMin().get_Item(axis) : m_Fill->get_anchorMax().get_Item(axis);
    else if (m_HandleArea)
        old = Reversed() ? 1.0f - m_Handle->get_anchorMin().get_Item(axis) : m_Handle->get_anchorMin().get_Item(axis);
    LayoutParts();
    if (old != get_valueFraction())
        m_OnValueChanged->Invoke(m_Value);
}

void Slider::HandleDragPrepare(Ref<PointerEventData> e)
{
    e->set_useDragThreshold(false);
}

void Slider::HandleDrag(Ref<PointerEventData> e)
{
    if (CanDrag(e))
        DragTo(e, e->get_pressEventCamera());
}

void Slider::HandlePointerDown(Ref<PointerEventData> e)
{
    if (!CanDrag(e))
        return;
    Selectable::HandlePointerDown(e);
    m_GrabOffset = Vector2(0, 0);
    if (m_HandleArea &&
        RectTransformUtility::RectangleContainsScreenPoint(m_Handle, e->get_position(), e->get_enterEventCamera())) {
        Vector2 local;
        if (RectTransformUtility::ScreenPointToLocalPointInRectangle(m_Handle, e->get_position(),
                                                                     e->get_pressEventCamera(), local))
            m_GrabOffset = local;
    } else {
        DragTo(e, e->get_pressEventCamera());
    }
}

void Slider::HandleMove(Ref<MoveEventData> e)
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

Ref<Selectable> Slider::NeighbourLeft()
{
    if (m_Navigation.m_Mode == NavigationMode::BothAuto && Axis() == 0)
        return nullptr;
    return Selectable::NeighbourLeft();
}

Ref<Selectable> Slider::NeighbourRight()
{
    if (m_Navigation.m_Mode == NavigationMode::BothAuto && Axis() == 0)
        return nullptr;
    return Selectable::NeighbourRight();
}

Ref<Selectable> Slider::NeighbourUp()
{
    if (m_Navigation.m_Mode == NavigationMode::BothAuto && Axis() == 1)
        return nullptr;
    return Selectable::NeighbourUp();
}

Ref<Selectable> Slider::NeighbourDown()
{
    if (m_Navigation.m_Mode == NavigationMode::BothAuto && Axis() == 1)
        return nullptr;
    return Selectable::NeighbourDown();
}

} // namespace VorlaEngine::UI

using namespace VorlaEngine::UI;

TARNIC_DEFINE_ENUM(Slider::GrowDirection, "VorlaEngine.UI", "Slider/GrowDirection",
                   TARNIC_ENUM_VALUE(Slider::GrowDirection, FromLeft),
                   TARNIC_ENUM_VALUE(Slider::GrowDirection, FromRight),
                   TARNIC_ENUM_VALUE(Slider::GrowDirection, FromBottom),
                   TARNIC_ENUM_VALUE(Slider::GrowDirection, FromTop))
TARNIC_DEFINE_CLASS(Slider::ValueChangedEvent, "VorlaEngine.UI", "ValueChangedEvent", [](TarnicClassBuilder& b) {
    b.TypeAttributes(0x2000); // serializable
    b.DeclaringClass(&Slider::StaticClass);
})
TARNIC_DEFINE_CLASS(Slider, "VorlaEngine.UI", "Slider", [](TarnicClassBuilder& b) {
    b.Field("m_Fill", &Slider::m_Fill);
    b.Field("m_Handle", &Slider::m_Handle);
    b.Field("m_Direction", &Slider::m_Direction);
    b.Field("m_MinValue", &Slider::m_MinValue);
    b.Field("m_MaxValue", &Slider::m_MaxValue);
    b.Field("m_WholeNumbers", &Slider::m_WholeNumbers);
    b.Field("m_Value", &Slider::m_Value);
    b.Field("m_OnValueChanged", &Slider::m_OnValueChanged);
    b.Field("m_FillImage", &Slider::m_FillImage, kTarnicFieldPrivate | kTarnicFieldNotSerialized);
    b.Field("m_FillTransform", &Slider::m_FillTransform, kTarnicFieldPrivate | kTarnicFieldNotSerialized);
    b.Field("m_FillArea", &Slider::m_FillArea, kTarnicFieldPrivate | kTarnicFieldNotSerialized);
    b.Field("m_HandleTransform", &Slider::m_HandleTransform, kTarnicFieldPrivate | kTarnicFieldNotSerialized);
    b.Field("m_HandleArea", &Slider::m_HandleArea, kTarnicFieldPrivate | kTarnicFieldNotSerialized);
    b.Field("m_GrabOffset", &Slider::m_GrabOffset, kTarnicFieldPrivate | kTarnicFieldNotSerialized);
    TARNIC_IMPLEMENTS(b, Slider, VorlaEngine::EventSystems::IDragTarget);
    TARNIC_IMPLEMENTS(b, Slider, VorlaEngine::EventSystems::IDragPrepareTarget);
    TARNIC_IMPLEMENTS(b, Slider, VorlaEngine::UI::IRebuildableElement);
})
