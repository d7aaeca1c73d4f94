// The engine and a managed domain as the player starts them, for the dialogue and the sprite
// presentation components: scene objects with real sprite renderers, dialogue scripts stored
// as assets, the audio kit mixing into its null sink, and sprite texts drawn on the OpenGL ES
// device under Mesa.
#include "Game/InGame/dialogue/DialogueScript.h"
#include "Platform/cueaudio/CueAudio.h"
#include "Runtime/scripting/ScriptingManager.h"
#include "Runtime/scripting/managed/ManagedRuntime.h"
#include "Runtime/testing/ManagedTestDomain.h"
#include "Runtime/testing/TestProgram.h"

namespace {
int StartDomain(int, char**)
{
    CueAudio_SetDefaultOutput(CueAudioOutput::kNull);
    ManagedTestDomainOptions options;
    options.delayedCallManager = true;
    options.tagManager = true;
    const int result = StartManagedTestDomainForTests("vorla-game-dialogue-tests", options);
    if (result >= 0)
        return result;
    // The game's assembly is one of the player's script assemblies, so a dialogue script's
    // sections and lines are stored fields.
    ScriptAssemblyManager& manager = GetManagedTestDomainManager();
    ScriptingClassPtr script = Game::InGame::DialogueScript::StaticClass();
    if (manager.GetAssemblyIndex(ManagedClassGetImage(script)) == -1)
        manager.m_AssemblyNames.push_back(EngineString(ManagedClassGetAssemblyName(script)));
    return -1;
}
} // namespace

VORLA_TEST_PROGRAM({.startup = TestStartup::kEngine,
                    .finishMessages = true,
                    .afterStart = &StartDomain,
                    .beforeCleanup = &RemoveManagedTestDomainFolder});
