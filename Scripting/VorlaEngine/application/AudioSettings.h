// VorlaEngine.AudioSettings: the event the engine raises by name when the audio output
// changes.
#pragma once

#include "Platform/tarnic/delegates/TarnicDelegate.h"

namespace VorlaEngine {

class AudioSettings final : public System::Object
{
    TARNIC_CLASS(AudioSettings, System::Object)

    class AudioConfigurationChangedHandler final : public System::DelegateOf<void(bool)>
    {
        TARNIC_DELEGATE(AudioConfigurationChangedHandler, void(bool))
    };
    struct Statics
    {
        Ref<AudioConfigurationChangedHandler> OnAudioConfigurationChanged;
    };
    static Statics& GetStatics();

    static void add_OnAudioConfigurationChanged(Ref<AudioConfigurationChangedHandler> handler);
    static void remove_OnAudioConfigurationChanged(Ref<AudioConfigurationChangedHandler> handler);
    // Called by the engine: invokes the event with the argument when it is set.
    static void InvokeOnAudioConfigurationChanged(bool deviceWasChanged);
};

} // namespace VorlaEngine
