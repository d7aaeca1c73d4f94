// The menu scene as vorla-player draws it on the default Data folder: a fixture that writes
// the Data folder once per test, gives the player its own persistent folder (the save file
// under <XDG_DATA_HOME>/vorla/Documents) and runs it for a counted number of frames with
// scripted touches, and the canvas-unit pixel counts the program tests check.
#pragma once

#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "Classes/vorla-player/tests/PlayerProgramSupport.h"

namespace MenuUiTests {

using PlayerProgram::Picture;
using PlayerProgram::PlayerRun;
namespace fs = std::filesystem;

// The canvas's 640 x 1136 units on the capped 719 x 1280 screen, centred.
constexpr float kPixelsPerUnit = 1280.0f / 1136.0f;

inline int PixelX(float x)
{
    return static_cast<int>(719 / 2.0f + x * kPixelsPerUnit);
}

inline int PixelY(float y)
{
    return static_cast<int>(1280 / 2.0f - y * kPixelsPerUnit);
}

// Pixels in the canvas rectangle (units, centre and half size) that `test` accepts.
template <class Test> inline int CountIn(const Picture& picture, float cx, float cy, float hw, float hh, Test test)
{
    int count = 0;
    for (int y = PixelY(cy + hh); y < PixelY(cy - hh); ++y)
        for (int x = PixelX(cx - hw); x < PixelX(cx + hw); ++x)
            count += test(picture.At(x, y)) ? 1 : 0;
    return count;
}

class MenuProgramTest : public PlayerProgram::PlayerProgramTest
{
protected:
    void SetUp() override
    {
        PlayerProgramTest::SetUp();
        // In sanitized builds the processes' leaks are not this test's to find.
        const char* asan = std::getenv("ASAN_OPTIONS");
        m_AsanOptions = asan != nullptr ? asan : "";
        m_HadAsanOptions = asan != nullptr;
        setenv("ASAN_OPTIONS", (m_AsanOptions + (m_AsanOptions.empty() ? "" : ":") + "detect_leaks=0").c_str(), 1);
        std::string folder = (m_Bundle / "Data").string();
        std::vector<char*> argv = {const_cast<char*>(VORLA_DATA_BUILDER_PROGRAM), folder.data()};
        std::vector<std::string> more = BuilderArguments();
        for (std::string& argument : more)
            argv.push_back(argument.data());
        argv.push_back(nullptr);
        pid_t pid = -1;
        int status = -1;
        ASSERT_EQ(0, posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ));
        ASSERT_EQ(pid, waitpid(pid, &status, 0));
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        // The player's persistent data folder: <XDG_DATA_HOME>/vorla/Documents.
        const char* data = std::getenv("XDG_DATA_HOME");
        m_HadDataHome = data != nullptr;
        m_DataHome = data != nullptr ? data : "";
        setenv("XDG_DATA_HOME", (m_Bundle / "user").c_str(), 1);
        m_PlayerSave = m_Bundle / "user" / "vorla" / "Documents" / "save.dat";
        fs::create_directories(m_PlayerSave.parent_path());
    }
    void TearDown() override
    {
        unsetenv("SDL_AUDIODRIVER");
        if (m_HadAsanOptions)
            setenv("ASAN_OPTIONS", m_AsanOptions.c_str(), 1);
        else
            unsetenv("ASAN_OPTIONS");
        if (m_HadDataHome)
            setenv("XDG_DATA_HOME", m_DataHome.c_str(), 1);
        else
            unsetenv("XDG_DATA_HOME");
    }

    // More of the data builder's arguments (none: the default game from the title).
    virtual std::vector<std::string> BuilderArguments() const { return {}; }

    Picture Capture(int frames, const std::string& name, const std::string& input)
    {
        const std::string file = (m_Bundle / name).string();
        const std::string path = (m_Bundle / "input.txt").string();
        if (FILE* f = std::fopen(path.c_str(), "w")) {
            std::fputs(input.c_str(), f);
            std::fclose(f);
        }
        const PlayerRun run = Start({"-headless", "-frames", std::to_string(frames), "-capture", file, "-input", path});
        EXPECT_EQ(0, run.exitStatus) << run.output;
        EXPECT_FALSE(PlayerProgram::ReportsAnError(run.output)) << run.output;
        return PlayerProgram::ReadPicture(file);
    }

    std::string m_AsanOptions;
    bool m_HadAsanOptions = false;
    std::string m_DataHome;
    bool m_HadDataHome = false;
    fs::path m_PlayerSave;
};

// The title's tap once its captions shimmer, as the title's own program test taps it.
constexpr const char* kTitleTap = "330 touch 1 began 187 333\n332 touch 1 ended 187 333\n";

inline bool IsDark(const uint8_t* p)
{
    return p[0] + p[1] + p[2] < 200;
}

inline bool IsBlue(const uint8_t* p)
{
    return p[2] > 180 && p[0] < 100;
}

} // namespace MenuUiTests
