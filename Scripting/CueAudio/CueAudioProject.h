// CueAudio.CueAudioProject: the scene component holding the project file's name (relative to
// the streaming-assets folder); it makes itself the plug-in's current project when it wakes.
#pragma once

#include "Platform/tarnic/TarnicString.h"
#include "Scripting/VorlaEngine/objects/ScriptBehaviour.h"

namespace CueAudio {

class CueAudioProject : public VorlaEngine::ScriptBehaviour
{
    TARNIC_CLASS(CueAudioProject, VorlaEngine::ScriptBehaviour)

    void Awake();
    void OnDestroy();

    Ref<System::String> acfFile;
};

} // namespace CueAudio
