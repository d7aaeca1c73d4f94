#include "Scripting/UI/events/EventData.h"

#include <cstdio>
#include <string>

#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/TarnicStringUtf8.h"
#include "Scripting/UI/events/EventSystem.h"
#include "Scripting/UI/events/InputModuleBase.h"
#include "Scripting/UI/events/RaycasterBase.h"
#include "Scripting/VorlaEngine/objects/GameObject.h"
#include "Scripting/VorlaEngine/rendering/Camera.h"

namespace VorlaEngine::EventSystems {

namespace {

std::string ObjectText(Ref<Object> object)
{
    return Object::op_Implicit(object) ? tarnic_string_to_utf8(object->get_name().Get()) : std::string("null");
}

std::string VectorText(float x, float y)
{
    char buffer[64];
    std::snprintf(buffer, sizeof(buffer), "(%.1f, %.1f)", static_cast<double>(x), static_cast<double>(y));
    return buffer;
}

std::string VectorText(const Vector3& v)
{
    char buffer[96];
    std::snprintf(buffer, sizeof(buffer), "(%.1f, %.1f, %.1f)", static_cast<double>(v.x), static_cast<double>(v.y),
                  static_cast<double>(v.z));
    return buffer;
}

std::string Bool(bool value)
{
    return value ? "True" : "False";
}

} // namespace

// ---- RaycastResult ----------------------------------------------------------------------

bool RaycastResult::get_isValid() const
{
    return Object::op_Inequality(module, nullptr) && Object::op_Inequality(m_GameObject, nullptr);
}

void RaycastResult::Clear()
{
    m_GameObject = nullptr;
    module = nullptr;
    distance = 0;
    index = 0;
    depth = 0;
    sortingLayer = 0;
    sortingOrder = 0;
    worldNormal = Vector3(0, 1, 0);
    worldPosition = Vector3(0, 0, 0);
    screenPosition = Vector2(0, 0);
}

Ref<TarnicString> RaycastResult::ToString() const
{
    if (!get_isValid())
        return TarnicString::get_Empty();
    Ref<RaycasterBase> caster = module;
    std::string text = "Name: " + ObjectText(m_GameObject) + "\n";
    text += "module: " + ObjectText(caster) + "\n";
    text += "module camera: " + ObjectText(caster->GetComponent<Camera>()) + "\n";
    text += "distance: " + std::to_string(distance) + "\n";
    text += "index: " + std::to_string(index) + "\n";
    text += "depth: " + std::to_string(depth) + "\n";
    text += "worldNormal: " + VectorText(worldNormal) + "\n";
    text += "worldPosition: " + VectorText(worldPosition) + "\n";
    text += "screenPosition: " + VectorText(screenPosition.x, screenPosition.y) + "\n";
    text += "module.sortOrderPriority: " + std::to_string(caster->get_sortOrderPriority()) + "\n";
    text += "module.renderOrderPriority: " + std::to_string(caster->get_renderOrderPriority()) + "\n";
    text += "sortingLayer: " + std::to_string(sortingLayer) + "\n";
    text += "sortingOrder: " + std::to_string(sortingOrder);
    return tarnic_string_new(text.c_str());
}

void RaycastResult::ToNative(const RaycastResult&, void*)
{
    // The record holds references (its class record says so): native code cannot take it.
    TarnicClass* klass = TarnicClassReady(StaticClass());
    if ((klass->m_RuntimeFlags & kTarnicClassHasReferences) == 0)
        return;
    TarnicClass* exception = tarnic_class_from_name("System.Runtime.InteropServices", "MarshalDirectiveException");
    tarnic_raise_new_exception(exception != nullptr ? exception : System::ArgumentException::StaticClass(),
                               "Cannot marshal field 'm_GameObject' of type 'RaycastResult': Reference type field "
                               "marshaling is not supported.");
}

// ---- SystemEventData --------------------------------------------------------------------

Ref<InputModuleBase> SystemEventData::get_currentInputModule()
{
    return m_EventSystem->get_currentInputModule();
}

Ref<GameObject> SystemEventData::get_selectedObject()
{
    return m_EventSystem->get_currentSelectedGameObject();
}

void SystemEventData::set_selectedObject(Ref<GameObject> value)
{
    m_EventSystem->SetSelectedGameObject(value, this);
}

// ---- PointerEventData -------------------------------------------------------------------

PointerEventData::PointerEventData(Ref<EventSystem> eventSystem) : SystemEventData(eventSystem)
{
    hovered = TarnicNew<ObjectList>();
    m_EligibleForClick = false;
    m_PointerId = -1;
    m_UseDragThreshold = true;
    m_Button = PointerButton::Left;
}

void PointerEventData::set_pointerPress(Ref<GameObject> value)
{
    if (Object::op_Equality(m_PointerPress, value))
        return;
    m_LastPress = m_PointerPress;
    m_PointerPress = value;
}

Ref<Camera> PointerEventData::get_enterEventCamera()
{
    Ref<RaycasterBase> caster = m_PointerCurrentRaycast.module;
    return Object::op_Implicit(caster) ? caster->get_eventCamera() : nullptr;
}

Ref<Camera> PointerEventData::get_pressEventCamera()
{
    Ref<RaycasterBase> caster = m_PointerPressRaycast.module;
    return Object::op_Implicit(caster) ? caster->get_eventCamera() : nullptr;
}

Ref<TarnicString> PointerEventData::ToString()
{
    std::string text = "<b>Position</b>: " + VectorText(m_Position.x, m_Position.y) + "\n";
    text += "<b>delta</b>: " + VectorText(m_Delta.x, m_Delta.y) + "\n";
    text += "<b>eligibleForClick</b>: " + Bool(m_EligibleForClick) + "\n";
    text += "<b>pointerEnter</b>: " + ObjectText(m_PointerEnter) + "\n";
    text += "<b>pointerPress</b>: " + ObjectText(m_PointerPress) + "\n";
    text += "<b>lastPointerPress</b>: " + ObjectText(m_LastPress) + "\n";
    text += "<b>pointerDrag</b>: " + ObjectText(m_PointerDrag) + "\n";
    text += "<b>Use Drag Threshold</b>: " + Bool(m_UseDragThreshold) + "\n";
    text += "<b>Current Raycast:</b>\n";
    text += tarnic_string_to_utf8(m_PointerCurrentRaycast.ToString().Get()) + "\n";
    text += "<b>Press Raycast:</b>\n";
    text += tarnic_string_to_utf8(m_PointerPressRaycast.ToString().Get());
    return tarnic_string_new(text.c_str());
}

} // namespace VorlaEngine::EventSystems

