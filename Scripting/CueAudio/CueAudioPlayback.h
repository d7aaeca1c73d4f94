// CueAudio.CueAudioPlayback: one playback of a cue, by the id its start returned (0 for
// none, which the kit reports as removed).
#pragma once

#include <cstdint>

#include "Platform/tarnic/TarnicObject.h"

namespace CueAudio {

struct CueAudioPlayback
{
    TARNIC_STRUCT(CueAudioPlayback)

    // Status values.
    static constexpr int32_t kPrep = 1;
    static constexpr int32_t kPlaying = 2;
    static constexpr int32_t kRemoved = 3;

    CueAudioPlayback() = default;
    explicit CueAudioPlayback(uint32_t playbackId) : id(playbackId) {}

    int32_t GetStatus();
    void Stop(bool ignoresReleaseTime);
    void Pause(bool pause);
    bool IsPaused();
    void Resume(int32_t mode);

    uint32_t id = 0;
};

} // namespace CueAudio
