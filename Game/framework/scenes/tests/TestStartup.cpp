// The engine and a managed domain as the player starts them, with the tag manager for the
// scene roots' tag and the persistent data folder in a temporary folder of this program,
// for the scene loader over scenes loaded by build index and the device services (the
// screenshot share captured on the OpenGL ES device under Mesa).
#include <filesystem>
#include <string>
#include <system_error>
#include <unistd.h>

#include "Game/framework/scenes/tests/SceneTestSupport.h"
#include "Platform/system/ApplicationFolders.h"
#include "Runtime/testing/ManagedTestDomain.h"
#include "Runtime/testing/TestProgram.h"

namespace {

std::string gFolder;

int Start(int, char**)
{
    // Set before anything reads the documents folder, which the capture keeps once read.
    gFolder = (std::filesystem::temp_directory_path() / ("vorla-scenes-tests-" + std::to_string(getpid()))).string();
    std::filesystem::create_directories(gFolder);
    SetApplicationFolder(kApplicationFolderPersistentData, gFolder.c_str());
    ManagedTestDomainOptions options;
    options.delayedCallManager = true;
    options.tagManager = true;
    return StartManagedTestDomainForTests("vorla-game-scenes-tests", options);
}

void Cleanup()
{
    RemoveManagedTestDomainFolder();
    std::error_code ignored;
    if (!gFolder.empty())
        std::filesystem::remove_all(gFolder, ignored);
}

} // namespace

const std::string& ScenesTestPersistentFolder()
{
    return gFolder;
}

VORLA_TEST_PROGRAM(
    {.startup = TestStartup::kEngine, .finishMessages = true, .afterStart = &Start, .beforeCleanup = &Cleanup});
