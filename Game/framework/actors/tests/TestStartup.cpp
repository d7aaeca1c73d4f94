// The engine and a managed domain as the player starts them, for actors instantiated from
// prefabs of a stored pool definition and ticked in the player loop.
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
    const int result = StartManagedTestDomainForTests("vorla-game-actors-tests", options);
    if (result >= 0)
        return result;
    // The game's assembly is one of the player's script assemblies, so the definitions'
    // entries (a nested class of it) are stored fields.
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
