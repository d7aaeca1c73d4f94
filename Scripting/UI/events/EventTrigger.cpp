#include "Scripting/UI/events/EventTrigger.h"

#include "Platform/tarnic/TarnicRegistration.h"
#include "Scripting/VorlaEngine/Attributes.h"

namespace VorlaEngine::EventSystems {

EventTrigger::TriggerEntry::TriggerEntry()
{
    eventID = EventTriggerKind::PointerClick;
    callback = TarnicNew<TriggerCallback>();
}

Ref<EventTrigger::EntryList> EventTrigger::get_triggers()
{
    if (!m_Delegates)
        m_Delegates = TarnicNew<EntryList>();
    return m_Delegates;
}

void EventTrigger::Execute(EventTriggerKind id, Ref<SystemEventData> eventData)
{
    Ref<EntryList> entries = get_triggers();
    for (int32_t i = 0; i < entries->get_Count(); ++i) {
        Ref<TriggerEntry> entry = entries->get_Item(i);
        if (entry->eventID == id && entry->callback)
            entry->callback->Invoke(eventData);
    }
}

void EventTrigger::HandlePointerEnter(Ref<PointerEventData> eventData)
{
    Execute(EventTriggerKind::PointerEnter, eventData);
}

void EventTrigger::HandlePointerExit(Ref<PointerEventData> eventData)
{
    Execute(EventTriggerKind::PointerExit, eventData);
}

void EventTrigger::HandlePointerDown(Ref<PointerEventData> eventData)
{
    Execute(EventTriggerKind::PointerDown, eventData);
}

void EventTrigger::HandlePointerUp(Ref<PointerEventData> eventData)
{
    Execute(EventTriggerKind::PointerUp, eventData);
}

void EventTrigger::HandlePointerClick(Ref<PointerEventData> eventData)
{
    Execute(EventTriggerKind::PointerClick, eventData);
}

void EventTrigger::HandleDragPrepare(Ref<PointerEventData> eventData)
{
    Execute(EventTriggerKind::DragPrepare, eventData);
}

void EventTrigger::HandleDragBegin(Ref<PointerEventData> eventData)
{
    Execute(EventTriggerKind::DragBegin, eventData);
}

void EventTrigger::HandleDrag(Ref<PointerEventData> eventData)
{
    Execute(EventTriggerKind::Drag, eventData);
}

void EventTrigger::HandleDragEnd(Ref<PointerEventData> eventData)
{
    Execute(EventTriggerKind::DragEnd, eventData);
}

void EventTrigger::HandleDrop(Ref<PointerEventData> eventData)
{
    Execute(EventTriggerKind::Drop, eventData);
}

void EventTrigger::HandleScroll(Ref<PointerEventData> eventData)
{
    Execute(EventTriggerKind::Scroll, eventData);
}

void EventTrigger::HandleSelectedUpdate(Ref<SystemEventData> eventData)
{
    Execute(EventTriggerKind::SelectedUpdate, eventData);
}

void EventTrigger::HandleSelect(Ref<SystemEventData> eventData)
{
    Execute(EventTriggerKind::Select, eventData);
}

void EventTrigger::HandleDeselect(Ref<SystemEventData> eventData)
{
    Execute(EventTriggerKind::Deselect, eventData);
}

void EventTrigger::HandleMove(Ref<MoveEventData> eventData)
{
    Execute(EventTriggerKind::Move, eventData);
}

void EventTrigger::HandleSubmit(Ref<SystemEventData> eventData)
{
    Execute(EventTriggerKind::Submit, eventData);
}

void EventTrigger::HandleCancel(Ref<SystemEventData> eventData)
{
    Execute(EventTriggerKind::Cancel, eventData);
}

} // namespace VorlaEngine::EventSystems

using namespace VorlaEngine::EventSystems;

namespace {
const uint32_t kSerializableRecord = 0x2000;
}

TARNIC_DEFINE_ENUM(EventTriggerKind, "VorlaEngine.EventSystems", "EventTriggerKind",
                   TARNIC_ENUM_VALUE(EventTriggerKind, PointerEnter), TARNIC_ENUM_VALUE(EventTriggerKind, PointerExit),
                   TARNIC_ENUM_VALUE(EventTriggerKind, PointerDown), TARNIC_ENUM_VALUE(EventTriggerKind, PointerUp),
                   TARNIC_ENUM_VALUE(EventTriggerKind, PointerClick), TARNIC_ENUM_VALUE(EventTriggerKind, DragPrepare),
                   TARNIC_ENUM_VALUE(EventTriggerKind, DragBegin), TARNIC_ENUM_VALUE(EventTriggerKind, Drag),
                   TARNIC_ENUM_VALUE(EventTriggerKind, DragEnd), TARNIC_ENUM_VALUE(EventTriggerKind, Drop),
                   TARNIC_ENUM_VALUE(EventTriggerKind, Scroll), TARNIC_ENUM_VALUE(EventTriggerKind, SelectedUpdate),
                   TARNIC_ENUM_VALUE(EventTriggerKind, Select), TARNIC_ENUM_VALUE(EventTriggerKind, Deselect),
                   TARNIC_ENUM_VALUE(EventTriggerKind, Move), TARNIC_ENUM_VALUE(EventTriggerKind, Submit),
                   TARNIC_ENUM_VALUE(EventTriggerKind, Cancel))
