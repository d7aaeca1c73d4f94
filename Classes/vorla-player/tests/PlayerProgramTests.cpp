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
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "Classes/vorla-player/tests/PlayerProgramSupport.h"
#include "Runtime/objects/managers/ManagerContext.h"
#include "Runtime/objects/managers/TagManager.h"

using namespace PlayerProgram;

namespace {

const char kEngineFailed[] = "   engine intialization failed\n";
const char kTarnicFailed[] = "   Tarnic intialization failed\n";
const char kLaunched[] = "\n-> applicationDidFinishLaunching()\n";
const char kFirstSceneFailed[] = "   the first scene could not be loaded\n";

// Sets the byte `before` bytes ahead of the first occurrence of the text (which must hold
// `expected` when that is given) to value.
void ChangeByteBefore(const std::filesystem::path& file, const std::string& text, size_t before, int value,
                      int expected = -1)
{
    std::string bytes = ReadText(file.string());
    const size_t at = bytes.find(text);
    ASSERT_NE(at, std::string::npos) << text;
    ASSERT_GE(at, before);
    if (expected >= 0) {
        ASSERT_EQ(expected, static_cast<unsigned char>(bytes[at - before]));
    }
    bytes[at - before] = static_cast<char>(value);
    FILE* f = std::fopen(file.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
}

} // namespace

TEST_F(PlayerProgramTest, RunsTheFramesAskedForAndExitsCleanly)
{
    Write(SampleDataBuilderOptions());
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

TEST_F(PlayerProgramTest, AManagedRuntimeFailureStopsStartUp)
{
    const struct
    {
        const char* name;
        std::vector<int32_t> graphicsAPIs;
        bool removeMetadata;
        std::string line;
    } cases[] = {
        {"no managed metadata", {}, true, kTarnicFailed},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(m_Bundle / "Data");
        DataBuilderOptions options = SampleDataBuilderOptions();
        options.graphicsAPIs = c.graphicsAPIs;
        Write(options);
        if (c.removeMetadata)
            std::filesystem::remove(m_Bundle / "Data" / "Managed" / "Metadata" / "global-metadata.dat");
        const PlayerRun run = Start({"-headless", "-frames", "3"});
        EXPECT_EQ(run.exitStatus, 1);
        EXPECT_TRUE(EndsWith(run.output, c.line)) << run.output;
    }
}

// Metal alone: the stand-in kit's device runs behind the threaded device client, and the
// player runs its frames on the render thread. At the quit the render thread is usually
// still replaying the last frame, whose releases hold the sample material's shared data:
// the objects go only after it finished (under the sanitizers a reference left, or the
// render thread racing the clean-up, ends a run with the checker's report and status).
// Several runs, as the render thread's lag at the quit varies.
TEST_F(PlayerProgramTest, MetalAloneStartsOnTheThreadedDeviceClient)
{
    DataBuilderOptions options = SampleDataBuilderOptions();
    options.graphicsAPIs = {16};
    Write(options);
    for (int attempt = 0; attempt < 4; ++attempt) {
        SCOPED_TRACE(attempt);
        const PlayerRun run = Start({"-headless", "-frames", "3"});
        EXPECT_EQ(0, run.exitStatus) << run.output;
        EXPECT_EQ(run.output.find("Sanitizer"), std::string::npos) << run.output;
        EXPECT_NE(run.output.find("GfxDevice: creating device client; threaded=1\n"), std::string::npos) << run.output;
    }
}

TEST_F(PlayerProgramTest, ConsoleTextReachesTheSystemLogOnlyWhereItIsReadApart)
{
    Write(SampleDataBuilderOptions());
    const std::string file = (m_Bundle / "stdout.txt").string();
    const PlayerRun toFile = Start({"-headless", "-frames", "2"}, file);
    EXPECT_EQ(toFile.exitStatus, 0) << toFile.output;
    const std::string written = ReadText(file);
    // The console's start-up lines of the device go to the file alone.
    EXPECT_NE(written.find("Renderer: "), std::string::npos) << written;
    EXPECT_EQ(toFile.output.find("Renderer: "), std::string::npos) << toFile.output;

    // Standard output and error into one pipe: each line once.
    const PlayerRun toPipe = Start({"-headless", "-frames", "2"});
    EXPECT_EQ(1u, CountOf(toPipe.output, "Renderer: ")) << toPipe.output;

    // Standard output into a pipe, standard error elsewhere: the system log has a copy.
    const std::string log = (m_Bundle / "stderr.txt").string();
    const PlayerRun apart = RunPlayer({"-bundle", m_Bundle.string(), "-headless", "-frames", "2"}, nullptr,
                                      std::string(), std::string(), log);
    EXPECT_EQ(apart.exitStatus, 0) << apart.output;
    EXPECT_EQ(1u, CountOf(apart.output, "Renderer: ")) << apart.output;
    EXPECT_EQ(1u, CountOf(ReadText(log), "Renderer: ")) << ReadText(log);
}

TEST_F(PlayerProgramTest, OnATerminalEachLineAppearsOnce)
{
    Write(SampleDataBuilderOptions());
    const PlayerRun run = RunPlayerOnTerminal({"-bundle", m_Bundle.string(), "-headless", "-frames", "3"});
    EXPECT_EQ(run.exitStatus, 0) << run.output;
    for (const char* line : {"-> applicationDidFinishLaunching()", "Renderer: ", "GLES:", "UnloadTime: "})
        EXPECT_EQ(1u, CountOf(run.output, line)) << line << "\n" << run.output;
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
        // A string's length past the object's data: the reader reports it and yields zeros.
        {"damaged object data in globalgamemanagers", nullptr,
         [](const std::filesystem::path& folder) {
             ChangeByteBefore(folder / "globalgamemanagers", "org.vorla.sample", 1, 0x7f);
         },
         "The required file 'globalgamemanagers' is damaged: the player cannot start on it."},
        {"a truncated first scene", nullptr,
         [](const std::filesystem::path& folder) {
             const std::filesystem::path file = folder / "level0";
             std::filesystem::resize_file(file, std::filesystem::file_size(file) / 2);
         },
         "The serialized file '" + data + "/level0' cannot be opened: its size differs", kFirstSceneFailed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DataBuilderOptions options = SampleDataBuilderOptions();
        if (c.editOptions)
            c.editOptions(options);
        std::filesystem::remove_all(m_Bundle / "Data");
        Write(options);
        if (c.breakFiles)
            c.breakFiles(m_Bundle / "Data");
        const PlayerRun run = Start({"-headless", "-frames", "10"});
        EXPECT_EQ(run.exitStatus, 1);
        EXPECT_NE(run.output.find(c.reason), std::string::npos) << run.output;
        EXPECT_TRUE(EndsWith(run.output, c.line)) << run.output;
        // The reason is known: no generic text stands in for it.
        EXPECT_EQ(run.output.find("Unknown error"), std::string::npos) << run.output;
    }
}

TEST_F(PlayerProgramTest, AFirstSceneDamagedInOneByteLoadsRepairedAndQuitsCleanly)
{
    Write(SampleDataBuilderOptions());
    // "Spawn Points" names a Transform that is not in the file (local id 99 for 9).
    ChangeByteBefore(m_Bundle / "Data" / "level0", "Spawn Points", 16, 99, 9);
    const PlayerRun run = Start({"-headless", "-frames", "10"});
    EXPECT_EQ(run.exitStatus, 0) << run.output;
    for (const char* repair : {"Component Transform could not be loaded when loading game object. Cleaning up!",
                               "Transform component could not be found on game object. Adding one!"})
        EXPECT_NE(run.output.find(repair), std::string::npos) << repair << "\n" << run.output;
}

TEST_F(PlayerProgramTest, AWindowAskedForWithoutADisplayIsExplainedInOneLine)
{
    Write(SampleDataBuilderOptions());
    std::vector<std::pair<std::string, std::string>> saved;
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"}) {
        if (const char* value = getenv(name))
            saved.emplace_back(name, value);
        unsetenv(name);
    }
    const PlayerRun run = Start({"-window", "-frames", "3"});
    for (const auto& entry : saved)
        setenv(entry.first.c_str(), entry.second.c_str(), 1);
    EXPECT_EQ(run.exitStatus, 0) << run.output;
    EXPECT_EQ(1u, CountOf(run.output, "   -window: no display; the window is SDL's \"offscreen\" one and shows "
                                      "nothing\n"))
        << run.output;
    // SDL's display drivers are not tried, so they print nothing.
    EXPECT_EQ(run.output.find("XDG_RUNTIME_DIR"), std::string::npos) << run.output;
    EXPECT_FALSE(ReportsAnError(run.output)) << run.output;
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
                 {{"-headless", "-window"}, "   -headless and -window exclude each other\n"},
                 {{"-frames", "5", "-capture"}, "   -capture needs the PNG file to write\n"},
                 {{"-capture", "f.png"}, "   -capture needs -frames N: it writes frame N\n"},
                 {{"-frames", "5", "-seed", "-1"}, "   -seed needs a whole number below 1000000000\n"},
                 {{"-frames", "5", "-seed"}, "   -seed needs a whole number below 1000000000\n"},
                 {{"-frames", "5", "-record"}, "   -record needs the file to write the input to\n"},
                 {{"-frames", "5", "-state-hashes"}, "   -state-hashes needs the file to write the hashes to\n"},
                 {{"-frames", "5", "-expect-hashes"}, "   -expect-hashes needs the list of hashes to compare with\n"},
                 {{"-frames", "5", "-screen-scale", "0"}, "   -screen-scale needs 1, 2 or 3 pixels per point\n"},
                 {{"-frames", "5", "-screen-scale", "4"}, "   -screen-scale needs 1, 2 or 3 pixels per point\n"},
                 {{"-frames", "5", "-screen-scale"}, "   -screen-scale needs 1, 2 or 3 pixels per point\n"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments.back());
        const PlayerRun run = RunPlayer(c.arguments);
        EXPECT_EQ(run.exitStatus, 1);
        // After the shell's first line break on standard output; standard error is the
        // same pipe, so the system log adds no copy.
        EXPECT_EQ(run.output, "\n" + c.output);
    }
}

