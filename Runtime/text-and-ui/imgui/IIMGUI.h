// What the rest of the engine reaches of the immediate-mode GUI, through the IMGUI slot of
// the module interfaces; null while the module is not started. Main thread only.
#pragma once

#include <cstdint>

#include "Runtime/scripting/managed/ManagedTypes.h"

class IDList;
struct BehaviourListNode;

class IIMGUI
{
public:
    // Runs one behaviour's OnGUI for the current event of the display; whether the event
    // was used.
    virtual bool DoGUI(int32_t display, IDList& ids, int32_t layoutType, int32_t skinMode, ScriptingMethodPtr method,
                       int32_t extra, int32_t instanceID) = 0;
    virtual void AddGUIBehaviour(BehaviourListNode& node) = 0;
    // The managed GUIStyle class (null until it exists).
    virtual ScriptingClassPtr GetGUIStyleClass() = 0;
    virtual void Reserved1() = 0;
    virtual void Reserved2() = 0;
    virtual int32_t Reserved3() = 0;
    // Bit d: OnGUI of that class runs for display d.
    virtual uint32_t GetGUITargetDisplays(ScriptingClassPtr klass) = 0;
    // A behaviour's id list is going away (the behaviour is destroyed, perhaps inside its own
    // OnGUI): no GUI state keeps using it, so later controls of that call take shared ids.
    virtual void DetachIDList(IDList& ids) = 0;

protected:
    ~IIMGUI() = default;
};
