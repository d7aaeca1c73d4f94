#include "Runtime/text-and-ui/imgui/GUIState.h"

#include <new>

#include "Runtime/foundation/memory/MemoryManager.h"
#include "Runtime/foundation/strings/EngineString.h"

namespace {

GUISharedState* s_Shared = nullptr;
GUIState* s_States[kGUIDisplayCount] = {};
int32_t s_DisplayStack[64];
int32_t s_DisplayTop = -1;
EngineString* s_CopyBuffer = nullptr;

bool IsMouseOrKeyFiltered(int32_t type)
{
    return type == kInputEventMouseDown || type == kInputEventMouseUp || type == kInputEventKeyDown ||
           type == kInputEventDragUpdated || type == kInputEventDragPerform || type == kInputEventContextClick;
}

} // namespace

void IDList::BeginOnGUI()
{
    tabState = 1;
    firstKeyboardControl = lastKeyboardControl = previousKeyboardControl = nextKeyboardControl = -1;
    hasKeyboardControl = false;
    cursor = 0;
}

int32_t IDList::GetNext(GUIState& state, int32_t hint, int32_t focusType)
{
    InputEvent& event = *state.currentEvent;
    if (event.type == kInputEventUsed)
        return -1;
    const bool keyboard = focusType == kGUIFocusKeyboard || focusType > kGUIFocusPassive;
    int32_t id = 0;
    for (size_t i = cursor; i < records.size(); ++i) {
        if (records[i].hint == hint) {
            cursor = i + 1;
            id = records[i].id;
            break;
        }
    }
    if (id == 0) {
        id = state.shared->nextControlID++;
        records.push_back(Record{hint, id});
        cursor = records.size();
    }
    if (event.type == kInputEventKeyDown && state.enabled && keyboard) {
        if (tabState == 2) {
            nextKeyboardControl = id;
            tabState = 3;
        } else if (tabState == 1) {
            if (firstKeyboardControl == -1)
                firstKeyboardControl = id;
            if (id == state.keyboardControl) {
                tabState = 2;
                hasKeyboardControl = true;
            } else {
                previousKeyboardControl = id;
            }
        }
        lastKeyboardControl = id;
    }
    return id;
}

GUIState::GUIState(int32_t display, GUISharedState& sharedState) : shared(&sharedState)
{
    void* memory = VORLA_MALLOC_ALIGNED(kMemLabelEditorGui, sizeof(InputEvent), 16);
    currentEvent = new (memory) InputEvent(display);
    ownsCurrentEvent = true;
}

GUIState::~GUIState()
{
    SetNativeEvent(nullptr);
}

void GUIState::SetNativeEvent(InputEvent* event)
{
    if (ownsCurrentEvent && currentEvent != nullptr) {
        currentEvent->~InputEvent();
        VORLA_FREE(kMemLabelEditorGui, currentEvent);
    }
    currentEvent = event;
    ownsCurrentEvent = false;
}

void GUIState::BeginOnGUI(IDList* ids)
{
    idList = ids;
    if (idList != nullptr)
        idList->BeginOnGUI();
    color = backgroundColor = contentColor = ColorRGBA{1, 1, 1, 1};
    enabled = 1;
    changed = 0;
    depth = 1;
    ++onGUIDepth;
}

void GUIState::EndOnGUI()
{
    idList = nullptr;
    --onGUIDepth;
}

void CreateGUIStates()
{
    if (s_Shared != nullptr)
        return;
    s_Shared = VorlaNew<GUISharedState>(kMemLabelEditorGui);
    for (int32_t d = 0; d < kGUIDisplayCount; ++d)
        s_States[d] = VorlaNew<GUIState>(kMemLabelEditorGui, d, *s_Shared);
    s_DisplayTop = -1;
}

void DestroyGUIStates()
{
    for (GUIState*& state : s_States) {
        VorlaDelete(state, kMemLabelEditorGui);
        state = nullptr;
    }
    VorlaDelete(s_Shared, kMemLabelEditorGui);
    s_Shared = nullptr;
    VorlaDelete(s_CopyBuffer, kMemLabelEditorGui);
    s_CopyBuffer = nullptr;
    s_DisplayTop = -1;
}

