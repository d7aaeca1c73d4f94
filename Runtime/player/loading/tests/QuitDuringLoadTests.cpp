// Quitting while the preload thread loads a large scene file: the player's clean-up stops
// the preload manager before the objects and the persistent manager go. Each run is a
// process of this program that starts the engine, queues the load, quits and exits (a
// sanitized build also checks that nothing leaked).
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "Runtime/foundation/utility/tests/TempFolder.h"
#include "Runtime/objects/scenes/RuntimeSceneManager.h"
#include "Runtime/player/EngineInitialization.h"
#include "Runtime/player/PlayerInitialization.h"
#include "Runtime/player/RuntimeInitialization.h"
#include "Runtime/player/loading/LoadSceneOperation.h"
#include "Runtime/player/loading/PreloadManager.h"
#include "Runtime/player/loading/tests/LoadingTestSupport.h"
#include "Runtime/serialization/PersistentManager.h"

extern char** environ;

int RunQuitDuringLoad(const char* path, int delayMicroseconds)
{
    RegisterLoadingTestClasses();
    InitializeEngine();
    CreatePersistentManager();
    LoadSceneOperation* operation = new LoadSceneOperation(nullptr, path, kSceneLoadAdditive, false);
    GetPreloadManager().AddToQueue(operation);
    operation->Release();
    std::this_thread::sleep_for(std::chrono::microseconds(delayMicroseconds));
    // The shell's quit: the player's clean-up, then the runtime's.
    PlayerCleanup(true);
    // A load asked for after the stop is not queued, so a wait for it ends at once.
    LoadSceneOperation* late = new LoadSceneOperation(nullptr, path, kSceneLoadAdditive, false);
    GetPreloadManager().AddToQueue(late);
    GetPreloadManager().WaitForAllOperations();
    const bool lateQueued = GetPreloadManager().GetQueueSize() != 0;
    late->Release();
    RuntimeCleanup();
    return lateQueued ? 1 : 0;
}

TEST(QuitDuringLoad, QuittingWhileA30000ObjectSceneLoadsEndsCleanlyEveryTime)
{
    TempFolder folder;
    const std::string path = folder / "large";
    constexpr int kObjects = 30000;
    std::vector<int64_t> localIDs;
    std::vector<int> references;
    for (int i = 0; i < kObjects; ++i) {
        localIDs.push_back(i + 1);
        references.push_back((i * 7919) % kObjects);
    }
    WriteProbeFile(path, localIDs, references);
    // Quits at times spread over the load: before it starts, during it, after it.
    for (int run = 0; run < 20; ++run) {
        SCOPED_TRACE(run);
        std::string program = "test_player_loading";
        std::string option = kQuitDuringLoadOption;
        std::string file = path;
        std::string delay = std::to_string(run * run * 250);
        char* argv[] = {program.data(), option.data(), file.data(), delay.data(), nullptr};
        pid_t child = -1;
        ASSERT_EQ(0, posix_spawn(&child, "/proc/self/exe", nullptr, nullptr, argv, environ));
        int status = 0;
        ASSERT_EQ(child, waitpid(child, &status, 0));
        EXPECT_TRUE(WIFEXITED(status)) << status;
        EXPECT_EQ(0, WEXITSTATUS(status));
    }
}
