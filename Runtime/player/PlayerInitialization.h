// The player's start-up and shut-down entry points, called by the application shell in
// this order: PlayerInitEngineNoGraphics, (graphics device) PlayerInitEngineGraphics,
// PlayerLoadFirstLevel, the frames, PlayerCleanup, (device gone) RuntimeCleanup.
#pragma once

// The bundle folder holds the "Data" folder; every data file is named relative to that
// "Data" folder (dataFolder is its path, for the checks and messages). Before graphics:
// the bundle folder, the persistent manager, the built-in resource paths, the engine and
// the settings managers of "globalgamemanagers". False (the reason logged) stops
// start-up: the shell then prints "engine intialization failed". Errors logged while a
// required file is read (damaged object data) fail it too, here and in the graphics step.
bool PlayerInitEngineNoGraphics(const char* dataFolder, const char* bundleFolder);

// Once the graphics device exists: the engine's graphics start-up, every global manager
// and "globalgamemanagers.assets", then the player-graphics-initialised callback list.
// False (the reason logged): the shell prints "gfx intialization failed".
bool PlayerInitEngineGraphics(int flags);

// Resets time for playing, forgets the survivors and loads the first scene of the build
// ("level0" with "sharedassets0.assets", build index 0) as the first scene. False when
// it could not be loaded (the file missing or unreadable; the reason is logged).
bool PlayerLoadFirstLevel();

// Shuts the player down: the quit is tried first (PlayerTryQuit); a script may cancel it,
// then nothing is cleaned up and the result is false, unless forceQuit, which quits
// regardless. Then the preload manager stops (a background load under way finishes and is
// integrated, queued ones are dropped), the preferences are synchronised, every object
// goes (CleanupAllObjects), then the engine's class clean-up and the persistent manager.
// RuntimeCleanup follows once the device is gone.
bool PlayerCleanup(bool forceQuit);

// Destroys every remaining object: the clean-up-begin callback list first, then the
// GameObject hierarchies, then the other objects, then the objects-destroyed list.
void CleanupAllObjects();

// Maps the built-in resource names onto the application's folders.
void RegisterBuiltinResourcePaths();
