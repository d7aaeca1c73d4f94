#include "Game/testing/GameTestDomain.h"

#include <unistd.h>

#include <filesystem>
#include <system_error>

#include "Game/framework/data/DataAsset.h"
#include "Platform/cueaudio/CueAudio.h"
#include "Platform/system/ApplicationFolders.h"
#include "Runtime/scripting/ScriptingManager.h"
#include "Runtime/scripting/managed/ManagedRuntime.h"
#include "Runtime/testing/ManagedTestDomain.h"

namespace {

GameTestDomain gDomain;
std::string gPersistentFolder;

int StartForTests(int argc, char** argv)
{
    if (gDomain.mode != nullptr) {
        const int result = gDomain.mode(argc, argv);
        if (result >= 0)
            return result;
    }
    return StartGameTestDomain(gDomain) ? -1 : 1;
}

} // namespace

TestProgram GameTestProgram(const GameTestDomain& domain)
{
    gDomain = domain;
    return {.startup = TestStartup::kEngine,
            .finishMessages = true,
            .afterStart = &StartForTests,
            .beforeCleanup = &RemoveGameTestDomainFolders};
}

bool StartGameTestDomain(const GameTestDomain& domain)
{
    if (domain.persistentFolder) {
        gPersistentFolder =
            (std::filesystem::temp_directory_path() / (std::string(domain.name) + "-data-" + std::to_string(getpid())))
                .string();
        std::filesystem::create_directories(gPersistentFolder);
        SetApplicationFolder(kApplicationFolderPersistentData, gPersistentFolder.c_str());
    }
    CueAudio_SetDefaultOutput(CueAudioOutput::kNull);
    ManagedTestDomainOptions options;
    options.delayedCallManager = true;
    options.tagManager = true;
    if (!StartManagedTestDomain(domain.name, options)) {
        RemoveGameTestDomainFolders();
        return false;
    }
    // The game's assembly is one of the player's script assemblies, so the fields of its
    // stored classes (a definition's entries, a dialogue's sections) are stored fields.
    ScriptAssemblyManager& manager = GetManagedTestDomainManager();
    ScriptingClassPtr entry = Game::DataAsset::Entry::StaticClass();
    if (manager.GetAssemblyIndex(ManagedClassGetImage(entry)) == -1)
        manager.m_AssemblyNames.push_back(EngineString(ManagedClassGetAssemblyName(entry)));
    return true;
}

void RemoveGameTestDomainFolders()
{
    RemoveManagedTestDomainFolder();
    if (gPersistentFolder.empty())
        return;
    std::error_code ignored;
    std::filesystem::remove_all(gPersistentFolder, ignored);
    gPersistentFolder.clear();
}

const std::string& GameTestPersistentFolder()
{
    return gPersistentFolder;
}
