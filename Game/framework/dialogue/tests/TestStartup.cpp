// The engine and a managed domain as the player starts them, for the dialogue and the sprite
// presentation components: scene objects with real sprite renderers, the audio kit mixing
// into its null sink, and sprite texts drawn on the OpenGL ES device under Mesa.
#include "Platform/cueaudio/CueAudio.h"
#include "Runtime/testing/ManagedTestDomain.h"
#include "Runtime/testing/TestProgram.h"

namespace {
int StartDomain(int, char**)
{
    CueAudio_SetDefaultOutput(CueAudioOutput::kNull);
    ManagedTestDomainOptions options;
    options.delayedCallManager = true;
    options.tagManager = true;
    return StartManagedTestDomainForTests("vorla-game-dialogue-tests", options);
}
} // namespace

VORLA_TEST_PROGRAM({.startup = TestStartup::kEngine,
                    .finishMessages = true,
                    .afterStart = &StartDomain,
                    .beforeCleanup = &RemoveManagedTestDomainFolder});
