// VorlaEngine.EventSystems.ExecuteEvents: how a UI event reaches code. A sender names a
// target object, a record and the kind's event function; the components of the target that
// implement the kind's interface (behaviours only while active and enabled) are called in
// component order, and the sender learns whether any handled it. A handler that throws is
// logged and the others still run. ExecuteHierarchy walks from the target up its parents to
// the first object with handlers; each walk takes its own transform chain from the list pool,
// so a handler may itself send up a hierarchy. Handler lists come from a pool: no allocation
// per event once the pools have grown. Main thread only.
#pragma once

#include "Platform/tarnic/TarnicException.h"
#include "Platform/tarnic/collections/TarnicList.h"
#include "Platform/tarnic/delegates/TarnicDelegate.h"
#include "Platform/tarnic/reflection/TarnicGenericClass.h"
#include "Scripting/UI/core/ListPool.h"
#include "Scripting/UI/events/EventData.h"
#include "Scripting/UI/events/EventInterfaces.h"
#include "Scripting/VorlaEngine/objects/GameObject.h"
#include "Scripting/VorlaEngine/objects/Transform.h"

namespace VorlaEngine::EventSystems {

struct EventFunctionDefinition
{
    static TarnicClass* StaticClass();
};

// The event function of a kind: calls the handler's one method with the record.
template <class T> class EventFunction final : public System::DelegateOf<void(Ref<T>, Ref<SystemEventData>)>
{
public:
    typedef System::DelegateOf<void(Ref<T>, Ref<SystemEventData>)> TarnicBaseType;
    static TarnicClass* StaticClass(){
        TARNIC_GENERIC_CLASS_RECORD(EventFunction<T>, "VorlaEngine.EventSystems", "EventFunction`1",
                                    &EventFunctionDefinition::StaticClass, &TarnicDelegateMembers<EventFunction<T>>,
                                    &TarnicClassOf<T>::Get)} EventFunction() = default;
    explicit EventFunction(TarnicRawInit raw) : TarnicBaseType(raw) {}
};

class ExecuteEvents final : public System::Object
{
    TARNIC_CLASS(ExecuteEvents, System::Object)

    typedef System::Collections::Generic::List<Ref<IEventTarget>> HandlerList;
    typedef System::Collections::Generic::List<Ref<Component>> ComponentList;
    typedef System::Collections::Generic::List<Ref<Transform>> TransformList;
    typedef UI::ObjectPool<HandlerList> HandlerListPool;

    struct Statics
    {
        Ref<EventFunction<IPointerEnterTarget>> s_PointerEnterHandler;
        Ref<EventFunction<IPointerExitTarget>> s_PointerExitHandler;
        Ref<EventFunction<IPointerDownTarget>> s_PointerDownHandler;
        Ref<EventFunction<IPointerUpTarget>> s_PointerUpHandler;
        Ref<EventFunction<IPointerClickTarget>> s_PointerClickHandler;
        Ref<EventFunction<IDragPrepareTarget>> s_DragPrepareHandler;
        Ref<EventFunction<IDragBeginTarget>> s_DragBeginHandler;
        Ref<EventFunction<IDragTarget>> s_DragHandler;
        Ref<EventFunction<IDragEndTarget>> s_DragEndHandler;
        Ref<EventFunction<IDropTarget>> s_DropHandler;
        Ref<EventFunction<IScrollTarget>> s_ScrollHandler;
        Ref<EventFunction<ISelectedUpdateTarget>> s_SelectedUpdateHandler;
        Ref<EventFunction<ISelectTarget>> s_SelectHandler;
        Ref<EventFunction<IDeselectTarget>> s_DeselectHandler;
        Ref<EventFunction<IMoveTarget>> s_MoveHandler;
        Ref<EventFunction<ISubmitTarget>> s_SubmitHandler;
        Ref<EventFunction<ICancelTarget>> s_CancelHandler;
        Ref<HandlerListPool> s_HandlerListPool;
        Ref<HandlerListPool::Action> s_ClearHandlerList;
    };
    static Statics& GetStatics();
    static void StaticConstructor();

    static Ref<EventFunction<IPointerEnterTarget>> get_pointerEnterFunction();
    static Ref<EventFunction<IPointerExitTarget>> get_pointerExitFunction();
    static Ref<EventFunction<IPointerDownTarget>> get_pointerDownFunction();
    static Ref<EventFunction<IPointerUpTarget>> get_pointerUpFunction();
    static Ref<EventFunction<IPointerClickTarget>> get_pointerClickFunction();
    static Ref<EventFunction<IDragPrepareTarget>> get_dragPrepareFunction();
    static Ref<EventFunction<IDragBeginTarget>> get_dragBeginFunction();
    static Ref<EventFunction<IDragTarget>> get_dragFunction();
    static Ref<EventFunction<IDragEndTarget>> get_dragEndFunction();
    static Ref<EventFunction<IDropTarget>> get_dropFunction();
    static Ref<EventFunction<IScrollTarget>> get_scrollFunction();
    static Ref<EventFunction<ISelectedUpdateTarget>> get_selectedUpdateFunction();
    static Ref<EventFunction<ISelectTarget>> get_selectFunction();
    static Ref<EventFunction<IDeselectTarget>> get_deselectFunction();
    static Ref<EventFunction<IMoveTarget>> get_moveFunction();
    static Ref<EventFunction<ISubmitTarget>> get_submitFunction();
    static Ref<EventFunction<ICancelTarget>> get_cancelFunction();

