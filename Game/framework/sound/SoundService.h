// Game.SoundService: the one piece of the game that drives the audio kit. Keeps the loaded
// cue sheets in numbered slots and plays cues on three kit players: effects (with numbered
// channels and without), voices (on channels) and music (with the kit's fader, so that a new
// music cue replaces the one playing). Voice and music also fade out frame by frame by
// ramping the player volume. A plain class, main thread only; the root manager creates it,
// calls Init, Update per frame, Pause and Resume, and Finalize at the end.
#pragma once

#include <cstdint>

#include "Platform/tarnic/TarnicArray.h"
#include "Platform/tarnic/TarnicString.h"

namespace CueAudio {
class CueAudioPlayer;
class CueAudioSheet;
} // namespace CueAudio

namespace Game {

// What the game asks of the sound service, seen by a test before the kit is asked (a
// request for an empty slot included). Tests only: the service has none unless a test sets
// one, and clears it at its end.
class SoundRequestObserver
{
public:
    enum Request : int32_t
    {
        kEffect = 0,
        kEffectOnChannel = 1,
        kVoice = 2,
        kMusic = 3,
        kMusicFadeOut = 4,
    };
    // `cue` is -1 for a fade; `seconds` 0 for a play.
    virtual void Requested(Request what, int32_t slot, int32_t cue, float seconds) = 0;
    // The answer IsVoicePlaying gives, in the kit's place.
    virtual bool IsVoicePlaying(int32_t channel, bool kitAnswer)
    {
        (void)channel;
        return kitAnswer;
    }

protected:
    ~SoundRequestObserver() = default;
};

class SoundService final : public System::Object
{
    TARNIC_CLASS_WITH_CTORS(SoundService, System::Object)

    SoundService();

    void Init(int32_t slotCount, int32_t seChannelCount, int32_t voiceChannelCount);
    // An ordinary method: the class is not registered for the collector's finalization.
    void Finalize() override;
    bool LoadCueSheet(int32_t slot, Ref<System::String> acbFile, Ref<System::String> awbFile);
    bool ReleaseCueSheet(int32_t slot);
    bool IsCueSheetLoaded(int32_t slot);
    void StopAll();
    void Update(float frameTime);
    void Pause();
    void Resume();

    bool SetSeVolume(float volume);
    bool Play(int32_t slot, int32_t cueId);
    bool PlayOnChannel(int32_t slot, int32_t cueId, int32_t channel);
    bool StopSe(int32_t channel);
    bool IsSePlaying(int32_t channel);

    bool SetVoiceVolume(float volume);
    bool PlayVoice(int32_t slot, int32_t channel, int32_t cueId);
    bool StopVoice(int32_t channel);
    bool FadeOutVoice(float seconds);
    bool IsVoicePlaying(int32_t channel);

    bool SetBgmVolume(float volume);
    bool PlayBgm(int32_t slot, int32_t cueId);
    bool StopBgm();
    bool PlayBgmFadeIn(int32_t slot, int32_t cueIndex, float fadeInSeconds);
    bool FadeOutBgm(float seconds);
    bool CrossFadeBgmB(int32_t slot, int32_t cueIndex, float fadeSeconds, float offsetSeconds);
    bool IsBgmPlaying();

    static void SetRequestObserver(SoundRequestObserver* observer);

    Ref<Array<Ref<CueAudio::CueAudioSheet>>> m_Sheets;
    Ref<Array<uint32_t>> m_SeChannels;
    Ref<Array<uint32_t>> m_VoiceChannels;
    Ref<CueAudio::CueAudioPlayer> m_SePlayer;
    Ref<CueAudio::CueAudioPlayer> m_VoicePlayer;
    Ref<CueAudio::CueAudioPlayer> m_BgmPlayer;
    int32_t m_SeChannelCount;
    int32_t m_VoiceChannelCount;
    bool m_Paused;
    bool m_VoiceFadeActive;
    bool m_BgmFadeActive;
    float m_VoiceFadeElapsed;
    float m_BgmFadeElapsed;
    float m_VoiceFadeDuration;
    float m_BgmFadeDuration;
    float m_VoiceVolume;
    float m_BgmVolume;

private:
    bool StatusTest(Ref<CueAudio::CueAudioPlayer> player);
    bool PlayOnSideChannel(Ref<CueAudio::CueAudioPlayer> player, Ref<Array<uint32_t>> channels, int32_t count,
                           int32_t slot, int32_t channel, int32_t cueId, bool voice);
    bool IsSidePlaying(Ref<CueAudio::CueAudioPlayer> player, Ref<Array<uint32_t>> channels, int32_t channel);
    void CancelVoiceFade();
    void CancelBgmFade();
};

} // namespace Game
