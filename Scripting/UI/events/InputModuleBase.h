// VorlaEngine.EventSystems.InputModuleBase: the base of the input modules, which turn platform
// input into UI events. The event system on the same object keeps the list of its enabled
// modules (each module asks it to rebuild the list when it enables and disables) and lets one
// of them process each frame. The base holds the link to the event system and the cached
// records it hands to handlers and the hover bookkeeping of a pointer.
#pragma once

#include <cstdint>

#include "Platform/tarnic/collections/TarnicList.h"
#include "Scripting/UI/core/UIComponent.h"
#include "Scripting/UI/events/EventData.h"

namespace VorlaEngine::EventSystems {

class InputModuleBase : public UIComponent
{
    TARNIC_CLASS_WITH_CTORS(InputModuleBase, UIComponent)
    InputModuleBase();

    typedef System::Collections::Generic::List<RaycastResult> ResultList;

    // The module's work of one frame.
    virtual void Process() = 0;
    // The cached move record, reset, with (x, y) and its direction beyond the dead zone.
    virtual Ref<MoveEventData> GetAxisEventData(float x, float y, float moveDeadZone);
    // The cached system record, reset.
    virtual Ref<SystemEventData> GetBaseEventData();
    virtual bool IsPointerOverGameObject(int32_t) { return false; }
    // Enabled and on an object active in the hierarchy.
    virtual bool ShouldActivateModule();
    virtual void DeactivateModule() {}
    virtual void ActivateModule() {}
    virtual void UpdateModule() {}
    virtual bool IsModuleSupported() { return true; }

    Ref<EventSystem> get_eventSystem() { return m_EventSystem; }

    // The first hit with an object, else an empty record.
    static RaycastResult FindFirstRaycast(Ref<ResultList> candidates);
    static NavDirection DetermineMoveDirection(float x, float y) { return DetermineMoveDirection(x, y, 0.6f); }
    static NavDirection DetermineMoveDirection(float x, float y, float deadZone);
    // The nearest object both transforms' chains share, or null.
    static Ref<GameObject> FindCommonRoot(Ref<GameObject> g1, Ref<GameObject> g2);
    // Moves the pointer's hover to newEnterTarget: exits for the old chain and enters for the
    // new one below their common root; a null target exits every hovered object in order.
    void HandlePointerExitAndEnter(Ref<PointerEventData> currentPointerData, Ref<GameObject> newEnterTarget);

    // Finds the event system on the object and has it list this module again.
    void OnEnable() override;
    void OnDisable() override;

    Ref<ResultList> m_RaycastResultCache;
    Ref<MoveEventData> m_AxisEventData;
    Ref<EventSystem> m_EventSystem;
    Ref<SystemEventData> m_BaseEventData;
};

} // namespace VorlaEngine::EventSystems
