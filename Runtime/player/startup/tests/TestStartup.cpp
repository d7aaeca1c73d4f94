// Starts the player as vorla-player does, on a Data folder written by a second run of
// this program (the writer needs the engine, which starts once per process), runs 120
// frames, runs the tests on what start-up left, then shuts down.
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>

#include "Classes/PlayerShell.h"
#include "Runtime/foundation/callbacks/EngineCallbacks.h"
#include "Runtime/foundation/log/LogAssert.h"
#include "Runtime/foundation/modules/PlayerLoopCallbacks.h"
#include "Runtime/foundation/startup/InitCleanupCallbacks.h"
#include "Runtime/foundation/threads/CurrentThread.h"
#include "Runtime/foundation/utility/tests/TempFolder.h"
#include "Runtime/objects/time/TimeManager.h"
#include "Runtime/player/EngineInitialization.h"
#include "Runtime/player/PlayerInitialization.h"
#include "Runtime/player/RuntimeInitialization.h"
#include "Runtime/player/loop/PlayerLoop.h"
#include "Runtime/player/startup/tests/StartupState.h"
#include "Runtime/serialization/workers/BackgroundJobQueue.h"
#include "Runtime/testing/TestProgram.h"
#include "Tools/data-builder/DataBuilder.h"

extern char** environ;

StartupState gStartup;
const int kStoredStackTraceTypes[6] = {2, 0, 1, 2, 0, 1};
const int kFilledSlots[6] = {0, 1, 2, 10, 12, 19};

namespace {

template <int kIndex> void CountHook()
{
    ++gStartup.hookCalls[kIndex];
}

std::atomic<bool> gBackgroundJobDone{false};

void RecordContinuation(void*)
{
    if (CurrentThreadIsMainThread())
        gStartup.continuationFrame = GetTimeManager().GetFrameCount();
}

void BackgroundJob(void*)
{
    GetBackgroundJobQueue().QueueMainThreadJob(&RecordContinuation, nullptr);
    gBackgroundJobDone = true;
}

// Background work that hands a continuation to the main thread, done before the frames.
void FinishBackgroundJob()
{
    if (!GetBackgroundJobQueue().ScheduleJob(&BackgroundJob, nullptr))
        return;
    for (int wait = 0; wait < 5000 && !gBackgroundJobDone; ++wait)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

void RecordError(const EngineString& message, const EngineString&, int logType, bool)
{
    if (logType == kLogTypeError || logType == kLogTypeAssert || logType == kLogTypeException)
        gStartup.errors.emplace_back(message.c_str());
}

const char kWriteDataOption[] = "--write-data-folder";

// The engine starts once per process: this program, run again with the option, writes
// the Data folder and ends.
int WriteData(const char* dataFolder)
{
    ExecuteInitCallbacks();
    InitializeEngine();
    DataBuilderOptions options = SampleDataBuilderOptions();
    options.stackTraceTypes.assign(std::begin(kStoredStackTraceTypes), std::end(kStoredStackTraceTypes));
    // The level without its sprite and script: this start registers no internal calls.
    options.sampleSprites = 0;
    std::string error;
    const bool ok = WriteDataFolder(dataFolder, options, &error);
    if (!ok)
        std::fprintf(stderr, "%s\n", error.c_str());
    CleanupEngine();
    ExecuteCleanupCallbacks();
    return ok ? 0 : 1;
}

bool WriteDataInChildProcess(const char* program, const std::string& dataFolder)
{
    std::string option = kWriteDataOption;
    std::string folder = dataFolder;
    char* argv[] = {const_cast<char*>(program), option.data(), folder.data(), nullptr};
    pid_t child = -1;
    if (posix_spawn(&child, "/proc/self/exe", nullptr, nullptr, argv, environ) != 0)
        return false;
    int status = 0;
    return waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

std::optional<TempFolder> gBundle;

int StartPlayer(int argc, char** argv)
{
    if (argc == 3 && std::string(argv[1]) == kWriteDataOption)
        return WriteData(argv[2]);
    gBundle.emplace();
    const std::string& bundle = gBundle->Path();
    if (bundle.empty())
        return 1;
    gStartup.bundleFolder = bundle;
    const std::string data = bundle + "/Data";
    gStartup.dataWritten = WriteDataInChildProcess(argv[0], data);

    // The hooks a module would fill from its start-up.
    PlayerLoopCallbacks& hooks = GetPlayerLoopCallbacks();
    hooks.slots[0] = &CountHook<0>;
    hooks.slots[1] = &CountHook<1>;
    hooks.slots[2] = &CountHook<2>;
    hooks.slots[10] = &CountHook<3>;
    hooks.slots[12] = &CountHook<4>;
    hooks.slots[19] = &CountHook<5>;

    // Start-up notes that a debugger may be attached.
    setenv("VORLA_GIVE_CHANCE_TO_ATTACH_DEBUGGER", "1", 1);
    GetEngineCallbacks().logMessage.Register(&RecordError);
    ShellInitCommandLine(argc, argv);
    gStartup.engineStarted = gStartup.dataWritten && PlayerInitEngineNoGraphics(data.c_str(), bundle.c_str());
    gStartup.graphicsStarted = gStartup.engineStarted && PlayerInitEngineGraphics(0);
    gStartup.firstLevelLoaded = gStartup.graphicsStarted && PlayerLoadFirstLevel();
    if (gStartup.firstLevelLoaded) {
        FinishBackgroundJob();
        for (; gStartup.framesRun < 120; ++gStartup.framesRun)
            PlayerLoop();
    }
    return -1;
}

int StopPlayer(int result)
{
    if (gStartup.engineStarted)
        PlayerCleanup(true);
    GetEngineCallbacks().logMessage.Unregister(&RecordError);
    RuntimeCleanup();
    gBundle.reset();
    return result;
}

} // namespace

// The player's own start-up, not one of the test support's.
VORLA_TEST_PROGRAM({.beforeEngine = &StartPlayer, .afterCleanup = &StopPlayer});
