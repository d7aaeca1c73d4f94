// Key codes: ASCII for the keys that type a character, the named keys from 271, the mouse
// buttons 0-6 at 323-329 and the joystick buttons from 330 ("joystick button n" 330 + n,
// "joystick j button n" 330 + 20j + n, n 0-19, j 1-8).
#pragma once

#include <cstdint>

enum KeyCode : int32_t
{
    kKeyNone = 0,
    kKeyBackspace = 8,
    kKeyTab = 9,
    kKeyReturn = 13,
    kKeyEscape = 27,
    kKeySpace = 32,
    kKeyDelete = 127,
    kKeyKeypadEnter = 271,
    kKeyUpArrow = 273,
    kKeyDownArrow = 274,
    kKeyRightArrow = 275,
    kKeyLeftArrow = 276,
    kKeyInsert = 277,
    kKeyHome = 278,
    kKeyEnd = 279,
    kKeyMouse0 = 323,
    kKeyJoystickButton0 = 330,
};

constexpr int32_t kMouseButtonCount = 7;
constexpr int32_t kJoystickButtonCount = 20;
constexpr int32_t kJoystickCount = 8;
// One past the last code: joystick 8, button 19.
constexpr int32_t kKeyCodeCount = kKeyJoystickButton0 + kJoystickButtonCount * (kJoystickCount + 1);

// The code of a key name; 0 for an empty or unknown name or a number out of range.
int32_t KeyNameToCode(const char* name);
