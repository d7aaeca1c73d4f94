#include "Scripting/CueAudio/CueAudioPlayback.h"

#include "Platform/tarnic/TarnicInternalCall.h"
#include "Platform/tarnic/TarnicRegistration.h"

namespace CueAudio {

int32_t CueAudioPlayback::GetStatus()
{
    return TARNIC_ICALL(int32_t(*)(uint32_t),
                        "CueAudio.CueAudioPlayback::CueAudioPlayback_GetStatus(System.UInt32)")(id);
}

void CueAudioPlayback::Stop(bool ignoresReleaseTime)
{
    // The kit stops a single playback only at once.
    (void)ignoresReleaseTime;
    TARNIC_ICALL(void (*)(uint32_t),
                 "CueAudio.CueAudioPlayback::CueAudioPlayback_StopWithoutReleaseTime(System.UInt32)")
    (id);
}

void CueAudioPlayback::Pause(bool pause)
{
    TARNIC_ICALL(void (*)(uint32_t, int32_t),
                 "CueAudio.CueAudioPlayback::CueAudioPlayback_Pause(System.UInt32,System.Boolean)")
    (id, pause ? 1 : 0);
}

bool CueAudioPlayback::IsPaused()
{
    return TARNIC_ICALL(int32_t(*)(uint32_t),
                        "CueAudio.CueAudioPlayback::CueAudioPlayback_IsPaused(System.UInt32)")(id) != 0;
}

void CueAudioPlayback::Resume(int32_t mode)
{
    TARNIC_ICALL(void (*)(uint32_t, int32_t),
                 "CueAudio.CueAudioPlayback::CueAudioPlayback_Resume(System.UInt32,System.Int32)")
    (id, mode);
}

} // namespace CueAudio

using CueAudio::CueAudioPlayback;

TARNIC_DEFINE_STRUCT(CueAudio::CueAudioPlayback, "CueAudio", "CueAudioPlayback", [](TarnicClassBuilder& b) {
    TARNIC_STRUCT_FIELD(b, CueAudioPlayback, id);
    TARNIC_METHOD(b, CueAudioPlayback, GetStatus);
    TARNIC_METHOD(b, CueAudioPlayback, Stop);
    TARNIC_METHOD(b, CueAudioPlayback, Pause);
    TARNIC_METHOD(b, CueAudioPlayback, IsPaused);
    TARNIC_METHOD(b, CueAudioPlayback, Resume);
})
