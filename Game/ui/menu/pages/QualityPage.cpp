#include "Game/ui/menu/pages/QualityPage.h"

#include "Game/app/GameManager.h"
#include "Game/framework/save/SaveData.h"
#include "Game/ui/common/CaptionPanel.h"
#include "Game/ui/common/HeadingLabel.h"
#include "Game/ui/common/MenuSlider.h"
#include "Game/ui/menu/MenuController.h"
#include "Game/ui/menu/pages/PageWidgets.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/reflection/TarnicMethodInfo.h"
#include "Scripting/VorlaEngine/iOS/iOSServices.h"
#include "Scripting/VorlaEngine/ui/Canvas.h"

namespace Game::UI {

using namespace Pages;

void QualityPage::Init(Ref<IMenuOwner> owner)
{
    menu = dynamic_cast<MenuController*>(owner.Get());
    pageCanvas = GetComponent<VorlaEngine::Canvas>();
    heading = GetComponentInChildren<HeadingLabel>(true);
    heading->Init();
    heading->Hide();
    caption = GetComponentInChildren<CaptionPanel>(true);
    caption->Init();
    caption->Hide();
    slider = GetComponentInChildren<MenuSlider>(true);
    slider->Init(0, Ref<IScenePart>(dynamic_cast<IScenePart*>(owner.Get())));
    slider->Hide();
    if (VorlaEngine::iOS::Device::get_generation() <= kOldestFullDevice)
        slider->SetMaxValue(kOldDeviceMaximum);
}

void QualityPage::Open(bool immediate)
{
    pageCanvas->set_enabled(true);
    Ref<IMenuPage> self(static_cast<IMenuPage*>(this));
    if (immediate) {
        heading->ShowImmediate(0);
        caption->ShowImmediate(0, 0);
        slider->ShowImmediate(self, kSliderText);
    } else {
        heading->Open(0, 0);
        caption->Open(0, 0, 0);
        slider->Open(self, kSliderText, 0);
    }
    ShowCommandBox(menu.Get(), kResetCommand, immediate);
    ShowCommandBox(menu.Get(), kBackCommand, immediate);
    slider->SetValue(static_cast<float>(GameManager::GetSaveData()->qualityLevel));
}

void QualityPage::Close(bool immediate)
{
    if (immediate) {
        pageCanvas->set_enabled(false);
        heading->Hide();
        caption->Hide();
        slider->Hide();
    } else {
        heading->Close(kStep);
        caption->Close(0);
        slider->Close(0);
    }
    CloseCommandBoxes(menu.Get(), immediate);
}

bool QualityPage::Update(float dt)
{
    if (!pageCanvas->get_enabled())
        return false;
    bool shown = heading->Update(dt);
    shown |= caption->Update(dt);
    shown |= slider->Update(dt);
    if (!shown)
        pageCanvas->set_enabled(false);
    return shown;
}

bool QualityPage::IsBusy()
{
    return slider->IsAnimating();
}

void QualityPage::OnButton(int32_t index)
{
    if (index == 0) {
        GameManager::GetSaveData()->ResetOptionsD();
        slider->SetValue(1);
        GameManager::PlaySound(kEffectSheet, kDecideCue);
    } else if (index == 1) {
        menu->SwitchPage(0, false);
        GameManager::PlaySound(kEffectSheet, kRefuseCue);
    }
}

void QualityPage::OnSlider(int32_t, float value)
{
    GameManager::GetSaveData()->qualityLevel = static_cast<int32_t>(value);
    GameManager::PlaySound(kEffectSheet, kDecideCue);
}

} // namespace Game::UI

using Game::UI::IMenuPage;
using Game::UI::QualityPage;

TARNIC_DEFINE_CLASS(Game::UI::QualityPage, "Game.UI", "QualityPage", [](TarnicClassBuilder& b) {
    TARNIC_IMPLEMENTS(b, QualityPage, IMenuPage);
    b.Field("pageCanvas", &QualityPage::pageCanvas, kTarnicFieldPrivate);
    b.Field("menu", &QualityPage::menu, kTarnicFieldPrivate);
    b.Field("heading", &QualityPage::heading, kTarnicFieldPrivate);
    b.Field("caption", &QualityPage::caption, kTarnicFieldPrivate);
    b.Field("slider", &QualityPage::slider, kTarnicFieldPrivate);
    TarnicAddConstructor<QualityPage>(b);
})
