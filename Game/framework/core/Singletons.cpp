// The generic definitions of the singleton bases (their instances' records are made on
// first use).
#include "Game/framework/core/Singleton.h"
#include "Game/framework/core/SingletonBehaviour.h"

TARNIC_DEFINE_GENERIC_DEFINITION(Game::SingletonBehaviourDefinition::StaticClass, "Game", "SingletonBehaviour`1",
                                 &VorlaEngine::ScriptBehaviour::StaticClass, kTarnicRegisterClass)
TARNIC_DEFINE_GENERIC_DEFINITION(Game::SingletonDefinition::StaticClass, "Game", "Singleton`1",
                                 &TarnicObject::StaticClass, kTarnicRegisterClass)
