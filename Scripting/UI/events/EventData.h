// The records that travel with UI events: EventDataCore (the used flag), SystemEventData
// (bound to an event system), MoveEventData (navigation) and PointerEventData (one pointer's
// state), the value record of one raycast hit (RaycastResult) and their small enumerations.
// Input modules make and reuse the records; handlers read them and may mark them used.
// Main thread only.
#pragma once

#include <cstdint>

#include "Platform/tarnic/TarnicEnum.h"
#include "Platform/tarnic/collections/TarnicList.h"
#include "Scripting/VorlaEngine/math/Vector2.h"
#include "Scripting/VorlaEngine/math/Vector3.h"

namespace VorlaEngine {
class Camera;
class GameObject;
} // namespace VorlaEngine

namespace VorlaEngine::EventSystems {

class EventSystem;
class InputModuleBase;
class RaycasterBase;

enum class PointerButton : int32_t
{
    Left = 0,
    Right = 1,
    Middle = 2,
};

enum class NavDirection : int32_t
{
    Left = 0,
    Up = 1,
    Right = 2,
    Down = 3,
    None = 4,
};

} // namespace VorlaEngine::EventSystems

TARNIC_ENUM(VorlaEngine::EventSystems::PointerButton)
TARNIC_ENUM(VorlaEngine::EventSystems::NavDirection)

namespace VorlaEngine::EventSystems {

// One hit under a pointer, copied by value. It holds references, so it never goes to native
// code (ToNative refuses it).
struct RaycastResult
{
    TARNIC_STRUCT(RaycastResult)

    Ref<GameObject> get_gameObject() const { return m_GameObject; }
    void set_gameObject(Ref<GameObject> value) { m_GameObject = value; }
    // A live module and a live object.
    bool get_isValid() const;
    // Both references null, numbers 0, the normal up.
    void Clear();
    // "" when not valid, else the hit's labelled values.
    Ref<TarnicString> ToString() const;
    // The native form of the record: raises System.Runtime.InteropServices.MarshalDirectiveException.
    static void ToNative(const RaycastResult& value, void* native);

    Ref<GameObject> m_GameObject;
    Ref<RaycasterBase> module;
    float distance;
    float index;
    int32_t depth;
    int32_t sortingLayer;
    int32_t sortingOrder;
    Vector3 worldPosition;
    Vector3 worldNormal;
    Vector2 screenPosition;
};

class EventDataCore : public System::Object
{
    TARNIC_CLASS(EventDataCore, System::Object)

    virtual void Reset() { m_Used = false; }
    virtual void Use() { m_Used = true; }
    virtual bool get_used() { return m_Used; }

    bool m_Used;
};

class SystemEventData : public EventDataCore
{
    TARNIC_CLASS_WITH_CTORS(SystemEventData, EventDataCore)
    explicit SystemEventData(Ref<EventSystem> eventSystem) { m_EventSystem = eventSystem; }

    Ref<InputModuleBase> get_currentInputModule();
    Ref<GameObject> get_selectedObject();
    // Selects through the owning system, with this record as the events' data.
    void set_selectedObject(Ref<GameObject> value);

    Ref<EventSystem> m_EventSystem;
};

class MoveEventData final : public SystemEventData
{
    TARNIC_CLASS_WITH_CTORS(MoveEventData, SystemEventData)
    explicit MoveEventData(Ref<EventSystem> eventSystem) : SystemEventData(eventSystem)
    {
        m_MoveDir = NavDirection::None;
    }

    Vector2 get_moveVector() const { return m_MoveVector; }
    void set_moveVector(Vector2 value) { m_MoveVector = value; }
    NavDirection get_moveDir() const { return m_MoveDir; }
    void set_moveDir(NavDirection value) { m_MoveDir = value; }

