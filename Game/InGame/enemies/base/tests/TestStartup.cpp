// The engine and a managed domain as the player starts them, for the shooters: fixture
// projectiles taken from a stored pool definition, enemy behaviours and the player's gun
// driven in the player loop.
#include "Game/framework/data/DataAsset.h"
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
    const int result = StartManagedTestDomainForTests("vorla-game-enemies-base-tests", options);
    if (result >= 0)
        return result;
    // The game's assembly is one of the player's script assemblies, so the definition's
    // entries are stored fields.
    ScriptAssemblyManager& manager = GetManagedTestDomainManager();
    ScriptingClassPtr entry = Game::DataAsset::Entry::StaticClass();
    if (manager.GetAssemblyIndex(ManagedClassGetImage(entry)) == -1)
        manager.m_AssemblyNames.push_back(EngineString(ManagedClassGetAssemblyName(entry)));
    return -1;
}
} // namespace

VORLA_TEST_PROGRAM({.startup = TestStartup::kEngine,
                    .finishMessages = true,
                    .afterStart = &StartDomain,
                    .beforeCleanup = &RemoveManagedTestDomainFolder});