void DetachGUIIDList(const IDList* ids)
{
    if (ids == nullptr)
        return;
    for (GUIState* state : s_States)
        if (state != nullptr && state->idList == ids)
            state->idList = nullptr;
}

bool GUIStatesExist()
{
    return s_Shared != nullptr;
}

GUIState& GetGUIStateForDisplay(int32_t display)
{
    if (display < 0 || display >= kGUIDisplayCount)
        display = 0;
    return *s_States[display];
}

GUIState& GetGUIState()
{
    return GetGUIStateForDisplay(GetCurrentGUIDisplay());
}

void PushGUIDisplay(int32_t display)
{
    if (s_DisplayTop + 1 < static_cast<int32_t>(sizeof(s_DisplayStack) / sizeof(s_DisplayStack[0])))
        s_DisplayStack[++s_DisplayTop] = display;
}

void PopGUIDisplay()
{
    if (s_DisplayTop >= 0)
        --s_DisplayTop;
}

int32_t GetCurrentGUIDisplay()
{
    return s_DisplayTop >= 0 ? s_DisplayStack[s_DisplayTop] : 0;
}

int32_t GetControlID(GUIState& state, int32_t hint, int32_t focusType)
{
    if (state.idList == nullptr)
        return state.shared->nextControlID++;
    return state.idList->GetNext(state, hint, focusType);
}

int32_t GetEventType(const GUIState& state, const InputEvent& event)
{
    const int32_t type = event.type;
    if (state.enabled) {
        if (state.clipState.IsMouseInside() || type > kInputEventContextClick || !IsMouseOrKeyFiltered(type))
            return type;
        return kInputEventIgnore;
    }
    if (type == kInputEventRepaint || type == kInputEventLayout || type == kInputEventUsed)
        return type;
    return kInputEventIgnore;
}

int32_t GetEventTypeForControl(const GUIState& state, const InputEvent& event, int32_t id)
{
    const int32_t type = event.type;
    const int32_t hot = state.shared->hotControl;
    if (hot == 0)
        return GetEventType(state, event);
    if (type == kInputEventKeyDown || type == kInputEventKeyUp || type == kInputEventScrollWheel) {
        if (!state.enabled)
            return kInputEventIgnore;
        return state.clipState.IsMouseInside() || id == hot || id == state.keyboardControl ? type : kInputEventIgnore;
    }
    if (type >= kInputEventMouseDown && type <= kInputEventMouseDrag) {
        if (!state.enabled)
            return kInputEventIgnore;
        return state.clipState.IsMouseInside() || id == hot ? type : kInputEventIgnore;
    }
    return type;
}

int32_t GetNextKeyboardControlID(IDList* const* lists, size_t count, bool forwards)
{
    if (count == 0)
        return 0;
    const int64_t n = static_cast<int64_t>(count);
    int64_t holder = -1;
    for (int64_t i = 0; i < n; ++i) {
        if (lists[i]->hasKeyboardControl) {
            holder = i;
            break;
        }
    }
    if (forwards) {
        if (holder >= 0 && lists[holder]->nextKeyboardControl != -1)
            return lists[holder]->nextKeyboardControl;
        const int64_t start = holder >= 0 ? (holder + 1) % n : 0;
        for (int64_t k = 0; k < n; ++k) {
            const IDList& list = *lists[(start + k) % n];
            if (list.firstKeyboardControl != -1)
                return list.firstKeyboardControl;
        }
        return 0;
    }
    if (holder >= 0 && lists[holder]->previousKeyboardControl != -1)
        return lists[holder]->previousKeyboardControl;
    // From the list before the holder backwards, ending with the holder itself.
    const int64_t start = holder >= 0 ? (holder - 1 + n) % n : n - 1;
    for (int64_t k = 0; k < n; ++k) {
        const IDList& list = *lists[(start - k + n) % n];
        if (list.lastKeyboardControl != -1)
            return list.lastKeyboardControl;
    }
    return 0;
}

const char* GetGUISystemCopyBuffer()
{
    return s_CopyBuffer != nullptr ? s_CopyBuffer->c_str() : "";
}

void SetGUISystemCopyBuffer(const char* utf8)
{
    if (s_CopyBuffer == nullptr)
        s_CopyBuffer = VorlaNew<EngineString>(kMemLabelEditorGui);
    *s_CopyBuffer = utf8 != nullptr ? utf8 : "";
}
