// VorlaEngine.EventSystems.EventSystem: the hub of UI input. The first system that enables is
// the current one; only it drives input. Each frame it ticks its input modules, picks the one
// that processes (a module newly chosen is activated that frame and first processes the next),
// and hands it control. It owns the selection (select and deselect events; a handler that
// selects again while a selection runs is refused with an error) and answers which objects lie
// under a pointer by asking every active registered raycaster and sorting all hits. Main
// thread only.
#pragma once

#include <cstdint>

#include "Platform/tarnic/collections/TarnicList.h"
#include "Platform/tarnic/collections/TarnicPredicate.h"
#include "Scripting/UI/core/UIComponent.h"
#include "Scripting/UI/events/EventData.h"

namespace VorlaEngine::EventSystems {

class InputModuleBase;

class EventSystem final : public UIComponent
{
    TARNIC_CLASS_WITH_CTORS(EventSystem, UIComponent)
    EventSystem();

    typedef System::Collections::Generic::List<Ref<InputModuleBase>> ModuleList;
    typedef System::Collections::Generic::List<RaycastResult> ResultList;
    typedef System::Comparison<RaycastResult> ResultComparison;

    struct Statics
    {
        Ref<ResultComparison> s_RaycastComparer;
        Ref<EventSystem> s_Current;
    };
    static Statics& GetStatics();
    static void StaticConstructor();

    static Ref<EventSystem> get_current();
    static void set_current(Ref<EventSystem> value);
    bool get_sendNavigationEvents() const { return m_SendNavigationEvents; }
    void set_sendNavigationEvents(bool value) { m_SendNavigationEvents = value; }
    int32_t get_pixelDragThreshold() const { return m_DragThreshold; }
    void set_pixelDragThreshold(int32_t value) { m_DragThreshold = value; }
    Ref<InputModuleBase> get_currentInputModule() { return m_CurrentInputModule; }
    Ref<GameObject> get_firstSelectedGameObject() { return m_FirstSelected; }
    void set_firstSelectedGameObject(Ref<GameObject> value) { m_FirstSelected = value; }
    Ref<GameObject> get_currentSelectedGameObject() { return m_CurrentSelected; }
    // Obsolete: always null.
    Ref<GameObject> get_lastSelectedGameObject() { return nullptr; }
    bool get_isSelecting() const { return m_SelectionGuard; }
    // Made on first read, owned by this system.
    Ref<SystemEventData> get_eventDataCache();

    // The enabled input modules on this object, in component order.
    void UpdateModules();
    void SetSelectedGameObject(Ref<GameObject> selected, Ref<SystemEventData> pointer);
    void SetSelectedGameObject(Ref<GameObject> selected) { SetSelectedGameObject(selected, get_eventDataCache()); }
    // Clears the list, appends every active raycaster's hits and sorts them front first.
    void RaycastAll(Ref<PointerEventData> eventData, Ref<ResultList> raycastResults);
    bool IsPointerOverGameObject() { return IsPointerOverGameObject(-1); }
    bool IsPointerOverGameObject(int32_t pointerId);
    // Negative when lhs comes first: camera depth, the raycasters' priorities, then the hits'
    // sorting layer value, sorting order, depth (greater first), distance and index (smaller).
    static int32_t CompareRaycastResults(RaycastResult lhs, RaycastResult rhs);
    Ref<TarnicString> ToString() override;

    void OnEnable() override;
    void OnDisable() override;
    void Update();
    void ChangeEventModule(Ref<InputModuleBase> module);

    Ref<ModuleList> m_SystemInputModules;
    Ref<InputModuleBase> m_CurrentInputModule;
    Ref<GameObject> m_FirstSelected;
    bool m_SendNavigationEvents;
    int32_t m_DragThreshold;
    Ref<GameObject> m_CurrentSelected;
    bool m_SelectionGuard;
    Ref<SystemEventData> m_DummyData;
};

} // namespace VorlaEngine::EventSystems
