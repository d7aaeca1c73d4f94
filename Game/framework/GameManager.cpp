#include "Game/framework/GameManager.h"

#include "Platform/tarnic/TarnicRegistration.h"

namespace Game {

GameManager::Statics& GameManager::GetStatics()
{
    TarnicClass* klass = StaticClass();
    TarnicEnsureStatics(klass);
    return *static_cast<Statics*>(klass->m_StaticFields);
}

void GameManager::StaticConstructor()
{
    static_cast<Statics*>(StaticClass()->m_StaticFields)->SystemLanguage = kLanguageUnread;
}

} // namespace Game

TARNIC_DEFINE_CLASS(Game::GameManager, "Game", "GameManager", [](TarnicClassBuilder& b) {
    b.Statics<Game::GameManager::Statics>();
    TARNIC_STATIC_FIELD(b, Game::GameManager::Statics, SystemLanguage);
    b.StaticConstructor(&Game::GameManager::StaticConstructor);
})
