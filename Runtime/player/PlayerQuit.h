// Quitting the player. The input manager holds the two flags: the quit request that
// scripts set and the shell reads after each frame, and the quitting flag that is set
// while the application quits.
#pragma once

// Sets the quitting flag and sends "OnApplicationQuit" to every active GameObject. A
// script that clears the flag cancels the quit: false, and networking stays up. Otherwise
// the networking managers (slots 13 and 14) are shut down: true.
bool PlayerTryQuit();

// Whether a script asked the player to end (the shell ends after the frame).
bool IsPlayerQuitRequested();

// Shuts the networking managers of slots 13 and 14 down.
void ShutdownNetworkingManagers();
