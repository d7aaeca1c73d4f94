// One GUI event: 56 bytes, the type first. The mouse position has its origin at the top
// left (the input manager's is at the bottom left). The command name is owned by the event
// and duplicated when the event is copied.
#pragma once

#include <cstdint>

enum InputEventType : int32_t
{
    kInputEventMouseDown = 0,
    kInputEventMouseUp = 1,
    kInputEventMouseMove = 2,
    kInputEventMouseDrag = 3,
    kInputEventKeyDown = 4,
    kInputEventKeyUp = 5,
    kInputEventScrollWheel = 6,
    kInputEventRepaint = 7,
    kInputEventLayout = 8,
    kInputEventDragUpdated = 9,
    kInputEventDragPerform = 10,
    kInputEventIgnore = 11,
    kInputEventUsed = 12,
    kInputEventValidateCommand = 13,
    kInputEventExecuteCommand = 14,
    kInputEventDragExited = 15,
    kInputEventContextClick = 16,
};

struct InputEvent
{
    int32_t type;         // 0
    float position[2];    // 4
    float delta[2];       // 12
    int32_t button;       // 20
    int32_t modifiers;    // 24
    float pressure;       // 28
    int32_t clickCount;   // 32
    uint16_t character;   // 36, one UTF-16 unit
    uint16_t keyCode;     // 38
    int32_t displayIndex; // 40
    int32_t reserved;     // 44
    char* commandName;    // 48, owned, or null

    // An ignored event (type 11) on display, everything else zero.
    explicit InputEvent(int32_t display = 0);
    InputEvent(const InputEvent& other);
    InputEvent(InputEvent&& other) noexcept;
    InputEvent& operator=(const InputEvent& other);
    InputEvent& operator=(InputEvent&& other) noexcept;
    ~InputEvent();

    const char* GetCommandName() const { return commandName; }
    // Copies name (null clears it).
    void SetCommandName(const char* name);
};

static_assert(sizeof(InputEvent) == 56, "InputEvent is 56 bytes");
