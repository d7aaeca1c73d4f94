#include "Scripting/UI/events/StandaloneInputModule.h"

#include <limits>
#include <string>

#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/TarnicStringUtf8.h"
#include "Scripting/UI/events/EventSystem.h"
#include "Scripting/UI/events/ExecuteEvents.h"
#include "Scripting/VorlaEngine/Attributes.h"
#include "Scripting/VorlaEngine/application/Application.h"
#include "Scripting/VorlaEngine/input/Input.h"
#include "Scripting/VorlaEngine/math/Mathf.h"
#include "Scripting/VorlaEngine/objects/GameObject.h"

namespace VorlaEngine::EventSystems {

namespace {

constexpr float kDoubleClickTime = 0.3f;

bool MouseMovedSinceLastTick(Vector2 last, Vector2 now)
{
    return (now - last).get_sqrMagnitude() > 0.0f;
}

// The press of one pointer (touch, faked finger or mouse button), shared by the modules.
void PointerPressed(PointerModuleBase& module, Ref<PointerEventData> pointerEvent)
{
    Ref<GameObject> currentOverGo = pointerEvent->get_pointerCurrentRaycast().get_gameObject();
    pointerEvent->set_eligibleForClick(true);
    pointerEvent->set_delta(Vector2(0, 0));
    pointerEvent->set_dragging(false);
    pointerEvent->set_useDragThreshold(true);
    pointerEvent->set_pressPosition(pointerEvent->get_position());
    pointerEvent->set_pointerPressRaycast(pointerEvent->get_pointerCurrentRaycast());
    module.DeselectIfSelectionChanged(currentOverGo, pointerEvent);
    if (!Object::op_Equality(pointerEvent->get_pointerEnter(), currentOverGo)) {
        module.HandlePointerExitAndEnter(pointerEvent, currentOverGo);
        pointerEvent->set_pointerEnter(currentOverGo);
    }
    Ref<GameObject> newPressed =
        ExecuteEvents::ExecuteHierarchy(currentOverGo, pointerEvent, ExecuteEvents::get_pointerDownFunction());
    if (!Object::op_Implicit(newPressed))
        newPressed = ExecuteEvents::GetEventHandler<IPointerClickTarget>(currentOverGo);
    const float time = Time::get_unscaledTime();
    if (Object::op_Equality(newPressed, pointerEvent->get_lastPress())) {
        const float diffTime = time - pointerEvent->get_clickTime();
        pointerEvent->set_clickCount(diffTime < kDoubleClickTime ? pointerEvent->get_clickCount() + 1 : 1);
        pointerEvent->set_clickTime(time);
    } else {
        pointerEvent->set_clickCount(1);
    }
    pointerEvent->set_pointerPress(newPressed);
    pointerEvent->set_rawPointerPress(currentOverGo);
    pointerEvent->set_clickTime(time);
    pointerEvent->set_pointerDrag(ExecuteEvents::GetEventHandler<IDragTarget>(currentOverGo));
    if (Object::op_Implicit(pointerEvent->get_pointerDrag()))
        ExecuteEvents::Execute(pointerEvent->get_pointerDrag(), pointerEvent, ExecuteEvents::get_dragPrepareFunction());
}

// The release of one pointer up to its hover: pointer-up, then click on the pressed object or
// drop where the drag ended, then drag-end.
void PointerReleased(Ref<PointerEventData> pointerEvent)
{
    Ref<GameObject> currentOverGo = pointerEvent->get_pointerCurrentRaycast().get_gameObject();
    ExecuteEvents::Execute(pointerEvent->get_pointerPress(), pointerEvent, ExecuteEvents::get_pointerUpFunction());
    Ref<GameObject> pointerUpHandler = ExecuteEvents::GetEventHandler<IPointerClickTarget>(currentOverGo);
    if (Object::op_Equality(pointerEvent->get_pointerPress(), pointerUpHandler) && pointerEvent->get_eligibleForClick())
        ExecuteEvents::Execute(pointerEvent->get_pointerPress(), pointerEvent,
                               ExecuteEvents::get_pointerClickFunction());
    else if (Object::op_Implicit(pointerEvent->get_pointerDrag()) && pointerEvent->get_dragging())
        ExecuteEvents::ExecuteHierarchy(currentOverGo, pointerEvent, ExecuteEvents::get_dropFunction());
    pointerEvent->set_eligibleForClick(false);
    pointerEvent->set_pointerPress(nullptr);
    pointerEvent->set_rawPointerPress(nullptr);
    if (Object::op_Implicit(pointerEvent->get_pointerDrag()) && pointerEvent->get_dragging())
        ExecuteEvents::Execute(pointerEvent->get_pointerDrag(), pointerEvent, ExecuteEvents::get_dragEndFunction());
    pointerEvent->set_dragging(false);
    pointerEvent->set_pointerDrag(nullptr);
}

// A touch's press and release; a lifted finger leaves its hover (the first exit handler up).
void TouchPress(PointerModuleBase& module, Ref<PointerEventData> pointerEvent, bool pressed, bool released)
{
    if (pressed)
        PointerPressed(module, pointerEvent);
    if (!released)
        return;
    PointerReleased(pointerEvent);
    ExecuteEvents::ExecuteHierarchy(pointerEvent->get_pointerEnter(), pointerEvent,
                                    ExecuteEvents::get_pointerExitFunction());
    pointerEvent->set_pointerEnter(nullptr);
}

} // namespace

// ---- StandaloneInputModule --------------------------------------------------------------

StandaloneInputModule::StandaloneInputModule()
{
    m_HorizontalAxis = tarnic_string_new("Horizontal");
    m_VerticalAxis = tarnic_string_new("Vertical");
    m_SubmitButton = tarnic_string_new("Submit");
    m_CancelButton = tarnic_string_new("Cancel");
    m_InputActionsPerSecond = 10.0f;
    m_RepeatDelay = 0.5f;
}

void StandaloneInputModule::UpdateModule()
{
    m_LastMousePosition = m_MousePosition;
    m_MousePosition = Vector2::op_Implicit(Input::get_mousePosition());
}

bool StandaloneInputModule::IsModuleSupported()
{
    return m_ForceModuleActive || Input::get_mousePresent() || Input::get_touchSupported();
}

bool StandaloneInputModule::ShouldActivateModule()
{
    if (!PointerModuleBase::ShouldActivateModule())
        return false;
    return m_ForceModuleActive || Input::GetButtonDown(m_SubmitButton) || Input::GetButtonDown(m_CancelButton) ||
           !Mathf::Approximately(Input::GetAxisRaw(m_HorizontalAxis), 0.0f) ||
           !Mathf::Approximately(Input::GetAxisRaw(m_VerticalAxis), 0.0f) ||
           MouseMovedSinceLastTick(m_LastMousePosition, m_MousePosition) || Input::GetMouseButtonDown(0) ||
           Input::get_touchCount() > 0;
}

void StandaloneInputModule::ActivateModule()
{
    PointerModuleBase::ActivateModule();
    m_MousePosition = Vector2::op_Implicit(Input::get_mousePosition());
    m_LastMousePosition = m_MousePosition;
    Ref<GameObject> toSelect = get_eventSystem()->get_currentSelectedGameObject();
    if (!Object::op_Implicit(toSelect))
        toSelect = get_eventSystem()->get_firstSelectedGameObject();
    get_eventSystem()->SetSelectedGameObject(toSelect, GetBaseEventData());
}

void StandaloneInputModule::DeactivateModule()
{
    PointerModuleBase::DeactivateModule();
    ClearSelection();
}

void StandaloneInputModule::Process()
{
    bool usedEvent = SendUpdateEventToSelectedObject();
    if (get_eventSystem()->get_sendNavigationEvents()) {
        if (!usedEvent)
            usedEvent = SendMoveEventToSelectedObject();
        if (!usedEvent)
            SendSubmitEventToSelectedObject();
    }
    if (!ProcessTouchEvents() && Input::get_mousePresent())
        ProcessMouseEvent(0);
}

bool StandaloneInputModule::SendUpdateEventToSelectedObject()
{
    Ref<GameObject> selected = get_eventSystem()->get_currentSelectedGameObject();
    if (!Object::op_Implicit(selected))
        return false;
    Ref<SystemEventData> data = GetBaseEventData();
    ExecuteEvents::Execute(selected, data, ExecuteEvents::get_selectedUpdateFunction());
    return data->get_used();
}

Vector2 StandaloneInputModule::GetRawMoveVector()
{
    Vector2 move(Input::GetAxisRaw(m_HorizontalAxis), Input::GetAxisRaw(m_VerticalAxis));
    // A fresh press counts as a full step even from a small analog reading.
    if (Input::GetButtonDown(m_HorizontalAxis))
        move.x = move.x < 0 ? -1.0f : (move.x > 0 ? 1.0f : 0.0f);
    if (Input::GetButtonDown(m_VerticalAxis))
        move.y = move.y < 0 ? -1.0f : (move.y > 0 ? 1.0f : 0.0f);
    return move;
}

bool StandaloneInputModule::SendMoveEventToSelectedObject()
{
    const float time = Time::get_unscaledTime();
    const Vector2 movement = GetRawMoveVector();
    if (Mathf::Approximately(movement.x, 0.0f) && Mathf::Approximately(movement.y, 0.0f)) {
        m_ConsecutiveMoveCount = 0;
        return false;
    }
    bool allow = Input::GetButtonDown(m_HorizontalAxis) || Input::GetButtonDown(m_VerticalAxis);
    const bool similarDir = Vector2::Dot(movement, m_LastMoveVector) > 0;
    if (!allow) {
        // 1 / 0 is an endless interval: only fresh presses move then.
        const float interval =
            m_InputActionsPerSecond != 0.0f ? 1.0f / m_InputActionsPerSecond : std::numeric_limits<float>::infinity();
        if (similarDir && m_ConsecutiveMoveCount == 1)
            allow = time > m_PrevActionTime + m_RepeatDelay;
        else
            allow = time > m_PrevActionTime + interval;
    }
    if (!allow)
        return false;
    Ref<MoveEventData> axisEventData = GetAxisEventData(movement.x, movement.y, 0.6f);
    if (axisEventData->get_moveDir() != NavDirection::None) {
        ExecuteEvents::Execute(get_eventSystem()->get_currentSelectedGameObject(), axisEventData,
                               ExecuteEvents::get_moveFunction());
        if (!similarDir)
            m_ConsecutiveMoveCount = 0;
        ++m_ConsecutiveMoveCount;
        m_PrevActionTime = time;
        m_LastMoveVector = movement;
    } else {
        m_ConsecutiveMoveCount = 0;
    }
    return axisEventData->get_used();
}

bool StandaloneInputModule::SendSubmitEventToSelectedObject()
{
    Ref<GameObject> selected = get_eventSystem()->get_currentSelectedGameObject();
    if (!Object::op_Implicit(selected))
        return false;
    Ref<SystemEventData> data = GetBaseEventData();
    if (Input::GetButtonDown(m_SubmitButton))
        ExecuteEvents::Execute(selected, data, ExecuteEvents::get_submitFunction());
    if (Input::GetButtonDown(m_CancelButton))
        ExecuteEvents::Execute(selected, data, ExecuteEvents::get_cancelFunction());
    return data->get_used();
}

bool StandaloneInputModule::ProcessTouchEvents()
{
    const int32_t count = Input::get_touchCount();
    for (int32_t i = 0; i < count; ++i) {
        Touch touch = Input::GetTouch(i);
        if (touch.get_type() == TouchType::Indirect)
            continue;
        bool pressed = false;
        bool released = false;
        Ref<PointerEventData> pointer = GetTouchPointerEventData(touch, pressed, released);
        ProcessTouchPress(pointer, pressed, released);
        if (!released) {
            ProcessMove(pointer);
            ProcessDrag(pointer);
        } else {
            RemovePointerData(pointer);
        }
    }
    return count > 0;
}

void StandaloneInputModule::ProcessTouchPress(Ref<PointerEventData> pointerEvent, bool pressed, bool released)
{
    TouchPress(*this, pointerEvent, pressed, released);
}

void StandaloneInputModule::ProcessMouseEvent(int32_t id)
{
    Ref<MouseFrameState> mouseData = GetMousePointerEventData(id);
    Ref<ButtonFrameData> leftButtonData = mouseData->GetButtonState(PointerButton::Left)->eventData;
    ProcessMousePress(leftButtonData);
    ProcessMove(leftButtonData->buttonData);
    ProcessDrag(leftButtonData->buttonData);
    for (PointerButton button : {PointerButton::Right, PointerButton::Middle}) {
        Ref<ButtonFrameData> data = mouseData->GetButtonState(button)->eventData;
        ProcessMousePress(data);
        ProcessDrag(data->buttonData);
    }
    Ref<PointerEventData> left = leftButtonData->buttonData;
    if (!Mathf::Approximately(left->get_scrollDelta().get_sqrMagnitude(), 0.0f)) {
        Ref<GameObject> scrollHandler =
            ExecuteEvents::GetEventHandler<IScrollTarget>(left->get_pointerCurrentRaycast().get_gameObject());
        ExecuteEvents::ExecuteHierarchy(scrollHandler, left, ExecuteEvents::get_scrollFunction());
    }
}

void StandaloneInputModule::ProcessMousePress(Ref<ButtonFrameData> data)
{
    Ref<PointerEventData> pointerEvent = data->buttonData;
    Ref<GameObject> currentOverGo = pointerEvent->get_pointerCurrentRaycast().get_gameObject();
    if (data->PressedThisFrame())
        PointerPressed(*this, pointerEvent);
    if (!data->ReleasedThisFrame())
        return;
    PointerReleased(pointerEvent);
    // The mouse stays on the screen: its hover moves to what is under it.
    if (!Object::op_Equality(currentOverGo, pointerEvent->get_pointerEnter())) {
        HandlePointerExitAndEnter(pointerEvent, nullptr);
        HandlePointerExitAndEnter(pointerEvent, currentOverGo);
    }
}

// ---- TouchInputModule -------------------------------------------------------------------

void TouchInputModule::UpdateModule()
{
    m_LastMousePosition = m_MousePosition;
    m_MousePosition = Vector2::op_Implicit(Input::get_mousePosition());
}

bool TouchInputModule::IsModuleSupported()
{
    return m_ForceModuleActive || Input::get_touchSupported();
}

bool TouchInputModule::UseFakeInput()
{
    return !Input::get_touchSupported();
}

bool TouchInputModule::ShouldActivateModule()
{
    if (!PointerModuleBase::ShouldActivateModule())
        return false;
    if (m_ForceModuleActive)
        return true;
    if (UseFakeInput())
        return Input::GetMouseButtonDown(0) || MouseMovedSinceLastTick(m_LastMousePosition, m_MousePosition);
    return Input::get_touchCount() > 0;
}

void TouchInputModule::DeactivateModule()
{
    PointerModuleBase::DeactivateModule();
    ClearSelection();
}

void TouchInputModule::Process()
{
    if (UseFakeInput())
        FakeTouches();
    else
        ProcessTouchEvents();
}

void TouchInputModule::FakeTouches()
{
    Ref<ButtonFrameData> left = GetMousePointerEventData(0)->GetButtonState(PointerButton::Left)->eventData;
    if (left->PressedThisFrame())
        left->buttonData->set_delta(Vector2(0, 0));
    ProcessTouchPress(left->buttonData, left->PressedThisFrame(), left->ReleasedThisFrame());
    if (Input::GetMouseButton(0)) {
        ProcessMove(left->buttonData);
        ProcessDrag(left->buttonData);
    }
}

void TouchInputModule::ProcessTouchEvents()
{
    const int32_t count = Input::get_touchCount();
    for (int32_t i = 0; i < count; ++i) {
        Touch touch = Input::GetTouch(i);
        if (touch.get_type() == TouchType::Indirect)
            continue;
        bool pressed = false;
        bool released = false;
        Ref<PointerEventData> pointer = GetTouchPointerEventData(touch, pressed, released);
        ProcessTouchPress(pointer, pressed, released);
        if (!released) {
            ProcessMove(pointer);
            ProcessDrag(pointer);
        } else {
            RemovePointerData(pointer);
        }
    }
}

void TouchInputModule::ProcessTouchPress(Ref<PointerEventData> pointerEvent, bool pressed, bool released)
{
    TouchPress(*this, pointerEvent, pressed, released);
}

Ref<TarnicString> TouchInputModule::ToString()
{
    std::string text = UseFakeInput() ? "Input: faked from the mouse\n" : "Input: touch\n";
    if (UseFakeInput()) {
        if (Ref<PointerEventData> mouse = GetLastPointerEventData(kMouseLeftId))
            text += tarnic_string_to_utf8(mouse->ToString().Get()) + "\n";
    } else {
        for (int32_t i = 0; i < m_PointerData->get_Count(); ++i) {
            Ref<PointerEventData> data = m_PointerData->get_Item(i);
            text += "Pointer: " + std::to_string(data->get_pointerId()) + "\n";
            text += tarnic_string_to_utf8(data->ToString().Get()) + "\n";
        }
    }
    return tarnic_string_new(text.c_str());
}

} // namespace VorlaEngine::EventSystems

