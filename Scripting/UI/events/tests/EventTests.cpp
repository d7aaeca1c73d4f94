// UI events on a loaded level: dispatch to handler components, the event records, the event
// system through the player loop (probe input modules and raycasters) and the event trigger.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "Platform/tarnic/TarnicClassQueries.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/TarnicStringUtf8.h"
#include "Runtime/camera/Camera.h"
#include "Runtime/objects/managers/ManagerContext.h"
#include "Runtime/objects/managers/TagManager.h"
#include "Runtime/objects/managers/tests/StoredObjectSupport.h"
#include "Runtime/physics/PhysicsManager.h"
#include "Runtime/physics/tests/PhysicsTestClasses.h"
#include "Runtime/testing/LogCapture.h"
#include "Runtime/text-and-ui/canvas/CanvasRenderer.h"
#include "Scripting/UI/core/tests/UIFixture.h"
#include "Scripting/UI/events/EventSystem.h"
#include "Scripting/UI/events/EventTrigger.h"
#include "Scripting/UI/events/ExecuteEvents.h"
#include "Scripting/UI/events/InputModuleBase.h"
#include "Scripting/UI/events/RaycasterBase.h"
#include "Scripting/VorlaEngine/objects/GameObject.h"
#include "Scripting/VorlaEngine/rendering/Camera.h"
#include "Scripting/VorlaEngine/rendering/Mesh.h"

// Bytes the collector has handed out since start (bdwgc).
extern "C" size_t GC_get_total_bytes(void);

namespace EventTests {

using namespace VorlaEngine;
using namespace VorlaEngine::EventSystems;

std::vector<std::string> gCalls;
// Runs inside a recorder's handler (the recorder and the kind), before it records.
std::function<void(class Recorder&, const std::string&)> gDuring;
// The record the last select handler received.
SystemEventData* gLastRecord = nullptr;

// "Class: message" of the managed exception the call throws, or "" when it throws nothing.
std::string Thrown(const std::function<void()>& call)
{
    try {
        call();
    } catch (const TarnicExceptionWrapper& wrapper) {
        System::Exception* exception = wrapper.GetException();
        return tarnic_class_get_full_name(exception->GetClass()) + ": " +
               tarnic_string_to_utf8(exception->get_Message().Get());
    }
    return std::string();
}

std::string NameOf(Ref<VorlaEngine::Object> object)
{
    return VorlaEngine::Object::op_Implicit(object) ? tarnic_string_to_utf8(object->get_name().Get()) : "null";
}

// A behaviour handling pointer down, click, drop, scroll, select and deselect; records
// "<object>.<id> <kind>".
class Recorder final : public VorlaEngine::ScriptBehaviour,
                       public virtual IPointerDownTarget,
                       public virtual IPointerClickTarget,
                       public virtual IDropTarget,
                       public virtual IScrollTarget,
                       public virtual ISelectTarget,
                       public virtual IDeselectTarget
{
    TARNIC_CLASS(Recorder, VorlaEngine::ScriptBehaviour)
    void Note(const std::string& kind)
    {
        ++m_Count;
        if (m_Quiet)
            return;
        if (gDuring)
            gDuring(*this, kind);
        gCalls.push_back(NameOf(get_gameObject()) + "." + std::to_string(m_Id) + " " + kind);
        if (m_Throws)
            tarnic_raise_new_exception(System::InvalidOperationException::StaticClass(), "recorder failed");
    }
    void HandlePointerDown(Ref<PointerEventData>) override { Note("down"); }
    void HandlePointerClick(Ref<PointerEventData>) override { Note("click"); }
    void HandleDrop(Ref<PointerEventData>) override { Note("drop"); }
    void HandleScroll(Ref<PointerEventData>) override { Note("scroll"); }
    void HandleSelect(Ref<SystemEventData> eventData) override
    {
        gLastRecord = eventData.Get();
        Note("select");
    }
    void HandleDeselect(Ref<SystemEventData>) override { Note("deselect"); }

    int32_t m_Id;
    bool m_Throws;
    bool m_Quiet; // counts only (records nothing, allocates nothing)
    int32_t m_Count;
};

// A component that is no behaviour (the wrapper of an engine mesh filter) handling clicks.
class PlainClickTarget final : public VorlaEngine::MeshFilter, public virtual IPointerClickTarget
{
    TARNIC_CLASS(PlainClickTarget, VorlaEngine::MeshFilter)
    void HandlePointerClick(Ref<PointerEventData>) override { gCalls.push_back(NameOf(get_gameObject()) + " plain"); }
};

// An input module whose answers the test sets; records "<id> <call>".
class ProbeModule final : public InputModuleBase
{
    TARNIC_CLASS(ProbeModule, InputModuleBase)
    void Note(const char* call) { gCalls.push_back(std::to_string(m_Id) + " " + call); }
    void Process() override { Note("process"); }
    void UpdateModule() override { Note("update"); }
    void ActivateModule() override { Note("activate"); }
    void DeactivateModule() override { Note("deactivate"); }
    bool IsModuleSupported() override { return !m_Unsupported; }
    bool ShouldActivateModule() override { return m_Activatable && InputModuleBase::ShouldActivateModule(); }
    bool IsPointerOverGameObject(int32_t pointerId) override { return pointerId == m_Id; }

