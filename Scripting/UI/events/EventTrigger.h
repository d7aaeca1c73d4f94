// VorlaEngine.EventSystems.EventTrigger: callbacks on any UI event kind of an object without a
// handler class. It implements every handler interface and, for each event it receives, runs
// the entries of that kind in list order (no early stop; the used flag is not consulted). The
// kinds' ids are stored by scenes and never change: kind k is id k, pointer enter 0 to cancel
// 16 (EventTriggerKind). Being a handler of every kind, it ends any hierarchy walk at its
// object. Main thread only.
#pragma once

#include <cstdint>

#include "Platform/tarnic/TarnicEnum.h"
#include "Platform/tarnic/collections/TarnicList.h"
#include "Scripting/UI/events/EventData.h"
#include "Scripting/UI/events/EventInterfaces.h"
#include "Scripting/VorlaEngine/events/EngineEvent.h"
#include "Scripting/VorlaEngine/objects/ScriptBehaviour.h"

namespace VorlaEngine::EventSystems {

enum class EventTriggerKind : int32_t
{
    PointerEnter = 0,
    PointerExit = 1,
    PointerDown = 2,
    PointerUp = 3,
    PointerClick = 4,
    DragPrepare = 5,
    DragBegin = 6,
    Drag = 7,
    DragEnd = 8,
    Drop = 9,
    Scroll = 10,
    SelectedUpdate = 11,
    Select = 12,
    Deselect = 13,
    Move = 14,
    Submit = 15,
    Cancel = 16,
};

} // namespace VorlaEngine::EventSystems

TARNIC_ENUM(VorlaEngine::EventSystems::EventTriggerKind)

namespace VorlaEngine::EventSystems {

class EventTrigger final : public ScriptBehaviour,
                           public virtual IPointerEnterTarget,
                           public virtual IPointerExitTarget,
                           public virtual IPointerDownTarget,
                           public virtual IPointerUpTarget,
                           public virtual IPointerClickTarget,
                           public virtual IDragPrepareTarget,
                           public virtual IDragBeginTarget,
                           public virtual IDragTarget,
                           public virtual IDragEndTarget,
                           public virtual IDropTarget,
                           public virtual IScrollTarget,
                           public virtual ISelectedUpdateTarget,
                           public virtual ISelectTarget,
                           public virtual IDeselectTarget,
                           public virtual IMoveTarget,
                           public virtual ISubmitTarget,
                           public virtual ICancelTarget
{
    TARNIC_CLASS(EventTrigger, ScriptBehaviour)

    // The persistent event an entry runs, with the record as its argument.
    class TriggerCallback final : public EngineEventOf<Ref<SystemEventData>>
    {
        TARNIC_CLASS(TriggerCallback, EngineEventOf<Ref<SystemEventData>>)
    };

    class TriggerEntry final : public System::Object
    {
        TARNIC_CLASS_WITH_CTORS(TriggerEntry, System::Object)
        TriggerEntry();

        EventTriggerKind eventID;
        Ref<TriggerCallback> callback;
    };

    typedef System::Collections::Generic::List<Ref<TriggerEntry>> EntryList;

    // The entries, an empty list made on first read.
    Ref<EntryList> get_triggers();
    void set_triggers(Ref<EntryList> value) { m_Delegates = value; }
    // Obsolete and refused: triggers replaces it.
    void get_delegates() = delete;

    // Runs every entry of that id with a callback, first to last.
    void Execute(EventTriggerKind id, Ref<SystemEventData> eventData);
    void HandlePointerEnter(Ref<PointerEventData> eventData) override;
    void HandlePointerExit(Ref<PointerEventData> eventData) override;
    void HandlePointerDown(Ref<PointerEventData> eventData) override;
    void HandlePointerUp(Ref<PointerEventData> eventData) override;
    void HandlePointerClick(Ref<PointerEventData> eventData) override;
    void HandleDragPrepare(Ref<PointerEventData> eventData) override;
    void HandleDragBegin(Ref<PointerEventData> eventData) override;
    void HandleDrag(Ref<PointerEventData> eventData) override;
    void HandleDragEnd(Ref<PointerEventData> eventData) override;
    void HandleDrop(Ref<PointerEventData> eventData) override;
    void HandleScroll(Ref<PointerEventData> eventData) override;
    void HandleSelectedUpdate(Ref<SystemEventData> eventData) override;
    void HandleSelect(Ref<SystemEventData> eventData) override;
    void HandleDeselect(Ref<SystemEventData> eventData) override;
    void HandleMove(Ref<MoveEventData> eventData) override;
    void HandleSubmit(Ref<SystemEventData> eventData) override;
    void HandleCancel(Ref<SystemEventData> eventData) override;

    Ref<EntryList> m_Delegates;
};

} // namespace VorlaEngine::EventSystems
