#include "Game/ui/menu/pages/ExtrasPage.h"

#include "Game/app/GameManager.h"
#include "Game/ui/common/CaptionPanel.h"
#include "Game/ui/common/HeadingLabel.h"
#include "Game/ui/common/MenuItem.h"
#include "Game/ui/menu/MenuController.h"
#include "Game/ui/menu/MenuSceneRoot.h"
#include "Game/ui/menu/pages/PageWidgets.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/reflection/TarnicMethodInfo.h"
#include "Scripting/VorlaEngine/ui/Canvas.h"

namespace Game::UI {

using namespace Pages;

ExtrasPage::Statics& ExtrasPage::GetStatics()
{
    TarnicClass* klass = StaticClass();
    TarnicEnsureStatics(klass);
    return *static_cast<Statics*>(klass->m_StaticFields);
}

void ExtrasPage::StaticConstructor()
{
    Ref<Array<int32_t>> texts = Array<int32_t>::New(3);
    texts[0] = 41;
    texts[1] = 42;
    texts[2] = 43;
    static_cast<Statics*>(StaticClass()->m_StaticFields)->itemTexts = texts;
}

void ExtrasPage::Init(Ref<IMenuOwner> owner)
{
    menu = dynamic_cast<MenuController*>(owner.Get());
    pageCanvas = GetComponent<VorlaEngine::Canvas>();
    heading = GetComponentInChildren<HeadingLabel>(true);
    heading->Init();
    heading->Hide();
    captions = GetComponentsInChildren<CaptionPanel>(true);
    for (int32_t i = 0; i < captions->get_Length(); ++i) {
        captions[i]->Init();
        captions[i]->Hide();
    }
    items = GetComponentsInChildren<MenuItem>(true);
    for (int32_t k = 0; k < items->get_Length(); ++k) {
        items[k]->Init(k + 1);
        items[k]->Hide();
    }
}

void ExtrasPage::Open(bool immediate)
{
    pageCanvas->set_enabled(true);
    Ref<IMenuPage> self(static_cast<IMenuPage*>(this));
    Ref<Array<int32_t>> texts = GetStatics().itemTexts;
    if (immediate)
        heading->ShowImmediate(0);
    else
        heading->Open(0, 0);
    for (int32_t i = 0; i < captions->get_Length(); ++i) {
        if (immediate)
            captions[i]->ShowImmediate(0, 0);
        else
            captions[i]->Open(0, 0, i * kStep);
    }
    for (int32_t i = 0; i < items->get_Length(); ++i) {
        if (immediate)
            items[i]->ShowImmediate(self, 0, texts[i]);
        else
            items[i]->Open(self, 0, texts[i], i * kStep);
    }
    ShowCommandBox(menu.Get(), kReturnCommand, immediate);
}

void ExtrasPage::Close(bool immediate)
{
    if (immediate) {
        pageCanvas->set_enabled(false);
        heading->Hide();
        HideAll(captions);
        HideAll(items);
    } else {
        heading->Close(kStep);
        CloseInReverse(captions);
        CloseInReverse(items);
    }
    CloseCommandBoxes(menu.Get(), immediate);
}

bool ExtrasPage::Update(float dt)
{
    if (!pageCanvas->get_enabled())
        return false;
    bool shown = heading->Update(dt);
    shown |= UpdateAll(captions, dt);
    shown |= UpdateAll(items, dt);
    if (!shown)
        pageCanvas->set_enabled(false);
    return shown;
}

void ExtrasPage::OnButton(int32_t index)
{
    switch (index) {
    case 0:
        menu->SwitchPage(0, false);
        GameManager::PlaySound(kEffectSheet, kRefuseCue);
        return;
    case 1:
        menu->SwitchPage(kInfoPage, false);
        GameManager::PlaySound(kEffectSheet, kDecideCue);
        return;
    case 2:
        menu->SwitchPage(kResetPage, false);
        GameManager::PlaySound(kEffectSheet, kDecideCue);
        return;
    case 3: {
        GameManager::ChangeState(0, kEndingFade, 1, 1, 1, 1);
        GameManager::PlaySound(kEffectSheet, kDecideCue);
        GameManager::FadeOutBgm(kEndingFade);
        // Outside the menu scene there is no staff roll to lead to.
        Ref<MenuSceneRoot> root = dynamic_cast<MenuSceneRoot*>(GameManager::GetSceneRoot().Get());
        root->StartEnding();
        return;
    }
    default:
        return;
    }
}

} // namespace Game::UI

using Game::UI::ExtrasPage;
using Game::UI::IMenuPage;

TARNIC_DEFINE_CLASS(Game::UI::ExtrasPage, "Game.UI", "ExtrasPage", [](TarnicClassBuilder& b) {
    typedef ExtrasPage C;
    typedef C::Statics S;
    TARNIC_IMPLEMENTS(b, C, IMenuPage);
    b.Statics<S>();
    TARNIC_STATIC_FIELD(b, S, itemTexts);
    b.StaticConstructor(&C::StaticConstructor);
    b.Field("pageCanvas", &C::pageCanvas, kTarnicFieldPrivate);
    b.Field("menu", &C::menu, kTarnicFieldPrivate);
    b.Field("heading", &C::heading, kTarnicFieldPrivate);
    b.Field("captions", &C::captions, kTarnicFieldPrivate);
    b.Field("items", &C::items, kTarnicFieldPrivate);
    TarnicAddConstructor<C>(b);
})
