// Feeds a damaged "globalgamemanagers" or "level0" to the player's start-up path: the
// settings managers, the global game managers with their assets file, the first scene
// through the scene manager and the preload thread, then one frame of the player loop.
// The first input byte picks the file (even: "globalgamemanagers", odd: "level0"); the
// rest is the file, its header's size and checksum fixed up as in the serialized-file
// target. The other files are the data builder's, written once by a child run of this
// program (the engine starts once per process). With VORLA_FUZZ_WRITE_SEEDS=<folder> the
// start-up also writes one seed per file there.
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "Runtime/GfxDevice/null/GfxDeviceNull.h"
#include "Runtime/foundation/startup/InitCleanupCallbacks.h"
#include "Runtime/objects/managers/GlobalManagerLoading.h"
#include "Runtime/objects/scenes/RuntimeSceneManager.h"
#include "Runtime/objects/scenes/SceneManagerHooks.h"
#include "Runtime/player/EngineInitialization.h"
#include "Runtime/player/PlayerInitialization.h"
#include "Runtime/player/loading/PreloadManager.h"
#include "Runtime/player/loop/PlayerLoop.h"
#include "Runtime/serialization/fuzz/SerializedFileFuzzing.h"
#include "Tools/data-builder/DataBuilder.h"

extern char** environ;

namespace {

const char kWriteDataVariable[] = "VORLA_FUZZ_WRITE_DATA";
const char kWriteSeedsVariable[] = "VORLA_FUZZ_WRITE_SEEDS";
const char* const kFuzzedFiles[2] = {"globalgamemanagers", "level0"};

std::string gBundleFolder;
std::string gDataFolder;
dynamic_array<uint8_t> gPristine[2];

bool ReadWholeFile(const std::string& path, dynamic_array<uint8_t>& out)
{
    FILE* in = std::fopen(path.c_str(), "rb");
    if (in == nullptr)
        return false;
    uint8_t buffer[4096];
    size_t read = 0;
    while ((read = std::fread(buffer, 1, sizeof(buffer), in)) > 0) {
        for (size_t i = 0; i < read; ++i)
            out.push_back(buffer[i]);
    }
    std::fclose(in);
    return !out.empty();
}

bool WriteWholeFile(const std::string& path, const uint8_t* bytes, size_t size, const uint8_t* prefix = nullptr)
{
    FILE* out = std::fopen(path.c_str(), "wb");
    if (out == nullptr)
        return false;
    bool ok = prefix == nullptr || std::fwrite(prefix, 1, 1, out) == 1;
    ok = ok && (size == 0 || std::fwrite(bytes, 1, size, out) == size);
    return std::fclose(out) == 0 && ok;
}

// The child run: writes the Data folder and ends.
[[noreturn]] void WriteDataAndExit(const char* dataFolder)
{
    ExecuteInitCallbacks();
    InitializeEngine();
    std::string error;
    const bool ok = WriteDataFolder(dataFolder, SampleDataBuilderOptions(), &error);
    if (!ok)
        std::fprintf(stderr, "%s\n", error.c_str());
    std::_Exit(ok ? 0 : 1);
}

bool WriteDataInChildProcess(const std::string& dataFolder)
{
    const std::string variable = std::string(kWriteDataVariable) + "=" + dataFolder;
    dynamic_array<char*> environment(kMemLabelTempAlloc);
    for (char** entry = environ; *entry != nullptr; ++entry)
        environment.push_back(*entry);
    environment.push_back(const_cast<char*>(variable.c_str()));
    environment.push_back(nullptr);
    char program[] = "vorla-fuzz-data";
    char* argv[] = {program, nullptr};
    pid_t child = -1;
    if (posix_spawn(&child, "/proc/self/exe", nullptr, nullptr, argv, environment.data()) != 0)
        return false;
    int status = 0;
    return waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Everything one start-up left: the scenes, every object, the manager slots, the files.
void ForgetLoadedPlayer()
{
    GetPreloadManager().WaitForAllOperations();
    if (RuntimeSceneManager* scenes = GetSceneManager())
        scenes->UnloadAllScenesForSingleLoad();
    CleanupAllObjects();
    for (int index = 0; index < ManagerContext::kManagerCount; ++index)
        SetManagerInContext(index, nullptr);
    DestroyPersistentManager();
}

// The player's start-up on the Data folder as it now is.
void StartPlayer()
{
    CreatePersistentManager();
    RegisterBuiltinResourcePaths();
    if (!LoadGlobalSettingsManagers("globalgamemanagers").empty())
        return;
    if (!LoadGlobalGameManagers("globalgamemanagers", "globalgamemanagers.assets", -1).empty())
        return;
    if (PlayerLoadFirstLevel())
        PlayerLoop();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    if (const char* folder = std::getenv(kWriteDataVariable))
        WriteDataAndExit(folder);

    const char* temp = std::getenv("TMPDIR");
    const std::string bundle = std::string(temp != nullptr && temp[0] != '\0' ? temp : "/tmp") + "/vorla-fuzz-player-" +
                               std::to_string(static_cast<long>(getpid()));
    gBundleFolder = bundle;
    gDataFolder = bundle + "/Data";
    std::atexit([] {
        std::error_code ignored;
        std::filesystem::remove_all(gBundleFolder, ignored);
    });
    if (!WriteDataInChildProcess(gDataFolder)) {
        std::fprintf(stderr, "The fuzz target could not write its Data folder\n");
        std::abort();
    }
    for (int file = 0; file < 2; ++file) {
        if (!ReadWholeFile(gDataFolder + "/" + kFuzzedFiles[file], gPristine[file])) {
            std::fprintf(stderr, "The Data folder lacks '%s'\n", kFuzzedFiles[file]);
            std::abort();
        }
    }
    if (const char* seeds = std::getenv(kWriteSeedsVariable)) {
        for (uint8_t file = 0; file < 2; ++file)
            WriteWholeFile(std::string(seeds) + "/" + kFuzzedFiles[file], gPristine[file].data(),
                           gPristine[file].size(), &file);
    }

    ExecuteInitCallbacks();
    static GfxDeviceNull* device = new GfxDeviceNull();
    SetGfxDevice(device);
    if (!PlayerInitEngineNoGraphics(gDataFolder.c_str(), bundle.c_str()) || !PlayerInitEngineGraphics(0)) {
        std::fprintf(stderr, "The player did not start on the builder's Data folder\n");
        std::abort();
    }
    ForgetLoadedPlayer();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const int file = data[0] & 1;
    dynamic_array<uint8_t> bytes(kMemLabelTempAlloc);
    bytes.AssignRange(data + 1, data + size);
    FixSerializedFileHeader(bytes.data(), bytes.size());
    if (!WriteWholeFile(gDataFolder + "/" + kFuzzedFiles[file], bytes.data(), bytes.size()))
        return 0;
    StartPlayer();
    ForgetLoadedPlayer();
    WriteWholeFile(gDataFolder + "/" + kFuzzedFiles[file], gPristine[file].data(), gPristine[file].size());
    return 0;
}
