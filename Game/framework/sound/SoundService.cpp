#include "Game/framework/sound/SoundService.h"

#include <cmath>
#include <cstdint>

#include "Platform/tarnic/TarnicRegistration.h"
#include "Scripting/CueAudio/CueAudioEx.h"
#include "Scripting/CueAudio/CueAudioPlayback.h"
#include "Scripting/CueAudio/CueAudioPlayer.h"
#include "Scripting/CueAudio/CueAudioPlugin.h"
#include "Scripting/CueAudio/CueAudioProject.h"
#include "Scripting/CueAudio/CueAudioSheet.h"
#include "Scripting/VorlaEngine/application/Application.h"

namespace Game {

using CueAudio::CueAudioPlayback;
using CueAudio::CueAudioPlayer;
using CueAudio::CueAudioSheet;
using System::String;

namespace {

SoundRequestObserver* s_Observer = nullptr;

void Tell(SoundRequestObserver::Request what, int32_t slot, int32_t cue, float seconds)
{
    if (s_Observer)
        s_Observer->Requested(what, slot, cue, seconds);
}

const int32_t kDefaultSeChannels = 8;
const int32_t kDefaultVoiceChannels = 3;

// Seconds as whole milliseconds, toward zero (the managed conversion; out-of-range values
// are held at the ends of the range).
int32_t Milliseconds(float seconds)
{
    const float ms = seconds * 1000.0f;
    if (std::isnan(ms))
        return 0;
    if (ms >= 2147483647.0f)
        return INT32_MAX;
    if (ms <= -2147483648.0f)
        return INT32_MIN;
    return static_cast<int32_t>(ms);
}

bool IsPreparingOrPlaying(int32_t status)
{
    return status == CueAudioPlayer::kPrep || status == CueAudioPlayer::kPlaying;
}

Ref<Array<uint32_t>> NewChannels(int32_t count)
{
    return Array<uint32_t>::New(count);
}

} // namespace

SoundService::SoundService()
    : m_SeChannelCount(kDefaultSeChannels), m_VoiceChannelCount(2), m_VoiceVolume(1.0f), m_BgmVolume(1.0f)
{
}

void SoundService::Init(int32_t slotCount, int32_t seChannelCount, int32_t voiceChannelCount)
{
    CueAudio::CueAudioPlugin::InitializeLibrary();
    // The first scene's project component names the project file (a null reference error
    // when there is none).
    Ref<String> acfFile = CueAudio::CueAudioPlugin::get_instance()->acfFile;
    CueAudio::CueAudioEx::RegisterAcf(
        String::Concat(VorlaEngine::Application::get_streamingAssetsPath(), tarnic_string_new("/"), acfFile));
    m_Paused = false;
    m_Sheets = Array<Ref<CueAudioSheet>>::New(slotCount > 1 ? slotCount : 1);
    m_SeChannelCount = seChannelCount >= 1 ? seChannelCount : kDefaultSeChannels;
    m_SeChannels = NewChannels(m_SeChannelCount);
    m_VoiceChannelCount = voiceChannelCount >= 1 ? voiceChannelCount : kDefaultVoiceChannels;
    m_VoiceChannels = NewChannels(m_VoiceChannelCount);
    m_SePlayer = TarnicNew<CueAudioPlayer>();
    m_VoicePlayer = TarnicNew<CueAudioPlayer>();
    m_BgmPlayer = TarnicNew<CueAudioPlayer>();
    m_BgmPlayer->AttachFader();
}

void SoundService::Finalize()
{
    for (int32_t slot = 0; slot < m_Sheets->GetLength(); ++slot) {
        if (m_Sheets[slot]) {
            m_Sheets[slot]->Dispose();
            m_Sheets[slot] = nullptr;
        }
    }
    m_BgmPlayer->DetachFader();
    m_BgmPlayer->Dispose();
    m_VoicePlayer->Dispose();
    m_SePlayer->Dispose();
    CueAudio::CueAudioEx::UnregisterAcf();
    CueAudio::CueAudioPlugin::FinalizeLibrary();
}

bool SoundService::LoadCueSheet(int32_t slot, Ref<String> acbFile, Ref<String> awbFile)
{
    if (m_Sheets[slot])
        return false;
    m_Sheets[slot] = CueAudioSheet::LoadAcbFile(acbFile, awbFile);
    return static_cast<bool>(m_Sheets[slot]);
}

bool SoundService::ReleaseCueSheet(int32_t slot)
{
    if (!m_Sheets[slot])
        return true;
    m_Sheets[slot]->Dispose();
    m_Sheets[slot] = nullptr;
    return true;
}

bool SoundService::IsCueSheetLoaded(int32_t slot)
{
    return static_cast<bool>(m_Sheets[slot]);
}

void SoundService::StopAll()
{
    m_BgmPlayer->Stop(false);
    m_SePlayer->Stop(false);
    m_VoicePlayer->Stop(false);
}

void SoundService::Update(float frameTime)
{
    if (m_VoiceFadeActive) {
        m_VoiceFadeElapsed += frameTime;
        if (m_VoiceFadeElapsed < m_VoiceFadeDuration) {
            const float t = m_VoiceFadeElapsed / m_VoiceFadeDuration;
            m_VoicePlayer->SetVolume((1.0f - t) * m_VoiceVolume);
            m_VoicePlayer->UpdateAll();
        } else {
            m_VoicePlayer->Stop(false);
            m_VoicePlayer->SetVolume(m_VoiceVolume);
            m_VoicePlayer->UpdateAll();
            m_VoiceFadeActive = false;
        }
    }
    if (m_BgmFadeActive) {
        m_BgmFadeElapsed += frameTime;
        if (m_BgmFadeElapsed < m_BgmFadeDuration) {
            const float t = m_BgmFadeElapsed / m_BgmFadeDuration;
            m_BgmPlayer->SetVolume((1.0f - t) * m_BgmVolume);
            m_BgmPlayer->UpdateAll();
        } else {
            m_BgmPlayer->Stop(true);
            m_BgmPlayer->SetVolume(m_BgmVolume);
            m_BgmPlayer->UpdateAll();
            m_BgmFadeActive = false;
        }
    }
}

void SoundService::Pause()
{
    if (m_Paused)
        return;
    m_Paused = true;
    for (Ref<Array<uint32_t>> channels : {m_SeChannels, m_VoiceChannels}) {
        for (int32_t i = 0; i < channels->GetLength(); ++i) {
            CueAudioPlayback playback(channels[i]);
            if (playback.GetStatus() != CueAudioPlayback::kRemoved)
                playback.Pause(true);
        }
    }
    m_BgmPlayer->Pause(true);
}

void SoundService::Resume()
{
    if (!m_Paused)
        return;
    m_Paused = false;
    for (Ref<Array<uint32_t>> channels : {m_SeChannels, m_VoiceChannels}) {
        for (int32_t i = 0; i < channels->GetLength(); ++i) {
            CueAudioPlayback playback(channels[i]);
            if (playback.IsPaused())
                playback.Resume(CueAudioPlayer::kResumePausedPlayback);
        }
    }
    m_BgmPlayer->Resume(CueAudioPlayer::kResumePausedPlayback);
}

bool SoundService::StatusTest(Ref<CueAudioPlayer> player)
{
    return player->GetStatus() != CueAudioPlayer::kError;
}

bool SoundService::SetSeVolume(float volume)
{
    m_SePlayer->SetVolume(volume);
    m_SePlayer->UpdateAll();
    return StatusTest(m_SePlayer);
}

void SoundService::SetRequestObserver(SoundRequestObserver* observer)
{
    s_Observer = observer;
}

bool SoundService::Play(int32_t slot, int32_t cueId)
{
    Tell(SoundRequestObserver::kEffect, slot, cueId, 0);
    Ref<CueAudioSheet> sheet = m_Sheets[slot];
    if (!sheet)
        return false;
    m_SePlayer->SetCue(sheet, cueId);
    m_SePlayer->Start();
    return StatusTest(m_SePlayer);
}

bool SoundService::PlayOnSideChannel(Ref<CueAudioPlayer> player, Ref<Array<uint32_t>> channels, int32_t count,
                                     int32_t slot, int32_t channel, int32_t cueId, bool voice)
{
    if (channel >= count)
        return false;
    Ref<CueAudioSheet> sheet = m_Sheets[slot];
    if (!sheet)
        return false;
    if (voice && m_VoiceFadeActive)
        CancelVoiceFade();
    CueAudioPlayback previous(channels[channel]);
    if (previous.GetStatus() != CueAudioPlayback::kRemoved)
        previous.Stop(true);
    player->SetCue(sheet, cueId);
    channels[channel] = player->Start().id;
    return StatusTest(player);
}

bool SoundService::PlayOnChannel(int32_t slot, int32_t cueId, int32_t channel)
{
    Tell(SoundRequestObserver::kEffectOnChannel, slot, cueId, 0);
    return PlayOnSideChannel(m_SePlayer, m_SeChannels, m_SeChannelCount, slot, channel, cueId, false);
}

bool SoundService::StopSe(int32_t channel)
{
    if (channel >= m_SeChannelCount)
        return false;
    if (channel < 0) {
        m_SePlayer->Stop(true);
    } else {
        CueAudioPlayback playback(m_SeChannels[channel]);
        if (playback.GetStatus() != CueAudioPlayback::kRemoved)
            playback.Stop(true);
    }
    return StatusTest(m_SePlayer);
}

bool SoundService::IsSidePlaying(Ref<CueAudioPlayer> player, Ref<Array<uint32_t>> channels, int32_t channel)
{
    if (channel < 0)
        return IsPreparingOrPlaying(player->GetStatus());
    return CueAudioPlayback(channels[channel]).GetStatus() != CueAudioPlayback::kRemoved;
}

bool SoundService::IsSePlaying(int32_t channel)
{
    return IsSidePlaying(m_SePlayer, m_SeChannels, channel);
}

bool SoundService::SetVoiceVolume(float volume)
{
    m_VoicePlayer->SetVolume(volume);
    m_VoicePlayer->UpdateAll();
    m_VoiceVolume = volume;
    return StatusTest(m_VoicePlayer);
}

bool SoundService::PlayVoice(int32_t slot, int32_t channel, int32_t cueId)
{
    Tell(SoundRequestObserver::kVoice, slot, cueId, 0);
    return PlayOnSideChannel(m_VoicePlayer, m_VoiceChannels, m_VoiceChannelCount, slot, channel, cueId, true);
}

bool SoundService::StopVoice(int32_t channel)
{
    if (channel >= m_VoiceChannelCount)
        return false;
    if (m_VoiceFadeActive)
        CancelVoiceFade();
    if (channel < 0) {
        m_VoicePlayer->Stop(true);
    } else {
        CueAudioPlayback playback(m_VoiceChannels[channel]);
        if (playback.GetStatus() != CueAudioPlayback::kRemoved)
            playback.Stop(true);
    }
    return StatusTest(m_VoicePlayer);
}

bool SoundService::FadeOutVoice(float seconds)
{
    if (!IsPreparingOrPlaying(m_VoicePlayer->GetStatus()) || m_VoiceFadeActive)
        return false;
    m_VoiceFadeActive = true;
    m_VoiceFadeElapsed = 0.0f;
    m_VoiceFadeDuration = seconds;
    return true;
}

bool SoundService::IsVoicePlaying(int32_t channel)
{
    const bool playing = IsSidePlaying(m_VoicePlayer, m_VoiceChannels, channel);
    return s_Observer ? s_Observer->IsVoicePlaying(channel, playing) : playing;
}

bool SoundService::SetBgmVolume(float volume)
{
    m_BgmPlayer->SetVolume(volume);
    m_BgmPlayer->UpdateAll();
    m_BgmVolume = volume;
    return StatusTest(m_BgmPlayer);
}

bool SoundService::PlayBgm(int32_t slot, int32_t cueId)
{
    Tell(SoundRequestObserver::kMusic, slot, cueId, 0);
    if (!m_BgmPlayer)
        return false;
    Ref<CueAudioSheet> sheet = m_Sheets[slot];
    if (!sheet)
        return false;
    if (m_BgmFadeActive)
        CancelBgmFade();
    m_BgmPlayer->SetCue(sheet, cueId);
    m_BgmPlayer->Start();
    return StatusTest(m_BgmPlayer);
}

bool SoundService::StopBgm()
{
    if (!m_BgmPlayer)
        return false;
    if (m_BgmFadeActive)
        CancelBgmFade();
    m_BgmPlayer->Stop(true);
    return StatusTest(m_BgmPlayer);
}

bool SoundService::PlayBgmFadeIn(int32_t slot, int32_t cueIndex, float fadeInSeconds)
{
    // An empty slot changes nothing (else the index would play from whatever sheet holds it).
    Ref<CueAudioSheet> sheet = m_Sheets[slot];
    if (!sheet)
        return false;
    if (IsPreparingOrPlaying(m_BgmPlayer->GetStatus()))
        m_BgmPlayer->Stop(true);
    m_BgmPlayer->SetFadeInTime(Milliseconds(fadeInSeconds));
    m_BgmPlayer->SetCueIndex(sheet, cueIndex);
    m_BgmPlayer->Start();
    return StatusTest(m_BgmPlayer);
}

bool SoundService::FadeOutBgm(float seconds)
{
    Tell(SoundRequestObserver::kMusicFadeOut, -1, -1, seconds);
    if (!IsPreparingOrPlaying(m_BgmPlayer->GetStatus()) || m_BgmFadeActive)
        return false;
    m_BgmFadeActive = true;
    m_BgmFadeElapsed = 0.0f;
    m_BgmFadeDuration = seconds;
    return true;
}

bool SoundService::CrossFadeBgmB(int32_t slot, int32_t cueIndex, float fadeSeconds, float offsetSeconds)
{
    Ref<CueAudioSheet> sheet = m_Sheets[slot];
    if (!sheet)
        return false;
    if (!IsPreparingOrPlaying(m_BgmPlayer->GetStatus())) {
        PlayBgmFadeIn(slot, cueIndex, fadeSeconds);
        return false;
    }
    const int32_t ms = Milliseconds(fadeSeconds);
    m_BgmPlayer->SetFadeOutTime(ms);
    m_BgmPlayer->Stop(false);
    m_BgmPlayer->SetFadeInStartOffset(Milliseconds(offsetSeconds));
    m_BgmPlayer->SetFadeInTime(ms);
    m_BgmPlayer->SetCueIndex(sheet, cueIndex);
    m_BgmPlayer->Start();
    return StatusTest(m_BgmPlayer);
}

bool SoundService::IsBgmPlaying()
{
    return IsPreparingOrPlaying(m_BgmPlayer->GetStatus());
}

void SoundService::CancelVoiceFade()
{
    m_VoicePlayer->SetVolume(m_VoiceVolume);
    m_VoicePlayer->UpdateAll();
    m_VoiceFadeActive = false;
}

void SoundService::CancelBgmFade()
{
    m_BgmPlayer->SetVolume(m_BgmVolume);
    m_BgmPlayer->UpdateAll();
    m_BgmFadeActive = false;
}

} // namespace Game

