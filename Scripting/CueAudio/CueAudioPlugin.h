// CueAudio.CueAudioPlugin: the scripts' entry to the audio kit. The library's initialisation
// is counted: the first reference starts the kit's file-system library, the mixer library
// and the shared 3D listener; later ones only count. Every player takes a reference too;
// the last one given back finalises the mixer, destroys the listener and gives back the
// file system's reference. Also holds the current project component (the one that woke).
#pragma once

#include <cstdint>

#include "Platform/tarnic/TarnicObject.h"

namespace CueAudio {

class CueAudioProject;

class CueAudioPlugin final : public System::Object
{
    TARNIC_CLASS(CueAudioPlugin, System::Object)

    struct Statics
    {
        int32_t initializationCount;
        void* listener;
        Ref<CueAudioProject> instance;
    };
    static Statics& GetStatics();

    static void InitializeLibrary();
    static void FinalizeLibrary();
    static bool IsLibraryInitialized();
    static Ref<CueAudioProject> get_instance();
    static void SetInstance(Ref<CueAudioProject> project);
};

} // namespace CueAudio
