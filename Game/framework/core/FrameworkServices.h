// Game.FrameworkServices: the root manager's services as the presentation and dialogue
// components reach them: the sound service (cue sheets by their slot of the configuration's
// table, voices), the save data and the pause state. Once the root manager (Game.GameManager)
// is initialised they forward to its services; before that the slots here answer. A missing
// sound service answers false, a missing time controller means not paused, a missing save
// record raises the null-reference error where it is read.
#pragma once

#include <cstdint>

#include "Platform/tarnic/TarnicObject.h"

namespace Game {

class SaveData;
class SoundService;
class TimeController;

class FrameworkServices final : public System::Object
{
    TARNIC_CLASS(FrameworkServices, System::Object)

    struct Statics
    {
        Ref<SoundService> sound;
        Ref<SaveData> saveData;
        Ref<TimeController> time;
    };
    static Statics& GetStatics();

    static Ref<SaveData> GetSaveData();
    // Loads the cue sheet and wave bank of the configuration's row `slot` into that slot.
    static bool LoadCueSheet(int32_t slot);
    static bool ReleaseCueSheet(int32_t slot);
    // A sound effect of the sheet in `slot`, on any channel or on a numbered one.
    static bool PlaySound(int32_t slot, int32_t cueId);
    static bool PlaySoundOnChannel(int32_t slot, int32_t cueId, int32_t channel);
    static bool PlayVoice(int32_t slot, int32_t cueId, int32_t channel);
    // Whether a sound effect plays on the numbered channel.
    static bool IsSoundPlaying(int32_t channel);
    // Channel -1 stops every voice.
    static bool StopVoice(int32_t channel);
    // Channel -1 asks for any voice.
    static bool IsVoicePlaying(int32_t channel);
    static bool IsPaused();
};

} // namespace Game
