#include "Scripting/UI/events/PointerModuleBase.h"

#include <string>

#include "Platform/tarnic/TarnicClassQueries.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/TarnicStringUtf8.h"
#include "Scripting/UI/events/EventSystem.h"
#include "Scripting/UI/events/ExecuteEvents.h"
#include "Scripting/VorlaEngine/application/Application.h"
#include "Scripting/VorlaEngine/input/Input.h"
#include "Scripting/VorlaEngine/objects/GameObject.h"

namespace VorlaEngine::EventSystems {

// ---- button records ---------------------------------------------------------------------

TrackedButton::TrackedButton()
{
    eventData = TarnicNew<ButtonFrameData>();
}

MouseFrameState::MouseFrameState()
{
    m_TrackedButtons = TarnicNew<ButtonList>();
}

bool MouseFrameState::AnyPressesThisFrame()
{
    for (int32_t i = 0; i < m_TrackedButtons->get_Count(); ++i)
        if (m_TrackedButtons->get_Item(i)->eventData->PressedThisFrame())
            return true;
    return false;
}

bool MouseFrameState::AnyReleasesThisFrame()
{
    for (int32_t i = 0; i < m_TrackedButtons->get_Count(); ++i)
        if (m_TrackedButtons->get_Item(i)->eventData->ReleasedThisFrame())
            return true;
    return false;
}

Ref<TrackedButton> MouseFrameState::GetButtonState(PointerButton button)
{
    for (int32_t i = 0; i < m_TrackedButtons->get_Count(); ++i)
        if (m_TrackedButtons->get_Item(i)->button == button)
            return m_TrackedButtons->get_Item(i);
    Ref<TrackedButton> tracked = TarnicNew<TrackedButton>();
    tracked->button = button;
    m_TrackedButtons->Add(tracked);
    return tracked;
}

void MouseFrameState::SetButtonState(PointerButton button, ButtonFrameState stateForMouseButton,
                                     Ref<PointerEventData> data)
{
    Ref<TrackedButton> tracked = GetButtonState(button);
    tracked->eventData->buttonState = stateForMouseButton;
    tracked->eventData->buttonData = data;
}

// ---- PointerModuleBase ------------------------------------------------------------------

PointerModuleBase::PointerModuleBase()
{
    m_PointerData = TarnicNew<PointerTable>();
    m_MouseState = TarnicNew<MouseFrameState>();
    m_LiftedTouches = TarnicNew<PointerTable>();
}

bool PointerModuleBase::GetPointerData(int32_t id, Ref<PointerEventData>& data, bool create)
{
    for (int32_t i = 0; i < m_PointerData->get_Count(); ++i) {
        if (m_PointerData->get_Item(i)->get_pointerId() == id) {
            data = m_PointerData->get_Item(i);
            return false;
        }
    }
    data = nullptr;
    if (!create)
        return false;
    data = TarnicNew<PointerEventData>(get_eventSystem());
    data->set_pointerId(id);
    m_PointerData->Add(data);
    return true;
}

void PointerModuleBase::RemovePointerData(Ref<PointerEventData> data)
{
    if (!m_PointerData->Remove(data) || data->get_pointerId() < 0)
        return;
    for (int32_t i = 0; i < m_LiftedTouches->get_Count(); ++i) {
        if (m_LiftedTouches->get_Item(i)->get_pointerId() == data->get_pointerId()) {
            m_LiftedTouches->set_Item(i, data);
            return;
        }
    }
    m_LiftedTouches->Add(data);
}

Ref<PointerEventData> PointerModuleBase::GetTouchPointerEventData(Touch input, bool& pressed, bool& released)
{
    Ref<PointerEventData> data;
    const bool created = GetPointerData(input.get_fingerId(), data, true);
    data->Reset();
    pressed = created || input.get_phase() == TouchPhase::Began;
    released = input.get_phase() == TouchPhase::Canceled || input.get_phase() == TouchPhase::Ended;
    if (created) {
        data->set_position(input.get_position());
        for (int32_t i = 0; i < m_LiftedTouches->get_Count(); ++i) {
            Ref<PointerEventData> lifted = m_LiftedTouches->get_Item(i);
            if (lifted->get_pointerId() != data->get_pointerId())
                continue;
            data->set_lastPress(lifted->get_lastPress());
            data->set_clickTime(lifted->get_clickTime());
            data->set_clickCount(lifted->get_clickCount());
        }
    }
    data->set_delta(pressed ? Vector2(0, 0) : input.get_position() - data->get_position());
    data->set_position(input.get_position());
    data->set_button(PointerButton::Left);
    get_eventSystem()->RaycastAll(data, m_RaycastResultCache);
    data->set_pointerCurrentRaycast(FindFirstRaycast(m_RaycastResultCache));
    m_RaycastResultCache->Clear();
    return data;
}

void PointerModuleBase::CopyFromTo(Ref<PointerEventData> from, Ref<PointerEventData> to)
{
    to->set_position(from->get_position());
    to->set_delta(from->get_delta());
    to->set_scrollDelta(from->get_scrollDelta());
    to->set_pointerCurrentRaycast(from->get_pointerCurrentRaycast());
    to->set_pointerEnter(from->get_pointerEnter());
}

ButtonFrameState PointerModuleBase::StateForMouseButton(int32_t buttonId)
{
    const bool pressed = Input::GetMouseButtonDown(buttonId);
    const bool released = Input::GetMouseButtonUp(buttonId);
    if (pressed && released)
        return ButtonFrameState::PressedAndReleased;
    if (pressed)
        return ButtonFrameState::Pressed;
    if (released)
        return ButtonFrameState::Released;
    return ButtonFrameState::NotChanged;
}

Ref<MouseFrameState> PointerModuleBase::GetMousePointerEventData(int32_t)
{
    Ref<PointerEventData> left;
    const bool created = GetPointerData(kMouseLeftId, left, true);
    left->Reset();
    const Vector2 mouse = Vector2::op_Implicit(Input::get_mousePosition());
    if (created)
        left->set_position(mouse);
    if (Cursor::get_lockState() == 1) {
        // A locked cursor has no position on the screen.
        left->set_position(Vector2(-1, -1));
        left->set_delta(Vector2(0, 0));
    } else {
        left->set_delta(mouse - left->get_position());
        left->set_position(mouse);
    }
    left->set_scrollDelta(Input::get_mouseScrollDelta());
    left->set_button(PointerButton::Left);
    get_eventSystem()->RaycastAll(left, m_RaycastResultCache);
    left->set_pointerCurrentRaycast(FindFirstRaycast(m_RaycastResultCache));
    m_RaycastResultCache->Clear();

    Ref<PointerEventData> right;
    GetPointerData(kMouseRightId, right, true);
    CopyFromTo(left, right);
    right->set_button(PointerButton::Right);
    Ref<PointerEventData> middle;
    GetPointerData(kMouseMiddleId, middle, true);
    CopyFromTo(left, middle);
    middle->set_button(PointerButton::Middle);

    m_MouseState->SetButtonState(PointerButton::Left, StateForMouseButton(0), left);
    m_MouseState->SetButtonState(PointerButton::Right, StateForMouseButton(1), right);
    m_MouseState->SetButtonState(PointerButton::Middle, StateForMouseButton(2), middle);
    return m_MouseState;
}

Ref<PointerEventData> PointerModuleBase::GetLastPointerEventData(int32_t id)
{
    Ref<PointerEventData> data;
    GetPointerData(id, data, false);
    return data;
}

void PointerModuleBase::ProcessMove(Ref<PointerEventData> pointerEvent)
{
    HandlePointerExitAndEnter(pointerEvent, pointerEvent->get_pointerCurrentRaycast().get_gameObject());
}

bool PointerModuleBase::ShouldStartDrag(Vector2 pressPos, Vector2 currentPos, float threshold, bool useDragThreshold)
{
    if (!useDragThreshold)
        return true;
    return (pressPos - currentPos).get_sqrMagnitude() >= threshold * threshold;
}

void PointerModuleBase::ProcessDrag(Ref<PointerEventData> pointerEvent)
{
    if (!pointerEvent->IsPointerMoving())
        return;
    Ref<GameObject> drag = pointerEvent->get_pointerDrag();
    if (Object::op_Implicit(drag) && !pointerEvent->get_dragging() &&
        ShouldStartDrag(pointerEvent->get_pressPosition(), pointerEvent->get_position(),
                        static_cast<float>(get_eventSystem()->get_pixelDragThreshold()),
                        pointerEvent->get_useDragThreshold())) {
        ExecuteEvents::Execute(drag, pointerEvent, ExecuteEvents::get_dragBeginFunction());
        pointerEvent->set_dragging(true);
    }
    // The drag target may have changed in a begin handler: read it again.
    drag = pointerEvent->get_pointerDrag();
    if (!pointerEvent->get_dragging() || !Object::op_Implicit(drag))
        return;
    if (!Object::op_Equality(pointerEvent->get_pointerPress(), drag)) {
        ExecuteEvents::Execute(pointerEvent->get_pointerPress(), pointerEvent, ExecuteEvents::get_pointerUpFunction());
        pointerEvent->set_eligibleForClick(false);
        pointerEvent->set_pointerPress(nullptr);
        pointerEvent->set_rawPointerPress(nullptr);
    }
    ExecuteEvents::Execute(drag, pointerEvent, ExecuteEvents::get_dragFunction());
}

bool PointerModuleBase::IsPointerOverGameObject(int32_t pointerId)
{
    Ref<PointerEventData> last = GetLastPointerEventData(pointerId);
    return last && Object::op_Implicit(last->get_pointerEnter());
}

void PointerModuleBase::ClearSelection()
{
    Ref<SystemEventData> baseEventData = GetBaseEventData();
    for (int32_t i = 0; i < m_PointerData->get_Count(); ++i)
        HandlePointerExitAndEnter(m_PointerData->get_Item(i), nullptr);
    m_PointerData->Clear();
    m_LiftedTouches->Clear();
    get_eventSystem()->SetSelectedGameObject(nullptr, baseEventData);
}

void PointerModuleBase::DeselectIfSelectionChanged(Ref<GameObject> currentOverGo, Ref<SystemEventData> pointerEvent)
{
    Ref<GameObject> selectHandler = ExecuteEvents::GetEventHandler<ISelectTarget>(currentOverGo);
    if (!Object::op_Equality(selectHandler, get_eventSystem()->get_currentSelectedGameObject()))
        get_eventSystem()->SetSelectedGameObject(nullptr, pointerEvent);
}

Ref<TarnicString> PointerModuleBase::ToString()
{
    std::string text = "Pointer input module of type: " + tarnic_class_get_full_name(GetClass()) + "\n";
    for (int32_t i = 0; i < m_PointerData->get_Count(); ++i) {
        Ref<PointerEventData> data = m_PointerData->get_Item(i);
        if (!data)
            continue;
        text += "Pointer: " + std::to_string(data->get_pointerId()) + "\n";
        text += tarnic_string_to_utf8(data->ToString().Get()) + "\n";
    }
    return tarnic_string_new(text.c_str());
}

} // namespace VorlaEngine::EventSystems

