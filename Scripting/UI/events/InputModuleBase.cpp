#include "Scripting/UI/events/InputModuleBase.h"

#include <cmath>

#include "Platform/tarnic/TarnicRegistration.h"
#include "Scripting/UI/events/EventSystem.h"
#include "Scripting/UI/events/ExecuteEvents.h"
#include "Scripting/VorlaEngine/objects/GameObject.h"
#include "Scripting/VorlaEngine/objects/Transform.h"

namespace VorlaEngine::EventSystems {

InputModuleBase::InputModuleBase()
{
    m_RaycastResultCache = TarnicNew<ResultList>();
}

Ref<MoveEventData> InputModuleBase::GetAxisEventData(float x, float y, float moveDeadZone)
{
    if (!m_AxisEventData)
        m_AxisEventData = TarnicNew<MoveEventData>(m_EventSystem);
    m_AxisEventData->Reset();
    m_AxisEventData->set_moveVector(Vector2(x, y));
    m_AxisEventData->set_moveDir(DetermineMoveDirection(x, y, moveDeadZone));
    return m_AxisEventData;
}

Ref<SystemEventData> InputModuleBase::GetBaseEventData()
{
    if (!m_BaseEventData)
        m_BaseEventData = TarnicNew<SystemEventData>(m_EventSystem);
    m_BaseEventData->Reset();
    return m_BaseEventData;
}

bool InputModuleBase::ShouldActivateModule()
{
    return get_enabled() && get_gameObject()->get_activeInHierarchy();
}

RaycastResult InputModuleBase::FindFirstRaycast(Ref<ResultList> candidates)
{
    for (int32_t i = 0; i < candidates->get_Count(); ++i) {
        RaycastResult candidate = candidates->get_Item(i);
        if (Object::op_Implicit(candidate.m_GameObject))
            return candidate;
    }
    return RaycastResult();
}

NavDirection InputModuleBase::DetermineMoveDirection(float x, float y, float deadZone)
{
    if (x * x + y * y < deadZone * deadZone)
        return NavDirection::None;
    if (std::fabs(x) > std::fabs(y))
        return x > 0 ? NavDirection::Right : NavDirection::Left;
    return y > 0 ? NavDirection::Up : NavDirection::Down;
}

Ref<GameObject> InputModuleBase::FindCommonRoot(Ref<GameObject> g1, Ref<GameObject> g2)
{
    if (!Object::op_Implicit(g1) || !Object::op_Implicit(g2))
        return nullptr;
    for (Ref<Transform> t1 = g1->get_transform(); Object::op_Implicit(t1); t1 = t1->get_parent())
        for (Ref<Transform> t2 = g2->get_transform(); Object::op_Implicit(t2); t2 = t2->get_parent())
            if (Object::op_Equality(t1, t2))
                return t1->get_gameObject();
    return nullptr;
}

void InputModuleBase::HandlePointerExitAndEnter(Ref<PointerEventData> currentPointerData,
                                                Ref<GameObject> newEnterTarget)
{
    Ref<PointerEventData::ObjectList> hovered = currentPointerData->hovered;
    if (!Object::op_Implicit(newEnterTarget) || !Object::op_Implicit(currentPointerData->get_pointerEnter())) {
        for (int32_t i = 0; i < hovered->get_Count(); ++i)
            ExecuteEvents::Execute(hovered->get_Item(i), currentPointerData, ExecuteEvents::get_pointerExitFunction());
        hovered->Clear();
        if (!Object::op_Implicit(newEnterTarget)) {
            currentPointerData->set_pointerEnter(nullptr);
            return;
        }
    }
    if (Object::op_Equality(currentPointerData->get_pointerEnter(), newEnterTarget))
        return;
    Ref<GameObject> commonRoot = FindCommonRoot(currentPointerData->get_pointerEnter(), newEnterTarget);
    if (Object::op_Implicit(currentPointerData->get_pointerEnter())) {
        Ref<Transform> stop = Object::op_Implicit(commonRoot) ? commonRoot->get_transform() : nullptr;
        for (Ref<Transform> t = currentPointerData->get_pointerEnter()->get_transform(); Object::op_Implicit(t);
             t = t->get_parent()) {
            if (Object::op_Implicit(stop) && Object::op_Equality(t, stop))
                break;
            Ref<GameObject> object = t->get_gameObject();
            ExecuteEvents::Execute(object, currentPointerData, ExecuteEvents::get_pointerExitFunction());
            hovered->Remove(object);
        }
    }
    currentPointerData->set_pointerEnter(newEnterTarget);
    if (Object::op_Implicit(newEnterTarget)) {
        for (Ref<Transform> t = newEnterTarget->get_transform();
             Object::op_Implicit(t) && !Object::op_Equality(t->get_gameObject(), commonRoot); t = t->get_parent()) {
            Ref<GameObject> object = t->get_gameObject();
            ExecuteEvents::Execute(object, currentPointerData, ExecuteEvents::get_pointerEnterFunction());
            hovered->Add(object);
        }
    }
}

void InputModuleBase::OnEnable()
{
    UIComponent::OnEnable();
    m_EventSystem = GetComponent<EventSystem>();
    m_EventSystem->UpdateModules();
}

void InputModuleBase::OnDisable()
{
    m_EventSystem->UpdateModules();
    UIComponent::OnDisable();
}

} // namespace VorlaEngine::EventSystems

