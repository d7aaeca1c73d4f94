// QualitySettings: the build's quality levels, global manager 11. It is loaded with the
// settings managers at start-up; its levels come with the quality settings' code.
#pragma once

#include "Runtime/objects/managers/GameManager.h"

class QualitySettings : public GlobalGameManager
{
    VORLA_OBJECT_CLASS(QualitySettings, GlobalGameManager, 47)

public:
    QualitySettings(MemoryLabel label, CreationMode mode) : GlobalGameManager(label, mode) {}
};
