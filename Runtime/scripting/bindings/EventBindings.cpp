// Internal calls of VorlaEngine.Event. The managed event's first field holds its InputEvent
// record (label 92, 16-byte aligned); a null event or one without a record throws
// System.NullReferenceException "GetRef", except in Init and Cleanup.
#include <new>

#include "Runtime/foundation/memory/MemoryManager.h"
#include "Runtime/player/input/GUIEventManager.h"
#include "Runtime/player/input/InputEvent.h"
#include "Runtime/scripting/bindings/BindingSupport.h"
#include "Runtime/scripting/bindings/NativeHandleSlot.h"
#include "Runtime/scripting/bindings/RegisterAllInternalCalls.h"
#include "Runtime/text-and-ui/imgui/GUIState.h"

namespace {

struct Vector2Value
{
    float x, y;
};

InputEvent& EventOrThrow(ScriptingObjectPtr event)
{
    return NativeHandleOrThrow<InputEvent>(event);
}

void Event_Init(ScriptingObjectPtr self, int32_t displayIndex)
{
    if (self == nullptr)
        ThrowManagedNullReferenceException("GetRef");
    void* memory = VORLA_MALLOC_ALIGNED(kMemLabelEditorGui, sizeof(InputEvent), 16);
    NativeHandleSlot<InputEvent>(self) = new (memory) InputEvent(displayIndex);
}

// The slot is cleared with the free, so a second call (an explicit one, then the
// finalizer's) frees nothing.
void Event_Cleanup(ScriptingObjectPtr self)
{
    if (self == nullptr)
        return;
    InputEvent* event = NativeHandleSlot<InputEvent>(self);
    NativeHandleSlot<InputEvent>(self) = nullptr;
    if (event == nullptr)
        return;
    event->~InputEvent();
    VORLA_FREE(kMemLabelEditorGui, event);
}

int32_t Event_get_rawType(ScriptingObjectPtr self)
{
    return EventOrThrow(self).type;
}

// Filtered by the GUI state of the event's own display: hidden input reads as 11.
int32_t Event_get_type(ScriptingObjectPtr self)
{
    const InputEvent& event = EventOrThrow(self);
    if (!GUIStatesExist())
        return event.type;
    return GetEventType(GetGUIStateForDisplay(event.displayIndex), event);
}

void Event_Internal_GetMousePosition(ScriptingObjectPtr self, Vector2Value* value)
{
    const InputEvent& event = EventOrThrow(self);
    value->x = event.position[0];
    value->y = event.position[1];
}

int32_t Event_get_modifiers(ScriptingObjectPtr self)
{
    return EventOrThrow(self).modifiers;
}

int32_t Event_get_character(ScriptingObjectPtr self)
{
    return EventOrThrow(self).character;
}

int32_t Event_get_keyCode(ScriptingObjectPtr self)
{
    return EventOrThrow(self).keyCode;
}

// Never null: an event without a command gives "".
ScriptingStringPtr Event_get_commandName(ScriptingObjectPtr self)
{
    const char* name = EventOrThrow(self).GetCommandName();
    return ManagedStringFromUtf8(name != nullptr ? name : "");
}

void Event_set_displayIndex(ScriptingObjectPtr self, int32_t displayIndex)
{
    EventOrThrow(self).displayIndex = displayIndex;
}

// The record becomes the current event of its display's GUI state (which does not own it).
void Event_Internal_SetNativeEvent(void* record)
{
    InputEvent& event = NativeRecordOrThrow<InputEvent>(record);
    if (GUIStatesExist())
        GetGUIStateForDisplay(event.displayIndex).SetNativeEvent(&event);
}

// The oldest queued GUI event moves into the event's record; false, record untouched, when
// the queue is empty.
int32_t Event_PopEvent(ScriptingObjectPtr outEvent)
{
    return GetGUIEventManager().PopEvent(EventOrThrow(outEvent)) ? 1 : 0;
}

} // namespace

void RegisterEventBindings()
{
    RegisterBinding("VorlaEngine.Event::Init", &Event_Init);
    RegisterBinding("VorlaEngine.Event::Cleanup", &Event_Cleanup);
    RegisterBinding("VorlaEngine.Event::get_rawType", &Event_get_rawType);
    RegisterBinding("VorlaEngine.Event::get_type", &Event_get_type);
    RegisterBinding("VorlaEngine.Event::Internal_GetMousePosition", &Event_Internal_GetMousePosition);
    RegisterBinding("VorlaEngine.Event::get_modifiers", &Event_get_modifiers);
    RegisterBinding("VorlaEngine.Event::get_character", &Event_get_character);
    RegisterBinding("VorlaEngine.Event::get_commandName", &Event_get_commandName);
    RegisterBinding("VorlaEngine.Event::get_keyCode", &Event_get_keyCode);
    RegisterBinding("VorlaEngine.Event::Internal_SetNativeEvent", &Event_Internal_SetNativeEvent);
    RegisterBinding("VorlaEngine.Event::set_displayIndex", &Event_set_displayIndex);
    RegisterBinding("VorlaEngine.Event::PopEvent", &Event_PopEvent);
}
