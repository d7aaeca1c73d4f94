// InputManager: the global manager of input axes and key state, global manager 1. Start-up
// loads it from the settings managers; its stored axes come with the input code.
#pragma once

#include "Runtime/objects/managers/GameManager.h"

class InputManager : public GlobalGameManager
{
    VORLA_OBJECT_CLASS(InputManager, GlobalGameManager, 13)

public:
    InputManager(MemoryLabel label, CreationMode mode) : GlobalGameManager(label, mode) {}
};
