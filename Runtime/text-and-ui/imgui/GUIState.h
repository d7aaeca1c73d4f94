// The immediate-mode GUI state of one display: colours, enabled and changed flags, keyboard
// focus, the clip stack and the current event; control ids and tab navigation. Main thread.
#pragma once

#include <cstdint>

#include "Runtime/foundation/containers/dynamic_array.h"
#include "Runtime/foundation/math/Color.h"
#include "Runtime/player/input/InputEvent.h"
#include "Runtime/text-and-ui/imgui/GUIClip.h"

const int32_t kGUIDisplayCount = 8;

enum GUIFocusType : int32_t
{
    kGUIFocusNone = 0,
    kGUIFocusKeyboard = 1,
    kGUIFocusPassive = 2,
};

struct GUISharedState
{
    int32_t nextControlID = 1;
    int32_t hotControl = 0;
};

struct GUIState;

// The control ids of one behaviour, kept from event to event so that ids stay stable.
class IDList
{
public:
    struct Record
    {
        int32_t hint;
        int32_t id;
    };

    // Start of an OnGUI: tab search restarts, the records stay.
    void BeginOnGUI();
    int32_t GetNext(GUIState& state, int32_t hint, int32_t focusType);

    int32_t tabState = 1;
    int32_t firstKeyboardControl = -1;
    int32_t lastKeyboardControl = -1;
    int32_t previousKeyboardControl = -1;
    int32_t nextKeyboardControl = -1;
    bool hasKeyboardControl = false;
    dynamic_array<Record> records{kMemLabelEditorGui};
    size_t cursor = 0;
};

struct GUIState
{
    int32_t keyboardControl = 0;
    ColorRGBA color{1, 1, 1, 1};
    ColorRGBA backgroundColor{1, 1, 1, 1};
    ColorRGBA contentColor{1, 1, 1, 1};
    int32_t enabled = 1;
    int32_t changed = 0;
    int32_t depth = 0;
    IDList* idList = nullptr;
    GUIClipState clipState;
    int32_t mouseUsed = 0;
    GUISharedState* shared = nullptr;
    InputEvent* currentEvent = nullptr;
    bool ownsCurrentEvent = false;
    int32_t onGUIDepth = 0;
    float pixelsPerPoint = 1.0f;

    explicit GUIState(int32_t display, GUISharedState& sharedState);
    ~GUIState();
    GUIState(const GUIState&) = delete;
    GUIState& operator=(const GUIState&) = delete;

    void BeginOnGUI(IDList* ids);
    void EndOnGUI();
    // Points the current event at another record (not owned); an owned one is freed.
    void SetNativeEvent(InputEvent* event);
};

// The states exist from module start-up to shut-down.
void CreateGUIStates();
void DestroyGUIStates();
bool GUIStatesExist();
// The state of the display on top of the display stack, display 0 when it is empty.
GUIState& GetGUIState();
// Displays outside 0-7 give display 0.
GUIState& GetGUIStateForDisplay(int32_t display);
void PushGUIDisplay(int32_t display);
void PopGUIDisplay();
int32_t GetCurrentGUIDisplay();

int32_t GetControlID(GUIState& state, int32_t hint, int32_t focusType);
// The type the managed Event.type reports.
int32_t GetEventType(const GUIState& state, const InputEvent& event);
// The type a control of that id sees.
int32_t GetEventTypeForControl(const GUIState& state, const InputEvent& event, int32_t id);
// The next (or previous) keyboard-focusable control over the lists, wrapping; 0 when none.
// Clears every display's current id list that is this one.
void DetachGUIIDList(const IDList* ids);
int32_t GetNextKeyboardControlID(IDList* const* lists, size_t count, bool forwards);

// The process-wide copy buffer (no platform clipboard).
const char* GetGUISystemCopyBuffer();
void SetGUISystemCopyBuffer(const char* utf8);
