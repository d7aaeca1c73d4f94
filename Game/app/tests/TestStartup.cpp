// The engine and a managed domain as the player starts them: the audio kit mixing into its
// null sink, the tag manager for the scene roots' tag and the persistent data folder in a
// temporary folder of this program, for the root manager's save files.
#include <filesystem>
#include <string>
#include <system_error>
#include <unistd.h>

#include "Game/app/tests/BootTestSupport.h"
#include "Platform/cueaudio/CueAudio.h"
#include "Platform/system/ApplicationFolders.h"
#include "Runtime/testing/ManagedTestDomain.h"
#include "Runtime/testing/TestProgram.h"

namespace {

std::string gFolder;

int Start(int, char**)
{
    gFolder = (std::filesystem::temp_directory_path() / ("vorla-boot-tests-" + std::to_string(getpid()))).string();
    std::filesystem::create_directories(gFolder);
    SetApplicationFolder(kApplicationFolderPersistentData, gFolder.c_str());
    CueAudio_SetDefaultOutput(CueAudioOutput::kNull);
    ManagedTestDomainOptions options;
    options.delayedCallManager = true;
    options.tagManager = true;
    return StartManagedTestDomainForTests("vorla-game-boot-tests", options);
}

void Cleanup()
{
    RemoveManagedTestDomainFolder();
    std::error_code ignored;
    if (!gFolder.empty())
        std::filesystem::remove_all(gFolder, ignored);
}

} // namespace

const std::string& BootTestPersistentFolder()
{
    return gFolder;
}

VORLA_TEST_PROGRAM(
    {.startup = TestStartup::kEngine, .finishMessages = true, .afterStart = &Start, .beforeCleanup = &Cleanup});
