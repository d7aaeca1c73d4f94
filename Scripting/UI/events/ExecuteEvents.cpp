#include "Scripting/UI/events/ExecuteEvents.h"

#include <string>

#include "Platform/tarnic/TarnicClassQueries.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Scripting/VorlaEngine/debug/Debug.h"
#include "Scripting/VorlaEngine/objects/Behaviour.h"
#include "Scripting/VorlaEngine/objects/Transform.h"

namespace VorlaEngine::EventSystems {

namespace {

// The event functions: the record checked where the kind takes a pointer or move record.
void ExecutePointerEnter(Ref<IPointerEnterTarget> handler, Ref<SystemEventData> eventData)
{
    handler->HandlePointerEnter(ExecuteEvents::CastEventData<PointerEventData>(eventData));
}
void ExecutePointerExit(Ref<IPointerExitTarget> handler, Ref<SystemEventData> eventData)
{
    handler->HandlePointerExit(ExecuteEvents::CastEventData<PointerEventData>(eventData));
}
void ExecutePointerDown(Ref<IPointerDownTarget> handler, Ref<SystemEventData> eventData)
{
    handler->HandlePointerDown(ExecuteEvents::CastEventData<PointerEventData>(eventData));
}
void ExecutePointerUp(Ref<IPointerUpTarget> handler, Ref<SystemEventData> eventData)
{
    handler->HandlePointerUp(ExecuteEvents::CastEventData<PointerEventData>(eventData));
}
void ExecutePointerClick(Ref<IPointerClickTarget> handler, Ref<SystemEventData> eventData)
{
    handler->HandlePointerClick(ExecuteEvents::CastEventData<PointerEventData>(eventData));
}
void ExecuteDragPrepare(Ref<IDragPrepareTarget> handler, Ref<SystemEventData> eventData)
{
    handler->HandleDragPrepare(ExecuteEvents::CastEventData<PointerEventData>(eventData));
}
void ExecuteDragBegin(Ref<IDragBeginTarget> handler, Ref<SystemEventData> eventData)
{
    handler->HandleDragBegin(ExecuteEvents::CastEventData<PointerEventData>(eventData));
}
void ExecuteDrag(Ref<IDragTarget> handler, Ref<SystemEventData> eventData)
{
    handler->HandleDrag(ExecuteEvents::CastEventData<PointerEventData>(eventData));
}
void ExecuteDragEnd(Ref<IDragEndTarget> handler, Ref<SystemEventData> eventData)
{
    handler->HandleDragEnd(ExecuteEvents::CastEventData<PointerEventData>(eventData));
}
void ExecuteDrop(Ref<IDropTarget> handler, Ref<SystemEventData> eventData)
{
    handler->HandleDrop(ExecuteEvents::CastEventData<PointerEventData>(eventData));
}
void ExecuteScroll(Ref<IScrollTarget> handler, Ref<SystemEventData> eventData)
{
    handler->HandleScroll(ExecuteEvents::CastEventData<PointerEventData>(eventData));
}
void ExecuteSelectedUpdate(Ref<ISelectedUpdateTarget> handler, Ref<SystemEventData> eventData)
{
    handler->HandleSelectedUpdate(eventData);
}
void ExecuteSelect(Ref<ISelectTarget> handler, Ref<SystemEventData> eventData)
{
    handler->HandleSelect(eventData);
}
void ExecuteDeselect(Ref<IDeselectTarget> handler, Ref<SystemEventData> eventData)
{
    handler->HandleDeselect(eventData);
}
void ExecuteMove(Ref<IMoveTarget> handler, Ref<SystemEventData> eventData)
{
    handler->HandleMove(ExecuteEvents::CastEventData<MoveEventData>(eventData));
}
void ExecuteSubmit(Ref<ISubmitTarget> handler, Ref<SystemEventData> eventData)
{
    handler->HandleSubmit(eventData);
}
void ExecuteCancel(Ref<ICancelTarget> handler, Ref<SystemEventData> eventData)
{
    handler->HandleCancel(eventData);
}

} // namespace

ExecuteEvents::Statics& ExecuteEvents::GetStatics()
{
    TarnicClass* klass = StaticClass();
    TarnicEnsureStatics(klass);
    return *static_cast<Statics*>(klass->m_StaticFields);
}

void ExecuteEvents::StaticConstructor()
{
    Statics& s = *static_cast<Statics*>(StaticClass()->m_StaticFields);
    s.s_PointerEnterHandler =
        TarnicNewStaticDelegate<EventFunction<IPointerEnterTarget>, &ExecutePointerEnter>(StaticClass());
    s.s_PointerExitHandler =
        TarnicNewStaticDelegate<EventFunction<IPointerExitTarget>, &ExecutePointerExit>(StaticClass());
    s.s_PointerDownHandler =
        TarnicNewStaticDelegate<EventFunction<IPointerDownTarget>, &ExecutePointerDown>(StaticClass());
    s.s_PointerUpHandler = TarnicNewStaticDelegate<EventFunction<IPointerUpTarget>, &ExecutePointerUp>(StaticClass());
    s.s_PointerClickHandler =
        TarnicNewStaticDelegate<EventFunction<IPointerClickTarget>, &ExecutePointerClick>(StaticClass());
    s.s_DragPrepareHandler =
        TarnicNewStaticDelegate<EventFunction<IDragPrepareTarget>, &ExecuteDragPrepare>(StaticClass());
    s.s_DragBeginHandler = TarnicNewStaticDelegate<EventFunction<IDragBeginTarget>, &ExecuteDragBegin>(StaticClass());
    s.s_DragHandler = TarnicNewStaticDelegate<EventFunction<IDragTarget>, &ExecuteDrag>(StaticClass());
    s.s_DragEndHandler = TarnicNewStaticDelegate<EventFunction<IDragEndTarget>, &ExecuteDragEnd>(StaticClass());
    s.s_DropHandler = TarnicNewStaticDelegate<EventFunction<IDropTarget>, &ExecuteDrop>(StaticClass());
    s.s_ScrollHandler = TarnicNewStaticDelegate<EventFunction<IScrollTarget>, &ExecuteScroll>(StaticClass());
    s.s_SelectedUpdateHandler =
        TarnicNewStaticDelegate<EventFunction<ISelectedUpdateTarget>, &ExecuteSelectedUpdate>(StaticClass());
    s.s_SelectHandler = TarnicNewStaticDelegate<EventFunction<ISelectTarget>, &ExecuteSelect>(StaticClass());
    s.s_DeselectHandler = TarnicNewStaticDelegate<EventFunction<IDeselectTarget>, &ExecuteDeselect>(StaticClass());
    s.s_MoveHandler = TarnicNewStaticDelegate<EventFunction<IMoveTarget>, &ExecuteMove>(StaticClass());
    s.s_SubmitHandler = TarnicNewStaticDelegate<EventFunction<ISubmitTarget>, &ExecuteSubmit>(StaticClass());
    s.s_CancelHandler = TarnicNewStaticDelegate<EventFunction<ICancelTarget>, &ExecuteCancel>(StaticClass());
    s.s_ClearHandlerList =
        TarnicNewStaticDelegate<HandlerListPool::Action, &ExecuteEvents::ClearHandlerList>(StaticClass());
    s.s_HandlerListPool = TarnicNew<HandlerListPool>(nullptr, s.s_ClearHandlerList);
}

Ref<EventFunction<IPointerEnterTarget>> ExecuteEvents::get_pointerEnterFunction()
{
    return GetStatics().s_PointerEnterHandler;
}
Ref<EventFunction<IPointerExitTarget>> ExecuteEvents::get_pointerExitFunction()
{
    return GetStatics().s_PointerExitHandler;
}
Ref<EventFunction<IPointerDownTarget>> ExecuteEvents::get_pointerDownFunction()
{
    return GetStatics().s_PointerDownHandler;
}
Ref<EventFunction<IPointerUpTarget>> ExecuteEvents::get_pointerUpFunction()
{
    return GetStatics().s_PointerUpHandler;
}
Ref<EventFunction<IPointerClickTarget>> ExecuteEvents::get_pointerClickFunction()
{
    return GetStatics().s_PointerClickHandler;
}
Ref<EventFunction<IDragPrepareTarget>> ExecuteEvents::get_dragPrepareFunction()
{
    return GetStatics().s_DragPrepareHandler;
}
Ref<EventFunction<IDragBeginTarget>> ExecuteEvents::get_dragBeginFunction()
{
    return GetStatics().s_DragBeginHandler;
}
Ref<EventFunction<IDragTarget>> ExecuteEvents::get_dragFunction()
{
    return GetStatics().s_DragHandler;
}
Ref<EventFunction<IDragEndTarget>> ExecuteEvents::get_dragEndFunction()
{
    return GetStatics().s_DragEndHandler;
}
Ref<EventFunction<IDropTarget>> ExecuteEvents::get_dropFunction()
{
    return GetStatics().s_DropHandler;
}
Ref<EventFunction<IScrollTarget>> ExecuteEvents::get_scrollFunction()
{
    return GetStatics().s_ScrollHandler;
}
Ref<EventFunction<ISelectedUpdateTarget>> ExecuteEvents::get_selectedUpdateFunction()
{
    return GetStatics().s_SelectedUpdateHandler;
}
Ref<EventFunction<ISelectTarget>> ExecuteEvents::get_selectFunction()
{
    return GetStatics().s_SelectHandler;
}
Ref<EventFunction<IDeselectTarget>> ExecuteEvents::get_deselectFunction()
{
    return GetStatics().s_DeselectHandler;
}
Ref<EventFunction<IMoveTarget>> ExecuteEvents::get_moveFunction()
{
    return GetStatics().s_MoveHandler;
}
Ref<EventFunction<ISubmitTarget>> ExecuteEvents::get_submitFunction()
{
    return GetStatics().s_SubmitHandler;
}
Ref<EventFunction<ICancelTarget>> ExecuteEvents::get_cancelFunction()
{
    return GetStatics().s_CancelHandler;
}

TarnicObject* ExecuteEvents::CastEventDataTo(Ref<SystemEventData> eventData, TarnicClass* expected)
{
    if (!eventData)
        tarnic_codegen_raise_null_reference_exception();
    TarnicObject* data = eventData.Get();
    if (tarnic_codegen_is_inst(data, expected) == nullptr) {
        Ref<Array<Ref<System::Object>>> args = Array<Ref<System::Object>>::New(2);
        args[0] = TarnicUpcast(tarnic_object_get_type(data));
        args[1] = TarnicUpcast(tarnic_type_get_object(expected));
        Ref<System::String> message =
            System::String::Format(tarnic_string_new("Invalid type: {0} passed to event expecting {1}"), args);
        tarnic_codegen_raise_exception(TarnicNew<System::ArgumentException>(message));
    }
    return data;
}

void ExecuteEvents::CollectEventHandlersOf(TarnicClass* kind, Ref<GameObject> go, Ref<HandlerList> results)
{
    if (!results)
        tarnic_raise_new_exception(System::ArgumentException::StaticClass(), "Results array is null");
    if (!Object::op_Implicit(go) || !go->get_activeInHierarchy())
        return;
    Ref<ComponentList> components = UI::ListPool<Ref<Component>>::Get();
    go->GetComponents<Component>(components);
    for (int32_t i = 0; i < components->get_Count(); ++i) {
        Ref<Component> component = components->get_Item(i);
        if (ShouldSendToComponentOf(kind, component))
            results->Add(Ref<IEventTarget>(TarnicIsInst<IEventTarget>(component.Get())));
    }
    UI::ListPool<Ref<Component>>::Release(components);
}

bool ExecuteEvents::ShouldSendToComponentOf(TarnicClass* kind, Ref<Component> component)
{
    if (tarnic_codegen_is_inst(component.Get(), kind) == nullptr)
        return false;
    if (Behaviour* behaviour = TarnicIsInst<Behaviour>(component.Get()))
        return behaviour->get_isActiveAndEnabled();
    return true;
}

void ExecuteEvents::ReportHandlerCastFailure(TarnicObject* element, TarnicClass* expected)
{
    Ref<System::InvalidCastException> inner = tarnic_codegen_get_invalid_cast_exception(
        tarnic_codegen_format_invalid_cast_message(element->GetClass(), expected));
    const std::string message = "Type " + tarnic_class_get_full_name(expected) + " expected " +
                                tarnic_class_get_full_name(element->GetClass()) + " received.";
    Ref<System::Exception> exception = TarnicNew<System::Exception>(tarnic_string_new(message.c_str()));
    exception->m_InnerException = inner;
    Debug::LogException(exception);
}

void ExecuteEvents::ReportHandlerException(const TarnicExceptionWrapper& wrapper)
{
    Debug::LogException(wrapper.GetException());
}

Ref<GameObject> ExecuteEvents::GameObjectOf(Ref<Transform> transform)
{
    return transform->get_gameObject();
}

Ref<Transform> ExecuteEvents::ParentOf(Ref<Transform> transform)
{
    return transform->get_parent();
}

void ExecuteEvents::GetEventChain(Ref<GameObject> root, Ref<TransformList> eventChain)
{
    eventChain->Clear();
    if (!Object::op_Implicit(root))
        return;
    for (Ref<Transform> t = root->get_transform(); Object::op_Implicit(t); t = t->get_parent())
        eventChain->Add(t);
}

} // namespace VorlaEngine::EventSystems

