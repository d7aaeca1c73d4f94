#include "Game/ui/menu/pages/InfoPage.h"

#include "Game/app/GameManager.h"
#include "Game/ui/menu/MenuController.h"
#include "Game/ui/menu/pages/PageWidgets.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/reflection/TarnicMethodInfo.h"
#include "Scripting/VorlaEngine/ui/Canvas.h"

namespace Game::UI {

using namespace Pages;

void InfoPage::Init(Ref<IMenuOwner> owner)
{
    menu = dynamic_cast<MenuController*>(owner.Get());
    pageCanvas = GetComponent<VorlaEngine::Canvas>();
}

void InfoPage::Open(bool immediate)
{
    pageCanvas->set_enabled(true);
    ShowCommandBox(menu.Get(), kReturnCommand, immediate);
}

void InfoPage::Close(bool immediate)
{
    pageCanvas->set_enabled(false);
    CloseCommandBoxes(menu.Get(), immediate);
}

bool InfoPage::Update(float)
{
    return pageCanvas->get_enabled();
}

void InfoPage::OnButton(int32_t index)
{
    if (index != 0)
        return;
    menu->SwitchPage(kExtrasPage, false);
    GameManager::PlaySound(kEffectSheet, kRefuseCue);
}

} // namespace Game::UI

using Game::UI::IMenuPage;
using Game::UI::InfoPage;

TARNIC_DEFINE_CLASS(Game::UI::InfoPage, "Game.UI", "InfoPage", [](TarnicClassBuilder& b) {
    TARNIC_IMPLEMENTS(b, InfoPage, IMenuPage);
    b.Field("pageCanvas", &InfoPage::pageCanvas, kTarnicFieldPrivate);
    b.Field("menu", &InfoPage::menu, kTarnicFieldPrivate);
    TarnicAddConstructor<InfoPage>(b);
})
