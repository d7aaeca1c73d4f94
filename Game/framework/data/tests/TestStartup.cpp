// The engine and a managed domain as the player starts them, with a persistent data folder
// of the program's own: the packed files the tests write lie there, where the raw sprite
// looks for them; its scenes run through the player loop on Mesa.
#include <filesystem>
#include <string>
#include <unistd.h>

#include "Game/framework/data/tests/PackedFileWriter.h"
#include "Platform/system/ApplicationFolders.h"
#include "Runtime/testing/ManagedTestDomain.h"
#include "Runtime/testing/TestProgram.h"

namespace {

std::string gFolder;

int Start(int, char**)
{
    gFolder = (std::filesystem::temp_directory_path() / ("vorla-data-tests-" + std::to_string(getpid()))).string();
    std::filesystem::create_directories(gFolder);
    SetApplicationFolder(kApplicationFolderPersistentData, gFolder.c_str());
    ManagedTestDomainOptions options;
    options.delayedCallManager = true;
    options.tagManager = true;
    return StartManagedTestDomainForTests("vorla-game-data-tests", options);
}

void Cleanup()
{
    RemoveManagedTestDomainFolder();
    std::error_code ignored;
    if (!gFolder.empty())
        std::filesystem::remove_all(gFolder, ignored);
}

} // namespace

namespace DataTests {
std::string InPersistentFolder(const std::string& name)
{
    return gFolder + "/" + name;
}
} // namespace DataTests

VORLA_TEST_PROGRAM(
    {.startup = TestStartup::kEngine, .finishMessages = true, .afterStart = &Start, .beforeCleanup = &Cleanup});