using VorlaEngine::EventSystems::ExecuteEvents;

TARNIC_DEFINE_GENERIC_DEFINITION(VorlaEngine::EventSystems::EventFunctionDefinition::StaticClass,
                                 "VorlaEngine.EventSystems", "EventFunction`1", &System::MulticastDelegate::StaticClass,
                                 kTarnicRegisterClass)
TARNIC_DEFINE_CLASS(ExecuteEvents, "VorlaEngine.EventSystems", "ExecuteEvents", [](TarnicClassBuilder& b) {
    typedef ExecuteEvents::Statics S;
    b.Statics<S>();
    TARNIC_STATIC_FIELD(b, S, s_PointerEnterHandler, kTarnicFieldPrivate);
    TARNIC_STATIC_FIELD(b, S, s_PointerExitHandler, kTarnicFieldPrivate);
    TARNIC_STATIC_FIELD(b, S, s_PointerDownHandler, kTarnicFieldPrivate);
    TARNIC_STATIC_FIELD(b, S, s_PointerUpHandler, kTarnicFieldPrivate);
    TARNIC_STATIC_FIELD(b, S, s_PointerClickHandler, kTarnicFieldPrivate);
    TARNIC_STATIC_FIELD(b, S, s_DragPrepareHandler, kTarnicFieldPrivate);
    TARNIC_STATIC_FIELD(b, S, s_DragBeginHandler, kTarnicFieldPrivate);
    TARNIC_STATIC_FIELD(b, S, s_DragHandler, kTarnicFieldPrivate);
    TARNIC_STATIC_FIELD(b, S, s_DragEndHandler, kTarnicFieldPrivate);
    TARNIC_STATIC_FIELD(b, S, s_DropHandler, kTarnicFieldPrivate);
    TARNIC_STATIC_FIELD(b, S, s_ScrollHandler, kTarnicFieldPrivate);
    TARNIC_STATIC_FIELD(b, S, s_SelectedUpdateHandler, kTarnicFieldPrivate);
    TARNIC_STATIC_FIELD(b, S, s_SelectHandler, kTarnicFieldPrivate);
    TARNIC_STATIC_FIELD(b, S, s_DeselectHandler, kTarnicFieldPrivate);
    TARNIC_STATIC_FIELD(b, S, s_MoveHandler, kTarnicFieldPrivate);
    TARNIC_STATIC_FIELD(b, S, s_SubmitHandler, kTarnicFieldPrivate);
    TARNIC_STATIC_FIELD(b, S, s_CancelHandler, kTarnicFieldPrivate);
    TARNIC_STATIC_FIELD(b, S, s_HandlerListPool, kTarnicFieldPrivate);
    TARNIC_STATIC_FIELD(b, S, s_ClearHandlerList, kTarnicFieldPrivate);
    b.StaticConstructor(&ExecuteEvents::StaticConstructor);
    b.Method<&VorlaEngine::EventSystems::ExecutePointerEnter>("Execute");
    b.Method<&VorlaEngine::EventSystems::ExecutePointerExit>("Execute");
    b.Method<&VorlaEngine::EventSystems::ExecutePointerDown>("Execute");
    b.Method<&VorlaEngine::EventSystems::ExecutePointerUp>("Execute");
    b.Method<&VorlaEngine::EventSystems::ExecutePointerClick>("Execute");
    b.Method<&VorlaEngine::EventSystems::ExecuteDragPrepare>("Execute");
    b.Method<&VorlaEngine::EventSystems::ExecuteDragBegin>("Execute");
    b.Method<&VorlaEngine::EventSystems::ExecuteDrag>("Execute");
    b.Method<&VorlaEngine::EventSystems::ExecuteDragEnd>("Execute");
    b.Method<&VorlaEngine::EventSystems::ExecuteDrop>("Execute");
    b.Method<&VorlaEngine::EventSystems::ExecuteScroll>("Execute");
    b.Method<&VorlaEngine::EventSystems::ExecuteSelectedUpdate>("Execute");
    b.Method<&VorlaEngine::EventSystems::ExecuteSelect>("Execute");
    b.Method<&VorlaEngine::EventSystems::ExecuteDeselect>("Execute");
    b.Method<&VorlaEngine::EventSystems::ExecuteMove>("Execute");
    b.Method<&VorlaEngine::EventSystems::ExecuteSubmit>("Execute");
    b.Method<&VorlaEngine::EventSystems::ExecuteCancel>("Execute");
    TARNIC_METHOD(b, ExecuteEvents, get_pointerEnterFunction);
    TARNIC_METHOD(b, ExecuteEvents, get_pointerExitFunction);
    TARNIC_METHOD(b, ExecuteEvents, get_pointerDownFunction);
    TARNIC_METHOD(b, ExecuteEvents, get_pointerUpFunction);
    TARNIC_METHOD(b, ExecuteEvents, get_pointerClickFunction);
    TARNIC_METHOD(b, ExecuteEvents, get_dragPrepareFunction);
    TARNIC_METHOD(b, ExecuteEvents, get_dragBeginFunction);
    TARNIC_METHOD(b, ExecuteEvents, get_dragFunction);
    TARNIC_METHOD(b, ExecuteEvents, get_dragEndFunction);
    TARNIC_METHOD(b, ExecuteEvents, get_dropFunction);
    TARNIC_METHOD(b, ExecuteEvents, get_scrollFunction);
    TARNIC_METHOD(b, ExecuteEvents, get_selectedUpdateFunction);
    TARNIC_METHOD(b, ExecuteEvents, get_selectFunction);
    TARNIC_METHOD(b, ExecuteEvents, get_deselectFunction);
    TARNIC_METHOD(b, ExecuteEvents, get_moveFunction);
    TARNIC_METHOD(b, ExecuteEvents, get_submitFunction);
    TARNIC_METHOD(b, ExecuteEvents, get_cancelFunction);
    TARNIC_METHOD(b, ExecuteEvents, GetEventChain);
    TARNIC_METHOD(b, ExecuteEvents, ClearHandlerList);
})
