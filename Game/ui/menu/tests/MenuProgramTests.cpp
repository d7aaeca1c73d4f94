// The default Data folder as vorla-player draws it: after the title's tap, a finger drags
// the settings panel from its handle at the left edge to the middle and lets go; the panel
// opens on its top page with its five item bars. Nothing is reported as an error. (The tap
// on an item that opens its page is in the panel tests, through the same event system.)
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "Classes/vorla-player/tests/PlayerProgramSupport.h"

using namespace PlayerProgram;

namespace {

// The menu items' bar colour (0.2, 0.45, 0.85) as drawn.
bool IsItemBar(const Picture& picture, int x, int y)
{
    const uint8_t* p = picture.At(x, y);
    return p[0] == 51 && p[1] == 114 && p[2] == 216;
}

class MenuProgram : public PlayerProgramTest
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
        char* argv[] = {const_cast<char*>(VORLA_DATA_BUILDER_PROGRAM), folder.data(), nullptr};
        pid_t pid = -1;
        int status = -1;
        ASSERT_EQ(0, posix_spawn(&pid, argv[0], nullptr, nullptr, argv, environ));
        ASSERT_EQ(pid, waitpid(pid, &status, 0));
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
    }
    void TearDown() override
    {
        unsetenv("SDL_AUDIODRIVER");
        if (m_HadAsanOptions)
            setenv("ASAN_OPTIONS", m_AsanOptions.c_str(), 1);
        else
            unsetenv("ASAN_OPTIONS");
    }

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
        EXPECT_FALSE(ReportsAnError(run.output)) << run.output;
        return ReadPicture(file);
    }

    std::string m_AsanOptions;
    bool m_HadAsanOptions = false;
};

TEST_F(MenuProgram, ADragOpensTheSettingsPanelOnItsTopPage)
{
    // The title's tap, then from frame 760 (the menu scene loads in the background: a loaded
    // machine takes more frames) a drag of 270 points over half a second.
    std::string input = "240 touch 1 began 187 333\n242 touch 1 ended 187 333\n760 touch 1 began 15 333\n";
    for (int i = 1; i <= 30; ++i)
        input += std::to_string(760 + i) + " touch 1 moved " + std::to_string(15 + 9 * i) + " 333\n";
    input += "791 touch 1 ended 285 333\n";
    const Picture top = Capture(860, "top.png", input);
    ASSERT_EQ(719, top.width);
    ASSERT_EQ(1280, top.height);
    // The five items, 120 units apart from 260 units above the centre.
    for (int k = 0; k < 5; ++k)
        EXPECT_TRUE(IsItemBar(top, 360, 346 + 135 * k)) << "item " << k;
    EXPECT_FALSE(IsItemBar(top, 360, 420)) << "the gap between items 0 and 1";
}

} // namespace
