// CueAudio.CueAudioSheet: a loaded cue sheet with its wave bank (the kit's handle).
#pragma once

#include "Platform/tarnic/TarnicString.h"

namespace CueAudio {

class CueAudioSheet final : public System::Object
{
    TARNIC_CLASS(CueAudioSheet, System::Object)

    // Null when the cue-sheet name is null or empty (no kit call) or the load fails. Names
    // that are neither rooted nor hold ':' are taken in the streaming-assets folder.
    static Ref<CueAudioSheet> LoadAcbFile(Ref<System::String> acbFile, Ref<System::String> awbFile);
    // Unloads the sheet; its playbacks end.
    void Dispose();

    void* m_Handle;
};

} // namespace CueAudio