using namespace VorlaEngine::EventSystems;

TARNIC_DEFINE_ENUM(ButtonFrameState, "VorlaEngine.EventSystems", "ButtonFrameState",
                   TARNIC_ENUM_VALUE(ButtonFrameState, Pressed), TARNIC_ENUM_VALUE(ButtonFrameState, Released),
                   TARNIC_ENUM_VALUE(ButtonFrameState, PressedAndReleased),
                   TARNIC_ENUM_VALUE(ButtonFrameState, NotChanged))
TARNIC_DEFINE_CLASS(ButtonFrameData, "VorlaEngine.EventSystems", "ButtonFrameData", [](TarnicClassBuilder& b) {
    TARNIC_FIELD(b, ButtonFrameData, buttonState);
    TARNIC_FIELD(b, ButtonFrameData, buttonData);
    TARNIC_METHOD(b, ButtonFrameData, PressedThisFrame);
    TARNIC_METHOD(b, ButtonFrameData, ReleasedThisFrame);
})
TARNIC_DEFINE_CLASS(TrackedButton, "VorlaEngine.EventSystems", "TrackedButton", [](TarnicClassBuilder& b) {
    TARNIC_FIELD(b, TrackedButton, button);
    TARNIC_FIELD(b, TrackedButton, eventData);
})
TARNIC_DEFINE_CLASS(MouseFrameState, "VorlaEngine.EventSystems", "MouseFrameState", [](TarnicClassBuilder& b) {
    b.Field("m_TrackedButtons", &MouseFrameState::m_TrackedButtons, kTarnicFieldPrivate);
    TARNIC_METHOD(b, MouseFrameState, AnyPressesThisFrame);
    TARNIC_METHOD(b, MouseFrameState, AnyReleasesThisFrame);
    TARNIC_METHOD(b, MouseFrameState, GetButtonState);
    TARNIC_METHOD(b, MouseFrameState, SetButtonState);
})
TARNIC_DEFINE_CLASS(PointerModuleBase, "VorlaEngine.EventSystems", "PointerModuleBase", [](TarnicClassBuilder& b) {
    b.Field("m_PointerData", &PointerModuleBase::m_PointerData, kTarnicFieldPrivate | kTarnicFieldNotSerialized);
    b.Field("m_MouseState", &PointerModuleBase::m_MouseState, kTarnicFieldPrivate | kTarnicFieldNotSerialized);
    b.Field("m_LiftedTouches", &PointerModuleBase::m_LiftedTouches, kTarnicFieldPrivate | kTarnicFieldNotSerialized);
    b.Method<static_cast<Ref<MouseFrameState> (PointerModuleBase::*)()>(&PointerModuleBase::GetMousePointerEventData)>(
        "GetMousePointerEventData");
    b.Method<static_cast<Ref<MouseFrameState> (PointerModuleBase::*)(int32_t)>(
        &PointerModuleBase::GetMousePointerEventData)>("GetMousePointerEventData");
    TARNIC_VIRTUAL_METHOD(b, PointerModuleBase, ProcessMove);
    TARNIC_VIRTUAL_METHOD(b, PointerModuleBase, ProcessDrag);
    TARNIC_VIRTUAL_METHOD(b, PointerModuleBase, IsPointerOverGameObject);
    TARNIC_VIRTUAL_METHOD(b, PointerModuleBase, ToString);
    TARNIC_METHOD(b, PointerModuleBase, RemovePointerData);
    TARNIC_METHOD(b, PointerModuleBase, CopyFromTo);
    TARNIC_METHOD(b, PointerModuleBase, StateForMouseButton);
    TARNIC_METHOD(b, PointerModuleBase, GetLastPointerEventData);
    TARNIC_METHOD(b, PointerModuleBase, ShouldStartDrag);
    TARNIC_METHOD(b, PointerModuleBase, ClearSelection);
    TARNIC_METHOD(b, PointerModuleBase, DeselectIfSelectionChanged);
})
