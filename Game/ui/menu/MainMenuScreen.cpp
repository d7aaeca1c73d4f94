#include "Game/ui/menu/MainMenuScreen.h"

#include "Game/app/GameManager.h"
#include "Game/framework/core/GameConfig.h"
#include "Game/framework/save/SaveData.h"
#include "Game/ui/common/IBlinkGroup.h"
#include "Game/ui/common/IPanelDecoration.h"
#include "Game/ui/common/MenuFrame.h"
#include "Game/ui/common/MessageTicker.h"
#include "Game/ui/menu/MenuSceneRoot.h"
#include "Game/ui/menu/ModeSelectPanel.h"
#include "Game/ui/menu/StageTile.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/reflection/TarnicMethodInfo.h"
#include "Scripting/VorlaEngine/objects/Component.h"

namespace Game::UI {

MainMenuScreen::MainMenuScreen() : opened(false) {}

void MainMenuScreen::Init()
{
    Ref<Game::ISceneRoot> root = GameManager::GetSceneRoot();
    sceneRoot = dynamic_cast<MenuSceneRoot*>(root.Get());
    modePanel = GetComponentInChildren<ModeSelectPanel>(true);
    modePanel->Init();
    tiles = GetComponentsInChildren<StageTile>(true);
    for (int32_t i = 0; i < tiles->get_Length(); ++i)
        tiles[i]->Init();
    markers = GetComponentsInChildren<StageMarker>(true);
    for (int32_t i = 0; i < markers->get_Length(); ++i)
        markers[i]->Init();
    opened = true;
    frame = GetComponentInChildren<MenuFrame>(true);
    frame->Init();
    frame->Reveal(true);
    ticker = GetComponentInChildren<MessageTicker>(true);
    ticker->Init(GameConfig::GetTexts()[kTickerText]);
    shaders = decorRoot->GetComponentsInChildren<IPanelDecoration>(true);
    for (int32_t k = 0; k < shaders->get_Length(); ++k)
        shaders[k]->Init(k * kQuarterTurn, 0, kShaderAlpha - kShaderAlphaStep * k);
    blink = decorRoot->GetComponentInChildren<IBlinkGroup>(false);
    if (blink)
        blink->Init();
}

void MainMenuScreen::Update(float dt)
{
    modePanel->Update(dt);
    for (int32_t i = 0; i < tiles->get_Length(); ++i)
        tiles[i]->Update(dt);
    for (int32_t i = 0; i < markers->get_Length(); ++i)
        markers[i]->Update(dt);
    frame->Update(dt);
    ticker->Update(dt);
    for (int32_t k = 0; k < shaders->get_Length(); ++k)
        shaders[k]->Scroll(dt);
    if (blink)
        blink->Update(dt);
}

void MainMenuScreen::Open(int32_t, bool immediate)
{
    if (opened)
        return;
    opened = true;
    frame->Reveal(immediate);
    ticker->ResetPosition();
    modePanel->Refresh();
    for (int32_t i = 0; i < tiles->get_Length(); ++i)
        tiles[i]->Refresh();
}

void MainMenuScreen::Close(bool)
{
    opened = false;
    frame->Cover(true);
}

bool MainMenuScreen::IsStartBlocked()
{
    return sceneRoot && sceneRoot->IsStartBlocked();
}

void MainMenuScreen::OnTileSelected(Ref<StageTile> tile)
{
    // A locked stage cannot be chosen, so it can never be started.
    if (IsStartBlocked() || !tile->IsUnlocked())
        return;
    Ref<SaveData> save = GameManager::GetSaveData();
    const int32_t stage = tile->GetStage();
    if (save->stage != stage) {
        GameManager::PlaySound(kEffectSheet, kSelectCue);
        save->stage = stage;
    }
    for (int32_t i = 0; i < tiles->get_Length(); ++i)
        tiles[i]->Select(stage, false);
    for (int32_t i = 0; i < markers->get_Length(); ++i)
        markers[i]->Select(stage, false);
}

void MainMenuScreen::OnStart()
{
    if (sceneRoot && !sceneRoot->IsStartBlocked())
        sceneRoot->StartGame();
}

} // namespace Game::UI

using Game::UI::IScenePart;
using Game::UI::MainMenuScreen;

TARNIC_DEFINE_CLASS(Game::UI::MainMenuScreen, "Game.UI", "MainMenuScreen", [](TarnicClassBuilder& b) {
    typedef MainMenuScreen C;
    TARNIC_IMPLEMENTS(b, C, IScenePart);
    b.Field("decorRoot", &C::decorRoot);
    b.Field("blink", &C::blink, kTarnicFieldPrivate);
    b.Field("sceneRoot", &C::sceneRoot, kTarnicFieldPrivate);
    b.Field("tiles", &C::tiles, kTarnicFieldPrivate);
    b.Field("markers", &C::markers, kTarnicFieldPrivate);
    b.Field("modePanel", &C::modePanel, kTarnicFieldPrivate);
    b.Field("frame", &C::frame, kTarnicFieldPrivate);
    b.Field("ticker", &C::ticker, kTarnicFieldPrivate);
    b.Field("shaders", &C::shaders, kTarnicFieldPrivate);
    b.Field("opened", &C::opened, kTarnicFieldPrivate);
    TarnicAddConstructor<C>(b);
    TARNIC_METHOD(b, C, IsOpened);
    TARNIC_METHOD(b, C, OnTileSelected);
    TARNIC_METHOD(b, C, OnStart);
})