using namespace VorlaEngine::EventSystems;

TARNIC_DEFINE_ENUM(PointerButton, "VorlaEngine.EventSystems", "PointerButton", TARNIC_ENUM_VALUE(PointerButton, Left),
                   TARNIC_ENUM_VALUE(PointerButton, Right), TARNIC_ENUM_VALUE(PointerButton, Middle))
TARNIC_DEFINE_ENUM(NavDirection, "VorlaEngine.EventSystems", "NavDirection", TARNIC_ENUM_VALUE(NavDirection, Left),
                   TARNIC_ENUM_VALUE(NavDirection, Up), TARNIC_ENUM_VALUE(NavDirection, Right),
                   TARNIC_ENUM_VALUE(NavDirection, Down), TARNIC_ENUM_VALUE(NavDirection, None))

TARNIC_DEFINE_STRUCT(RaycastResult, "VorlaEngine.EventSystems", "RaycastResult", [](TarnicClassBuilder& b) {
    TARNIC_STRUCT_FIELD(b, RaycastResult, m_GameObject, kTarnicFieldPrivate);
    TARNIC_STRUCT_FIELD(b, RaycastResult, module);
    TARNIC_STRUCT_FIELD(b, RaycastResult, distance);
    TARNIC_STRUCT_FIELD(b, RaycastResult, index);
    TARNIC_STRUCT_FIELD(b, RaycastResult, depth);
    TARNIC_STRUCT_FIELD(b, RaycastResult, sortingLayer);
    TARNIC_STRUCT_FIELD(b, RaycastResult, sortingOrder);
    TARNIC_STRUCT_FIELD(b, RaycastResult, worldPosition);
    TARNIC_STRUCT_FIELD(b, RaycastResult, worldNormal);
    TARNIC_STRUCT_FIELD(b, RaycastResult, screenPosition);
    TARNIC_METHOD(b, RaycastResult, get_gameObject);
    TARNIC_METHOD(b, RaycastResult, set_gameObject);
    TARNIC_METHOD(b, RaycastResult, get_isValid);
    TARNIC_METHOD(b, RaycastResult, Clear);
    TARNIC_METHOD(b, RaycastResult, ToString);
})

