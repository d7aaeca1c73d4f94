// The application's folders, as settings of the player with defaults:
// - bundle: the folder that holds the "Data" folder; default the executable's folder;
// - persistent data (documents): default "vorla/Documents" under the user's data
//   folder ($XDG_DATA_HOME, or ~/.local/share);
// - temporary cache (caches): default "vorla/Caches" under the user's data folder;
// - streaming assets: default "Data/Raw" in the bundle folder.
// Settings are made at start-up, before other threads read them.
#pragma once

#include "Runtime/foundation/memory/MemoryLabels.h"

template <MemoryLabel kLabel> class BasicEngineString;
typedef BasicEngineString<kMemLabelString> EngineString;

enum ApplicationFolder
{
    kApplicationFolderBundle = 0,
    kApplicationFolderPersistentData,
    kApplicationFolderTemporaryCache,
    kApplicationFolderStreamingAssets,
    kApplicationFolderCount
};

// Overrides a folder; null or empty restores the default.
void SetApplicationFolder(ApplicationFolder folder, const char* path);
// The absolute path of the folder (empty when no default can be found); nothing is
// created.
EngineString GetApplicationFolder(ApplicationFolder folder);

// The user's folders after the XDG rules: $XDG_DATA_HOME or $XDG_CONFIG_HOME when they
// are absolute, else ~/.local/share or ~/.config; empty when there is no home folder.
EngineString GetUserDataFolder();
EngineString GetUserConfigFolder();