    int32_t m_Id;
    bool m_Unsupported;
    bool m_Activatable;
};

// A raycaster appending the hits it was given (with itself as their module).
class ProbeRaycaster final : public RaycasterBase
{
    TARNIC_CLASS(ProbeRaycaster, RaycasterBase)
    void Raycast(Ref<PointerEventData>, Ref<ResultList> results) override
    {
        gCalls.push_back("cast " + NameOf(get_gameObject()));
        for (int32_t i = 0; m_Hits && i < m_Hits->get_Count(); ++i) {
            RaycastResult hit = m_Hits->get_Item(i);
            hit.module = this;
            results->Add(hit);
        }
    }
    Ref<VorlaEngine::Camera> get_eventCamera() override { return m_Camera; }
    int32_t get_sortOrderPriority() override { return m_SortOrder; }

    Ref<ResultList> m_Hits;
    Ref<VorlaEngine::Camera> m_Camera;
    int32_t m_SortOrder;
};

// The stored forms of the event system and the trigger under their fields' former names.
class OldSystem final : public VorlaEngine::ScriptBehaviour
{
    TARNIC_CLASS(OldSystem, VorlaEngine::ScriptBehaviour)
    Ref<VorlaEngine::GameObject> m_Selected;
    bool m_SendNavigationEvents;
    int32_t m_DragThreshold;
};

class OldTrigger final : public VorlaEngine::ScriptBehaviour
{
    TARNIC_CLASS(OldTrigger, VorlaEngine::ScriptBehaviour)
    Ref<EventTrigger::EntryList> delegates;
};

// The listener of the trigger entry of id K.
template <int K> void RecordKind(Ref<SystemEventData>)
{
    gCalls.push_back("kind " + std::to_string(K));
}

// A trigger entry of every id, each with its own listener.
template <int... K> void AddEntryPerKind(Ref<EventTrigger> trigger, std::integer_sequence<int, K...>)
{
    (
        [&] {
            Ref<EventTrigger::TriggerEntry> entry = TarnicNew<EventTrigger::TriggerEntry>();
            entry->eventID = static_cast<EventTriggerKind>(K);
            entry->callback->AddListener(
                TarnicNewStaticDelegate<EventTrigger::TriggerCallback::Action, &RecordKind<K>>());
            trigger->get_triggers()->Add(entry);
        }(),
        ...);
}

void RecordTrigger(Ref<SystemEventData>)
{
    gCalls.push_back("trigger a");
}
void RecordTriggerAgain(Ref<SystemEventData>)
{
    gCalls.push_back("trigger b");
}

} // namespace EventTests

using namespace EventTests;

TARNIC_DEFINE_CLASS(Recorder, "EventTests", "Recorder", [](TarnicClassBuilder& b) {
    TARNIC_IMPLEMENTS(b, Recorder, IPointerDownTarget);
    TARNIC_IMPLEMENTS(b, Recorder, IPointerClickTarget);
    TARNIC_IMPLEMENTS(b, Recorder, IDropTarget);
    TARNIC_IMPLEMENTS(b, Recorder, IScrollTarget);
    TARNIC_IMPLEMENTS(b, Recorder, ISelectTarget);
    TARNIC_IMPLEMENTS(b, Recorder, IDeselectTarget);
    TARNIC_FIELD(b, Recorder, m_Id);
    TARNIC_FIELD(b, Recorder, m_Throws);
    TARNIC_FIELD(b, Recorder, m_Quiet);
    TARNIC_FIELD(b, Recorder, m_Count);
})
TARNIC_DEFINE_CLASS(OldSystem, "EventTests", "OldSystem", [](TarnicClassBuilder& b) {
    TARNIC_FIELD(b, OldSystem, m_Selected);
    TARNIC_FIELD(b, OldSystem, m_SendNavigationEvents);
    TARNIC_FIELD(b, OldSystem, m_DragThreshold);
})
TARNIC_DEFINE_CLASS(OldTrigger, "EventTests", "OldTrigger",
                    [](TarnicClassBuilder& b) { TARNIC_FIELD(b, OldTrigger, delegates); })
TARNIC_DEFINE_CLASS(PlainClickTarget, "EventTests", "PlainClickTarget",
                    [](TarnicClassBuilder& b) { TARNIC_IMPLEMENTS(b, PlainClickTarget, IPointerClickTarget); })
TARNIC_DEFINE_CLASS(ProbeModule, "EventTests", "ProbeModule", [](TarnicClassBuilder& b) {
    TARNIC_FIELD(b, ProbeModule, m_Id);
    TARNIC_FIELD(b, ProbeModule, m_Unsupported);
    TARNIC_FIELD(b, ProbeModule, m_Activatable);
})
TARNIC_DEFINE_CLASS(ProbeRaycaster, "EventTests", "ProbeRaycaster", [](TarnicClassBuilder& b) {
    TARNIC_FIELD(b, ProbeRaycaster, m_Hits);
    TARNIC_FIELD(b, ProbeRaycaster, m_Camera);
    TARNIC_FIELD(b, ProbeRaycaster, m_SortOrder);
})

namespace EventTests {
namespace {

typedef std::vector<std::string> Calls;

class Events : public UIFixture
{
protected:
    void SetUp() override
    {
        UIFixture::SetUp();
        LoadLevel({}, true);
        gCalls.clear();
        gDuring = nullptr;
        gLastRecord = nullptr;
    }
    void TearDown() override
    {
        gDuring = nullptr;
        UIFixture::TearDown();
    }
    static Ref<VorlaEngine::GameObject> Managed(::GameObject* object) { return Rect(object)->get_gameObject(); }
    template <class T> static Ref<T> Add(::GameObject* object) { return AddScript<T>(object); }
    Ref<Recorder> AddRecorder(::GameObject* object, int32_t id, bool throws = false)
    {
        Ref<Recorder> recorder = Add<Recorder>(object);
        recorder->m_Id = id;
        recorder->m_Throws = throws;
        return recorder;
    }
    // A pointer record of a system on its own object.
    Ref<PointerEventData> Pointer()
    {
        if (!m_System)
            m_System = Add<EventSystem>(MakeRect("Events"));
        return TarnicNew<PointerEventData>(m_System);
    }
    // The problems (errors, exceptions) logged while running `call`.
    static std::vector<std::string> Errors(const std::function<void()>& call)
    {
        LogCapture log(LogCapture::kConsoleSilenced);
        call();
        return log.Problems();
    }

