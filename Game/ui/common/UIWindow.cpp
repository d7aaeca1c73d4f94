#include "Game/ui/common/UIWindow.h"

#include "Platform/tarnic/TarnicRegistration.h"
#include "Scripting/VorlaEngine/objects/GameObject.h"

namespace Game::UI {

void UIWindow::Open(Ref<UIWindow> window, Ref<System::Object> listener)
{
    if (!window)
        return;
    window->m_Listener = listener;
    window->m_Open = true;
    window->get_gameObject()->SetActive(true);
}

void UIWindow::Close(Ref<UIWindow> window)
{
    if (!window)
        return;
    window->m_Listener = nullptr;
    window->m_Open = false;
    window->get_gameObject()->SetActive(false);
}

bool UIWindow::Update(Ref<UIWindow>, float)
{
    return false;
}

} // namespace Game::UI

TARNIC_DEFINE_CLASS(Game::UI::UIWindow, "Game.UI", "UIWindow", [](TarnicClassBuilder& b) {
    b.Field("listener", &Game::UI::UIWindow::m_Listener, kTarnicFieldPrivate);
    b.Field("open", &Game::UI::UIWindow::m_Open, kTarnicFieldPrivate);
})
