// The default Data folder boots to the title as vorla-player draws it: after the entrance the
// white backdrop, the logo and the two captions; two runs give the same pixels; a tap once
// the captions shimmer fades the screen to white on the way to the next scene, and nothing
// is reported as an error. The data builder program writes the Data folder.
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
constexpr float kPixelsPerUnit = 1280.0f / 1136.0f;

int PixelX(float x)
{
    return static_cast<int>(719 / 2.0f + x * kPixelsPerUnit);
}

int PixelY(float y)
{
    return static_cast<int>(1280 / 2.0f - y * kPixelsPerUnit);
}

bool IsWhite(const uint8_t* p)
{
    return p[0] == 255 && p[1] == 255 && p[2] == 255;
}

// Pixels in the canvas rectangle (units, centre and half size) that `test` accepts.
template <class Test> int CountIn(const Picture& picture, float cx, float cy, float hw, float hh, Test test)
{
    int count = 0;
    for (int y = PixelY(cy + hh); y < PixelY(cy - hh); ++y)
        for (int x = PixelX(cx - hw); x < PixelX(cx + hw); ++x)
            count += test(picture.At(x, y)) ? 1 : 0;
    return count;
}

class TitleScreenProgram : public PlayerProgramTest
{
protected:
    void SetUp() override
    {
        PlayerProgramTest::SetUp();
        // In sanitized builds the processes' leaks are not this test's to find (a scene
        // change through the loading scene leaves the error shader's first parse behind,
        // the stage runs too), as for the build's own data builder step.
        const char* asan = std::getenv("ASAN_OPTIONS");
        m_AsanOptions = asan != nullptr ? asan : "";
        m_HadAsanOptions = asan != nullptr;
        setenv("ASAN_OPTIONS", (m_AsanOptions + (m_AsanOptions.empty() ? "" : ":") + "detect_leaks=0").c_str(), 1);
        // The default Data folder, as the build writes it.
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

TEST_F(TitleScreenProgram, TheTitleShowsItsLogoAndCaptionsAndATapFadesToWhite)
{
    const Picture title = Capture(320, "title.png");
    ASSERT_EQ(719, title.width);
    ASSERT_EQ(1280, title.height);
    // The backdrop above the logo and beside the captions.
    EXPECT_TRUE(IsWhite(title.At(PixelX(-250), PixelY(300))));
    EXPECT_TRUE(IsWhite(title.At(PixelX(280), PixelY(-350))));
    // The logo's dark letters around (0, -80) and the captions' purple letters below it.
    const int logo = CountIn(title, 0, -80, 150, 60, [](const uint8_t* p) { return p[0] + p[1] + p[2] < 360; });
    EXPECT_GT(logo, 2000) << "logo pixels";
    const int captions =
        CountIn(title, 0, -355, 170, 50, [](const uint8_t* p) { return p[2] > 150 && p[1] < 120 && p[0] < 160; });
    EXPECT_GT(captions, 1500) << "caption pixels";
    // The same frame on a second run.
    const Picture again = Capture(320, "again.png");
    EXPECT_EQ(title.Hash(), again.Hash());
    // A tap while the captions shimmer: 1.5 s later the screen is white, and then scene 2,
    // the menu, shows its dark start button at the bottom.
    const char* tap = "330 touch 1 began 187 333\n332 touch 1 ended 187 333\n";
    const Picture faded = Capture(420, "faded.png", tap);
    ASSERT_EQ(719, faded.width);
    int white = 0;
    for (int y = 0; y < faded.height; ++y)
        for (int x = 0; x < faded.width; ++x)
            white += IsWhite(faded.At(x, y)) ? 1 : 0;
    EXPECT_EQ(faded.width * faded.height, white) << "every pixel white after the fade";
    const Picture menu = Capture(520, "menu.png", tap);
    const int button = CountIn(menu, 0, -399, 150, 30, [](const uint8_t* p) { return p[0] + p[1] + p[2] < 200; });
    EXPECT_GT(button, 5000) << "the menu's start button";
}

} // namespace
