#include "Game/InGame/hud/DisplaySounds.h"

#include "Game/app/GameManager.h"

namespace Game::InGame {

namespace {

bool PlaySheetCue(int32_t cue, int32_t channel)
{
    return GameManager::PlaySoundOnChannel(0, cue, channel);
}

bool PlaySheetVoice(int32_t cue, int32_t channel)
{
    return GameManager::PlayVoice(0, cue, channel);
}

DisplaySounds gDisplaySounds = {&PlaySheetCue, &PlaySheetVoice, &GameManager::FadeOutBgm};

} // namespace

DisplaySounds& DisplaySounds::Get()
{
    return gDisplaySounds;
}

void DisplaySounds::Reset()
{
    gDisplaySounds = {&PlaySheetCue, &PlaySheetVoice, &GameManager::FadeOutBgm};
}

} // namespace Game::InGame
