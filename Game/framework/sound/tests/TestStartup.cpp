// The engine and a managed domain as the player starts them; the audio kit mixes into its
// null sink, read by the tests. The level the project component loads with needs the
// managers and message tables the player has.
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
    return StartManagedTestDomainForTests("vorla-game-sound-tests", options);
}
} // namespace

VORLA_TEST_PROGRAM({.startup = TestStartup::kEngine,
                    .finishMessages = true,
                    .afterStart = &StartDomain,
                    .beforeCleanup = &RemoveManagedTestDomainFolder});
