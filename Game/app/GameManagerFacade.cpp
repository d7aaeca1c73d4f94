// The static facade of Game.GameManager: each operation reads the singleton and forwards to
// one of its services or fields.
#include "Game/InGame/hud/StatusBar.h"
#include "Game/app/GameManager.h"
#include "Game/framework/core/GameConfig.h"
#include "Game/framework/device/DeviceInfo.h"
#include "Game/framework/math/MathUtil.h"
#include "Game/framework/save/SaveData.h"
#include "Game/framework/scenes/SceneLoader.h"
#include "Game/framework/sound/SoundService.h"
#include "Game/framework/states/StateMachine.h"
#include "Scripting/VorlaEngine/application/Application.h"
#include "Scripting/VorlaEngine/rendering/Renderer.h"
#include "Scripting/VorlaEngine/text/Font.h"

namespace Game {

namespace {

GameManager& M()
{
    return GameManager::Instance();
}

} // namespace

void GameManager::ChangeState(int32_t index, float duration, float r, float g, float b, float a)
{
    M().m_States->ChangeState(index, duration, r, g, b, a);
}

void GameManager::ChangeStateB(int32_t index, float duration, float r, float g, float b, float a)
{
    M().m_States->ChangeStateB(index, duration, r, g, b, a);
}

void GameManager::ChangeStateC(int32_t index, float value)
{
    M().m_States->ChangeStateC(index, value);
}

bool GameManager::GetStateResult()
{
    return M().m_States->IsBusy();
}

bool GameManager::IsStateIdle()
{
    return M().m_States->IsIdle();
}

bool GameManager::HasState()
{
    return M().m_States->HasState();
}

void GameManager::LoadScene(int32_t index)
{
    GameManager& manager = M();
    manager.m_Scenes->LoadScene(index);
    manager.m_StatusBar->Refresh();
}

void GameManager::LoadSceneAdditive(int32_t index)
{
    M();
    SceneLoader::LoadSceneAdditive(index);
}

void GameManager::UnloadScene(int32_t index)
{
    M();
    SceneLoader::UnloadScene(index);
}

int32_t GameManager::GetSceneIndex()
{
    return M().m_Scenes->GetSceneIndex();
}

int32_t GameManager::GetPreviousSceneIndex()
{
    return M().m_Scenes->GetPreviousSceneIndex();
}

Ref<ISceneRoot> GameManager::GetSceneRoot()
{
    return M().m_Scenes->GetCurrentRoot();
}

// The status bar goes with the process's last scene: a scene torn down after it (the
// in-game one at quit) leaves it as it is.
void GameManager::SetStatusBarLayer(int32_t layerId)
{
    if (VorlaEngine::Object::op_Implicit(M().m_StatusBar))
        M().m_StatusBar->SetSortingLayer(layerId);
}

void GameManager::SetStatusBarParent(Ref<VorlaEngine::Transform> parent)
{
    if (VorlaEngine::Object::op_Implicit(M().m_StatusBar))
        M().m_StatusBar->SetParent(parent);
}

void GameManager::Pause(bool withSound)
{
    GameManager& manager = M();
    if (!manager.m_Time->IsPaused()) {
        manager.m_Time->Pause();
        if (withSound)
            manager.m_Sound->Pause();
    }
    manager.m_StatusBar->Refresh();
}

void GameManager::Resume()
{
    GameManager& manager = M();
    if (manager.m_Time->IsPaused()) {
        manager.m_Time->Resume();
        manager.m_Sound->Resume();
    }
    manager.m_StatusBar->Refresh();
}

bool GameManager::IsPaused()
{
    return M().m_Time->IsPaused();
}

void GameManager::ResetTimeScale()
{
    M().m_Time->Reset();
}

void GameManager::SetSlowMotion(Ref<TimeController::Callback> onComplete, float scale, float holdTime,
                                float recoveryTime)
{
    M().m_Time->SetSlowMotion(onComplete, scale, holdTime, recoveryTime);
}

void GameManager::SetSlowRecovery(float seconds)
{
    M().m_Time->SetRecoveryTime(seconds);
}

void GameManager::SetUiSortingLayer(int32_t sortingLayerId)
{
    // The status bar's object is the game's UI root, kept across scenes.
    Ref<Array<Ref<VorlaEngine::Renderer>>> renderers =
        M().m_StatusBar->GetComponentsInChildren<VorlaEngine::Renderer>(true);
    for (int32_t i = 0; i < renderers->get_Length(); ++i)
        renderers[i]->set_sortingLayerID(sortingLayerId);
}

void GameManager::SetBaseTimeScale(float scale)
{
    M().m_Time->SetBaseScale(scale);
}

void GameManager::FreezeTime(Ref<TimeController::Callback> onComplete, float seconds)
{
    M().m_Time->Freeze(onComplete, seconds);
}

float GameManager::GetBaseTimeScale()
{
    return M().m_Time->GetBaseScale();
}

float GameManager::GetSlowMotionScale()
{
    return M().m_Time->GetSlowScale();
}

void GameManager::SetFixedStep(bool on)
{
    M().m_FixedStep = on;
}

bool GameManager::IsFixedStep()
{
    return M().m_FixedStep;
}

Ref<SaveData> GameManager::GetSaveData()
{
    return GetStatics().saveData;
}

void GameManager::SetSaveData(Ref<SaveData> saveData)
{
    GetStatics().saveData = saveData;
}

void GameManager::Save()
{
    M().m_FileStore->Save(GetStatics().saveData, nullptr, false);
}

void GameManager::SaveAsync()
{
    M().m_FileStore->Save(GetStatics().saveData, nullptr, true);
}

void GameManager::LoadSaveData()
{
    M().m_FileStore->Load(GetStatics().saveData, GetStatics().SaveLoadedHandler, false);
}

void GameManager::LoadSaveDataAsync()
{
    M().m_FileStore->Load(GetStatics().saveData, GetStatics().SaveLoadedHandler, true);
}

void GameManager::SaveBytes(Ref<Array<uint8_t>> data, Ref<System::String> path, bool background)
{
    M().m_FileStore->SaveBytes(data, path, true, nullptr, background);
}

void GameManager::LoadBytes(Ref<System::String> path, Ref<FileStore::Callback> callback, bool background)
{
    M().m_FileStore->LoadBytes(path, callback, background);
}

void GameManager::DeleteFile(Ref<System::String> path)
{
    M();
    FileStore::Delete(path);
}

bool GameManager::IsFileStoreBusy()
{
    return M().m_FileStore->IsBusy();
}

bool GameManager::LoadCueSheet(int32_t slot)
{
    GameManager& manager = M();
    Ref<Array<Ref<System::String>>> files = GameConfig::GetCueSheet(slot);
    return manager.m_Sound->LoadCueSheet(slot, files[0], files[1]);
}

bool GameManager::ReleaseCueSheet(int32_t slot)
{
    return M().m_Sound->ReleaseCueSheet(slot);
}

bool GameManager::IsCueSheetLoaded(int32_t slot)
{
    return M().m_Sound->IsCueSheetLoaded(slot);
}

bool GameManager::PlaySound(int32_t slot, int32_t cueId)
{
    return M().m_Sound->Play(slot, cueId);
}

bool GameManager::PlaySoundOnChannel(int32_t slot, int32_t cueId, int32_t channel)
{
    return M().m_Sound->PlayOnChannel(slot, cueId, channel);
}

bool GameManager::PlayBgm(int32_t slot, int32_t cueId)
{
    return M().m_Sound->PlayBgm(slot, cueId);
}

bool GameManager::PlayVoice(int32_t slot, int32_t cueId, int32_t channel)
{
    return M().m_Sound->PlayVoice(slot, channel, cueId);
}

bool GameManager::StopSe(int32_t channel)
{
    return M().m_Sound->StopSe(channel);
}

bool GameManager::StopVoice(int32_t channel)
{
    return M().m_Sound->StopVoice(channel);
}

bool GameManager::FadeOutVoice(float seconds)
{
    return M().m_Sound->FadeOutVoice(seconds);
}

bool GameManager::FadeOutBgm(float seconds)
{
    return M().m_Sound->FadeOutBgm(seconds);
}

bool GameManager::IsSePlaying(int32_t channel)
{
    return M().m_Sound->IsSePlaying(channel);
}

bool GameManager::IsVoicePlaying(int32_t channel)
{
    return M().m_Sound->IsVoicePlaying(channel);
}

bool GameManager::IsBgmPlaying()
{
    return M().m_Sound->IsBgmPlaying();
}

void GameManager::ApplySoundSettings()
{
    GameManager& manager = M();
    Ref<SaveData> save = GetStatics().saveData;
    save->settingsChanged = true;
    manager.m_Sound->SetBgmVolume(save->musicOn ? save->musicVolume : 0.0f);
    manager.m_Sound->SetVoiceVolume(save->voiceOn ? save->voiceVolume : 0.0f);
    manager.m_Sound->SetSeVolume(save->seOn ? save->seVolume : 0.0f);
}

int32_t GameManager::GetTouchFlags()
{
    return M().m_TouchFlags;
}

bool GameManager::IsTouching()
{
    return (M().m_TouchFlags & kTouchDown) != 0;
}

bool GameManager::IsTouchBegan()
{
    return (M().m_TouchFlags & kTouchBegan) != 0;
}

bool GameManager::IsTouchReleased()
{
    return (M().m_TouchFlags & kTouchReleased) != 0;
}

bool GameManager::TryGetTouchPosition(VorlaEngine::Vector3& position)
{
    GameManager& manager = M();
    if (manager.m_TouchFlags & kTouchDown) {
        position = manager.m_TouchPosition;
        return true;
    }
    position = GameConfig::GetStatics().vectorZero;
    return false;
}

bool GameManager::IsTouchWithin(float x, float y, float radius)
{
    GameManager& manager = M();
    return (manager.m_TouchFlags & kTouchDown) &&
           MathUtil::DistanceXY(manager.m_TouchPosition, VorlaEngine::Vector3(x, y, 0.0f)) <= radius;
}

bool GameManager::IsTouchInRect(VorlaEngine::Rect rect, bool allowInverse)
{
    GameManager& manager = M();
    return (manager.m_TouchFlags & kTouchDown) && rect.Contains(manager.m_TouchPosition, allowInverse);
}

Ref<VorlaEngine::Font> GameManager::GetJapaneseFont()
{
    return GetStatics().japaneseFont;
}

void GameManager::SetJapaneseFont(Ref<VorlaEngine::Font> font)
{
    GetStatics().japaneseFont = font;
}

Ref<VorlaEngine::Font> GameManager::GetNonJapaneseFont()
{
    return GetStatics().nonJapaneseFont;
}

void GameManager::SetNonJapaneseFont(Ref<VorlaEngine::Font> font)
{
    GetStatics().nonJapaneseFont = font;
}

void GameManager::SetResolutionHeight(int32_t height)
{
    const int32_t screenHeight = VorlaEngine::Screen::get_height();
    if (height >= screenHeight)
        return;
    const int32_t width = static_cast<int32_t>(static_cast<float>(VorlaEngine::Screen::get_width()) /
                                               static_cast<float>(screenHeight) * static_cast<float>(height));
    VorlaEngine::Screen::SetResolution(width, height, true, 60);
    DeviceInfo::SetScreenSize(width, height);
}

} // namespace Game
