// VorlaEngine.Event: the managed view of one immediate-mode GUI event, owning its engine
// InputEvent record from the constructor to the finalizer. Before every GUI event the engine
// makes the one master event current for that event's display, so `current` is the event an
// OnGUI handles; PopEvent takes events off the engine's GUI event queue. Main thread.
#pragma once

#include "Platform/tarnic/TarnicString.h"
#include "Scripting/VorlaEngine/math/Vector2.h"

namespace VorlaEngine {

class Event final : public System::Object
{
    TARNIC_CLASS_WITH_CTORS(Event, System::Object)
    // An empty event (type 11) on display 0, or on the given display.
    Event() { Init(0); }
    explicit Event(int32_t displayIndex) { Init(displayIndex); }
    void Finalize() override;

    struct Statics
    {
        Ref<Event> current;
        Ref<Event> masterEvent;
    };
    static Statics& GetStatics();

    // The type as stored, and as its display's GUI state filters it (hidden input reads 11).
    int32_t get_rawType();
    int32_t get_type();
    Vector2 get_mousePosition();
    int32_t get_modifiers();
    char16_t get_character();
    // "" when the event has no command.
    Ref<TarnicString> get_commandName();
    int32_t get_keyCode();
    void set_displayIndex(int32_t value);
    bool get_isKey();
    bool get_isMouse();

    static Ref<Event> get_current();
    // Called by the engine by name before each GUI event of the display.
    static void Internal_MakeMasterEventCurrent(int32_t displayIndex);
    static void Internal_SetNativeEvent(void* record);
    // The oldest queued GUI event into outEvent's record; false, outEvent unchanged, when
    // the queue is empty.
    static bool PopEvent(Ref<Event> outEvent);

    int32_t GetHashCode() override;
    // Same type, same modifiers but bit 5; then key events by key code, mouse events by
    // position; events of any other type equal only themselves.
    bool Equals(Ref<TarnicObject> other) override;
    Ref<TarnicString> ToString() override;

    void Init(int32_t displayIndex);
    // Frees the record and forgets it: a second call frees nothing.
    void Cleanup();
    void Internal_GetMousePosition(Vector2& value);

    void* m_Ptr;
};

} // namespace VorlaEngine