TARNIC_DEFINE_CLASS(EventTrigger::TriggerCallback, "VorlaEngine.EventSystems", "TriggerCallback",
                    [](TarnicClassBuilder& b) {
                        b.TypeAttributes(kSerializableRecord);
                        b.DeclaringClass(&EventTrigger::StaticClass);
                    })
TARNIC_DEFINE_CLASS(EventTrigger::TriggerEntry, "VorlaEngine.EventSystems", "TriggerEntry", [](TarnicClassBuilder& b) {
    b.TypeAttributes(kSerializableRecord);
    b.DeclaringClass(&EventTrigger::StaticClass);
    TARNIC_FIELD(b, EventTrigger::TriggerEntry, eventID);
    TARNIC_FIELD(b, EventTrigger::TriggerEntry, callback);
})
TARNIC_DEFINE_CLASS(EventTrigger, "VorlaEngine.EventSystems", "EventTrigger", [](TarnicClassBuilder& b) {
    b.Field("m_Triggers", &EventTrigger::m_Delegates, kTarnicFieldPrivate);
    b.FieldAttribute("m_Triggers", &VorlaEngine::SerializeField::StaticClass);
    b.FieldAttribute(
        "m_Triggers", &VorlaEngine::Serialization::FormerlySerializedAsAttribute::StaticClass, []() -> TarnicObject* {
            return TarnicNew<VorlaEngine::Serialization::FormerlySerializedAsAttribute>(tarnic_string_new("delegates"));
        });
    TARNIC_IMPLEMENTS(b, EventTrigger, IPointerEnterTarget);
    TARNIC_IMPLEMENTS(b, EventTrigger, IPointerExitTarget);
    TARNIC_IMPLEMENTS(b, EventTrigger, IPointerDownTarget);
    TARNIC_IMPLEMENTS(b, EventTrigger, IPointerUpTarget);
    TARNIC_IMPLEMENTS(b, EventTrigger, IPointerClickTarget);
    TARNIC_IMPLEMENTS(b, EventTrigger, IDragPrepareTarget);
    TARNIC_IMPLEMENTS(b, EventTrigger, IDragBeginTarget);
    TARNIC_IMPLEMENTS(b, EventTrigger, IDragTarget);
    TARNIC_IMPLEMENTS(b, EventTrigger, IDragEndTarget);
    TARNIC_IMPLEMENTS(b, EventTrigger, IDropTarget);
    TARNIC_IMPLEMENTS(b, EventTrigger, IScrollTarget);
    TARNIC_IMPLEMENTS(b, EventTrigger, ISelectedUpdateTarget);
    TARNIC_IMPLEMENTS(b, EventTrigger, ISelectTarget);
    TARNIC_IMPLEMENTS(b, EventTrigger, IDeselectTarget);
    TARNIC_IMPLEMENTS(b, EventTrigger, IMoveTarget);
    TARNIC_IMPLEMENTS(b, EventTrigger, ISubmitTarget);
    TARNIC_IMPLEMENTS(b, EventTrigger, ICancelTarget);
    TARNIC_METHOD(b, EventTrigger, get_triggers);
    TARNIC_METHOD(b, EventTrigger, set_triggers);
    TARNIC_METHOD(b, EventTrigger, Execute);
    TARNIC_VIRTUAL_METHOD(b, EventTrigger, HandlePointerEnter);
    TARNIC_VIRTUAL_METHOD(b, EventTrigger, HandlePointerExit);
    TARNIC_VIRTUAL_METHOD(b, EventTrigger, HandlePointerDown);
    TARNIC_VIRTUAL_METHOD(b, EventTrigger, HandlePointerUp);
    TARNIC_VIRTUAL_METHOD(b, EventTrigger, HandlePointerClick);
    TARNIC_VIRTUAL_METHOD(b, EventTrigger, HandleDragPrepare);
    TARNIC_VIRTUAL_METHOD(b, EventTrigger, HandleDragBegin);
    TARNIC_VIRTUAL_METHOD(b, EventTrigger, HandleDrag);
    TARNIC_VIRTUAL_METHOD(b, EventTrigger, HandleDragEnd);
    TARNIC_VIRTUAL_METHOD(b, EventTrigger, HandleDrop);
    TARNIC_VIRTUAL_METHOD(b, EventTrigger, HandleScroll);
    TARNIC_VIRTUAL_METHOD(b, EventTrigger, HandleSelectedUpdate);
    TARNIC_VIRTUAL_METHOD(b, EventTrigger, HandleSelect);
    TARNIC_VIRTUAL_METHOD(b, EventTrigger, HandleDeselect);
    TARNIC_VIRTUAL_METHOD(b, EventTrigger, HandleMove);
    TARNIC_VIRTUAL_METHOD(b, EventTrigger, HandleSubmit);
    TARNIC_VIRTUAL_METHOD(b, EventTrigger, HandleCancel);
})
