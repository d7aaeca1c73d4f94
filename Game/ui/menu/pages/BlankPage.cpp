#include "Game/ui/menu/pages/BlankPage.h"

#include "Game/app/GameManager.h"
#include "Game/ui/menu/pages/PageWidgets.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/reflection/TarnicMethodInfo.h"
#include "Scripting/VorlaEngine/ui/Canvas.h"

namespace Game::UI {

using namespace Pages;

void BlankPage::Init(Ref<IMenuOwner> owner)
{
    menu = owner;
    pageCanvas = GetComponent<VorlaEngine::Canvas>();
    pageCanvas->set_enabled(false);
}

void BlankPage::Open(bool immediate)
{
    pageCanvas->set_enabled(true);
    ShowCommandBox(menu.Get(), kTopCommand, immediate);
}

void BlankPage::Close(bool immediate)
{
    pageCanvas->set_enabled(false);
    CloseCommandBoxes(menu.Get(), immediate);
}

bool BlankPage::Update(float)
{
    return pageCanvas->get_enabled();
}

void BlankPage::OnButton(int32_t index)
{
    if (index == 0 && menu->Back())
        GameManager::PlaySound(kEffectSheet, kRefuseCue);
}

} // namespace Game::UI

using Game::UI::BlankPage;
using Game::UI::IMenuPage;

TARNIC_DEFINE_CLASS(Game::UI::BlankPage, "Game.UI", "BlankPage", [](TarnicClassBuilder& b) {
    TARNIC_IMPLEMENTS(b, BlankPage, IMenuPage);
    b.Field("pageCanvas", &BlankPage::pageCanvas, kTarnicFieldPrivate);
    b.Field("menu", &BlankPage::menu, kTarnicFieldPrivate);
    TarnicAddConstructor<BlankPage>(b);
})