    Vector2 m_MoveVector;
    NavDirection m_MoveDir;
};

// A field with a plain getter and setter.
#define VORLA_POINTER_PROPERTY(Type, name, field)                                                                      \
    Type get_##name() const                                                                                            \
    {                                                                                                                  \
        return field;                                                                                                  \
    }                                                                                                                  \
    void set_##name(Type value)                                                                                        \
    {                                                                                                                  \
        field = value;                                                                                                 \
    }

class PointerEventData final : public SystemEventData
{
    TARNIC_CLASS_WITH_CTORS(PointerEventData, SystemEventData)
    explicit PointerEventData(Ref<EventSystem> eventSystem);

    typedef System::Collections::Generic::List<Ref<GameObject>> ObjectList;

    Ref<GameObject> get_pointerPress() const { return m_PointerPress; }
    // Unchanged for the same object; otherwise the old press moves into lastPress.
    void set_pointerPress(Ref<GameObject> value);
    VORLA_POINTER_PROPERTY(Ref<GameObject>, pointerEnter, m_PointerEnter)
    VORLA_POINTER_PROPERTY(Ref<GameObject>, lastPress, m_LastPress)
    VORLA_POINTER_PROPERTY(Ref<GameObject>, rawPointerPress, m_RawPointerPress)
    VORLA_POINTER_PROPERTY(Ref<GameObject>, pointerDrag, m_PointerDrag)
    VORLA_POINTER_PROPERTY(RaycastResult, pointerCurrentRaycast, m_PointerCurrentRaycast)
    VORLA_POINTER_PROPERTY(RaycastResult, pointerPressRaycast, m_PointerPressRaycast)
    VORLA_POINTER_PROPERTY(bool, eligibleForClick, m_EligibleForClick)
    VORLA_POINTER_PROPERTY(int32_t, pointerId, m_PointerId)
    VORLA_POINTER_PROPERTY(Vector2, position, m_Position)
    VORLA_POINTER_PROPERTY(Vector2, delta, m_Delta)
    VORLA_POINTER_PROPERTY(Vector2, pressPosition, m_PressPosition)
    // Obsolete: plain stored values (the raycast records carry the hit's).
    VORLA_POINTER_PROPERTY(Vector3, worldPosition, m_WorldPosition)
    VORLA_POINTER_PROPERTY(Vector3, worldNormal, m_WorldNormal)
    VORLA_POINTER_PROPERTY(float, clickTime, m_ClickTime)
    VORLA_POINTER_PROPERTY(int32_t, clickCount, m_ClickCount)
    VORLA_POINTER_PROPERTY(Vector2, scrollDelta, m_ScrollDelta)
    VORLA_POINTER_PROPERTY(bool, useDragThreshold, m_UseDragThreshold)
    VORLA_POINTER_PROPERTY(bool, dragging, m_Dragging)
    VORLA_POINTER_PROPERTY(PointerButton, button, m_Button)

    bool IsPointerMoving() const { return m_Delta.get_sqrMagnitude() > 0.0f; }
    bool IsScrolling() const { return m_ScrollDelta.get_sqrMagnitude() > 0.0f; }
    // The event camera of the current (press) hit's module, null without a module.
    Ref<Camera> get_enterEventCamera();
    Ref<Camera> get_pressEventCamera();
    Ref<TarnicString> ToString() override;

    Ref<GameObject> m_PointerPress;
    Ref<ObjectList> hovered;
    Ref<GameObject> m_PointerEnter;
    Ref<GameObject> m_LastPress;
    Ref<GameObject> m_RawPointerPress;
    Ref<GameObject> m_PointerDrag;
    RaycastResult m_PointerCurrentRaycast;
    RaycastResult m_PointerPressRaycast;
    bool m_EligibleForClick;
    int32_t m_PointerId;
    Vector2 m_Position;
    Vector2 m_Delta;
    Vector2 m_PressPosition;
    Vector3 m_WorldPosition;
    Vector3 m_WorldNormal;
    float m_ClickTime;
    int32_t m_ClickCount;
    Vector2 m_ScrollDelta;
    bool m_UseDragThreshold;
    bool m_Dragging;
    PointerButton m_Button;
};

#undef VORLA_POINTER_PROPERTY

} // namespace VorlaEngine::EventSystems
