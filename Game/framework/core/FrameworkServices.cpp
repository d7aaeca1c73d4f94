#include "Game/framework/core/FrameworkServices.h"

#include "Game/app/GameManager.h"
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

namespace {

// Once the root manager runs, its services answer; before that (and in tests without one)
// the slots do.
Ref<SoundService> Sound()
{
    if (Ref<GameManager> manager = GameManager::GetStatics().instance)
        return manager->m_Sound;
    return FrameworkServices::GetStatics().sound;
}

Ref<TimeController> Time()
{
    if (Ref<GameManager> manager = GameManager::GetStatics().instance)
        return manager->m_Time;
    return FrameworkServices::GetStatics().time;
}

} // namespace

Ref<SaveData> FrameworkServices::GetSaveData()
{
    if (GameManager::GetStatics().instance)
        return GameManager::GetSaveData();
    return GetStatics().saveData;
}

bool FrameworkServices::LoadCueSheet(int32_t slot)
{
    Ref<SoundService> sound = Sound();
    if (!sound)
        return false;
    Ref<Array<Ref<System::String>>> files = GameConfig::GetCueSheet(slot);
    return sound->LoadCueSheet(slot, files[0], files[1]);
}

bool FrameworkServices::ReleaseCueSheet(int32_t slot)
{
    Ref<SoundService> sound = Sound();
    return sound && sound->ReleaseCueSheet(slot);
}

bool FrameworkServices::PlaySound(int32_t slot, int32_t cueId)
{
    Ref<SoundService> sound = Sound();
    return sound && sound->Play(slot, cueId);
}

bool FrameworkServices::IsSoundPlaying(int32_t channel)
{
    Ref<SoundService> sound = Sound();
    return sound && sound->IsSePlaying(channel);
}

bool FrameworkServices::PlaySoundOnChannel(int32_t slot, int32_t cueId, int32_t channel)
{
    Ref<SoundService> sound = Sound();
    return sound && sound->PlayOnChannel(slot, cueId, channel);
}

bool FrameworkServices::PlayVoice(int32_t slot, int32_t cueId, int32_t channel)
{
    Ref<SoundService> sound = Sound();
    return sound && sound->PlayVoice(slot, channel, cueId);
}

bool FrameworkServices::StopVoice(int32_t channel)
{
    Ref<SoundService> sound = Sound();
    return sound && sound->StopVoice(channel);
}

bool FrameworkServices::IsVoicePlaying(int32_t channel)
{
    Ref<SoundService> sound = Sound();
    return sound && sound->IsVoicePlaying(channel);
}

bool FrameworkServices::IsPaused()
{
    Ref<TimeController> time = Time();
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
