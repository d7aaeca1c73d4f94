#include "Game/InGame/panels/ResultShareButton.h"

#include "Game/InGame/panels/TouchButtons.h"
#include "Game/InGame/system/InGameSystem.h"
#include "Game/InGame/system/ScoreCounter.h"
#include "Game/app/GameManager.h"
#include "Game/framework/core/GameConfig.h"
#include "Game/framework/save/SaveData.h"
#include "Platform/tarnic/TarnicBox.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/reflection/TarnicMethodInfo.h"
#include "Scripting/VorlaEngine/debug/Debug.h"
#include "Scripting/VorlaEngine/objects/Transform.h"

namespace Game::InGame {

ResultShareButton::ResultShareButton() : m_Size(1, 1), m_Id(0) {}

void ResultShareButton::Init(int32_t id)
{
    m_CachedTransform = get_transform();
    m_Id = id;
}

VorlaEngine::Rect ResultShareButton::GetRect()
{
    return CentredTouchRect(m_CachedTransform, m_Size);
}

VorlaEngine::Color ResultShareButton::GetColor()
{
    return GameConfig::GetStatics().colorWhite;
}

Ref<System::String> ResultShareButton::MakeShareText()
{
    const GameConfig::Statics& config = GameConfig::GetStatics();
    const bool japanese = GameManager::GetStatics().SystemLanguage == GameManager::kLanguageJapanese;
    Ref<Array<Ref<System::String>>> formats = japanese ? config.shareFormatsJapanese : config.shareFormatsOther;
    Ref<Array<Ref<System::String>>> modes = japanese ? config.shareModesJapanese : config.resultModes;
    Ref<SaveData> save = GameManager::GetSaveData();
    const int32_t mode = save->playMode[0];
    if (mode < 0 || mode >= modes->get_Length()) {
        VorlaEngine::Debug::LogError(
            System::String::Format(tarnic_string_new("ResultShareButton: play mode {0} has no name; nothing is shared"),
                                   Ref<System::Object>(TarnicBox(mode))));
        return nullptr;
    }
    Ref<Array<Ref<System::Object>>> args = Array<Ref<System::Object>>::New(4);
    args[0] = Ref<System::Object>(TarnicBox(save->stage));
    args[1] = modes[mode];
    args[2] = Ref<System::Object>(TarnicBox(InGameSystem::GetStatics().score->get_Score()));
    args[3] = tarnic_string_new(kClosingText);
    return System::String::Format(formats[0], args);
}

void ResultShareButton::OnClick()
{
    InGameSystem::GetStatics().score->SaveResult(true);
    if (Ref<System::String> text = MakeShareText())
        StartCoroutine(GameManager::ShareScreenshot(text));
}

} // namespace Game::InGame

using Game::InGame::ResultShareButton;

TARNIC_DEFINE_CLASS(Game::InGame::ResultShareButton, "Game.InGame", "ResultShareButton", [](TarnicClassBuilder& b) {
    TARNIC_IMPLEMENTS(b, ResultShareButton, Game::UI::ITouchButton);
    b.Field("size", &ResultShareButton::m_Size);
    b.Field("transform", &ResultShareButton::m_CachedTransform, kTarnicFieldPrivate);
    b.Field("id", &ResultShareButton::m_Id, kTarnicFieldPrivate);
    TarnicAddConstructor<ResultShareButton>(b);
    TARNIC_METHOD(b, ResultShareButton, Init);
    TARNIC_METHOD(b, ResultShareButton, get_Id);
    TARNIC_METHOD(b, ResultShareButton, set_Id);
    TARNIC_METHOD(b, ResultShareButton, GetRect);
    TARNIC_METHOD(b, ResultShareButton, OnClick);
    TARNIC_VIRTUAL_METHOD(b, ResultShareButton, get_Index);
    TARNIC_VIRTUAL_METHOD(b, ResultShareButton, set_Index);
    TARNIC_VIRTUAL_METHOD(b, ResultShareButton, GetTouchRect);
    TARNIC_VIRTUAL_METHOD(b, ResultShareButton, GetIntValue);
    TARNIC_VIRTUAL_METHOD(b, ResultShareButton, SetIntValue);
    TARNIC_VIRTUAL_METHOD(b, ResultShareButton, GetValue);
    TARNIC_VIRTUAL_METHOD(b, ResultShareButton, SetValue);
    TARNIC_VIRTUAL_METHOD(b, ResultShareButton, GetColor);
    TARNIC_VIRTUAL_METHOD(b, ResultShareButton, SetColor);
    TARNIC_VIRTUAL_METHOD(b, ResultShareButton, IgnoresDragOut);
    TARNIC_VIRTUAL_METHOD(b, ResultShareButton, SetIndex);
    TARNIC_VIRTUAL_METHOD(b, ResultShareButton, Hold);
    TARNIC_VIRTUAL_METHOD(b, ResultShareButton, Press);
    TARNIC_VIRTUAL_METHOD(b, ResultShareButton, Release);
    TARNIC_VIRTUAL_METHOD(b, ResultShareButton, Click);
})
