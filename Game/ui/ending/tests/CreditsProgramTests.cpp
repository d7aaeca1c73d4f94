// A Data folder that boots to the staff roll (the builder's -credits switch) as vorla-player
// draws it: the first page's role line and name in light pixels, a tap on the skip button
// that opens the window and one on its decide button that fades to white, with nothing
// reported as an error. The data builder program writes the Data folder.
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "Classes/vorla-player/tests/PlayerProgramSupport.h"

using namespace PlayerProgram;

namespace {

// The canvas's 640 x 1136 units on the capped 719 x 1280 screen, centred.
constexpr float kCreditsPixelsPerUnit = 1280.0f / 1136.0f;

int CreditsPixelX(float x)
{
    return static_cast<int>(719 / 2.0f + x * kCreditsPixelsPerUnit);
}

int CreditsPixelY(float y)
{
    return static_cast<int>(1280 / 2.0f - y * kCreditsPixelsPerUnit);
}

// Light pixels (text) in the canvas rectangle of centre (cx, cy) and half size (hw, hh).
int LightIn(const Picture& picture, float cx, float cy, float hw, float hh)
{
    int count = 0;
    for (int y = CreditsPixelY(cy + hh); y < CreditsPixelY(cy - hh); ++y)
        for (int x = CreditsPixelX(cx - hw); x < CreditsPixelX(cx + hw); ++x) {
            const uint8_t* p = picture.At(x, y);
            count += p[0] + p[1] + p[2] > 450 ? 1 : 0;
        }
    return count;
}

class CreditsProgram : public PlayerProgramTest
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
        char credits[] = "-credits";
        char* argv[] = {const_cast<char*>(VORLA_DATA_BUILDER_PROGRAM), folder.data(), credits, nullptr};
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

    Picture Capture(int frames, const std::string& name, const std::string& input = std::string())
    {
        const std::string file = (m_Bundle / name).string();
        std::vector<std::string> arguments = {"-headless", "-frames", std::to_string(frames), "-capture", file};
        if (!input.empty()) {
            const std::string path = (m_Bundle / "tap.txt").string();
            if (FILE* f = std::fopen(path.c_str(), "w")) {
                std::fputs(input.c_str(), f);
                std::fclose(f);
            }
            arguments.insert(arguments.end(), {"-input", path});
        }
        const PlayerRun run = Start(arguments);
        EXPECT_EQ(0, run.exitStatus) << run.output;
        EXPECT_FALSE(ReportsAnError(run.output)) << run.output;
        return ReadPicture(file);
    }

    std::string m_AsanOptions;
    bool m_HadAsanOptions = false;
};

TEST_F(CreditsProgram, TheFirstPageShowsItsRoleAndNameAndTheSkipButtonTaps)
{
    const Picture page = Capture(400, "credits.png");
    ASSERT_EQ(719, page.width);
    ASSERT_EQ(1280, page.height);
    EXPECT_GT(LightIn(page, 0, 250, 150, 24), 300) << "the role line";
    EXPECT_GT(LightIn(page, 0, 110, 250, 28), 600) << "the first name row";
    EXPECT_EQ(0, LightIn(page, 0, -190, 250, 28)) << "a roll of one name leaves the third row empty";
    // A tap on the skip button (at (220, -520) units) opens the confirmation window, whose
    // dark frame covers the middle of the screen.
    const std::string skip = "450 touch 1 began 316 638\n452 touch 1 ended 316 638\n";
    const Picture skipped = Capture(520, "skipped.png", skip);
    const uint8_t* frame = skipped.At(200, 600);
    EXPECT_TRUE(frame[0] < 40 && frame[1] < 40 && frame[2] > 25 && frame[2] < 80) << "the window's frame";
    // A tap on its decide button fades the screen to white on the way to the menu scene.
    const Picture decided =
        Capture(560, "decided.png", skip + "480 touch 1 began 246 369\n482 touch 1 ended 246 369\n");
    int white = 0;
    for (int y = 0; y < decided.height; ++y)
        for (int x = 0; x < decided.width; ++x) {
            const uint8_t* p = decided.At(x, y);
            white += p[0] == 255 && p[1] == 255 && p[2] == 255 ? 1 : 0;
        }
    EXPECT_EQ(decided.width * decided.height, white) << "every pixel white after the fade";
}

} // namespace
