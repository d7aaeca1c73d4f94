#include "Runtime/player/input/InputEvent.h"

#include <cstddef>
#include <cstring>

#include "Runtime/foundation/memory/MemoryManager.h"

static_assert(offsetof(InputEvent, type) == 0 && offsetof(InputEvent, keyCode) == 38 &&
                  offsetof(InputEvent, commandName) == 48,
              "InputEvent layout");

namespace {
char* DuplicateName(const char* name)
{
    if (name == nullptr)
        return nullptr;
    const size_t size = strlen(name) + 1;
    char* copy = static_cast<char*>(VORLA_MALLOC(kMemLabelInput, size));
    memcpy(copy, name, size);
    return copy;
}

// Every field but the name, bit for bit.
void CopyFields(InputEvent& to, const InputEvent& from)
{
    char* name = to.commandName;
    memcpy(static_cast<void*>(&to), &from, offsetof(InputEvent, commandName));
    to.commandName = name;
}
} // namespace

InputEvent::InputEvent(int32_t display)
{
    memset(static_cast<void*>(this), 0, sizeof *this);
    type = kInputEventIgnore;
    displayIndex = display;
}

InputEvent::InputEvent(const InputEvent& other) : commandName(nullptr)
{
    CopyFields(*this, other);
    commandName = DuplicateName(other.commandName);
}

InputEvent::InputEvent(InputEvent&& other) noexcept : commandName(nullptr)
{
    CopyFields(*this, other);
    commandName = other.commandName;
    other.commandName = nullptr;
}

InputEvent& InputEvent::operator=(const InputEvent& other)
{
    if (this != &other) {
        CopyFields(*this, other);
        SetCommandName(other.commandName);
    }
    return *this;
}

InputEvent& InputEvent::operator=(InputEvent&& other) noexcept
{
    if (this != &other) {
        CopyFields(*this, other);
        LabelledFreeNoExcept(commandName, kMemLabelInput);
        commandName = other.commandName;
        other.commandName = nullptr;
    }
    return *this;
}

InputEvent::~InputEvent()
{
    LabelledFreeNoExcept(commandName, kMemLabelInput);
}

void InputEvent::SetCommandName(const char* name)
{
    char* copy = DuplicateName(name); // before the free: name may be our own
    VORLA_FREE(kMemLabelInput, commandName);
    commandName = copy;
}
