// Internal calls of the audio kit's managed face (CueAudio.*): thin forwards to the kit
// (Platform/cueaudio), which checks its handles itself.
#include "Platform/cueaudio/CueAudio.h"
#include "Runtime/foundation/strings/EngineString.h"
#include "Runtime/scripting/bindings/BindingSupport.h"
#include "Runtime/scripting/bindings/RegisterAllInternalCalls.h"

namespace {

CueAudioPlayer* PlayerOf(void* handle)
{
    return static_cast<CueAudioPlayer*>(handle);
}

void Plugin_CueAudioFs_Initialize()
{
    CueAudioFs_Initialize();
}

void Plugin_CueAudioFs_Finalize()
{
    CueAudioFs_Finalize();
}

int32_t Plugin_CueAudio_Initialize()
{
    return CueAudio_Initialize(CueAudio_GetDefaultConfig()) ? 1 : 0;
}

void Plugin_CueAudio_Finalize()
{
    CueAudio_Finalize();
}

void* Plugin_CueAudio3dListener_Create()
{
    return CueAudio3dListener_Create();
}

void Plugin_CueAudio3dListener_Destroy(void* listener)
{
    CueAudio3dListener_Destroy(static_cast<CueAudio3dListener*>(listener));
}

int32_t Ex_CueAudio_RegisterAcfFile(ScriptingStringPtr path)
{
    if (path == nullptr) {
        ThrowManagedNullReferenceNoMessage();
    }
    return CueAudio_RegisterAcfFile(ManagedStringToUtf8(path).c_str()) ? 1 : 0;
}

void Ex_CueAudio_UnregisterAcf()
{
    CueAudio_UnregisterAcf();
}

void* Sheet_Load(ScriptingStringPtr acb, ScriptingStringPtr awb)
{
    if (acb == nullptr)
        return nullptr;
    const EngineString acbPath = ManagedStringToUtf8(acb);
    const EngineString awbPath = awb != nullptr ? ManagedStringToUtf8(awb) : EngineString();
    return CueAudioSheet_Load(acbPath.c_str(), awbPath.c_str());
}

void Sheet_Release(void* sheet)
{
    CueAudioSheet_Release(static_cast<CueAudioSheet*>(sheet));
}

void* Player_Create()
{
    return CueAudioPlayer_Create();
}

void Player_Destroy(void* player)
{
    CueAudioPlayer_Destroy(PlayerOf(player));
}

void Player_AttachFader(void* player)
{
    CueAudioPlayer_AttachFader(PlayerOf(player));
}

void Player_DetachFader(void* player)
{
    CueAudioPlayer_DetachFader(PlayerOf(player));
}

void Player_SetFadeOutTime(void* player, int32_t ms)
{
    CueAudioPlayer_SetFadeOutTime(PlayerOf(player), ms);
}

void Player_SetFadeInTime(void* player, int32_t ms)
{
    CueAudioPlayer_SetFadeInTime(PlayerOf(player), ms);
}

void Player_SetFadeInStartOffset(void* player, int32_t ms)
{
    CueAudioPlayer_SetFadeInStartOffset(PlayerOf(player), ms);
}

void Player_SetCueId(void* player, void* sheet, int32_t id)
{
    CueAudioPlayer_SetCueId(PlayerOf(player), static_cast<CueAudioSheet*>(sheet), id);
}

void Player_SetCueIndex(void* player, void* sheet, int32_t index)
{
    CueAudioPlayer_SetCueIndex(PlayerOf(player), static_cast<CueAudioSheet*>(sheet), index);
}

uint32_t Player_Start(void* player)
{
    return CueAudioPlayer_Start(PlayerOf(player));
}

void Player_Stop(void* player)
{
    CueAudioPlayer_Stop(PlayerOf(player));
}

void Player_StopWithoutReleaseTime(void* player)
{
    CueAudioPlayer_StopWithoutReleaseTime(PlayerOf(player));
}

void Player_Pause(void* player, int32_t pause)
{
    CueAudioPlayer_Pause(PlayerOf(player), ManagedBoolean(pause));
}

void Player_Resume(void* player, int32_t mode)
{
    CueAudioPlayer_Resume(PlayerOf(player), mode);
}

int32_t Player_GetStatus(void* player)
{
    return CueAudioPlayer_GetStatus(PlayerOf(player));
}

void Player_SetVolume(void* player, float volume)
{
    CueAudioPlayer_SetVolume(PlayerOf(player), volume);
}

void Player_UpdateAll(void* player)
{
    CueAudioPlayer_UpdateAll(PlayerOf(player));
}

int32_t Playback_GetStatus(uint32_t id)
{
    return CueAudioPlayback_GetStatus(id);
}

void Playback_StopWithoutReleaseTime(uint32_t id)
{
    CueAudioPlayback_StopWithoutReleaseTime(id);
}

void Playback_Pause(uint32_t id, int32_t pause)
{
    CueAudioPlayback_Pause(id, ManagedBoolean(pause));
}

int32_t Playback_IsPaused(uint32_t id)
{
    return CueAudioPlayback_IsPaused(id) ? 1 : 0;
}

void Playback_Resume(uint32_t id, int32_t mode)
{
    CueAudioPlayback_Resume(id, mode);
}

} // namespace

