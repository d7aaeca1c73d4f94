#include "Game/framework/presentation/FrameworkServices.h"

#include "Game/framework/core/GameConfig.h"
#include "Game/framework/save/SaveData.h"
#include "Game/framework/sound/SoundService.h"
#include "Game/framework/time/TimeController.h"
#include "Platform/tarnic/TarnicRegistration.h"

namespace Game {

FrameworkServices::Statics& FrameworkServices::GetStatics()
{
    TarnicClass* klass = StaticClass();
    TarnicEnsureStatics(klass);
    return *static_cast<Statics*>(klass->m_StaticFields);
}

Ref<SaveData> FrameworkServices::GetSaveData()
{
    return GetStatics().saveData;
}

bool FrameworkServices::LoadCueSheet(int32_t slot)
{
    Ref<SoundService> sound = GetStatics().sound;
    if (!sound)
        return false;
    Ref<Array<Ref<System::String>>> files = GameConfig::GetCueSheet(slot);
    return sound->LoadCueSheet(slot, files[0], files[1]);
}

bool FrameworkServices::ReleaseCueSheet(int32_t slot)
{
    Ref<SoundService> sound = GetStatics().sound;
    return sound && sound->ReleaseCueSheet(slot);
}

bool FrameworkServices::PlayVoice(int32_t slot, int32_t cueId, int32_t channel)
{
    Ref<SoundService> sound = GetStatics().sound;
    return sound && sound->PlayVoice(slot, channel, cueId);
}

bool FrameworkServices::StopVoice(int32_t channel)
{
    Ref<SoundService> sound = GetStatics().sound;
    return sound && sound->StopVoice(channel);
}

bool FrameworkServices::IsVoicePlaying(int32_t channel)
{
    Ref<SoundService> sound = GetStatics().sound;
    return sound && sound->IsVoicePlaying(channel);
}

bool FrameworkServices::IsPaused()
{
    Ref<TimeController> time = GetStatics().time;
    return time && time->IsPaused();
}

} // namespace Game

TARNIC_DEFINE_CLASS(Game::FrameworkServices, "Game", "FrameworkServices", [](TarnicClassBuilder& b) {
    typedef Game::FrameworkServices::Statics S;
    b.Statics<S>();
    TARNIC_STATIC_FIELD(b, S, sound);
    TARNIC_STATIC_FIELD(b, S, saveData);
    TARNIC_STATIC_FIELD(b, S, time);
})
