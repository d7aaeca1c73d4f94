#include "Scripting/UI/events/EventSystem.h"

#include <string>

#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/TarnicStringUtf8.h"
#include "Scripting/UI/events/ExecuteEvents.h"
#include "Scripting/UI/events/InputModuleBase.h"
#include "Scripting/UI/events/RaycasterBase.h"
#include "Scripting/UI/events/RaycasterRegistry.h"
#include "Scripting/VorlaEngine/Attributes.h"
#include "Scripting/VorlaEngine/debug/Debug.h"
#include "Scripting/VorlaEngine/objects/GameObject.h"
#include "Scripting/VorlaEngine/rendering/Camera.h"
#include "Scripting/VorlaEngine/rendering/Sprite.h"

namespace VorlaEngine::EventSystems {

namespace {

// Three-way comparisons: 0 on equality.
int32_t CompareInts(int32_t a, int32_t b)
{
    return a < b ? -1 : (a > b ? 1 : 0);
}
int32_t CompareFloats(float a, float b)
{
    return a < b ? -1 : (a > b ? 1 : 0);
}

std::string NameOrNone(Ref<GameObject> object)
{
    return Object::op_Implicit(object) ? tarnic_string_to_utf8(object->get_name().Get()) : std::string("(none)");
}

} // namespace

EventSystem::EventSystem()
{
    m_SystemInputModules = TarnicNew<ModuleList>();
    m_SendNavigationEvents = true;
    m_DragThreshold = 5;
}

EventSystem::Statics& EventSystem::GetStatics()
{
    TarnicClass* klass = StaticClass();
    TarnicEnsureStatics(klass);
    return *static_cast<Statics*>(klass->m_StaticFields);
}

void EventSystem::StaticConstructor()
{
    Statics& s = *static_cast<Statics*>(StaticClass()->m_StaticFields);
    s.s_RaycastComparer = TarnicNewStaticDelegate<ResultComparison, &EventSystem::CompareRaycastResults>(StaticClass());
}

Ref<EventSystem> EventSystem::get_current()
{
    return GetStatics().s_Current;
}

void EventSystem::set_current(Ref<EventSystem> value)
{
    GetStatics().s_Current = value;
}

Ref<SystemEventData> EventSystem::get_eventDataCache()
{
    if (!m_DummyData)
        m_DummyData = TarnicNew<SystemEventData>(Ref<EventSystem>(this));
    return m_DummyData;
}

void EventSystem::UpdateModules()
{
    get_gameObject()->GetComponents<InputModuleBase>(m_SystemInputModules);
    for (int32_t i = m_SystemInputModules->get_Count() - 1; i >= 0; --i) {
        Ref<InputModuleBase> module = m_SystemInputModules->get_Item(i);
        if (!Object::op_Implicit(module) || !module->IsActive())
            m_SystemInputModules->RemoveAt(i);
    }
}

void EventSystem::SetSelectedGameObject(Ref<GameObject> selected, Ref<SystemEventData> pointer)
{
    if (m_SelectionGuard) {
        const std::string message =
            "EventSystem: cannot select " + NameOrNone(selected) + ": an object is already being selected";
        Debug::LogError(tarnic_string_new(message.c_str()), Ref<Object>(this));
        return;
    }
    m_SelectionGuard = true;
    if (Object::op_Equality(selected, m_CurrentSelected)) {
        m_SelectionGuard = false;
        return;
    }
    ExecuteEvents::Execute<IDeselectTarget>(m_CurrentSelected, pointer, ExecuteEvents::get_deselectFunction());
    m_CurrentSelected = selected;
    ExecuteEvents::Execute<ISelectTarget>(m_CurrentSelected, pointer, ExecuteEvents::get_selectFunction());
    m_SelectionGuard = false;
}

void EventSystem::RaycastAll(Ref<PointerEventData> eventData, Ref<ResultList> raycastResults)
{
    raycastResults->Clear();
    Ref<RaycasterRegistry::RaycasterList> raycasters = RaycasterRegistry::GetRaycasters();
    for (int32_t i = 0; i < raycasters->get_Count(); ++i) {
        Ref<RaycasterBase> raycaster = raycasters->get_Item(i);
        if (!Object::op_Implicit(raycaster) || !raycaster->IsActive())
            continue;
        raycaster->Raycast(eventData, raycastResults);
    }
    raycastResults->Sort(GetStatics().s_RaycastComparer);
}

bool EventSystem::IsPointerOverGameObject(int32_t pointerId)
{
    if (!Object::op_Implicit(m_CurrentInputModule))
        return false;
    return m_CurrentInputModule->IsPointerOverGameObject(pointerId);
}

int32_t EventSystem::CompareRaycastResults(RaycastResult lhs, RaycastResult rhs)
{
    if (Object::op_Inequality(lhs.module, rhs.module)) {
        Ref<Camera> lhsCamera = lhs.module->get_eventCamera();
        Ref<Camera> rhsCamera = rhs.module->get_eventCamera();
        if (Object::op_Implicit(lhsCamera) && Object::op_Implicit(rhsCamera) &&
            lhsCamera->get_depth() != rhsCamera->get_depth())
            return lhsCamera->get_depth() < rhsCamera->get_depth() ? 1 : -1;
        if (lhs.module->get_sortOrderPriority() != rhs.module->get_sortOrderPriority())
            return CompareInts(rhs.module->get_sortOrderPriority(), lhs.module->get_sortOrderPriority());
        if (lhs.module->get_renderOrderPriority() != rhs.module->get_renderOrderPriority())
            return CompareInts(rhs.module->get_renderOrderPriority(), lhs.module->get_renderOrderPriority());
    }
    if (lhs.sortingLayer != rhs.sortingLayer)
        return CompareInts(SortingLayer::GetLayerValueFromID(rhs.sortingLayer),
                           SortingLayer::GetLayerValueFromID(lhs.sortingLayer));
    if (lhs.sortingOrder != rhs.sortingOrder)
        return CompareInts(rhs.sortingOrder, lhs.sortingOrder);
    if (lhs.depth != rhs.depth)
        return CompareInts(rhs.depth, lhs.depth);
    if (lhs.distance != rhs.distance)
        return CompareFloats(lhs.distance, rhs.distance);
    return CompareFloats(lhs.index, rhs.index);
}

Ref<TarnicString> EventSystem::ToString()
{
    std::string text = "<b>Selected:</b>" + NameOrNone(m_CurrentSelected) + "\n\n\n";
    if (Object::op_Implicit(m_CurrentInputModule))
        text += tarnic_string_to_utf8(m_CurrentInputModule->ToString().Get());
    else
        text += "No module";
    return tarnic_string_new(text.c_str());
}

void EventSystem::OnEnable()
{
    UIComponent::OnEnable();
    if (!Object::op_Implicit(get_current()))
        set_current(this);
}

void EventSystem::OnDisable()
{
    if (Object::op_Implicit(m_CurrentInputModule)) {
        m_CurrentInputModule->DeactivateModule();
        m_CurrentInputModule = nullptr;
    }
    if (get_current().Get() == this)
        set_current(nullptr);
    UIComponent::OnDisable();
}

void EventSystem::Update()
{
    if (get_current().Get() != this)
        return;
    for (int32_t i = 0; i < m_SystemInputModules->get_Count(); ++i) {
        Ref<InputModuleBase> module = m_SystemInputModules->get_Item(i);
        if (Object::op_Implicit(module))
            module->UpdateModule();
    }

    bool changedModule = false;
    for (int32_t i = 0; i < m_SystemInputModules->get_Count(); ++i) {
        Ref<InputModuleBase> module = m_SystemInputModules->get_Item(i);
        if (module->IsModuleSupported() && module->ShouldActivateModule()) {
            if (Object::op_Inequality(m_CurrentInputModule, module)) {
                ChangeEventModule(module);
                changedModule = true;
            }
            break;
        }
    }

    if (!Object::op_Implicit(m_CurrentInputModule)) {
        for (int32_t i = 0; i < m_SystemInputModules->get_Count(); ++i) {
            Ref<InputModuleBase> module = m_SystemInputModules->get_Item(i);
            if (module->IsModuleSupported()) {
                ChangeEventModule(module);
                return;
            }
        }
    }

    if (!changedModule && Object::op_Implicit(m_CurrentInputModule))
        m_CurrentInputModule->Process();
}

void EventSystem::ChangeEventModule(Ref<InputModuleBase> module)
{
    if (Object::op_Equality(m_CurrentInputModule, module))
        return;
    if (Object::op_Implicit(m_CurrentInputModule))
        m_CurrentInputModule->DeactivateModule();
    if (Object::op_Implicit(module))
        module->ActivateModule();
    m_CurrentInputModule = module;
}

} // namespace VorlaEngine::EventSystems

