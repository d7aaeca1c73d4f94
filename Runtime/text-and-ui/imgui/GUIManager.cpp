#include "Runtime/text-and-ui/imgui/GUIManager.h"

#include <algorithm>
#include <vector>

#include "Runtime/foundation/callbacks/GlobalCallbacks.h"
#include "Runtime/foundation/log/LogAssert.h"
#include "Runtime/foundation/memory/MemoryManager.h"
#include "Runtime/foundation/modules/ModuleInterfaces.h"
#include "Runtime/foundation/modules/PlayerLoopCallbacks.h"
#include "Runtime/foundation/pool/MemoryPool.h"
#include "Runtime/objects/references/PPtrToObject.h"
#include "Runtime/objects/time/TimeManager.h"
#include "Runtime/player/input/GUIEventManager.h"
#include "Runtime/player/input/InputManager.h"
#include "Runtime/scripting/EngineScriptingClasses.h"
#include "Runtime/scripting/ManagedWrappers.h"
#include "Runtime/scripting/ScriptAsset.h"
#include "Runtime/scripting/ScriptingClassLookup.h"
#include "Runtime/scripting/ScriptingInvocation.h"
#include "Runtime/scripting/behaviour/ScriptBehaviour.h"
#include "Runtime/scripting/managed/ManagedRuntime.h"
#include "Runtime/settings/BuiltinResourceTable.h"
#include "Runtime/text-and-ui/imgui/GUIContent.h"
#include "Runtime/text-and-ui/imgui/IIMGUI.h"

