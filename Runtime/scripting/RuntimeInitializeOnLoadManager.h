// RuntimeInitializeOnLoadManager: the scripts' methods to call at load, global manager 19.
// It is loaded with the settings managers at start-up; its lists come with the scripting code.
#pragma once

#include "Runtime/objects/managers/GameManager.h"

class RuntimeInitializeOnLoadManager : public GlobalGameManager
{
    VORLA_OBJECT_CLASS(RuntimeInitializeOnLoadManager, GlobalGameManager, 300)

public:
    RuntimeInitializeOnLoadManager(MemoryLabel label, CreationMode mode) : GlobalGameManager(label, mode) {}
};