using VorlaEngine::EventSystems::EventSystem;

TARNIC_DEFINE_CLASS(EventSystem, "VorlaEngine.EventSystems", "EventSystem", [](TarnicClassBuilder& b) {
    b.Field("m_SystemInputModules", &EventSystem::m_SystemInputModules,
            kTarnicFieldPrivate | kTarnicFieldNotSerialized);
    b.Field("m_CurrentInputModule", &EventSystem::m_CurrentInputModule,
            kTarnicFieldPrivate | kTarnicFieldNotSerialized);
    b.Field("m_FirstSelected", &EventSystem::m_FirstSelected, kTarnicFieldPrivate);
    b.FieldAttribute("m_FirstSelected", &VorlaEngine::SerializeField::StaticClass);
    b.FieldAttribute("m_FirstSelected", &VorlaEngine::Serialization::FormerlySerializedAsAttribute::StaticClass,
                     []() -> TarnicObject* {
                         return TarnicNew<VorlaEngine::Serialization::FormerlySerializedAsAttribute>(
                             tarnic_string_new("m_Selected"));
                     });
    b.Field("m_SendNavigationEvents", &EventSystem::m_SendNavigationEvents, kTarnicFieldPrivate);
    b.FieldAttribute("m_SendNavigationEvents", &VorlaEngine::SerializeField::StaticClass);
    b.Field("m_DragThreshold", &EventSystem::m_DragThreshold, kTarnicFieldPrivate);
    b.FieldAttribute("m_DragThreshold", &VorlaEngine::SerializeField::StaticClass);
    b.Field("m_CurrentSelected", &EventSystem::m_CurrentSelected, kTarnicFieldPrivate | kTarnicFieldNotSerialized);
    b.Field("m_SelectionGuard", &EventSystem::m_SelectionGuard, kTarnicFieldPrivate | kTarnicFieldNotSerialized);
    b.Field("m_DummyData", &EventSystem::m_DummyData, kTarnicFieldPrivate | kTarnicFieldNotSerialized);
    b.Statics<EventSystem::Statics>();
    TARNIC_STATIC_FIELD(b, EventSystem::Statics, s_RaycastComparer, kTarnicFieldPrivate);
    TARNIC_STATIC_FIELD(b, EventSystem::Statics, s_Current, kTarnicFieldPrivate);
    b.StaticConstructor(&EventSystem::StaticConstructor);
    TARNIC_METHOD(b, EventSystem, get_current);
    TARNIC_METHOD(b, EventSystem, set_current);
    TARNIC_METHOD(b, EventSystem, get_sendNavigationEvents);
    TARNIC_METHOD(b, EventSystem, set_sendNavigationEvents);
    TARNIC_METHOD(b, EventSystem, get_pixelDragThreshold);
    TARNIC_METHOD(b, EventSystem, set_pixelDragThreshold);
    TARNIC_METHOD(b, EventSystem, get_currentInputModule);
    TARNIC_METHOD(b, EventSystem, get_firstSelectedGameObject);
    TARNIC_METHOD(b, EventSystem, set_firstSelectedGameObject);
    TARNIC_METHOD(b, EventSystem, get_currentSelectedGameObject);
    TARNIC_METHOD(b, EventSystem, get_lastSelectedGameObject);
    TARNIC_METHOD(b, EventSystem, get_isSelecting);
    TARNIC_METHOD(b, EventSystem, get_eventDataCache);
    TARNIC_METHOD(b, EventSystem, UpdateModules);
    b.Method<static_cast<void (EventSystem::*)(Ref<VorlaEngine::GameObject>,
                                               Ref<VorlaEngine::EventSystems::SystemEventData>)>(
        &EventSystem::SetSelectedGameObject)>("SetSelectedGameObject");
    b.Method<static_cast<void (EventSystem::*)(Ref<VorlaEngine::GameObject>)>(&EventSystem::SetSelectedGameObject)>(
        "SetSelectedGameObject");
    TARNIC_METHOD(b, EventSystem, RaycastAll);
    b.Method<static_cast<bool (EventSystem::*)()>(&EventSystem::IsPointerOverGameObject)>("IsPointerOverGameObject");
    b.Method<static_cast<bool (EventSystem::*)(int32_t)>(&EventSystem::IsPointerOverGameObject)>(
        "IsPointerOverGameObject");
    TARNIC_METHOD(b, EventSystem, CompareRaycastResults);
    TARNIC_VIRTUAL_METHOD(b, EventSystem, ToString);
    TARNIC_VIRTUAL_METHOD(b, EventSystem, OnEnable);
    TARNIC_VIRTUAL_METHOD(b, EventSystem, OnDisable);
    TARNIC_METHOD(b, EventSystem, Update);
    TARNIC_METHOD(b, EventSystem, ChangeEventModule);
})
