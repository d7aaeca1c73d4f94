// The engine and a managed domain as the player starts them, for the game's camera effects
// drawing on the OpenGL ES device under Mesa.
#include "Game/framework/effects/ImageEffect.h"
#include "Runtime/scripting/ScriptingManager.h"
#include "Runtime/scripting/managed/ManagedRuntime.h"
#include "Runtime/testing/ManagedTestDomain.h"
#include "Runtime/testing/TestProgram.h"

namespace {
int StartDomain(int, char**)
{
    ManagedTestDomainOptions options;
    options.delayedCallManager = true;
    options.tagManager = true;
    const int result = StartManagedTestDomainForTests("vorla-game-effects-tests", options);
    if (result >= 0)
        return result;
    // The game's assembly is one of the player's script assemblies.
    ScriptAssemblyManager& manager = GetManagedTestDomainManager();
    ScriptingClassPtr effect = Game::ImageEffect::StaticClass();
    if (manager.GetAssemblyIndex(ManagedClassGetImage(effect)) == -1)
        manager.m_AssemblyNames.push_back(EngineString(ManagedClassGetAssemblyName(effect)));
    return -1;
}
} // namespace

VORLA_TEST_PROGRAM({.startup = TestStartup::kEngine,
                    .finishMessages = true,
                    .afterStart = &StartDomain,
                    .beforeCleanup = &RemoveManagedTestDomainFolder});
