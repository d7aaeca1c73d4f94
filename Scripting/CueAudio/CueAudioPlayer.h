// CueAudio.CueAudioPlayer: a kit player, which starts cues as playbacks beside each other.
// Creating one takes a library reference and Dispose gives it back.
#pragma once

#include <cstdint>

#include "Scripting/CueAudio/CueAudioPlayback.h"

namespace CueAudio {

class CueAudioSheet;

class CueAudioPlayer final : public System::Object
{
    TARNIC_CLASS_WITH_CTORS(CueAudioPlayer, System::Object)

    // Status values.
    static constexpr int32_t kStop = 0;
    static constexpr int32_t kPrep = 1;
    static constexpr int32_t kPlaying = 2;
    static constexpr int32_t kPlayEnd = 3;
    static constexpr int32_t kError = 4;
    static constexpr int32_t kResumePausedPlayback = 1;

    CueAudioPlayer();
    void Dispose();

    void AttachFader();
    void DetachFader();
    void SetFadeOutTime(int32_t ms);
    void SetFadeInTime(int32_t ms);
    void SetFadeInStartOffset(int32_t ms);
    void SetCue(Ref<CueAudioSheet> sheet, int32_t cueId);
    void SetCueIndex(Ref<CueAudioSheet> sheet, int32_t index);
    CueAudioPlayback Start();
    void Stop(bool ignoresReleaseTime);
    void Pause(bool pause);
    void Resume(int32_t mode);
    int32_t GetStatus();
    void SetVolume(float volume);
    void UpdateAll();

    void* m_Handle;
};

} // namespace CueAudio
