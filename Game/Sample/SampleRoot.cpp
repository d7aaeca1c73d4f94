#include "Game/Sample/SampleRoot.h"

#include "Game/app/GameManager.h"
#include "Game/framework/core/GameConfig.h"
#include "Platform/tarnic/TarnicRegistration.h"

namespace Game::Sample {

Ref<System::Collections::IEnumerator> SampleRoot::Enter()
{
    return Reveal();
}

TarnicCoroutine SampleRoot::Reveal()
{
    const VorlaEngine::Color black = GameConfig::GetStatics().colorBlack;
    GameManager::ChangeStateB(0, kRevealSeconds, black.r, black.g, black.b, black.a);
    co_return;
}

void SampleRoot::Update(float, float) {}

void SampleRoot::LateUpdate(float, float) {}

void SampleRoot::Leave() {}

} // namespace Game::Sample

TARNIC_DEFINE_CLASS(Game::Sample::SampleRoot, "Game.Sample", "SampleRoot", [](TarnicClassBuilder& b) {
    TARNIC_IMPLEMENTS(b, Game::Sample::SampleRoot, Game::ISceneRoot);
})
