// GraphicsSettings: the build's graphics options, global manager 6. It is loaded with the
// settings managers at start-up; its stored fields come with the graphics settings' code.
#pragma once

#include "Runtime/objects/managers/GameManager.h"

class GraphicsSettings : public GlobalGameManager
{
    VORLA_OBJECT_CLASS(GraphicsSettings, GlobalGameManager, 30)

public:
    GraphicsSettings(MemoryLabel label, CreationMode mode) : GlobalGameManager(label, mode) {}
};