    Ref<EventSystem> m_System;
};

TEST_F(Events, ExecuteCallsTheActiveHandlersOfTheTargetInComponentOrder)
{
    struct Case
    {
        const char* name;
        // Builds the target (null: a null target), may add handlers.
        std::function<::GameObject*()> build;
        bool handled;
        Calls calls;
        size_t errors;
    };
    const Case cases[] = {
        {"null target", [] { return static_cast<::GameObject*>(nullptr); }, false, {}, 0},
        {"inactive object",
         [this] {
             ::GameObject* o = MakeRect("Off");
             AddRecorder(o, 1);
             o->SetActive(false);
             return o;
         },
         false,
         {},
         0},
        {"disabled behaviour skipped",
         [this] {
             ::GameObject* o = MakeRect("Mixed");
             AddRecorder(o, 1)->set_enabled(false);
             AddRecorder(o, 2);
             return o;
         },
         true,
         {"Mixed.2 click"},
         0},
        {"only a disabled behaviour",
         [this] {
             ::GameObject* o = MakeRect("Quiet");
             AddRecorder(o, 1)->set_enabled(false);
             return o;
         },
         false,
         {},
         0},
        {"no behaviour: always called",
         [this] {
             ::GameObject* o = MakeRect("Plain");
             ::Object* filter = AddComponent(*o, 33);
             AttachManagedWrapperToObject(CreateManagedWrapperForObject(PlainClickTarget::StaticClass(), filter),
                                          filter);
             return o;
         },
         true,
         {"Plain plain"},
         0},
        {"two handlers, first throws",
         [this] {
             ::GameObject* o = MakeRect("Two");
             AddRecorder(o, 1, true);
             AddRecorder(o, 2);
             return o;
         },
         true,
         {"Two.1 click", "Two.2 click"},
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ::GameObject* target = c.build();
        gCalls.clear();
        bool handled = false;
        std::vector<std::string> errors = Errors([&] {
            handled = ExecuteEvents::Execute<IPointerClickTarget>(target ? Managed(target) : nullptr, Pointer(),
                                                                  ExecuteEvents::get_pointerClickFunction());
        });
        EXPECT_EQ(c.handled, handled);
        EXPECT_EQ(c.calls, gCalls);
        ASSERT_EQ(c.errors, errors.size());
        if (c.errors > 0) {
            EXPECT_NE(std::string::npos, errors[0].find("recorder failed")) << errors[0];
        }
    }
}

TEST_F(Events, APointerKindWithASystemRecordFailsInEachHandler)
{
    ::GameObject* o = MakeRect("Two");
    AddRecorder(o, 1);
    AddRecorder(o, 2);
    Ref<SystemEventData> plain = TarnicNew<SystemEventData>(Pointer()->m_EventSystem);
    bool handled = false;
    std::vector<std::string> errors = Errors([&] {
        handled =
            ExecuteEvents::Execute<IPointerDownTarget>(Managed(o), plain, ExecuteEvents::get_pointerDownFunction());
    });
    EXPECT_TRUE(handled);
    EXPECT_TRUE(gCalls.empty());
    ASSERT_EQ(2u, errors.size());
    for (const std::string& error : errors) {
        EXPECT_NE(std::string::npos, error.find("ArgumentException: Invalid type")) << error;
        EXPECT_NE(std::string::npos, error.find("VorlaEngine.EventSystems.SystemEventData")) << error;
        EXPECT_NE(std::string::npos, error.find("VorlaEngine.EventSystems.PointerEventData")) << error;
    }
    // The record check on its own: null is a null-reference error, not an argument error.
    EXPECT_EQ(0u, Thrown([] {
                      ExecuteEvents::CastEventData<PointerEventData>(nullptr);
                  }).rfind("System.NullReferenceException", 0));
    // A list to fill is required.
    EXPECT_THROW(ExecuteEvents::CollectEventHandlers<IPointerDownTarget>(Managed(o), nullptr), TarnicExceptionWrapper);
}

TEST_F(Events, HierarchyWalksStopAtTheFirstObjectWithHandlers)
{
    // Top (handler) > Middle (two handlers) > Leaf (none); Other (drop handler) > OtherLeaf.
    ::GameObject* top = MakeRect("Top");
    AddRecorder(top, 0);
    ::GameObject* middle = MakeRect("Middle", top);
    AddRecorder(middle, 1);
    AddRecorder(middle, 2);
    ::GameObject* leaf = MakeRect("Leaf", middle);
    ::GameObject* other = MakeRect("Other");
    AddRecorder(other, 3);
    ::GameObject* otherLeaf = MakeRect("OtherLeaf", other);

    Ref<PointerEventData> pointer = Pointer();
    Ref<VorlaEngine::GameObject> handled = ExecuteEvents::ExecuteHierarchy<IPointerDownTarget>(
        Managed(leaf), pointer, ExecuteEvents::get_pointerDownFunction());
    EXPECT_EQ("Middle", NameOf(handled));
    EXPECT_EQ((Calls{"Middle.1 down", "Middle.2 down"}), gCalls);
    EXPECT_FALSE(ExecuteEvents::ExecuteHierarchy<IPointerDownTarget>(nullptr, pointer,
                                                                     ExecuteEvents::get_pointerDownFunction()));

    // The first handler sends a walk of its own from another branch: both walks end where
    // they should and the second handler still runs.
    gCalls.clear();
    Ref<VorlaEngine::GameObject> nested;
    gDuring = [&](Recorder& recorder, const std::string& kind) {
        if (recorder.m_Id == 1 && kind == "down")
            nested = ExecuteEvents::ExecuteHierarchy<IDropTarget>(Managed(otherLeaf), pointer,
                                                                  ExecuteEvents::get_dropFunction());
    };
    handled = ExecuteEvents::ExecuteHierarchy<IPointerDownTarget>(Managed(leaf), pointer,
                                                                  ExecuteEvents::get_pointerDownFunction());
    EXPECT_EQ("Middle", NameOf(handled));
    EXPECT_EQ("Other", NameOf(nested));
    EXPECT_EQ((Calls{"Other.3 drop", "Middle.1 down", "Middle.2 down"}), gCalls);

    // The handler lookup: two levels up, the object itself, none.
    ::GameObject* lone = MakeRect("Lone");
    ::GameObject* lower = MakeRect("Lower", MakeRect("Upper", lone));
    EXPECT_FALSE(ExecuteEvents::GetEventHandler<IPointerDownTarget>(Managed(lower)));
    AddRecorder(lone, 4);
    EXPECT_EQ("Lone", NameOf(ExecuteEvents::GetEventHandler<IPointerDownTarget>(Managed(lower))));
    EXPECT_EQ("Middle", NameOf(ExecuteEvents::GetEventHandler<IPointerDownTarget>(Managed(middle))));
    EXPECT_FALSE(ExecuteEvents::GetEventHandler<IPointerDownTarget>(nullptr));
}

TEST_F(Events, RecordsKeepThePressHistoryAndSelectThroughTheirSystem)
{
    Ref<PointerEventData> pointer = Pointer();
    EXPECT_EQ(-1, pointer->get_pointerId());
    EXPECT_TRUE(pointer->get_useDragThreshold());
    EXPECT_FALSE(pointer->get_enterEventCamera()) << "no module";
    EXPECT_FALSE(pointer->get_pressEventCamera());

    Ref<VorlaEngine::GameObject> a = Managed(MakeRect("A"));
    Ref<VorlaEngine::GameObject> b = Managed(MakeRect("B"));
    pointer->set_pointerPress(a);
    pointer->set_pointerPress(b);
    pointer->set_pointerPress(b);
    EXPECT_EQ("A", NameOf(pointer->get_lastPress())) << "the same object twice keeps the last press";
    pointer->set_pointerPress(nullptr);
    EXPECT_EQ("B", NameOf(pointer->get_lastPress()));
    EXPECT_FALSE(pointer->get_pointerPress());

    // A cleared hit: not valid, no text, normal up; it never goes to native code.
    RaycastResult hit = RaycastResult();
    hit.m_GameObject = a;
    hit.distance = 3;
    hit.Clear();
    EXPECT_FALSE(hit.get_isValid());
    EXPECT_EQ("", tarnic_string_to_utf8(hit.ToString().Get()));
    EXPECT_EQ(0.0f, hit.worldNormal.x);
    EXPECT_EQ(1.0f, hit.worldNormal.y);
    EXPECT_EQ(0.0f, hit.worldNormal.z);
    EXPECT_EQ(0.0f, hit.distance);
    EXPECT_EQ(Thrown([&] { RaycastResult::ToNative(hit, nullptr); }),
              "System.Runtime.InteropServices.MarshalDirectiveException: Cannot marshal field 'm_GameObject' of type "
              "'RaycastResult': Reference type field marshaling is not supported.");

    // A valid hit's text names its object and module; the pointer record shows it as its current hit.
    ::GameObject* casterObject = MakeRect("Caster");
    AddComponent(*casterObject, 20);
    RaycastResult valid = RaycastResult();
    valid.m_GameObject = b;
    valid.module = Add<ProbeRaycaster>(casterObject);
    valid.sortingOrder = 7;
    EXPECT_TRUE(valid.get_isValid());
    const std::string text = tarnic_string_to_utf8(valid.ToString().Get());
    for (const char* part : {"Name: B", "module: Caster", "module camera: Caster", "sortingOrder: 7"})
        EXPECT_NE(std::string::npos, text.find(part)) << part << "\n" << text;
    pointer->set_pointerCurrentRaycast(valid);
    EXPECT_NE(std::string::npos, tarnic_string_to_utf8(pointer->ToString().Get()).find(text));

    // Writing the selection through a record selects with that record as the events' data.
    ::GameObject* selectable = MakeRect("Pick");
    AddRecorder(selectable, 1);
    pointer->set_selectedObject(Managed(selectable));
    EXPECT_EQ("Pick", NameOf(m_System->get_currentSelectedGameObject()));
    EXPECT_EQ("Pick", NameOf(pointer->get_selectedObject()));
    EXPECT_EQ(pointer.Get(), gLastRecord);
    EXPECT_EQ((Calls{"Pick.1 select"}), gCalls);
}

TEST_F(Events, SelectionSendsDeselectThenSelectAndRefusesReentry)
{
    Ref<EventSystem> system = Pointer()->m_EventSystem;
    ::GameObject* first = MakeRect("First");
    AddRecorder(first, 1);
    ::GameObject* second = MakeRect("Second");
    AddRecorder(second, 2);

    system->SetSelectedGameObject(Managed(first));
    EXPECT_EQ(system->get_eventDataCache().Get(), gLastRecord) << "the system's own record";
    system->SetSelectedGameObject(Managed(first));
    EXPECT_EQ((Calls{"First.1 select"}), gCalls) << "selecting the selected object sends nothing";
    gCalls.clear();
    system->SetSelectedGameObject(Managed(second));
    EXPECT_EQ((Calls{"First.1 deselect", "Second.2 select"}), gCalls);
    gCalls.clear();
    system->SetSelectedGameObject(nullptr);
    EXPECT_EQ((Calls{"Second.2 deselect"}), gCalls);
    EXPECT_FALSE(system->get_currentSelectedGameObject());
    EXPECT_FALSE(system->get_lastSelectedGameObject());

    // A select handler that selects again: refused with an error, the selection stays.
    gDuring = [&](Recorder& recorder, const std::string& kind) {
        if (recorder.m_Id == 1 && kind == "select") {
            EXPECT_TRUE(system->get_isSelecting());
            system->SetSelectedGameObject(Managed(second));
        }
    };
    std::vector<std::string> errors = Errors([&] { system->SetSelectedGameObject(Managed(first)); });
    ASSERT_EQ(1u, errors.size());
    EXPECT_NE(std::string::npos, errors[0].find("cannot select Second")) << errors[0];
    EXPECT_EQ("First", NameOf(system->get_currentSelectedGameObject()));
    EXPECT_FALSE(system->get_isSelecting());
}

TEST_F(Events, OnlyTheCurrentSystemDrivesItsModulesInThePlayerLoop)
{
    // Two systems, each with a module that may activate.
    ::GameObject* one = MakeRect("One");
    Ref<EventSystem> first = Add<EventSystem>(one);
    Ref<ProbeModule> a = Add<ProbeModule>(one);
    a->m_Id = 1;
    a->m_Activatable = true;
    ::GameObject* two = MakeRect("Two");
    Ref<EventSystem> second = Add<EventSystem>(two);
    Ref<ProbeModule> b = Add<ProbeModule>(two);
    b->m_Id = 2;
    b->m_Activatable = true;
    EXPECT_EQ(first.Get(), EventSystem::get_current().Get());

    // Activated in its first frame, processed from the next.
    gCalls.clear();
    Frame();
    EXPECT_EQ((Calls{"1 update", "1 activate"}), gCalls);
    gCalls.clear();
    Frame();
    EXPECT_EQ((Calls{"1 update", "1 process"}), gCalls);
    EXPECT_EQ(a.Get(), first->get_currentInputModule().Get());
    EXPECT_FALSE(second->get_currentInputModule());
    EXPECT_TRUE(first->IsPointerOverGameObject(1)) << "asks the current module";
    EXPECT_FALSE(first->IsPointerOverGameObject());
    EXPECT_FALSE(second->IsPointerOverGameObject(2)) << "no module chosen";

    // A second module that activates first in the list order takes over the same way.
    Ref<ProbeModule> c = Add<ProbeModule>(one);
    c->m_Id = 3;
    c->m_Activatable = true;
    a->m_Activatable = false;
    gCalls.clear();
    Frame();
    EXPECT_EQ((Calls{"1 update", "3 update", "1 deactivate", "3 activate"}), gCalls);
    gCalls.clear();
    Frame();
    EXPECT_EQ((Calls{"1 update", "3 update", "3 process"}), gCalls);

    // The first system disabled: the module is deactivated, the second system does not take over.
    gCalls.clear();
    first->set_enabled(false);
    EXPECT_EQ((Calls{"3 deactivate"}), gCalls);
    EXPECT_FALSE(EventSystem::get_current());
    EXPECT_FALSE(first->IsPointerOverGameObject());
    gCalls.clear();
    Frame();
    EXPECT_TRUE(gCalls.empty());
}

TEST_F(Events, TheFallbackModuleIsActivatedAndProcessesTheNextFrame)
{
    ::GameObject* one = MakeRect("One");
    Add<EventSystem>(one);
    Ref<ProbeModule> unsupported = Add<ProbeModule>(one);
    unsupported->m_Id = 1;
    unsupported->m_Unsupported = true;
    unsupported->m_Activatable = true;
    Ref<ProbeModule> fallback = Add<ProbeModule>(one);
    fallback->m_Id = 2;
    gCalls.clear();
    Frame();
    EXPECT_EQ((Calls{"1 update", "2 update", "2 activate"}), gCalls);
    gCalls.clear();
    Frame();
    EXPECT_EQ((Calls{"1 update", "2 update", "2 process"}), gCalls);
    // A disabled module leaves the list.
    fallback->set_enabled(false);
    gCalls.clear();
    Frame();
    EXPECT_EQ((Calls{"1 update", "2 process"}), gCalls) << "the current module stays until another is chosen";
}

// The stored form of the tag manager's sorting layers, for a manager of this test's own.
struct StoredSortingLayers
{
    dynamic_array<EngineString> tags{kMemLabelTempAlloc};
    dynamic_array<EngineString> layers{kMemLabelTempAlloc};
    dynamic_array<SortingLayerEntry> sortingLayers{kMemLabelTempAlloc};

    static const char* GetTypeString() { return "TagManager"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(2);
        transfer.Transfer(tags, "tags", 0x800);
        transfer.Transfer(layers, "layers", 0x800);
        transfer.Transfer(sortingLayers, "m_SortingLayers");
    }
};

TEST_F(Events, RaycastAllSortsHitsFrontFirst)
{
    // Sorting layers Back (id 7, value -1), Default (0), Front (id 9, value 1).
    ::Object* previousTags = GetManagerPtrFromContext(ManagerContext::kTagManager);
    auto* tags = static_cast<TagManager*>(
        CreateObjectByClassID(TagManager::kClassID, 0, kMemLabelBaseObject, kCreateAndRegister));
    tags->Reset();
    StoredSortingLayers stored;
    for (auto [name, id] : {std::pair<const char*, uint32_t>{"Back", 7}, {"Default", 0}, {"Front", 9}}) {
        SortingLayerEntry entry;
        entry.name = name;
        entry.uniqueID = id;
        stored.sortingLayers.push_back(entry);
    }
    ReadStream(*tags, WriteLayout(stored));
    SetManagerInContext(ManagerContext::kTagManager, tags);

    auto camera = [&](const char* name, float depth) {
        ::GameObject* object = MakeRect(name);
        AddComponent(*object, 20);
        Ref<VorlaEngine::Camera> c = Rect(object)->GetComponent<VorlaEngine::Camera>();
        c->set_depth(depth);
        return c;
    };
    struct Hit
    {
        const char* name;
        int32_t layer, order, depth;
        float distance, index;
    };
    auto raycaster = [&](const char* name, Ref<VorlaEngine::Camera> eventCamera, std::vector<Hit> hits) {
        ::GameObject* object = MakeRect(name);
        Ref<ProbeRaycaster> r = Add<ProbeRaycaster>(object);
        r->m_Camera = eventCamera;
        r->m_Hits = TarnicNew<RaycasterBase::ResultList>();
        for (const Hit& h : hits) {
            RaycastResult result = RaycastResult();
            result.m_GameObject = Managed(MakeRect(h.name));
            result.sortingLayer = h.layer;
            result.sortingOrder = h.order;
            result.depth = h.depth;
            result.distance = h.distance;
            result.index = h.index;
            r->m_Hits->Add(result);
        }
        return r;
    };
    // Near: a depth-0 camera's hits, close by; far: a depth-1 camera's, far away. Within far,
    // each tie-break in turn: layer value, order, depth (greater first), distance, index.
    raycaster("Near", camera("NearCamera", 0), {{"near", 0, 0, 0, 0.1f, 0}});
    Ref<ProbeRaycaster> off = raycaster("Off", camera("OffCamera", 5), {{"off", 0, 0, 0, 0, 0}});
    off->set_enabled(false);
    raycaster("Far", camera("FarCamera", 1),
              {{"index1", 0, 0, 0, 50, 1},
               {"back", 7, 9, 9, 0, 0},
               {"distance", 0, 0, 0, 40, 9},
               {"front", 9, -5, 0, 99, 9},
               {"order", 0, 2, 0, 99, 9},
               {"depth", 0, 0, 3, 99, 9},
               {"index0", 0, 0, 0, 50, 0}});

    Ref<RaycasterBase::ResultList> results = TarnicNew<RaycasterBase::ResultList>();
    results->Add(RaycastResult()); // cleared first
    Pointer()->m_EventSystem->RaycastAll(Pointer(), results);
    Calls order;
    for (int32_t i = 0; i < results->get_Count(); ++i)
        order.push_back(NameOf(results->get_Item(i).m_GameObject));
    EXPECT_EQ((Calls{"front", "order", "depth", "distance", "index0", "index1", "back", "near"}), order);
    EXPECT_EQ((Calls{"cast Near", "cast Far"}), gCalls) << "a disabled raycaster is not asked";

    // Two raycasters without cameras: the higher sort-order priority first.
    RaycastResult low = RaycastResult();
    RaycastResult high = RaycastResult();
    low.module = Add<ProbeRaycaster>(MakeRect("Low"));
    Ref<ProbeRaycaster> highCaster = Add<ProbeRaycaster>(MakeRect("High"));
    highCaster->m_SortOrder = 1;
    high.module = highCaster;
    high.distance = 100;
    EXPECT_EQ(1, EventSystem::CompareRaycastResults(low, high));
    EXPECT_EQ(-1, EventSystem::CompareRaycastResults(high, low));

    SetManagerInContext(ManagerContext::kTagManager, previousTags);
    DestroySingleObject(tags);
}

TEST_F(Events, TriggerEntriesRunTheirKindInListOrder)
{
    ::GameObject* parent = MakeRect("Parent");
    AddRecorder(parent, 1);
    ::GameObject* child = MakeRect("Child", parent);
    Ref<EventTrigger> trigger = Add<EventTrigger>(child);

    Ref<EventTrigger::TriggerEntry> fresh = TarnicNew<EventTrigger::TriggerEntry>();
    EXPECT_EQ(EventTriggerKind::PointerClick, fresh->eventID);
    EXPECT_EQ(4, static_cast<int32_t>(fresh->eventID));
    fresh->callback->AddListener(TarnicNewStaticDelegate<EventTrigger::TriggerCallback::Action, &RecordTrigger>());
    Ref<EventTrigger::TriggerEntry> empty = TarnicNew<EventTrigger::TriggerEntry>();
    empty->callback = nullptr;
    Ref<EventTrigger::TriggerEntry> again = TarnicNew<EventTrigger::TriggerEntry>();
    again->callback->AddListener(TarnicNewStaticDelegate<EventTrigger::TriggerCallback::Action, &RecordTriggerAgain>());
    Ref<EventTrigger::TriggerEntry> select = TarnicNew<EventTrigger::TriggerEntry>();
    select->eventID = EventTriggerKind::Select;
    select->callback->AddListener(TarnicNewStaticDelegate<EventTrigger::TriggerCallback::Action, &RecordTrigger>());
    for (auto entry : {fresh, empty, again, select})
        trigger->get_triggers()->Add(entry);

    Ref<PointerEventData> pointer = Pointer();
    EXPECT_TRUE(ExecuteEvents::Execute<IPointerClickTarget>(Managed(child), pointer,
                                                            ExecuteEvents::get_pointerClickFunction()));
    EXPECT_EQ((Calls{"trigger a", "trigger b"}), gCalls);

    // Every kind stops a walk at the trigger's object, entries or not.
    struct Walk
    {
        const char* kind;
        std::function<Ref<VorlaEngine::GameObject>()> send;
    } walks[] = {
        {"down",
         [&] {
             return ExecuteEvents::ExecuteHierarchy<IPointerDownTarget>(Managed(child), pointer,
                                                                        ExecuteEvents::get_pointerDownFunction());
         }},
        {"drop",
         [&] {
             return ExecuteEvents::ExecuteHierarchy<IDropTarget>(Managed(child), pointer,
                                                                 ExecuteEvents::get_dropFunction());
         }},
        {"scroll",
         [&] {
             return ExecuteEvents::ExecuteHierarchy<IScrollTarget>(Managed(child), pointer,
                                                                   ExecuteEvents::get_scrollFunction());
         }},
    };
    for (const Walk& w : walks) {
        SCOPED_TRACE(w.kind);
        gCalls.clear();
        EXPECT_EQ("Child", NameOf(w.send()));
        EXPECT_TRUE(gCalls.empty());
    }
    // Disabled, the trigger lets the walk reach the parent.
    trigger->set_enabled(false);
    gCalls.clear();
    EXPECT_EQ("Parent", NameOf(walks[0].send()));
    EXPECT_EQ((Calls{"Parent.1 down"}), gCalls);
}

TEST_F(Events, StoredSystemsAndTriggersReadTheirFormerFieldNames)
{
    LoadedLevelOptions options;
    options.typeTrees = true;
    options.readClasses = {EventSystem::StaticClass(), EventTrigger::StaticClass()};
    options.fill = [](ScriptingObjectPtr instance, int index) {
        if (index == 0) {
            auto* old = static_cast<OldSystem*>(instance);
            old->m_Selected = old->get_gameObject();
            old->m_SendNavigationEvents = false;
            old->m_DragThreshold = 9;
        } else {
            auto* old = static_cast<OldTrigger*>(instance);
            old->delegates = TarnicNew<EventTrigger::EntryList>();
            Ref<EventTrigger::TriggerEntry> entry = TarnicNew<EventTrigger::TriggerEntry>();
            entry->eventID = EventTriggerKind::Cancel;
            old->delegates->Add(entry);
        }
    };
    std::vector<::ScriptBehaviour*> loaded =
        LoadLevel({OldSystem::StaticClass(), OldTrigger::StaticClass()}, true, options);
    ASSERT_EQ(2u, loaded.size());
    Ref<EventSystem> system = TarnicCast<EventSystem>(static_cast<TarnicObject*>(loaded[0]->GetInstance()));
    Ref<EventTrigger> trigger = TarnicCast<EventTrigger>(static_cast<TarnicObject*>(loaded[1]->GetInstance()));
    ASSERT_TRUE(system);
    ASSERT_TRUE(trigger);
    EXPECT_EQ("Ship", NameOf(system->get_firstSelectedGameObject()));
    EXPECT_FALSE(system->get_sendNavigationEvents());
    EXPECT_EQ(9, system->get_pixelDragThreshold());
    ASSERT_EQ(1, trigger->get_triggers()->get_Count());
    EXPECT_EQ(EventTriggerKind::Cancel, trigger->get_triggers()->get_Item(0)->eventID);
    EXPECT_TRUE(trigger->get_triggers()->get_Item(0)->callback);
}

TEST_F(Events, ModulesHandOutTheirCachedRecordsWithTheMoveDirection)
{
    ::GameObject* object = MakeRect("Input");
    Ref<EventSystem> system = Add<EventSystem>(object);
    Ref<ProbeModule> module = Add<ProbeModule>(object);
    EXPECT_EQ(system.Get(), module->get_eventSystem().Get());
    struct
    {
        float x, y;
        NavDirection direction;
    } cases[] = {
        {0.5f, 0.5f, NavDirection::Up},   // on the diagonal: vertical wins
        {0.4f, 0.3f, NavDirection::None}, // inside the dead zone
        {-0.7f, 0.2f, NavDirection::Left},
        {0.0f, -0.6f, NavDirection::Down}, // on the dead zone's edge
    };
    Ref<MoveEventData> first = module->GetAxisEventData(0, 0, 0.6f);
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + ", " + std::to_string(c.y));
        first->Use();
        Ref<MoveEventData> move = module->GetAxisEventData(c.x, c.y, 0.6f);
        EXPECT_EQ(first.Get(), move.Get());
        EXPECT_FALSE(move->get_used());
        EXPECT_EQ(c.direction, move->get_moveDir());
        EXPECT_EQ(c.x, move->get_moveVector().x);
        EXPECT_EQ(c.direction, InputModuleBase::DetermineMoveDirection(c.x, c.y));
    }
    Ref<SystemEventData> base = module->GetBaseEventData();
    base->Use();
    EXPECT_EQ(base.Get(), module->GetBaseEventData().Get());
    EXPECT_FALSE(base->get_used());
    EXPECT_EQ(system.Get(), base->m_EventSystem.Get());
}

TEST_F(Events, DispatchAllocatesNothingOnceThePoolsHaveGrown)
{
    // Top (trigger with an entry) > Middle (two recorders) > Leaf.
    ::GameObject* top = MakeRect("Top");
    Ref<EventTrigger> trigger = Add<EventTrigger>(top);
    Ref<EventTrigger::TriggerEntry> entry = TarnicNew<EventTrigger::TriggerEntry>();
    entry->eventID = EventTriggerKind::Drag;
    trigger->get_triggers()->Add(entry);
    ::GameObject* middle = MakeRect("Middle", top);
    Ref<Recorder> first = AddRecorder(middle, 1);
    Ref<Recorder> second = AddRecorder(middle, 2);
    first->m_Quiet = second->m_Quiet = true;
    Ref<VorlaEngine::GameObject> leaf = Managed(MakeRect("Leaf", middle));
    Ref<PointerEventData> pointer = Pointer();
    auto dispatch = [&] {
        ExecuteEvents::ExecuteHierarchy<IPointerDownTarget>(leaf, pointer, ExecuteEvents::get_pointerDownFunction());
        ExecuteEvents::ExecuteHierarchy<IDragTarget>(leaf, pointer, ExecuteEvents::get_dragFunction());
        ExecuteEvents::GetEventHandler<IScrollTarget>(leaf);
    };
    for (int i = 0; i < 10; ++i)
        dispatch();
    const size_t before = GC_get_total_bytes();
    for (int i = 0; i < 2000; ++i)
        dispatch();
    // A list or record made per event would take well over a hundred kilobytes here.
    EXPECT_LT(GC_get_total_bytes() - before, 16384u);
    EXPECT_EQ(2010, first->m_Count);
    EXPECT_EQ(2010, second->m_Count);
}

TEST_F(Events, EachKindRunsTheTriggerEntryOfItsOwnId)
{
    // One entry per id with its own listener; kind k is sent with its own record type.
    ::GameObject* object = MakeRect("Trigger");
    Ref<EventTrigger> trigger = Add<EventTrigger>(object);
    AddEntryPerKind(trigger, std::make_integer_sequence<int, 17>());
    Ref<VorlaEngine::GameObject> target = Managed(object);
    Ref<PointerEventData> pointer = Pointer();
    Ref<SystemEventData> plain = TarnicNew<SystemEventData>(pointer->m_EventSystem);
    Ref<MoveEventData> move = TarnicNew<MoveEventData>(pointer->m_EventSystem);
    const std::function<bool()> sends[] = {
        [&] {
            return ExecuteEvents::Execute<IPointerEnterTarget>(target, pointer,
                                                               ExecuteEvents::get_pointerEnterFunction());
        },
        [&] {
            return ExecuteEvents::Execute<IPointerExitTarget>(target, pointer,
                                                              ExecuteEvents::get_pointerExitFunction());
        },
        [&] {
            return ExecuteEvents::Execute<IPointerDownTarget>(target, pointer,
                                                              ExecuteEvents::get_pointerDownFunction());
        },
        [&] {
            return ExecuteEvents::Execute<IPointerUpTarget>(target, pointer, ExecuteEvents::get_pointerUpFunction());
        },
        [&] {
            return ExecuteEvents::Execute<IPointerClickTarget>(target, pointer,
                                                               ExecuteEvents::get_pointerClickFunction());
        },
        [&] {
            return ExecuteEvents::Execute<IDragPrepareTarget>(target, pointer,
                                                              ExecuteEvents::get_dragPrepareFunction());
        },
        [&] {
            return ExecuteEvents::Execute<IDragBeginTarget>(target, pointer, ExecuteEvents::get_dragBeginFunction());
        },
        [&] { return ExecuteEvents::Execute<IDragTarget>(target, pointer, ExecuteEvents::get_dragFunction()); },
        [&] { return ExecuteEvents::Execute<IDragEndTarget>(target, pointer, ExecuteEvents::get_dragEndFunction()); },
        [&] { return ExecuteEvents::Execute<IDropTarget>(target, pointer, ExecuteEvents::get_dropFunction()); },
        [&] { return ExecuteEvents::Execute<IScrollTarget>(target, pointer, ExecuteEvents::get_scrollFunction()); },
        [&] {
            return ExecuteEvents::Execute<ISelectedUpdateTarget>(target, plain,
                                                                 ExecuteEvents::get_selectedUpdateFunction());
        },
        [&] { return ExecuteEvents::Execute<ISelectTarget>(target, plain, ExecuteEvents::get_selectFunction()); },
        [&] { return ExecuteEvents::Execute<IDeselectTarget>(target, plain, ExecuteEvents::get_deselectFunction()); },
        [&] { return ExecuteEvents::Execute<IMoveTarget>(target, move, ExecuteEvents::get_moveFunction()); },
        [&] { return ExecuteEvents::Execute<ISubmitTarget>(target, plain, ExecuteEvents::get_submitFunction()); },
        [&] { return ExecuteEvents::Execute<ICancelTarget>(target, plain, ExecuteEvents::get_cancelFunction()); },
    };
    for (int32_t k = 0; k < 17; ++k) {
        SCOPED_TRACE(k);
        gCalls.clear();
        bool handled = false;
        const std::vector<std::string> errors = Errors([&] { handled = sends[k](); });
        EXPECT_TRUE(handled);
        EXPECT_EQ(std::vector<std::string>{}, errors);
        EXPECT_EQ(Calls{"kind " + std::to_string(k)}, gCalls);
    }
}

} // namespace
} // namespace EventTests
