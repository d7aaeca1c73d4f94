// One input axis as stored in the input manager: its name, its kind, four key names (turned
// into key codes when the manager is loaded) and, for mouse and joystick axes, the axis and
// joystick numbers.
#pragma once

#include <cstdint>

#include "Runtime/foundation/strings/EngineString.h"

enum InputAxisKind : int32_t
{
    kInputAxisKeyOrButton = 0,
    kInputAxisMouse = 1,
    kInputAxisJoystick = 2,
};

struct InputAxis
{
    EngineString m_Name;
    EngineString negativeButton;
    EngineString positiveButton;
    EngineString altNegativeButton;
    EngineString altPositiveButton;
    int32_t type = kInputAxisKeyOrButton;
    // Mouse: 0 x, 1 y, 2 scroll wheel. Joystick: the axis of the joystick.
    int32_t axis = 0;
    // 0 any joystick, else joystick 1 to 8.
    int32_t joyNum = 0;

    // Derived from the names when the manager is loaded.
    uint32_t nameHash = 0;
    // Negative, positive, alternative negative, alternative positive.
    int32_t keys[4] = {0, 0, 0, 0};

    // An axis of the kind with its four key names, axis and joystick numbers.
    static InputAxis Make(const char* name, InputAxisKind kind, const char* negative = "", const char* positive = "",
                          const char* altNegative = "", const char* altPositive = "", int32_t axis = 0,
                          int32_t joystick = 0);

    static const char* GetTypeString() { return "InputAxis"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Name, "m_Name");
        transfer.Transfer(negativeButton, "negativeButton");
        transfer.Transfer(positiveButton, "positiveButton");
        transfer.Transfer(altNegativeButton, "altNegativeButton");
        transfer.Transfer(altPositiveButton, "altPositiveButton");
        transfer.Transfer(type, "type");
        transfer.Transfer(axis, "axis");
        transfer.Transfer(joyNum, "joyNum");
    }
    // The hash and key codes from the names.
    void Resolve();
};
