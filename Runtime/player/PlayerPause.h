// The player's pause state and application focus. The application shell tests for
// kPlayerPaused.
#pragma once

enum PlayerPauseState
{
    kPlayerRunning = 0,
    kPlayerPausing = 1,
    kPlayerPaused = 2,
};

// An equal state, or kPlayerPausing while paused, changes nothing. Any other change sets
// the state; with notify it also calls the pause-changed callback list, the time manager
// and the screen manager.
void SetPlayerPause(PlayerPauseState state, bool notify = true);
PlayerPauseState GetPlayerPause();

// With build settings loaded: "OnApplicationFocus" with the flag to every active GameObject.
void SendApplicationFocus(bool focus);
