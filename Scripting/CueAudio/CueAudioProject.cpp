#include "Scripting/CueAudio/CueAudioProject.h"

#include "Platform/tarnic/TarnicRegistration.h"
#include "Scripting/CueAudio/CueAudioPlugin.h"

namespace CueAudio {

void CueAudioProject::Awake()
{
    CueAudioPlugin::SetInstance(this);
}

void CueAudioProject::OnDestroy()
{
    if (CueAudioPlugin::get_instance().Get() == this)
        CueAudioPlugin::SetInstance(nullptr);
}

} // namespace CueAudio

using CueAudio::CueAudioProject;

TARNIC_DEFINE_CLASS(CueAudio::CueAudioProject, "CueAudio", "CueAudioProject", [](TarnicClassBuilder& b) {
    TARNIC_FIELD(b, CueAudioProject, acfFile);
    TARNIC_METHOD(b, CueAudioProject, Awake);
    TARNIC_METHOD(b, CueAudioProject, OnDestroy);
})
