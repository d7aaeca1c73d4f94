#include "Runtime/player/input/KeyCodes.h"

#include <cstring>

namespace {
struct NamedKey
{
    const char* name;
    int32_t code;
};

const NamedKey kNamedKeys[] = {
    {"backspace", kKeyBackspace}, {"tab", kKeyTab},          {"return", kKeyReturn},     {"escape", kKeyEscape},
    {"space", kKeySpace},         {"delete", kKeyDelete},    {"enter", kKeyKeypadEnter}, {"up", kKeyUpArrow},
    {"down", kKeyDownArrow},      {"right", kKeyRightArrow}, {"left", kKeyLeftArrow},    {"insert", kKeyInsert},
    {"home", kKeyHome},           {"end", kKeyEnd},
};

// A decimal number of at most three digits, no sign; advances text. -1 when there is none.
int32_t ReadNumber(const char*& text)
{
    int32_t value = 0;
    int digits = 0;
    while (*text >= '0' && *text <= '9') {
        if (++digits > 3)
            return -1;
        value = value * 10 + (*text++ - '0');
    }
    return digits == 0 ? -1 : value;
}

// Whether text begins with prefix; advances text past it.
bool Skip(const char*& text, const char* prefix)
{
    const size_t length = strlen(prefix);
    if (strncmp(text, prefix, length) != 0)
        return false;
    text += length;
    return true;
}

int32_t JoystickButtonCode(const char* text)
{
    int32_t joystick = 0;
    if (!Skip(text, "button ")) {
        joystick = ReadNumber(text);
        if (joystick < 1 || joystick > kJoystickCount || !Skip(text, " button "))
            return 0;
    }
    const int32_t button = ReadNumber(text);
    if (button < 0 || button >= kJoystickButtonCount || *text != '\0')
        return 0;
    return kKeyJoystickButton0 + kJoystickButtonCount * joystick + button;
}
} // namespace

int32_t KeyNameToCode(const char* name)
{
    if (name == nullptr || name[0] == '\0')
        return 0;
    // A printable character is its own code.
    if (name[1] == '\0')
        return name[0] > ' ' && name[0] < 127 ? name[0] : 0;
    for (const NamedKey& key : kNamedKeys) {
        if (strcmp(name, key.name) == 0)
            return key.code;
    }
    const char* text = name;
    if (Skip(text, "mouse ")) {
        const int32_t button = ReadNumber(text);
        return button >= 0 && button < kMouseButtonCount && *text == '\0' ? kKeyMouse0 + button : 0;
    }
    if (Skip(text, "joystick "))
        return JoystickButtonCode(text);
    return 0;
}
