// The application's folders as the engine and the scripting API see them. Where they
// are is a setting of the player (Platform/system/ApplicationFolders.h).
#pragma once

#include "Runtime/foundation/strings/EngineString.h"

// The folder that holds the "Data" folder.
EngineString GetBundleContentsFolder();
// The "Data" folder inside it.
EngineString GetGameDataFolder();
// The streaming-assets folder ("Raw" in the data folder unless set otherwise).
EngineString GetStreamingAssetsPath();
// The relative folder "Shared".
EngineString GetSharedDataFolder();
// The documents folder, created when missing; empty when it is unknown or cannot be made.
EngineString GetPersistentDataPath();
// The caches folder, created when missing; empty when it is unknown or cannot be made.
EngineString GetTemporaryCachePath();