TARNIC_DEFINE_CLASS(EventDataCore, "VorlaEngine.EventSystems", "EventDataCore", [](TarnicClassBuilder& b) {
    b.Field("m_Used", &EventDataCore::m_Used, kTarnicFieldPrivate);
    TARNIC_VIRTUAL_METHOD(b, EventDataCore, Reset);
    TARNIC_VIRTUAL_METHOD(b, EventDataCore, Use);
    TARNIC_VIRTUAL_METHOD(b, EventDataCore, get_used);
})
TARNIC_DEFINE_CLASS(SystemEventData, "VorlaEngine.EventSystems", "SystemEventData", [](TarnicClassBuilder& b) {
    b.Field("m_EventSystem", &SystemEventData::m_EventSystem, kTarnicFieldPrivate);
    TARNIC_METHOD(b, SystemEventData, get_currentInputModule);
    TARNIC_METHOD(b, SystemEventData, get_selectedObject);
    TARNIC_METHOD(b, SystemEventData, set_selectedObject);
})
TARNIC_DEFINE_CLASS(MoveEventData, "VorlaEngine.EventSystems", "MoveEventData", [](TarnicClassBuilder& b) {
    b.Field("<moveVector>k__BackingField", &MoveEventData::m_MoveVector, kTarnicFieldPrivate);
    b.Field("<moveDir>k__BackingField", &MoveEventData::m_MoveDir, kTarnicFieldPrivate);
    TARNIC_METHOD(b, MoveEventData, get_moveVector);
    TARNIC_METHOD(b, MoveEventData, set_moveVector);
    TARNIC_METHOD(b, MoveEventData, get_moveDir);
    TARNIC_METHOD(b, MoveEventData, set_moveDir);
})

#define VORLA_POINTER_FIELD(name, field)                                                                               \
    b.Field("<" #name ">k__BackingField", &PointerEventData::field, kTarnicFieldPrivate);                              \
    TARNIC_METHOD(b, PointerEventData, get_##name);                                                                    \
    TARNIC_METHOD(b, PointerEventData, set_##name)

TARNIC_DEFINE_CLASS(PointerEventData, "VorlaEngine.EventSystems", "PointerEventData", [](TarnicClassBuilder& b) {
    b.Field("m_PointerPress", &PointerEventData::m_PointerPress, kTarnicFieldPrivate);
    TARNIC_METHOD(b, PointerEventData, get_pointerPress);
    TARNIC_METHOD(b, PointerEventData, set_pointerPress);
    TARNIC_FIELD(b, PointerEventData, hovered);
    VORLA_POINTER_FIELD(pointerEnter, m_PointerEnter);
    VORLA_POINTER_FIELD(lastPress, m_LastPress);
    VORLA_POINTER_FIELD(rawPointerPress, m_RawPointerPress);
    VORLA_POINTER_FIELD(pointerDrag, m_PointerDrag);
    VORLA_POINTER_FIELD(pointerCurrentRaycast, m_PointerCurrentRaycast);
    VORLA_POINTER_FIELD(pointerPressRaycast, m_PointerPressRaycast);
    VORLA_POINTER_FIELD(eligibleForClick, m_EligibleForClick);
    VORLA_POINTER_FIELD(pointerId, m_PointerId);
    VORLA_POINTER_FIELD(position, m_Position);
    VORLA_POINTER_FIELD(delta, m_Delta);
    VORLA_POINTER_FIELD(pressPosition, m_PressPosition);
    VORLA_POINTER_FIELD(worldPosition, m_WorldPosition);
    VORLA_POINTER_FIELD(worldNormal, m_WorldNormal);
    VORLA_POINTER_FIELD(clickTime, m_ClickTime);
    VORLA_POINTER_FIELD(clickCount, m_ClickCount);
    VORLA_POINTER_FIELD(scrollDelta, m_ScrollDelta);
    VORLA_POINTER_FIELD(useDragThreshold, m_UseDragThreshold);
    VORLA_POINTER_FIELD(dragging, m_Dragging);
    VORLA_POINTER_FIELD(button, m_Button);
    TARNIC_METHOD(b, PointerEventData, IsPointerMoving);
    TARNIC_METHOD(b, PointerEventData, IsScrolling);
    TARNIC_METHOD(b, PointerEventData, get_enterEventCamera);
    TARNIC_METHOD(b, PointerEventData, get_pressEventCamera);
    TARNIC_VIRTUAL_METHOD(b, PointerEventData, ToString);
})

#undef VORLA_POINTER_FIELD
