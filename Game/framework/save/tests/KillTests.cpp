#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "Game/framework/save/FileStore.h"
#include "Game/framework/save/SaveData.h"
#include "Game/framework/save/tests/SaveTestSupport.h"
#include "Platform/tarnic/TarnicRegistration.h"

extern char** environ;

using Game::FileStore;
using Game::SaveData;
using namespace SaveTests;

namespace SaveTests {

// The child's loop: saves two records in turn until it is killed (or after a bounded number
// of rounds), telling the parent on standard output once the first save is done.
int RunSaveLoop(const char* folder)
{
    Ref<FileStore> store = TarnicNew<FileStore>();
    Ref<SaveData> records[2];
    for (int i = 0; i < 2; ++i) {
        records[i] = TarnicNew<SaveData>();
        records[i]->selection = i + 1;
        records[i]->gameOverCount = 1000 * (i + 1);
        records[i]->filePath = S(std::string(folder) + SaveData::kFileName);
    }
    for (int round = 0; round < 200000; ++round) {
        store->Save(Ref<Game::IFileStoreItem>(records[round % 2].Get()), nullptr, false);
        if (round == 0 && ::write(1, "R", 1) != 1)
            return 3;
    }
    return 0;
}

} // namespace SaveTests

TEST(FileStoreKill, ASaveKilledAtAnyMomentLeavesOneWholeRecord)
{
    const std::string path = PersistentFolder() + SaveData::kFileName;
    Ref<FileStore> store = TarnicNew<FileStore>();
    for (int run = 0; run < 20; ++run) {
        SCOPED_TRACE(run);
        int pipeEnds[2];
        ASSERT_EQ(0, ::pipe(pipeEnds));
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], 1);
        posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
        std::string program = "test_framework_save";
        std::string option = "--save-loop";
        std::string folder = PersistentFolder();
        char* argv[] = {program.data(), option.data(), folder.data(), nullptr};
        pid_t child = -1;
        const int spawned = posix_spawn(&child, "/proc/self/exe", &actions, nullptr, argv, environ);
        posix_spawn_file_actions_destroy(&actions);
        ::close(pipeEnds[1]);
        ASSERT_EQ(0, spawned);
        pollfd wait = {pipeEnds[0], POLLIN, 0};
        char ready = 0;
        const bool started = ::poll(&wait, 1, 20000) == 1 && ::read(pipeEnds[0], &ready, 1) == 1 && ready == 'R';
        ::close(pipeEnds[0]);
        // Moments spread over a few save cycles, not aligned with them.
        std::this_thread::sleep_for(std::chrono::microseconds(run * 613 + (run % 3) * 97));
        ::kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(child, ::waitpid(child, &status, 0));
        ASSERT_TRUE(started);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;

        Ref<SaveData> loaded;
        ASSERT_EQ(10, LoadRecord(store, path, &loaded));
        ASSERT_TRUE(loaded);
        EXPECT_TRUE(loaded->selection == 1 || loaded->selection == 2) << loaded->selection;
        EXPECT_EQ(1000 * loaded->selection, loaded->gameOverCount);
    }
}