namespace {

GUIManager* s_Manager = nullptr;
IMGUIScriptingClasses s_Classes;
// Blocks of the per-event call list (48-byte blocks in 32 KB runs).
MemoryPool* s_EntryPool = nullptr;

ScriptBehaviour* BehaviourOf(int32_t instanceID)
{
    return static_cast<ScriptBehaviour*>(Object::IDToPointer(instanceID));
}

void FillIMGUIClasses()
{
    s_Classes.beginGUI = FindManagedMethodByName("VorlaEngine.dll", "VorlaEngine", "GUIUtility", "BeginGUI");
    s_Classes.endGUI = FindManagedMethodByName("VorlaEngine.dll", "VorlaEngine", "GUIUtility", "EndGUI");
    s_Classes.endGUIFromException =
        FindManagedMethodByName("VorlaEngine.dll", "VorlaEngine", "GUIUtility", "EndGUIFromException");
    s_Classes.getGUITargetAttrValue =
        FindManagedMethodByName("VorlaEngine.dll", "VorlaEngine", "GUITargetAttribute", "GetGUITargetAttrValue");
    s_Classes.makeMasterEventCurrent =
        FindManagedMethodByName("VorlaEngine.dll", "VorlaEngine", "Event", "Internal_MakeMasterEventCurrent");
    s_Classes.guiStyle = FindManagedClassByName("VorlaEngine.dll", "VorlaEngine", "GUIStyle");
}

void ReleaseIMGUIClasses()
{
    s_Classes = IMGUIScriptingClasses();
}

class IMGUIModule final : public IIMGUI
{
public:
    bool DoGUI(int32_t display, IDList& ids, int32_t layoutType, int32_t skinMode, ScriptingMethodPtr method,
               int32_t extra, int32_t instanceID) override;
    void AddGUIBehaviour(BehaviourListNode& node) override { GetGUIManager().AddGUIBehaviour(node); }
    ScriptingClassPtr GetGUIStyleClass() override { return s_Classes.guiStyle; }
    void Reserved1() override {}
    void Reserved2() override {}
    int32_t Reserved3() override { return 0; }
    uint32_t GetGUITargetDisplays(ScriptingClassPtr klass) override;
    void DetachIDList(IDList& ids) override { DetachGUIIDList(&ids); }
};

IMGUIModule* s_Module = nullptr;

bool IMGUIModule::DoGUI(int32_t display, IDList& ids, int32_t layoutType, int32_t skinMode, ScriptingMethodPtr method,
                        int32_t, int32_t instanceID)
{
    GUIState& state = GetGUIStateForDisplay(display);
    ScriptingObjectPtr object = GetManagedWrapperForInstanceID(instanceID);
    if (object == nullptr || method == nullptr)
        return false;
    state.clipState.BeginOnGUI(*state.currentEvent);
    state.BeginOnGUI(&ids);
    if (s_Classes.beginGUI != nullptr) {
        ScriptingInvocation begin(s_Classes.beginGUI);
        begin.m_Arguments.PushInt(skinMode);
        begin.m_Arguments.PushInt(instanceID);
        begin.m_Arguments.PushInt(layoutType);
        begin.m_ObjectInstanceIDContextForException = instanceID;
        begin.CallIgnoringException();
    }
    // The exception is neither logged nor reported to the domain's handler here: a requested
    // early exit must stay quiet, anything else is logged once below.
    ScriptingObjectPtr exception = nullptr;
    ManagedMethodRuntimeInvokeNoArgs(method, object, &exception);
    if (exception != nullptr) {
        // A requested early exit ends the call quietly; anything else is logged.
        bool requestedExit = false;
        if (s_Classes.endGUIFromException != nullptr) {
            ScriptingInvocation end(s_Classes.endGUIFromException);
            end.m_Arguments.PushObject(exception);
            ScriptingObjectPtr endException = nullptr;
            requestedExit = end.CallReturningBoolean(&endException) && endException == nullptr;
        }
        state.clipState.Clear();
        state.EndOnGUI();
        if (!requestedExit) {
            LogManagedException(exception, instanceID, "");
            return false;
        }
    } else {
        if (s_Classes.endGUI != nullptr) {
            ScriptingInvocation end(s_Classes.endGUI);
            end.m_Arguments.PushInt(layoutType);
            end.m_ObjectInstanceIDContextForException = instanceID;
            end.CallIgnoringException();
        }
        state.EndOnGUI();
        state.clipState.EndOnGUI(*state.currentEvent);
    }
    return state.currentEvent->type == kInputEventUsed;
}

uint32_t IMGUIModule::GetGUITargetDisplays(ScriptingClassPtr klass)
{
    if (klass == nullptr || s_Classes.getGUITargetAttrValue == nullptr)
        return 1;
    ScriptingInvocation invocation(s_Classes.getGUITargetAttrValue);
    invocation.m_Arguments.PushObject(ManagedClassGetSystemType(klass));
    invocation.m_Arguments.PushString("OnGUI");
    ScriptingObjectPtr exception = nullptr;
    const int32_t mask = invocation.CallReturningInt(&exception);
    if (exception != nullptr || mask == -1)
        return 1;
    return static_cast<uint32_t>(mask);
}

void ProcessInputEventsHook()
{
    if (s_Manager != nullptr)
        s_Manager->ProcessInputEvents();
}

void RepaintHook(int display)
{
    if (s_Manager != nullptr)
        s_Manager->Repaint(display);
}

void ClearInputFrameFlag()
{
    if (InputManager* input = GetInputManagerPtr())
        input->ClearFrameFlag();
}

void DoNothing() {}

void RegisterIMGUIModule(GlobalCallbacks& block)
{
    block.unused.Register(&DoNothing);
    block.onModulesInitialize.Register(&InitializeIMGUIModule);
    block.onModulesCleanup.Register(&CleanupIMGUIModule);
}

[[maybe_unused]] const bool s_IMGUIModuleRegistered = [] {
    SetEngineModuleRegistration(kEngineModuleIMGUI, &RegisterIMGUIModule);
    return true;
}();

} // namespace

GUIManager::GUIManager()
{
    m_Behaviours.prev = m_Behaviours.next = &m_Behaviours;
    for (int32_t d = 0; d < kGUIDisplayCount; ++d) {
        m_LastEvent[d] = InputEvent(d);
        m_LastEvent[d].type = 0;
        m_LastEvent[d].displayIndex = 0;
    }
}

GUIManager::~GUIManager()
{
    while (!IsEmpty())
        m_Behaviours.next->RemoveFromList();
    m_Behaviours.prev = m_Behaviours.next = nullptr;
}

void GUIManager::AddGUIBehaviour(BehaviourListNode& node)
{
    node.RemoveFromList();
    node.prev = m_Behaviours.prev;
    node.next = &m_Behaviours;
    m_Behaviours.prev->next = &node;
    m_Behaviours.prev = &node;
}

float GUIManager::GetLastInputTime(int32_t display) const
{
    return display >= 0 && display < kGUIDisplayCount ? m_LastInputTime[display] : 0.0f;
}

int32_t GUIManager::GetKeyboardControl(int32_t display) const
{
    return display >= 0 && display < kGUIDisplayCount ? m_KeyboardControl[display] : 0;
}

void GUIManager::SetKeyboardControl(int32_t display, int32_t id)
{
    if (display >= 0 && display < kGUIDisplayCount)
        m_KeyboardControl[display] = id;
}

