// The audio data of the sample Data folder, written into its streaming-assets folder
// ("Raw"): the project file and the eight cue sheets with their wave banks, holding every
// cue of the catalogue (Game/framework/sound/SoundCueData.h) and the cues the game plays
// beyond it, each on one of a few generated placeholder tones.
#pragma once

#include <string>

// Writes <dataFolder>/Raw/<files>. False with the reason.
bool WriteSoundData(const std::string& dataFolder, std::string* error);
