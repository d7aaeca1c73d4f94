// The GUI manager: the behaviours with an OnGUI method, the dispatch of the queued input
// events and of one repaint per display to them, and per display the saved keyboard focus,
// the last queued event and the last input time. Main thread only.
#pragma once

#include <cstdint>

#include "Runtime/foundation/math/Rect.h"
#include "Runtime/objects/behaviour/BehaviourListNode.h"
#include "Runtime/player/input/InputEvent.h"
#include "Runtime/scripting/managed/ManagedTypes.h"
#include "Runtime/text-and-ui/imgui/GUIState.h"

class Object;
class ScriptBehaviour;

class GUIManager
{
public:
    GUIManager();
    ~GUIManager();
    GUIManager(const GUIManager&) = delete;
    GUIManager& operator=(const GUIManager&) = delete;

    // Appends the node (unlinked first when it is in a list).
    void AddGUIBehaviour(BehaviourListNode& node);
    bool IsEmpty() const { return m_Behaviours.next == &m_Behaviours; }

    // The player loop's input hook: every queued event but mouse moves; used ones leave
    // the queue.
    void ProcessInputEvents();
    // The repaint of one display, after its cameras.
    void Repaint(int32_t display);
    // One event through every OnGUI of its display; the event's type afterwards is written
    // back. Events of displays outside 0-7 are not dispatched.
    void DoGUIEvent(InputEvent& event, bool input);

    bool GetMouseUsed() const { return m_MouseUsed; }
    float GetLastInputTime(int32_t display) const;
    int32_t GetKeyboardControl(int32_t display) const;
    void SetKeyboardControl(int32_t display, int32_t id);

private:
    struct Entry
    {
        int32_t depth;
        int32_t instanceID;
        IDList* ids;
    };

    BehaviourListNode m_Behaviours;
    bool m_MouseUsed = false;
    int32_t m_KeyboardControl[kGUIDisplayCount] = {};
    InputEvent m_LastEvent[kGUIDisplayCount];
    float m_LastInputTime[kGUIDisplayCount] = {};
};

// Null while the module is not started.
GUIManager* GetGUIManagerPtr();
GUIManager& GetGUIManager();

// The managed methods the module calls by name (null entries are skipped).
struct IMGUIScriptingClasses
{
    ScriptingMethodPtr beginGUI = nullptr;
    ScriptingMethodPtr endGUI = nullptr;
    ScriptingMethodPtr endGUIFromException = nullptr;
    ScriptingMethodPtr getGUITargetAttrValue = nullptr;
    ScriptingMethodPtr makeMasterEventCurrent = nullptr;
    ScriptingClassPtr guiStyle = nullptr;
};
IMGUIScriptingClasses& GetIMGUIScriptingClasses();

// The engine's built-in skin (a script object, class 114, "DefaultSkin/DefaultSkin.guiskin"),
// loaded from the built-in resources on first use and remembered; null when absent.
Object* GetDefaultGUISkin();
// The GUI states hold no windows: every window rect is empty.
inline Rectf GetGUIWindowRect(int32_t)
{
    return Rectf(0, 0, 0, 0);
}

// The module's start-up and shut-down (also reached through the engine's module lists).
void InitializeIMGUIModule();
void CleanupIMGUIModule();
