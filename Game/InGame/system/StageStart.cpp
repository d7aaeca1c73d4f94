#include "Game/InGame/system/StageStart.h"

#include "Game/app/GameManager.h"
#include "Game/framework/save/SaveData.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/reflection/TarnicMethodInfo.h"
#include "Scripting/VorlaEngine/input/Input.h"

namespace Game::InGame {

Ref<System::Collections::IEnumerator> StageStart::Enter()
{
    return Start();
}

TarnicCoroutine StageStart::Start()
{
    // A new record with the defaults, under the same file path as the one it replaces.
    Ref<SaveData> save = TarnicNew<SaveData>();
    save->GetFilePath();
    save->Reset();
    save->stage = m_Stage;
    GameManager::SetSaveData(save);
    // The boot leaves one touch; the menu allows more when it hands over to the game (a
    // second finger bombs), and so does this stand-in for it.
    VorlaEngine::Input::set_multiTouchEnabled(true);
    GameManager::LoadScene(kInGameScene);
    co_return;
}

void StageStart::Update(float, float) {}

void StageStart::LateUpdate(float, float) {}

void StageStart::Leave() {}

} // namespace Game::InGame

TARNIC_DEFINE_CLASS(Game::InGame::StageStart, "Game.InGame", "StageStart", [](TarnicClassBuilder& b) {
    TARNIC_IMPLEMENTS(b, Game::InGame::StageStart, Game::ISceneRoot);
    b.Field("stage", &Game::InGame::StageStart::m_Stage);
    TarnicAddConstructor<Game::InGame::StageStart>(b);
})
