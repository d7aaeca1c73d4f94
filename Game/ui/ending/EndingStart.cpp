#include "Game/ui/ending/EndingStart.h"

#include "Game/app/GameManager.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/reflection/TarnicMethodInfo.h"

namespace Game::UI {

Ref<System::Collections::IEnumerator> EndingStart::Enter()
{
    return Start();
}

TarnicCoroutine EndingStart::Start()
{
    GameManager::LoadScene(m_Scene);
    co_return;
}

} // namespace Game::UI

TARNIC_DEFINE_CLASS(Game::UI::EndingStart, "Game.UI", "EndingStart", [](TarnicClassBuilder& b) {
    TARNIC_IMPLEMENTS(b, Game::UI::EndingStart, Game::ISceneRoot);
    b.Field("scene", &Game::UI::EndingStart::m_Scene);
    TarnicAddConstructor<Game::UI::EndingStart>(b);
})
