// The engine and a managed domain as the player starts them; the audio kit mixes into its
// null sink, read by the tests.
#include "Platform/cueaudio/CueAudio.h"
#include "Runtime/testing/ManagedTestDomain.h"
#include "Runtime/testing/TestProgram.h"

namespace {
int StartDomain(int, char**)
{
    CueAudio_SetDefaultOutput(CueAudioOutput::kNull);
    return StartManagedTestDomainForTests("vorla-game-sound-tests");
}
} // namespace

VORLA_TEST_PROGRAM({.startup = TestStartup::kEngine,
                    .afterStart = &StartDomain,
                    .beforeCleanup = &RemoveManagedTestDomainFolder});
