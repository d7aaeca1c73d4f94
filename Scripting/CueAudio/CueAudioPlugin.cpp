#include "Scripting/CueAudio/CueAudioPlugin.h"

#include "Platform/tarnic/TarnicInternalCall.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Scripting/CueAudio/CueAudioProject.h"

namespace CueAudio {

CueAudioPlugin::Statics& CueAudioPlugin::GetStatics()
{
    TarnicClass* klass = StaticClass();
    TarnicEnsureStatics(klass);
    return *static_cast<Statics*>(klass->m_StaticFields);
}

void CueAudioPlugin::InitializeLibrary()
{
    Statics& s = GetStatics();
    if (s.initializationCount++ > 0)
        return;
    TARNIC_ICALL(void (*)(), "CueAudio.CueAudioPlugin::CueAudioFs_Initialize()")();
    TARNIC_ICALL(int32_t(*)(), "CueAudio.CueAudioPlugin::CueAudio_Initialize()")();
    s.listener = TARNIC_ICALL(void* (*)(), "CueAudio.CueAudioPlugin::CueAudio3dListener_Create()")();
}

void CueAudioPlugin::FinalizeLibrary()
{
    Statics& s = GetStatics();
    if (s.initializationCount <= 0)
        return;
    if (--s.initializationCount > 0)
        return;
    TARNIC_ICALL(void (*)(), "CueAudio.CueAudioPlugin::CueAudio_Finalize()")();
    TARNIC_ICALL(void (*)(void*), "CueAudio.CueAudioPlugin::CueAudio3dListener_Destroy(System.IntPtr)")(s.listener);
    s.listener = nullptr;
    TARNIC_ICALL(void (*)(), "CueAudio.CueAudioPlugin::CueAudioFs_Finalize()")();
}

bool CueAudioPlugin::IsLibraryInitialized()
{
    return GetStatics().initializationCount > 0;
}

Ref<CueAudioProject> CueAudioPlugin::get_instance()
{
    return GetStatics().instance;
}

void CueAudioPlugin::SetInstance(Ref<CueAudioProject> project)
{
    GetStatics().instance = project;
}

} // namespace CueAudio

using CueAudio::CueAudioPlugin;

TARNIC_DEFINE_CLASS(CueAudio::CueAudioPlugin, "CueAudio", "CueAudioPlugin", [](TarnicClassBuilder& b) {
    typedef CueAudioPlugin::Statics S;
    b.Statics<S>();
    TARNIC_STATIC_FIELD(b, S, initializationCount);
    TARNIC_STATIC_FIELD(b, S, listener);
    TARNIC_STATIC_FIELD(b, S, instance);
    TARNIC_METHOD(b, CueAudioPlugin, InitializeLibrary);
    TARNIC_METHOD(b, CueAudioPlugin, FinalizeLibrary);
    TARNIC_METHOD(b, CueAudioPlugin, IsLibraryInitialized);
    TARNIC_METHOD(b, CueAudioPlugin, get_instance);
    TARNIC_METHOD(b, CueAudioPlugin, SetInstance);
})