TEST_F(PlayerProgramTest, WithoutAFrameLimitItRunsUntilSigterm)
{
    Write(SampleDataBuilderOptions());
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

// Scripted input through the player's real path: the file's touch is delivered to the main
// view between frames, and the emulated mouse holds button 0 while the finger is down.
TEST_F(PlayerProgramTest, AScriptedTouchHoldsTheMouseButtonWhileTheFingerIsDown)
{
    Write(SampleDataBuilderOptions());
    const std::string input = (m_Bundle / "touch.txt").string();
    {
        FILE* f = std::fopen(input.c_str(), "w");
        ASSERT_NE(f, nullptr);
        std::fputs("3 touch 1 began 100 200\n5 touch 1 ended 100 200\n", f);
        std::fclose(f);
    }
    const PlayerRun run = Start({"-headless", "-frames", "6", "-input", input, "-input-trace"});
    EXPECT_EQ(run.exitStatus, 0) << run.output;
    // (100, 200) points on the 375 x 667-point screen of 750 x 1334 pixels.
    for (const char* line :
         {"input 2: mouse0 0 events\n", "input 3: mouse0 1 events 2/0@200,400 0/0@200,400\n",
          "input 4: mouse0 1 events\n", "input 5: mouse0 0 events 1/0@200,400 1/0@3.40282e+38,3.40282e+38\n",
          "input 6: mouse0 0 events\n"})
        EXPECT_NE(run.output.find(line), std::string::npos) << line << run.output;

    // -record writes what the run received in the same format, frame by frame.
    const std::string recorded = (m_Bundle / "recorded.txt").string();
    const PlayerRun again = Start({"-headless", "-frames", "6", "-input", input, "-record", recorded});
    EXPECT_EQ(again.exitStatus, 0) << again.output;
    std::ifstream in(recorded);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("\n3 touch 1 began 100 200\n5 touch 1 ended 100 200\n"), std::string::npos) << text;

    const PlayerRun missing = Start({"-headless", "-frames", "2", "-input", (m_Bundle / "none.txt").string()});
    EXPECT_EQ(missing.exitStatus, 1);
    EXPECT_TRUE(EndsWith(missing.output, "   -input: cannot read \"" + (m_Bundle / "none.txt").string() + "\"\n"))
        << missing.output;
}