using VorlaEngine::EventSystems::InputModuleBase;

TARNIC_DEFINE_CLASS(InputModuleBase, "VorlaEngine.EventSystems", "InputModuleBase", [](TarnicClassBuilder& b) {
    b.Field("m_RaycastResultCache", &InputModuleBase::m_RaycastResultCache,
            kTarnicFieldPrivate | kTarnicFieldNotSerialized);
    b.Field("m_AxisEventData", &InputModuleBase::m_AxisEventData, kTarnicFieldPrivate | kTarnicFieldNotSerialized);
    b.Field("m_EventSystem", &InputModuleBase::m_EventSystem, kTarnicFieldPrivate | kTarnicFieldNotSerialized);
    b.Field("m_BaseEventData", &InputModuleBase::m_BaseEventData, kTarnicFieldPrivate | kTarnicFieldNotSerialized);
    TARNIC_VIRTUAL_METHOD(b, InputModuleBase, Process);
    TARNIC_VIRTUAL_METHOD(b, InputModuleBase, GetAxisEventData);
    TARNIC_VIRTUAL_METHOD(b, InputModuleBase, GetBaseEventData);
    TARNIC_VIRTUAL_METHOD(b, InputModuleBase, IsPointerOverGameObject);
    TARNIC_VIRTUAL_METHOD(b, InputModuleBase, ShouldActivateModule);
    TARNIC_VIRTUAL_METHOD(b, InputModuleBase, DeactivateModule);
    TARNIC_VIRTUAL_METHOD(b, InputModuleBase, ActivateModule);
    TARNIC_VIRTUAL_METHOD(b, InputModuleBase, UpdateModule);
    TARNIC_VIRTUAL_METHOD(b, InputModuleBase, IsModuleSupported);
    TARNIC_METHOD(b, InputModuleBase, get_eventSystem);
    TARNIC_METHOD(b, InputModuleBase, FindFirstRaycast);
    b.Method<static_cast<VorlaEngine::EventSystems::NavDirection (*)(float, float)>(
        &InputModuleBase::DetermineMoveDirection)>("DetermineMoveDirection");
    b.Method<static_cast<VorlaEngine::EventSystems::NavDirection (*)(float, float, float)>(
        &InputModuleBase::DetermineMoveDirection)>("DetermineMoveDirection");
    TARNIC_METHOD(b, InputModuleBase, FindCommonRoot);
    TARNIC_METHOD(b, InputModuleBase, HandlePointerExitAndEnter);
    TARNIC_VIRTUAL_METHOD(b, InputModuleBase, OnEnable);
    TARNIC_VIRTUAL_METHOD(b, InputModuleBase, OnDisable);
})
