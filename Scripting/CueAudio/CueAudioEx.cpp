#include "Scripting/CueAudio/CueAudioEx.h"

#include "Platform/tarnic/TarnicInternalCall.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Scripting/VorlaEngine/application/Application.h"

namespace CueAudio {

using System::String;

Ref<String> CueAudioEx::ResolvePath(Ref<String> name)
{
    if (String::IsNullOrEmpty(name) || name->get_Chars(0) == u'/' || name->IndexOf(u':') >= 0)
        return name;
    return String::Concat(VorlaEngine::Application::get_streamingAssetsPath(), tarnic_string_new("/"), name);
}

bool CueAudioEx::RegisterAcf(Ref<String> path)
{
    return TARNIC_ICALL(int32_t(*)(String*),
                        "CueAudio.CueAudioEx::CueAudio_RegisterAcfFile(System.String)")(path.Get()) != 0;
}

void CueAudioEx::UnregisterAcf()
{
    TARNIC_ICALL(void (*)(), "CueAudio.CueAudioEx::CueAudio_UnregisterAcf()")();
}

} // namespace CueAudio

using CueAudio::CueAudioEx;

TARNIC_DEFINE_CLASS(CueAudio::CueAudioEx, "CueAudio", "CueAudioEx", [](TarnicClassBuilder& b) {
    TARNIC_METHOD(b, CueAudioEx, ResolvePath);
    TARNIC_METHOD(b, CueAudioEx, RegisterAcf);
    TARNIC_METHOD(b, CueAudioEx, UnregisterAcf);
})