void GUIManager::ProcessInputEvents()
{
    GUIEventManager& queue = GetGUIEventManager();
    for (int32_t d = 0; d < kGUIDisplayCount; ++d) {
        if (const InputEvent* last = queue.FindLastEventForDisplay(d))
            m_LastEvent[d] = *last;
    }
    std::vector<size_t> used;
    for (size_t j = 0; j < queue.GetEventCount(); ++j) {
        const InputEvent* queued = queue.GetEvent(j);
        if (queued == nullptr || queued->type == kInputEventMouseMove)
            continue;
        InputEvent copy(*queued);
        if (copy.type == kInputEventMouseDown || copy.type == kInputEventMouseUp || copy.type == kInputEventKeyDown) {
            if (copy.displayIndex >= 0 && copy.displayIndex < kGUIDisplayCount) {
                TimeManager* time = GetTimeManagerPtr();
                m_LastInputTime[copy.displayIndex] =
                    time != nullptr ? static_cast<float>(time->GetRealtimeSinceStartup()) : 0.0f;
            }
        }
        DoGUIEvent(copy, true);
        if (copy.type == kInputEventUsed)
            used.push_back(j);
    }
    for (auto it = used.rbegin(); it != used.rend(); ++it)
        queue.RemoveEvent(*it);
}

void GUIManager::Repaint(int32_t display)
{
    if (display < 0 || display >= kGUIDisplayCount)
        return;
    InputEvent copy(m_LastEvent[display]);
    copy.type = kInputEventRepaint;
    copy.displayIndex = display;
    DoGUIEvent(copy, false);
}

void GUIManager::DoGUIEvent(InputEvent& event, bool input)
{
    const int32_t d = event.displayIndex;
    // Shell input outside the GUI's displays is not dispatched.
    if (d < 0 || d >= kGUIDisplayCount)
        return;
    GUIState& state = GetGUIStateForDisplay(d);
    if (s_Classes.makeMasterEventCurrent != nullptr) {
        ScriptingInvocation master(s_Classes.makeMasterEventCurrent);
        master.m_Arguments.PushInt(d);
        master.CallIgnoringException();
    }
    *state.currentEvent = event;
    InputEvent& current = *state.currentEvent;

    PushGUIDisplay(d);
    state.keyboardControl = m_KeyboardControl[d];
    state.pixelsPerPoint = 1.0f;
    if (IsEmpty()) {
        m_KeyboardControl[d] = state.keyboardControl;
        m_MouseUsed = false;
        PopGUIDisplay();
        return;
    }

    bool eventUsed = false;
    const int32_t type = current.type;
    int tabDirection = 0;
    if (type == kInputEventKeyDown && (current.character == 9 || current.character == 25))
        tabDirection = (current.modifiers & 1) != 0 ? -1 : 1;

    // The walk runs over a snapshot so that behaviours may join or leave meanwhile.
    std::vector<int32_t> members;
    for (BehaviourListNode* node = m_Behaviours.next; node != &m_Behaviours; node = node->next)
        members.push_back(static_cast<ScriptBehaviour*>(node->owner)->GetInstanceID());
    std::vector<int32_t> layoutSet;
    for (int32_t id : members) {
        ScriptBehaviour* behaviour = BehaviourOf(id);
        if (behaviour == nullptr || !behaviour->IsInGUIList())
            continue;
        if ((behaviour->GetGUIDisplayMask() & (1u << d)) == 0)
            continue;
        if (behaviour->GetUseGUILayout())
            layoutSet.push_back(id);
        else if (!eventUsed)
            eventUsed = behaviour->DoGUI(d, 0, 0);
    }

    std::vector<Entry*> calls;
    if (!layoutSet.empty()) {
        current.type = kInputEventLayout;
        for (int32_t id : layoutSet) {
            ScriptBehaviour* behaviour = BehaviourOf(id);
            if (behaviour == nullptr)
                continue;
            behaviour->DoGUI(d, 1, 0);
            // The layout call may have destroyed the behaviour: it takes no part in this event.
            behaviour = BehaviourOf(id);
            if (behaviour == nullptr)
                continue;
            Entry* entry = static_cast<Entry*>(s_EntryPool->Allocate());
            entry->depth = state.depth;
            entry->instanceID = id;
            entry->ids = behaviour->GetObjectGUIState();
            calls.push_back(entry);
        }
        std::stable_sort(calls.begin(), calls.end(),
                         [](const Entry* a, const Entry* b) { return a->depth < b->depth; });
        state.currentEvent->type = type;
    }

    if (input) {
        state.mouseUsed = m_MouseUsed;
        if (!eventUsed) {
            for (Entry* entry : calls) {
                ScriptBehaviour* behaviour = BehaviourOf(entry->instanceID);
                eventUsed = behaviour != nullptr && behaviour->DoGUI(d, 1, 0);
                if (eventUsed)
                    break;
            }
        }
        if (type == kInputEventMouseDown && !eventUsed)
            state.keyboardControl = 0;
        if (type == kInputEventMouseDown || type == kInputEventMouseUp)
            state.mouseUsed = state.mouseUsed || eventUsed;
    } else {
        state.mouseUsed = 0;
        m_MouseUsed = false;
        for (auto it = calls.rbegin(); it != calls.rend(); ++it) {
            if (ScriptBehaviour* behaviour = BehaviourOf((*it)->instanceID))
                behaviour->DoGUI(d, 1, 0);
        }
    }

    if (tabDirection != 0 && !eventUsed && !calls.empty()) {
        std::vector<IDList*> lists;
        for (Entry* entry : calls) {
            if (BehaviourOf(entry->instanceID) != nullptr && entry->ids != nullptr)
                lists.push_back(entry->ids);
        }
        state.keyboardControl = GetNextKeyboardControlID(lists.data(), lists.size(), tabDirection > 0);
    }
    for (Entry* entry : calls)
        s_EntryPool->Deallocate(entry);

    m_KeyboardControl[d] = state.keyboardControl;
    m_MouseUsed = state.mouseUsed != 0;
    if (m_MouseUsed) {
        const EngineScriptingClasses& engine = GetEngineScriptingClasses();
        if (ScriptingMethodPtr moved = engine.Method(engine.sendMouseEvents_SetMouseMoved)) {
            ScriptingInvocation invocation(moved);
            invocation.CallIgnoringException();
        }
    }
    event.type = state.currentEvent->type;
    PopGUIDisplay();
}

