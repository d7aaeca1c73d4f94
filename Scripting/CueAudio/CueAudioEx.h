// CueAudio.CueAudioEx: the project file's registration (the global settings cue sheets
// refer to), through the kit.
#pragma once

#include "Platform/tarnic/TarnicString.h"

namespace CueAudio {

class CueAudioEx final : public System::Object
{
    TARNIC_CLASS(CueAudioEx, System::Object)

    // The streaming-assets folder joined with name, unless name is rooted or holds ':'.
    static Ref<System::String> ResolvePath(Ref<System::String> name);
    static bool RegisterAcf(Ref<System::String> path);
    static void UnregisterAcf();
};

} // namespace CueAudio
