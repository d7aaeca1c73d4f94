// Test helper: vorla-player run as a process on Data folders the tests write with the data
// builder: its exit status and console output (one text, or files), on a terminal too.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <png.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "Runtime/foundation/utility/tests/TempFolder.h"
#include "Tools/data-builder/DataBuilder.h"

extern char** environ;

namespace PlayerProgram {
struct PlayerRun
{
    int exitStatus = -1;
    std::string output;
};

// Starts the player with the arguments and the file actions (which it then destroys);
// posix_spawn's result.
inline int SpawnPlayer(const std::vector<std::string>& arguments, posix_spawn_file_actions_t& actions, pid_t& pid)
{
    std::vector<std::string> all = {VORLA_PLAYER_PROGRAM};
    all.insert(all.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& argument : all)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    return spawned;
}

// Runs the player with the arguments, stdout and stderr into one text (either into the
// file instead when one is named); before waiting, whileRunning gets the process id.
// whileRunning is called once the output holds runningMark (at once for an empty mark).
// The player starts in workingFolder when one is named.
inline PlayerRun
RunPlayer(const std::vector<std::string>& arguments, const std::function<void(pid_t)>& whileRunning = nullptr,
          const std::string& stdoutFile = std::string(), const std::string& runningMark = std::string(),
          const std::string& stderrFile = std::string(), const std::string& workingFolder = std::string())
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
    if (stderrFile.empty())
        posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], 2);
    else
        posix_spawn_file_actions_addopen(&actions, 2, stderrFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
    if (!workingFolder.empty())
        posix_spawn_file_actions_addchdir_np(&actions, workingFolder.c_str());
    pid_t pid = -1;
    const int spawned = SpawnPlayer(arguments, actions, pid);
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

// Runs the player with standard output and error on one terminal, as a person starts
// it; returns what the terminal showed.
inline PlayerRun RunPlayerOnTerminal(const std::vector<std::string>& arguments)
{
    PlayerRun run;
    const int master = posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0)
        return run;
    const std::string terminal = ptsname(master);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, terminal.c_str(), O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    posix_spawn_file_actions_addclose(&actions, master);
    pid_t pid = -1;
    const int spawned = SpawnPlayer(arguments, actions, pid);
    // The terminal's other end reads until the last writer has gone (EIO then).
    char buffer[4096];
    for (ssize_t n; spawned == 0 && (n = read(master, buffer, sizeof(buffer))) > 0;)
        run.output.append(buffer, static_cast<size_t>(n));
    close(master);
    int status = 0;
    if (spawned == 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status))
        run.exitStatus = WEXITSTATUS(status);
    return run;
}

inline size_t CountOf(const std::string& text, const std::string& part)
{
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

inline std::string ReadText(const std::string& path)
{
    std::string text;
    if (FILE* f = std::fopen(path.c_str(), "r")) {
        char buffer[4096];
        for (size_t n; (n = std::fread(buffer, 1, sizeof(buffer), f)) > 0;)
            text.append(buffer, n);
        std::fclose(f);
    }
    return text;
}

#ifdef VORLA_DATA_BUILDER_PROGRAM
// The data builder program's exit status on the arguments; -1 when it did not run.
inline int RunDataBuilder(std::vector<std::string> arguments)
{
    arguments.insert(arguments.begin(), VORLA_DATA_BUILDER_PROGRAM);
    std::vector<char*> argv;
    for (std::string& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
        return -1;
    int status = 0;
    return waitpid(pid, &status, 0) == pid && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
#endif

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

// "rror" in a line other than the device's extension list (GL_KHR_no_error,
// GL_EXT_texture_mirror_clamp_to_edge).
inline bool ReportsAnError(const std::string& output)
{
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);) {
        if (line.find("GL_") == std::string::npos && line.find("rror") != std::string::npos)
            return true;
    }
    return false;
}

// The RGBA pixels of a PNG file, top row first; empty when it cannot be read.
struct Picture
{
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels;

    const uint8_t* At(int x, int y) const
    {
        return &pixels[(static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4];
    }
    size_t Hash() const
    {
        return std::hash<std::string_view>()(
            std::string_view(reinterpret_cast<const char*>(pixels.data()), pixels.size()));
    }
};

inline Picture ReadPicture(const std::string& path)
{
    Picture picture;
    png_image image = {};
    image.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_file(&image, path.c_str()) == 0)
        return picture;
    image.format = PNG_FORMAT_RGBA;
    picture.pixels.resize(PNG_IMAGE_SIZE(image));
    if (png_image_finish_read(&image, nullptr, picture.pixels.data(), 0, nullptr) == 0) {
        picture.pixels.clear();
        return picture;
    }
    picture.width = static_cast<int>(image.width);
    picture.height = static_cast<int>(image.height);
    return picture;
}

inline bool EndsWith(const std::string& text, const std::string& end)
{
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

} // namespace PlayerProgram
