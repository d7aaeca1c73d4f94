// vorla-player as a program: its exit status and console output on written Data folders,
// broken ones and bad arguments, and its stop on SIGTERM.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "Runtime/foundation/utility/tests/TempFolder.h"
#include "Runtime/objects/managers/ManagerContext.h"
#include "Runtime/objects/managers/TagManager.h"
#include "Tools/data-builder/DataBuilder.h"

extern char** environ;

namespace {

struct PlayerRun
{
    int exitStatus = -1;
    std::string output;
};

// Runs the player with the arguments, stdout and stderr into one text; before waiting,
// whileRunning gets the process id.
PlayerRun RunPlayer(const std::vector<std::string>& arguments, const std::function<void(pid_t)>& whileRunning = nullptr)
{
    PlayerRun run;
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0)
        return run;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], 1);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], 2);
    posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
    std::vector<std::string> all = {VORLA_PLAYER_PROGRAM};
    all.insert(all.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& argument : all)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(pipeEnds[1]);
    if (spawned == 0 && whileRunning)
        whileRunning(pid);
    char buffer[4096];
    for (ssize_t n; (n = read(pipeEnds[0], buffer, sizeof(buffer))) > 0;)
        run.output.append(buffer, static_cast<size_t>(n));
    close(pipeEnds[0]);
    int status = 0;
    if (spawned == 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status))
        run.exitStatus = WEXITSTATUS(status);
    return run;
}

class PlayerProgramTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_FALSE(m_Folder.Path().empty()); }
    void Write(const DataBuilderOptions& options)
    {
        std::string error;
        ASSERT_TRUE(WriteDataFolder((m_Bundle / "Data").c_str(), options, &error)) << error;
    }
    PlayerRun Start(std::vector<std::string> arguments)
    {
        arguments.insert(arguments.begin(), {"-bundle", m_Bundle.string()});
        return RunPlayer(arguments);
    }

    TempFolder m_Folder;
    const std::filesystem::path m_Bundle = m_Folder.Path();
};

const char kEngineFailed[] = "   engine intialization failed\n";

bool EndsWith(const std::string& text, const std::string& end)
{
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

} // namespace

TEST_F(PlayerProgramTest, RunsTheFramesAskedForAndExitsCleanly)
{
    Write(DefaultDataBuilderOptions());
    const PlayerRun run = Start({"-frames", "5"});
    EXPECT_EQ(run.exitStatus, 0) << run.output;
    EXPECT_EQ(run.output.find("rror"), std::string::npos) << run.output;
}

TEST_F(PlayerProgramTest, BrokenDataStopsStartUpWithTheReason)
{
    struct Case
    {
        const char* name;
        std::function<void(DataBuilderOptions&)> editOptions;
        std::function<void(const std::filesystem::path& data)> breakFiles;
        std::string reason;
    };
    const std::string data = (m_Bundle / "Data").string();
    const Case cases[] = {
        {"another class as the InputManager",
         [](DataBuilderOptions& options) {
             for (auto& manager : options.managers) {
                 if (manager.first == ManagerContext::kInputManager)
                     manager.second = TagManager::kClassID;
             }
         },
         nullptr, "Failed to load InputManager (internal index #1)."},
        {"no Data folder", nullptr, [](const std::filesystem::path& folder) { std::filesystem::remove_all(folder); },
         "The data folder '" + data + "' is missing"},
        {"no globalgamemanagers", nullptr,
         [](const std::filesystem::path& folder) { std::filesystem::remove(folder / "globalgamemanagers"); },
         "The data file '" + data + "/globalgamemanagers' is missing"},
        {"a truncated globalgamemanagers", nullptr,
         [](const std::filesystem::path& folder) {
             const std::filesystem::path file = folder / "globalgamemanagers";
             std::filesystem::resize_file(file, std::filesystem::file_size(file) / 2);
         },
         "The serialized file '" + data + "/globalgamemanagers' cannot be opened"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DataBuilderOptions options = DefaultDataBuilderOptions();
        if (c.editOptions)
            c.editOptions(options);
        std::filesystem::remove_all(m_Bundle / "Data");
        Write(options);
        if (c.breakFiles)
            c.breakFiles(m_Bundle / "Data");
        const PlayerRun run = Start({"-frames", "3"});
        EXPECT_EQ(run.exitStatus, 1);
        EXPECT_NE(run.output.find(c.reason), std::string::npos) << run.output;
        EXPECT_TRUE(EndsWith(run.output, kEngineFailed)) << run.output;
    }
}

TEST(PlayerProgram, BadArgumentsAreRefusedWithOneLine)
{
    const std::string frames = "   -frames needs a positive whole number of frames\n";
    const struct
    {
        std::vector<std::string> arguments;
        std::string output;
    } cases[] = {{{"-frames", "0"}, frames},
                 {{"-frames", "-3"}, frames},
                 {{"-frames", "ten"}, frames},
                 {{"-frames", "12x"}, frames},
                 {{"-frames"}, frames},
                 {{"-frames", "9999999999"}, frames},
                 {{"-bundle"}, "   -bundle needs the folder that holds \"Data\"\n"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments.back());
        const PlayerRun run = RunPlayer(c.arguments);
        EXPECT_EQ(run.exitStatus, 1);
        EXPECT_EQ(run.output, c.output);
    }
}

TEST_F(PlayerProgramTest, WithoutAFrameLimitItRunsUntilSigterm)
{
    Write(DefaultDataBuilderOptions());
    const PlayerRun run = RunPlayer({"-bundle", m_Bundle.string()}, [](pid_t pid) {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        kill(pid, SIGTERM);
    });
    EXPECT_EQ(run.exitStatus, 0) << run.output;
}