    // The record as T: System.NullReferenceException for null, System.ArgumentException
    // (naming the record's type, then T) for a record of another type.
    template <class T> static Ref<T> CastEventData(Ref<SystemEventData> eventData)
    {
        return Ref<T>(static_cast<T*>(CastEventDataTo(eventData, T::StaticClass())));
    }

    // True when the target had at least one handler of kind T (even if all of them threw).
    template <class T>
    static bool Execute(Ref<GameObject> target, Ref<SystemEventData> eventData, Ref<EventFunction<T>> functor)
    {
        Ref<HandlerList> handlers = GetStatics().s_HandlerListPool->Get();
        CollectEventHandlers<T>(target, handlers);
        const int32_t count = handlers->get_Count();
        for (int32_t i = 0; i < count; ++i) {
            TarnicObject* element = TarnicAsObject(handlers->get_Item(i).Get());
            T* handler = TarnicIsInst<T>(element);
            if (handler == nullptr) {
                ReportHandlerCastFailure(element, T::StaticClass());
                continue;
            }
            try {
                functor->Invoke(Ref<T>(handler), eventData);
            } catch (const TarnicExceptionWrapper& wrapper) {
                ReportHandlerException(wrapper);
            }
        }
        GetStatics().s_HandlerListPool->Release(handlers);
        return count > 0;
    }

    // The object (root or an ancestor) whose handlers took the event, or null.
    template <class T>
    static Ref<GameObject> ExecuteHierarchy(Ref<GameObject> root, Ref<SystemEventData> eventData,
                                            Ref<EventFunction<T>> callbackFunction)
    {
        Ref<TransformList> chain = UI::ListPool<Ref<Transform>>::Get();
        GetEventChain(root, chain);
        Ref<GameObject> handled;
        for (int32_t i = 0; i < chain->get_Count() && !handled; ++i) {
            Ref<GameObject> candidate = GameObjectOf(chain->get_Item(i));
            if (Execute<T>(candidate, eventData, callbackFunction))
                handled = candidate;
        }
        UI::ListPool<Ref<Transform>>::Release(chain);
        return handled;
    }

    // The nearest object from root upward with a handler of kind T, or null.
    template <class T> static Ref<GameObject> GetEventHandler(Ref<GameObject> root)
    {
        if (!Object::op_Implicit(root))
            return nullptr;
        for (Ref<Transform> t = root->get_transform(); Object::op_Implicit(t); t = ParentOf(t)) {
            Ref<GameObject> candidate = GameObjectOf(t);
            if (CanHandleEvent<T>(candidate))
                return candidate;
        }
        return nullptr;
    }

    template <class T> static bool CanHandleEvent(Ref<GameObject> go)
    {
        Ref<HandlerList> handlers = GetStatics().s_HandlerListPool->Get();
        CollectEventHandlers<T>(go, handlers);
        const bool any = handlers->get_Count() != 0;
        GetStatics().s_HandlerListPool->Release(handlers);
        return any;
    }

    // The root's transform, then its parent's, up to the top; empty for a null root.
    static void GetEventChain(Ref<GameObject> root, Ref<TransformList> eventChain);

    // Appends the object's handlers of kind T, in component order (System.ArgumentException for
    // a null list; nothing for a null, destroyed or inactive object).
    template <class T> static void CollectEventHandlers(Ref<GameObject> go, Ref<HandlerList> results)
    {
        CollectEventHandlersOf(T::StaticClass(), go, results);
    }
    template <class T> static bool ShouldSendToComponent(Ref<Component> component)
    {
        return ShouldSendToComponentOf(T::StaticClass(), component);
    }

    // The shared bodies, by the interface's class record.
    static TarnicObject* CastEventDataTo(Ref<SystemEventData> eventData, TarnicClass* expected);
    static void CollectEventHandlersOf(TarnicClass* kind, Ref<GameObject> go, Ref<HandlerList> results);
    static bool ShouldSendToComponentOf(TarnicClass* kind, Ref<Component> component);
    static void ReportHandlerCastFailure(TarnicObject* element, TarnicClass* expected);
    static void ReportHandlerException(const TarnicExceptionWrapper& wrapper);
    static Ref<GameObject> GameObjectOf(Ref<Transform> transform);
    static Ref<Transform> ParentOf(Ref<Transform> transform);
    static void ClearHandlerList(Ref<HandlerList> list) { list->Clear(); }
};

} // namespace VorlaEngine::EventSystems