Object* GetDefaultGUISkin()
{
    static int32_t s_Skin = 0;
    Object* skin = s_Skin != 0 ? PPtrToObject(s_Skin) : nullptr;
    if (skin == nullptr) {
        // The skin's script first: a script object's fields are read by the class it names.
        GetBuiltinResourceTable().FindResource(ScriptAsset::kClassID, "DefaultSkin/GUISkin.script");
        skin = GetBuiltinResourceTable().GetResource(ScriptBehaviour::kClassID, "DefaultSkin/DefaultSkin.guiskin");
        s_Skin = skin != nullptr ? skin->GetInstanceID() : 0;
    }
    return skin;
}

GUIManager* GetGUIManagerPtr()
{
    return s_Manager;
}

GUIManager& GetGUIManager()
{
    return *s_Manager;
}

IMGUIScriptingClasses& GetIMGUIScriptingClasses()
{
    return s_Classes;
}

void InitializeIMGUIModule()
{
    if (s_Module != nullptr)
        return;
    s_Module = VorlaNew<IMGUIModule>(kMemLabelEditorGui);
    SetIMGUIInterface(s_Module);
    PlayerLoopCallbacks& loop = GetPlayerLoopCallbacks();
    loop.imguiInput = &ProcessInputEventsHook;
    loop.imgui = &RepaintHook;
    loop.guiRepaint = &ClearInputFrameFlag;
    s_EntryPool = VorlaNew<MemoryPool>(kMemLabelEditorGui, 48, 32 * 1024, kMemLabelEditorGui);
    s_Manager = VorlaNew<GUIManager>(kMemLabelEditorGui);
    CreateGUIStates();
    InitializeGUIContents();
    static bool s_TableRegistered = false;
    if (!s_TableRegistered) {
        RegisterScriptingClassTableCallbacks(&FillIMGUIClasses, &ReleaseIMGUIClasses);
        s_TableRegistered = true;
    }
    FillIMGUIClasses();
}

void CleanupIMGUIModule()
{
    if (s_Module == nullptr)
        return;
    SetIMGUIInterface(nullptr);
    PlayerLoopCallbacks& loop = GetPlayerLoopCallbacks();
    loop.imguiInput = nullptr;
    loop.imgui = nullptr;
    loop.guiRepaint = nullptr;
    CleanupGUIContents();
    ReleaseGUIClipResources();
    DestroyGUIStates();
    VorlaDelete(s_Manager, kMemLabelEditorGui);
    s_Manager = nullptr;
    VorlaDelete(s_EntryPool, kMemLabelEditorGui);
    s_EntryPool = nullptr;
    VorlaDelete(s_Module, kMemLabelEditorGui);
    s_Module = nullptr;
    ReleaseIMGUIClasses();
}
