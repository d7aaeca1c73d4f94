// Loading of the global managers from "globalgamemanagers" at player start-up. Both
// loaders return an error text, empty on success; start-up logs it and stops.
#pragma once

#include "Runtime/foundation/strings/EngineString.h"

// Before graphics exist: PlayerSettings, InputManager, BuildSettings, GraphicsSettings,
// QualitySettings and RuntimeInitializeOnLoadManager, each required.
EngineString LoadGlobalSettingsManagers(const char* path);
// Once graphics exist: every global manager whose bit is set in mask (missing ones are no
// error), then the assets file's PreloadData list and the rest of that file.
EngineString LoadGlobalGameManagers(const char* path, const char* assetsPath, int mask);