using Game::SoundService;

TARNIC_DEFINE_CLASS(Game::SoundService, "Game", "SoundService", [](TarnicClassBuilder& b) {
    TARNIC_FIELD(b, SoundService, m_Sheets);
    TARNIC_FIELD(b, SoundService, m_SeChannels);
    TARNIC_FIELD(b, SoundService, m_VoiceChannels);
    TARNIC_FIELD(b, SoundService, m_SePlayer);
    TARNIC_FIELD(b, SoundService, m_VoicePlayer);
    TARNIC_FIELD(b, SoundService, m_BgmPlayer);
    TARNIC_FIELD(b, SoundService, m_SeChannelCount);
    TARNIC_FIELD(b, SoundService, m_VoiceChannelCount);
    TARNIC_FIELD(b, SoundService, m_Paused);
    TARNIC_FIELD(b, SoundService, m_VoiceFadeActive);
    TARNIC_FIELD(b, SoundService, m_BgmFadeActive);
    TARNIC_FIELD(b, SoundService, m_VoiceFadeElapsed);
    TARNIC_FIELD(b, SoundService, m_BgmFadeElapsed);
    TARNIC_FIELD(b, SoundService, m_VoiceFadeDuration);
    TARNIC_FIELD(b, SoundService, m_BgmFadeDuration);
    TARNIC_FIELD(b, SoundService, m_VoiceVolume);
    TARNIC_FIELD(b, SoundService, m_BgmVolume);
    TARNIC_METHOD(b, SoundService, Init);
    TARNIC_METHOD(b, SoundService, Finalize);
    TARNIC_METHOD(b, SoundService, LoadCueSheet);
    TARNIC_METHOD(b, SoundService, ReleaseCueSheet);
    TARNIC_METHOD(b, SoundService, IsCueSheetLoaded);
    TARNIC_METHOD(b, SoundService, StopAll);
    TARNIC_METHOD(b, SoundService, Update);
    TARNIC_METHOD(b, SoundService, Pause);
    TARNIC_METHOD(b, SoundService, Resume);
    TARNIC_METHOD(b, SoundService, SetSeVolume);
    TARNIC_METHOD(b, SoundService, Play);
    TARNIC_METHOD(b, SoundService, PlayOnChannel);
    TARNIC_METHOD(b, SoundService, StopSe);
    TARNIC_METHOD(b, SoundService, IsSePlaying);
    TARNIC_METHOD(b, SoundService, SetVoiceVolume);
    TARNIC_METHOD(b, SoundService, PlayVoice);
    TARNIC_METHOD(b, SoundService, StopVoice);
    TARNIC_METHOD(b, SoundService, FadeOutVoice);
    TARNIC_METHOD(b, SoundService, IsVoicePlaying);
    TARNIC_METHOD(b, SoundService, SetBgmVolume);
    TARNIC_METHOD(b, SoundService, PlayBgm);
    TARNIC_METHOD(b, SoundService, StopBgm);
    TARNIC_METHOD(b, SoundService, PlayBgmFadeIn);
    TARNIC_METHOD(b, SoundService, FadeOutBgm);
    TARNIC_METHOD(b, SoundService, CrossFadeBgmB);
    TARNIC_METHOD(b, SoundService, IsBgmPlaying);
})
