#include "Scripting/VorlaEngine/application/AudioSettings.h"

#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/TarnicRuntime.h"

namespace VorlaEngine {

AudioSettings::Statics& AudioSettings::GetStatics()
{
    TarnicClass* klass = StaticClass();
    TarnicEnsureStatics(klass);
    return *static_cast<Statics*>(klass->m_StaticFields);
}

void AudioSettings::add_OnAudioConfigurationChanged(Ref<AudioConfigurationChangedHandler> handler)
{
    Statics& statics = GetStatics();
    statics.OnAudioConfigurationChanged =
        TarnicDelegateCombine<AudioConfigurationChangedHandler>(statics.OnAudioConfigurationChanged, handler);
}

void AudioSettings::remove_OnAudioConfigurationChanged(Ref<AudioConfigurationChangedHandler> handler)
{
    Statics& statics = GetStatics();
    statics.OnAudioConfigurationChanged =
        TarnicDelegateRemove<AudioConfigurationChangedHandler>(statics.OnAudioConfigurationChanged, handler);
}

void AudioSettings::InvokeOnAudioConfigurationChanged(bool deviceWasChanged)
{
    Ref<AudioConfigurationChangedHandler> handler = GetStatics().OnAudioConfigurationChanged;
    if (handler)
        handler->Invoke(deviceWasChanged);
}

} // namespace VorlaEngine

using VorlaEngine::AudioSettings;

TARNIC_DEFINE_CLASS(VorlaEngine::AudioSettings::AudioConfigurationChangedHandler, "VorlaEngine",
                    "AudioConfigurationChangedHandler", [](TarnicClassBuilder& b) {
                        TarnicDelegateMembers<AudioSettings::AudioConfigurationChangedHandler>(b);
                        b.DeclaringClass(&AudioSettings::StaticClass);
                    })
TARNIC_DEFINE_CLASS(VorlaEngine::AudioSettings, "VorlaEngine", "AudioSettings", [](TarnicClassBuilder& b) {
    b.Statics<AudioSettings::Statics>();
    TARNIC_STATIC_FIELD(b, AudioSettings::Statics, OnAudioConfigurationChanged, kTarnicFieldPrivate);
    TARNIC_METHOD(b, AudioSettings, add_OnAudioConfigurationChanged);
    TARNIC_METHOD(b, AudioSettings, remove_OnAudioConfigurationChanged);
    TARNIC_METHOD(b, AudioSettings, InvokeOnAudioConfigurationChanged);
})
