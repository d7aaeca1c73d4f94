// vorla-player as a program: its exit status and console output on written Data folders,
// broken ones and bad arguments, and its stop on SIGTERM.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <sstream>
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

// Runs the player with the arguments, stdout and stderr into one text (stdout into the
// file instead when one is named); before waiting, whileRunning gets the process id.
// whileRunning is called once the output holds runningMark (at once for an empty mark).
PlayerRun RunPlayer(const std::vector<std::string>& arguments, const std::function<void(pid_t)>& whileRunning = nullptr,
                    const std::string& stdoutFile = std::string(), const std::string& runningMark = std::string())
{
    PlayerRun run;
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0)
        return run;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (stdoutFile.empty())
        posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], 1);
    else
        posix_spawn_file_actions_addopen(&actions, 1, stdoutFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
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
    bool called = spawned != 0 || !whileRunning;
    const auto callWhenRunning = [&] {
        if (!called && run.output.find(runningMark) != std::string::npos) {
            called = true;
            whileRunning(pid);
        }
    };
    callWhenRunning();
    char buffer[4096];
    for (ssize_t n; (n = read(pipeEnds[0], buffer, sizeof(buffer))) > 0;) {
        run.output.append(buffer, static_cast<size_t>(n));
        callWhenRunning();
    }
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
    PlayerRun Start(std::vector<std::string> arguments, const std::string& stdoutFile = std::string())
    {
        arguments.insert(arguments.begin(), {"-bundle", m_Bundle.string()});
        return RunPlayer(arguments, nullptr, stdoutFile);
    }

    TempFolder m_Folder;
    const std::filesystem::path m_Bundle = m_Folder.Path();
};

const char kEngineFailed[] = "   engine intialization failed\n";
const char kTarnicFailed[] = "   Tarnic intialization failed\n";
const char kLaunched[] = "\n-> applicationDidFinishLaunching()\n";

// "rror" in a line other than the device's extension list (GL_KHR_no_error,
// GL_EXT_texture_mirror_clamp_to_edge).
bool ReportsAnError(const std::string& output)
{
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);) {
        if (line.find("GL_") == std::string::npos && line.find("rror") != std::string::npos)
            return true;
    }
    return false;
}

bool EndsWith(const std::string& text, const std::string& end)
{
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

} // namespace

TEST_F(PlayerProgramTest, RunsTheFramesAskedForAndExitsCleanly)
{
    Write(DefaultDataBuilderOptions());
    // The window form on SDL's offscreen driver, as where no display exists.
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    for (const char* mode : {"-headless", "-window", "-frames"}) {
        SCOPED_TRACE(mode);
        std::vector<std::string> arguments = {"-frames", "5"};
        if (std::string(mode) != "-frames")
            arguments.push_back(mode);
        const PlayerRun run = Start(arguments);
        EXPECT_EQ(run.exitStatus, 0) << run.output;
        EXPECT_FALSE(ReportsAnError(run.output)) << run.output;
        EXPECT_NE(run.output.find(kLaunched), std::string::npos) << run.output;
    }
    unsetenv("SDL_VIDEODRIVER");
}

TEST_F(PlayerProgramTest, ManagedRuntimeAndDeviceFailuresStopStartUp)
{
    const struct
    {
        const char* name;
        std::vector<int32_t> graphicsAPIs;
        bool removeMetadata;
        std::string line;
    } cases[] = {
        {"no managed metadata", {}, true, kTarnicFailed},
        // Metal alone: no Metal here, so no rendering API and no device.
        {"no device for the APIs", {16}, false, "   gfx device intialization failed\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(m_Bundle / "Data");
        DataBuilderOptions options = DefaultDataBuilderOptions();
        options.graphicsAPIs = c.graphicsAPIs;
        Write(options);
        if (c.removeMetadata)
            std::filesystem::remove(m_Bundle / "Data" / "Managed" / "Metadata" / "global-metadata.dat");
        const PlayerRun run = Start({"-headless", "-frames", "3"});
        EXPECT_EQ(run.exitStatus, 1);
        EXPECT_TRUE(EndsWith(run.output, c.line)) << run.output;
    }
}

TEST_F(PlayerProgramTest, ConsoleTextReachesTheSystemLogOnlyWhenStdoutIsNoFile)
{
    Write(DefaultDataBuilderOptions());
    const std::string file = (m_Bundle / "stdout.txt").string();
    const PlayerRun toFile = Start({"-headless", "-frames", "2"}, file);
    EXPECT_EQ(toFile.exitStatus, 0) << toFile.output;
    std::string written;
    if (FILE* f = std::fopen(file.c_str(), "r")) {
        char buffer[4096];
        for (size_t n; (n = std::fread(buffer, 1, sizeof(buffer), f)) > 0;)
            written.append(buffer, n);
        std::fclose(f);
    }
    // The console's start-up lines of the device go to the file alone.
    EXPECT_NE(written.find("Renderer: "), std::string::npos) << written;
    EXPECT_EQ(toFile.output.find("Renderer: "), std::string::npos) << toFile.output;

    const PlayerRun toPipe = Start({"-headless", "-frames", "2"});
    const size_t first = toPipe.output.find("Renderer: ");
    ASSERT_NE(first, std::string::npos) << toPipe.output;
    EXPECT_NE(toPipe.output.find("Renderer: ", first + 1), std::string::npos) << toPipe.output;
}

TEST_F(PlayerProgramTest, BrokenDataStopsStartUpWithTheReason)
{
    struct Case
    {
        const char* name;
        std::function<void(DataBuilderOptions&)> editOptions;
        std::function<void(const std::filesystem::path& data)> breakFiles;
        std::string reason;
        std::string line = kEngineFailed;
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
        // The managed runtime starts first, from the data folder.
        {"no Data folder", nullptr, [](const std::filesystem::path& folder) { std::filesystem::remove_all(folder); },
         "cannot open the managed metadata file", kTarnicFailed},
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
        EXPECT_TRUE(EndsWith(run.output, c.line)) << run.output;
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
                 {{"-bundle"}, "   -bundle needs the folder that holds \"Data\"\n"},
                 {{"-headless", "-window"}, "   -headless and -window exclude each other\n"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments.back());
        const PlayerRun run = RunPlayer(c.arguments);
        EXPECT_EQ(run.exitStatus, 1);
        // After the shell's first line break on standard output; the line goes to standard
        // output and, as that is a pipe, to the system log on standard error.
        EXPECT_EQ(run.output, "\n" + c.output + c.output);
    }
}

TEST_F(PlayerProgramTest, WithoutAFrameLimitItRunsUntilSigterm)
{
    Write(DefaultDataBuilderOptions());
    // The signal goes once the player has launched (a slow start, as under a sanitizer,
    // must not meet it before the player has set up its handler) and has run a while.
    const PlayerRun run = RunPlayer(
        {"-bundle", m_Bundle.string()},
        [](pid_t pid) {
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            kill(pid, SIGTERM);
        },
        std::string(), kLaunched);
    EXPECT_EQ(run.exitStatus, 0) << run.output;
}
