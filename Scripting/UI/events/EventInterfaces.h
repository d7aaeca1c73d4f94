// The UI event handler interfaces: a component receives the events of a kind by implementing
// that kind's interface. All extend the marker IEventTarget, the element type of handler
// lists. The kind number (the comment before each) is the index of the kind's event function
// in ExecuteEvents and the id the event trigger stores.
#pragma once

#include "Platform/tarnic/TarnicRuntime.h"

namespace VorlaEngine::EventSystems {

class SystemEventData;
class MoveEventData;
class PointerEventData;

class IEventTarget
{
    TARNIC_INTERFACE(IEventTarget)
};

// 0: the pointer enters the object or a descendant.
class IPointerEnterTarget : public virtual IEventTarget
{
    TARNIC_INTERFACE(IPointerEnterTarget)
    virtual void HandlePointerEnter(Ref<PointerEventData> eventData) = 0;
};

// 1: the pointer leaves.
class IPointerExitTarget : public virtual IEventTarget
{
    TARNIC_INTERFACE(IPointerExitTarget)
    virtual void HandlePointerExit(Ref<PointerEventData> eventData) = 0;
};

// 2: a press, sent up the hierarchy from the hit object.
class IPointerDownTarget : public virtual IEventTarget
{
    TARNIC_INTERFACE(IPointerDownTarget)
    virtual void HandlePointerDown(Ref<PointerEventData> eventData) = 0;
};

// 3: a release, to the pressed object.
class IPointerUpTarget : public virtual IEventTarget
{
    TARNIC_INTERFACE(IPointerUpTarget)
    virtual void HandlePointerUp(Ref<PointerEventData> eventData) = 0;
};

// 4: a release on the pressed object.
class IPointerClickTarget : public virtual IEventTarget
{
    TARNIC_INTERFACE(IPointerClickTarget)
    virtual void HandlePointerClick(Ref<PointerEventData> eventData) = 0;
};

// 5: a press, to the drag target.
class IDragPrepareTarget : public virtual IEventTarget
{
    TARNIC_INTERFACE(IDragPrepareTarget)
    virtual void HandleDragPrepare(Ref<PointerEventData> eventData) = 0;
};

// 6: the pointer moved past the drag threshold.
class IDragBeginTarget : public virtual IEventTarget
{
    TARNIC_INTERFACE(IDragBeginTarget)
    virtual void HandleDragBegin(Ref<PointerEventData> eventData) = 0;
};

// 7: each moving frame while dragging.
class IDragTarget : public virtual IEventTarget
{
    TARNIC_INTERFACE(IDragTarget)
    virtual void HandleDrag(Ref<PointerEventData> eventData) = 0;
};

// 8: a release while dragging.
class IDragEndTarget : public virtual IEventTarget
{
    TARNIC_INTERFACE(IDragEndTarget)
    virtual void HandleDragEnd(Ref<PointerEventData> eventData) = 0;
};

// 9: a release while dragging, up the hierarchy from the hit object.
class IDropTarget : public virtual IEventTarget
{
    TARNIC_INTERFACE(IDropTarget)
    virtual void HandleDrop(Ref<PointerEventData> eventData) = 0;
};

// 10: the scroll wheel, up the hierarchy.
class IScrollTarget : public virtual IEventTarget
{
    TARNIC_INTERFACE(IScrollTarget)
    virtual void HandleScroll(Ref<PointerEventData> eventData) = 0;
};

// 11: every processed frame, to the selected object.
class ISelectedUpdateTarget : public virtual IEventTarget
{
    TARNIC_INTERFACE(ISelectedUpdateTarget)
    virtual void HandleSelectedUpdate(Ref<SystemEventData> eventData) = 0;
};

// 12: the object becomes selected.
class ISelectTarget : public virtual IEventTarget
{
    TARNIC_INTERFACE(ISelectTarget)
    virtual void HandleSelect(Ref<SystemEventData> eventData) = 0;
};

// 13: the object stops being selected.
class IDeselectTarget : public virtual IEventTarget
{
    TARNIC_INTERFACE(IDeselectTarget)
    virtual void HandleDeselect(Ref<SystemEventData> eventData) = 0;
};

// 14: navigation input, to the selected object.
class IMoveTarget : public virtual IEventTarget
{
    TARNIC_INTERFACE(IMoveTarget)
    virtual void HandleMove(Ref<MoveEventData> eventData) = 0;
};

// 15: the submit button, to the selected object.
class ISubmitTarget : public virtual IEventTarget
{
    TARNIC_INTERFACE(ISubmitTarget)
    virtual void HandleSubmit(Ref<SystemEventData> eventData) = 0;
};

// 16: the cancel button, to the selected object.
class ICancelTarget : public virtual IEventTarget
{
    TARNIC_INTERFACE(ICancelTarget)
    virtual void HandleCancel(Ref<SystemEventData> eventData) = 0;
};

} // namespace VorlaEngine::EventSystems
