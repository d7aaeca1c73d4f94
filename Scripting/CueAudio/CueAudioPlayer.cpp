#include "Scripting/CueAudio/CueAudioPlayer.h"

#include "Platform/tarnic/TarnicInternalCall.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Scripting/CueAudio/CueAudioPlugin.h"
#include "Scripting/CueAudio/CueAudioSheet.h"

namespace CueAudio {

namespace {
typedef void (*HandleCall)(void*);
typedef void (*HandleIntCall)(void*, int32_t);
} // namespace

CueAudioPlayer::CueAudioPlayer()
{
    CueAudioPlugin::InitializeLibrary();
    m_Handle = TARNIC_ICALL(void* (*)(), "CueAudio.CueAudioPlayer::CueAudioPlayer_Create()")();
}

void CueAudioPlayer::Dispose()
{
    if (m_Handle == nullptr)
        return;
    TARNIC_ICALL(HandleCall, "CueAudio.CueAudioPlayer::CueAudioPlayer_Destroy(System.IntPtr)")(m_Handle);
    m_Handle = nullptr;
    CueAudioPlugin::FinalizeLibrary();
}

void CueAudioPlayer::AttachFader()
{
    TARNIC_ICALL(HandleCall, "CueAudio.CueAudioPlayer::CueAudioPlayer_AttachFader(System.IntPtr)")(m_Handle);
}

void CueAudioPlayer::DetachFader()
{
    TARNIC_ICALL(HandleCall, "CueAudio.CueAudioPlayer::CueAudioPlayer_DetachFader(System.IntPtr)")(m_Handle);
}

void CueAudioPlayer::SetFadeOutTime(int32_t ms)
{
    TARNIC_ICALL(HandleIntCall, "CueAudio.CueAudioPlayer::CueAudioPlayer_SetFadeOutTime(System.IntPtr,System.Int32)")
    (m_Handle, ms);
}

void CueAudioPlayer::SetFadeInTime(int32_t ms)
{
    TARNIC_ICALL(HandleIntCall, "CueAudio.CueAudioPlayer::CueAudioPlayer_SetFadeInTime(System.IntPtr,System.Int32)")
    (m_Handle, ms);
}

void CueAudioPlayer::SetFadeInStartOffset(int32_t ms)
{
    TARNIC_ICALL(HandleIntCall,
                 "CueAudio.CueAudioPlayer::CueAudioPlayer_SetFadeInStartOffset(System.IntPtr,System.Int32)")
    (m_Handle, ms);
}

void CueAudioPlayer::SetCue(Ref<CueAudioSheet> sheet, int32_t cueId)
{
    void* handle = sheet ? sheet->m_Handle : nullptr;
    TARNIC_ICALL(void (*)(void*, void*, int32_t),
                 "CueAudio.CueAudioPlayer::CueAudioPlayer_SetCueId(System.IntPtr,System.IntPtr,System.Int32)")
    (m_Handle, handle, cueId);
}

void CueAudioPlayer::SetCueIndex(Ref<CueAudioSheet> sheet, int32_t index)
{
    void* handle = sheet ? sheet->m_Handle : nullptr;
    TARNIC_ICALL(void (*)(void*, void*, int32_t),
                 "CueAudio.CueAudioPlayer::CueAudioPlayer_SetCueIndex(System.IntPtr,System.IntPtr,System.Int32)")
    (m_Handle, handle, index);
}

CueAudioPlayback CueAudioPlayer::Start()
{
    return CueAudioPlayback(
        TARNIC_ICALL(uint32_t(*)(void*), "CueAudio.CueAudioPlayer::CueAudioPlayer_Start(System.IntPtr)")(m_Handle));
}

void CueAudioPlayer::Stop(bool ignoresReleaseTime)
{
    if (ignoresReleaseTime)
        TARNIC_ICALL(HandleCall, "CueAudio.CueAudioPlayer::CueAudioPlayer_StopWithoutReleaseTime(System.IntPtr)")
        (m_Handle);
    else
        TARNIC_ICALL(HandleCall, "CueAudio.CueAudioPlayer::CueAudioPlayer_Stop(System.IntPtr)")(m_Handle);
}

void CueAudioPlayer::Pause(bool pause)
{
    TARNIC_ICALL(HandleIntCall, "CueAudio.CueAudioPlayer::CueAudioPlayer_Pause(System.IntPtr,System.Boolean)")
    (m_Handle, pause ? 1 : 0);
}

void CueAudioPlayer::Resume(int32_t mode)
{
    TARNIC_ICALL(HandleIntCall, "CueAudio.CueAudioPlayer::CueAudioPlayer_Resume(System.IntPtr,System.Int32)")
    (m_Handle, mode);
}

int32_t CueAudioPlayer::GetStatus()
{
    return TARNIC_ICALL(int32_t(*)(void*),
                        "CueAudio.CueAudioPlayer::CueAudioPlayer_GetStatus(System.IntPtr)")(m_Handle);
}

void CueAudioPlayer::SetVolume(float volume)
{
    TARNIC_ICALL(void (*)(void*, float),
                 "CueAudio.CueAudioPlayer::CueAudioPlayer_SetVolume(System.IntPtr,System.Single)")
    (m_Handle, volume);
}

void CueAudioPlayer::UpdateAll()
{
    TARNIC_ICALL(HandleCall, "CueAudio.CueAudioPlayer::CueAudioPlayer_UpdateAll(System.IntPtr)")(m_Handle);
}

} // namespace CueAudio

using CueAudio::CueAudioPlayer;

TARNIC_DEFINE_CLASS(CueAudio::CueAudioPlayer, "CueAudio", "CueAudioPlayer", [](TarnicClassBuilder& b) {
    TARNIC_FIELD(b, CueAudioPlayer, m_Handle);
    TARNIC_METHOD(b, CueAudioPlayer, Dispose);
    TARNIC_METHOD(b, CueAudioPlayer, AttachFader);
    TARNIC_METHOD(b, CueAudioPlayer, DetachFader);
    TARNIC_METHOD(b, CueAudioPlayer, SetFadeOutTime);
    TARNIC_METHOD(b, CueAudioPlayer, SetFadeInTime);
    TARNIC_METHOD(b, CueAudioPlayer, SetFadeInStartOffset);
    TARNIC_METHOD(b, CueAudioPlayer, SetCue);
    TARNIC_METHOD(b, CueAudioPlayer, SetCueIndex);
    TARNIC_METHOD(b, CueAudioPlayer, Start);
    TARNIC_METHOD(b, CueAudioPlayer, Stop);
    TARNIC_METHOD(b, CueAudioPlayer, Pause);
    TARNIC_METHOD(b, CueAudioPlayer, Resume);
    TARNIC_METHOD(b, CueAudioPlayer, GetStatus);
    TARNIC_METHOD(b, CueAudioPlayer, SetVolume);
    TARNIC_METHOD(b, CueAudioPlayer, UpdateAll);
})
