// Game.InGame.DisplaySounds: the sound calls of the display-pool screens (the music fade, the
// effect cue on a channel, the voice on a channel; sheet 0). They forward to the root manager;
// tests swap them to record what a screen plays. Main thread only.
#pragma once

#include <cstdint>

namespace Game::InGame {

struct DisplaySounds
{
    bool (*playOnChannel)(int32_t cue, int32_t channel);
    bool (*playVoice)(int32_t cue, int32_t channel);
    bool (*fadeOutBgm)(float seconds);

    static DisplaySounds& Get();
    // Back to the root manager's calls.
    static void Reset();
};

} // namespace Game::InGame