using namespace VorlaEngine::EventSystems;

namespace {

// A serialized field, with a former stored name when `former` makes one.
void StoredField(TarnicClassBuilder& b, const char* name, TarnicObject* (*former)() = nullptr)
{
    b.FieldAttribute(name, &VorlaEngine::SerializeField::StaticClass);
    if (former != nullptr)
        b.FieldAttribute(name, &VorlaEngine::Serialization::FormerlySerializedAsAttribute::StaticClass, former);
}

TarnicObject* FormerMobileFlag()
{
    return TarnicNew<VorlaEngine::Serialization::FormerlySerializedAsAttribute>(
        tarnic_string_new("m_AllowActivationOnMobileDevice"));
}

TarnicObject* FormerStandaloneFlag()
{
    return TarnicNew<VorlaEngine::Serialization::FormerlySerializedAsAttribute>(
        tarnic_string_new("m_AllowActivationOnStandalone"));
}

} // namespace

TARNIC_DEFINE_CLASS(
    StandaloneInputModule, "VorlaEngine.EventSystems", "StandaloneInputModule", [](TarnicClassBuilder& b) {
        typedef StandaloneInputModule M;
        b.Field("m_PrevActionTime", &M::m_PrevActionTime, kTarnicFieldPrivate | kTarnicFieldNotSerialized);
        b.Field("m_LastMoveVector", &M::m_LastMoveVector, kTarnicFieldPrivate | kTarnicFieldNotSerialized);
        b.Field("m_ConsecutiveMoveCount", &M::m_ConsecutiveMoveCount, kTarnicFieldPrivate | kTarnicFieldNotSerialized);
        b.Field("m_LastMousePosition", &M::m_LastMousePosition, kTarnicFieldPrivate | kTarnicFieldNotSerialized);
        b.Field("m_MousePosition", &M::m_MousePosition, kTarnicFieldPrivate | kTarnicFieldNotSerialized);
        b.Field("m_HorizontalAxis", &M::m_HorizontalAxis, kTarnicFieldPrivate);
        StoredField(b, "m_HorizontalAxis");
        b.Field("m_VerticalAxis", &M::m_VerticalAxis, kTarnicFieldPrivate);
        StoredField(b, "m_VerticalAxis");
        b.Field("m_SubmitButton", &M::m_SubmitButton, kTarnicFieldPrivate);
        StoredField(b, "m_SubmitButton");
        b.Field("m_CancelButton", &M::m_CancelButton, kTarnicFieldPrivate);
        StoredField(b, "m_CancelButton");
        b.Field("m_InputActionsPerSecond", &M::m_InputActionsPerSecond, kTarnicFieldPrivate);
        StoredField(b, "m_InputActionsPerSecond");
        b.Field("m_RepeatDelay", &M::m_RepeatDelay, kTarnicFieldPrivate);
        StoredField(b, "m_RepeatDelay");
        b.Field("m_ForceModuleActive", &M::m_ForceModuleActive, kTarnicFieldPrivate);
        StoredField(b, "m_ForceModuleActive", &FormerMobileFlag);
        TARNIC_VIRTUAL_METHOD(b, M, UpdateModule);
        TARNIC_VIRTUAL_METHOD(b, M, IsModuleSupported);
        TARNIC_VIRTUAL_METHOD(b, M, ShouldActivateModule);
        TARNIC_VIRTUAL_METHOD(b, M, ActivateModule);
        TARNIC_VIRTUAL_METHOD(b, M, DeactivateModule);
        TARNIC_VIRTUAL_METHOD(b, M, Process);
        TARNIC_METHOD(b, M, SendUpdateEventToSelectedObject);
        TARNIC_METHOD(b, M, SendMoveEventToSelectedObject);
        TARNIC_METHOD(b, M, SendSubmitEventToSelectedObject);
        TARNIC_METHOD(b, M, GetRawMoveVector);
        TARNIC_METHOD(b, M, ProcessTouchEvents);
        TARNIC_METHOD(b, M, ProcessTouchPress);
        b.Method<static_cast<void (M::*)()>(&M::ProcessMouseEvent)>("ProcessMouseEvent");
        b.Method<static_cast<void (M::*)(int32_t)>(&M::ProcessMouseEvent)>("ProcessMouseEvent");
        TARNIC_METHOD(b, M, ProcessMousePress);
        TARNIC_METHOD(b, M, get_horizontalAxis);
        TARNIC_METHOD(b, M, set_horizontalAxis);
        TARNIC_METHOD(b, M, get_verticalAxis);
        TARNIC_METHOD(b, M, set_verticalAxis);
        TARNIC_METHOD(b, M, get_submitButton);
        TARNIC_METHOD(b, M, set_submitButton);
        TARNIC_METHOD(b, M, get_cancelButton);
        TARNIC_METHOD(b, M, set_cancelButton);
        TARNIC_METHOD(b, M, get_inputActionsPerSecond);
        TARNIC_METHOD(b, M, set_inputActionsPerSecond);
        TARNIC_METHOD(b, M, get_repeatDelay);
        TARNIC_METHOD(b, M, set_repeatDelay);
        TARNIC_METHOD(b, M, get_forceModuleActive);
        TARNIC_METHOD(b, M, set_forceModuleActive);
        TARNIC_METHOD(b, M, get_allowActivationOnMobileDevice);
        TARNIC_METHOD(b, M, set_allowActivationOnMobileDevice);
        TARNIC_METHOD(b, M, get_inputMode);
    })