void RegisterCueAudioBindings()
{
    RegisterBinding("CueAudio.CueAudioPlugin::CueAudioFs_Initialize", &Plugin_CueAudioFs_Initialize);
    RegisterBinding("CueAudio.CueAudioPlugin::CueAudioFs_Finalize", &Plugin_CueAudioFs_Finalize);
    RegisterBinding("CueAudio.CueAudioPlugin::CueAudio_Initialize", &Plugin_CueAudio_Initialize);
    RegisterBinding("CueAudio.CueAudioPlugin::CueAudio_Finalize", &Plugin_CueAudio_Finalize);
    RegisterBinding("CueAudio.CueAudioPlugin::CueAudio3dListener_Create", &Plugin_CueAudio3dListener_Create);
    RegisterBinding("CueAudio.CueAudioPlugin::CueAudio3dListener_Destroy", &Plugin_CueAudio3dListener_Destroy);
    RegisterBinding("CueAudio.CueAudioEx::CueAudio_RegisterAcfFile", &Ex_CueAudio_RegisterAcfFile);
    RegisterBinding("CueAudio.CueAudioEx::CueAudio_UnregisterAcf", &Ex_CueAudio_UnregisterAcf);
    RegisterBinding("CueAudio.CueAudioSheet::CueAudioSheet_Load", &Sheet_Load);
    RegisterBinding("CueAudio.CueAudioSheet::CueAudioSheet_Release", &Sheet_Release);
    RegisterBinding("CueAudio.CueAudioPlayer::CueAudioPlayer_Create", &Player_Create);
    RegisterBinding("CueAudio.CueAudioPlayer::CueAudioPlayer_Destroy", &Player_Destroy);
    RegisterBinding("CueAudio.CueAudioPlayer::CueAudioPlayer_AttachFader", &Player_AttachFader);
    RegisterBinding("CueAudio.CueAudioPlayer::CueAudioPlayer_DetachFader", &Player_DetachFader);
    RegisterBinding("CueAudio.CueAudioPlayer::CueAudioPlayer_SetFadeOutTime", &Player_SetFadeOutTime);
    RegisterBinding("CueAudio.CueAudioPlayer::CueAudioPlayer_SetFadeInTime", &Player_SetFadeInTime);
    RegisterBinding("CueAudio.CueAudioPlayer::CueAudioPlayer_SetFadeInStartOffset", &Player_SetFadeInStartOffset);
    RegisterBinding("CueAudio.CueAudioPlayer::CueAudioPlayer_SetCueId", &Player_SetCueId);
    RegisterBinding("CueAudio.CueAudioPlayer::CueAudioPlayer_SetCueIndex", &Player_SetCueIndex);
    RegisterBinding("CueAudio.CueAudioPlayer::CueAudioPlayer_Start", &Player_Start);
    RegisterBinding("CueAudio.CueAudioPlayer::CueAudioPlayer_Stop", &Player_Stop);
    RegisterBinding("CueAudio.CueAudioPlayer::CueAudioPlayer_StopWithoutReleaseTime", &Player_StopWithoutReleaseTime);
    RegisterBinding("CueAudio.CueAudioPlayer::CueAudioPlayer_Pause", &Player_Pause);
    RegisterBinding("CueAudio.CueAudioPlayer::CueAudioPlayer_Resume", &Player_Resume);
    RegisterBinding("CueAudio.CueAudioPlayer::CueAudioPlayer_GetStatus", &Player_GetStatus);
    RegisterBinding("CueAudio.CueAudioPlayer::CueAudioPlayer_SetVolume", &Player_SetVolume);
    RegisterBinding("CueAudio.CueAudioPlayer::CueAudioPlayer_UpdateAll", &Player_UpdateAll);
    RegisterBinding("CueAudio.CueAudioPlayback::CueAudioPlayback_GetStatus", &Playback_GetStatus);
    RegisterBinding("CueAudio.CueAudioPlayback::CueAudioPlayback_StopWithoutReleaseTime",
                    &Playback_StopWithoutReleaseTime);
    RegisterBinding("CueAudio.CueAudioPlayback::CueAudioPlayback_Pause", &Playback_Pause);
    RegisterBinding("CueAudio.CueAudioPlayback::CueAudioPlayback_IsPaused", &Playback_IsPaused);
    RegisterBinding("CueAudio.CueAudioPlayback::CueAudioPlayback_Resume", &Playback_Resume);
}