TARNIC_DEFINE_CLASS(TouchInputModule, "VorlaEngine.EventSystems", "TouchInputModule", [](TarnicClassBuilder& b) {
    typedef TouchInputModule M;
    b.Field("m_LastMousePosition", &M::m_LastMousePosition, kTarnicFieldPrivate | kTarnicFieldNotSerialized);
    b.Field("m_MousePosition", &M::m_MousePosition, kTarnicFieldPrivate | kTarnicFieldNotSerialized);
    b.Field("m_ForceModuleActive", &M::m_ForceModuleActive, kTarnicFieldPrivate);
    StoredField(b, "m_ForceModuleActive", &FormerStandaloneFlag);
    TARNIC_VIRTUAL_METHOD(b, M, UpdateModule);
    TARNIC_VIRTUAL_METHOD(b, M, IsModuleSupported);
    TARNIC_VIRTUAL_METHOD(b, M, ShouldActivateModule);
    TARNIC_VIRTUAL_METHOD(b, M, DeactivateModule);
    TARNIC_VIRTUAL_METHOD(b, M, Process);
    TARNIC_VIRTUAL_METHOD(b, M, ToString);
    TARNIC_METHOD(b, M, UseFakeInput);
    TARNIC_METHOD(b, M, FakeTouches);
    TARNIC_METHOD(b, M, ProcessTouchEvents);
    TARNIC_METHOD(b, M, ProcessTouchPress);
    TARNIC_METHOD(b, M, get_forceModuleActive);
    TARNIC_METHOD(b, M, set_forceModuleActive);
    TARNIC_METHOD(b, M, get_allowActivationOnStandalone);
    TARNIC_METHOD(b, M, set_allowActivationOnStandalone);
})
