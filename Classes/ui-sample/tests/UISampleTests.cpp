// The UI sample drawn by vorla-player on a Data folder the data builder writes: its root
// script selects the sample text through the event system in Start, and the text's event
// trigger calls the root back through the stored listener of its select entry.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <string>

#include "Classes/vorla-player/tests/PlayerProgramSupport.h"

using namespace PlayerProgram;

namespace {

TEST_F(PlayerProgramTest, TheUISampleSelectsItsTextOnceThroughTheTrigger)
{
    DataBuilderOptions options = DefaultDataBuilderOptions();
    options.uiSample = true;
    Write(options);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    const PlayerRun run = Start({"-headless", "-frames", "5"});
    unsetenv("SDL_AUDIODRIVER");
    EXPECT_EQ(0, run.exitStatus) << run.output;
    EXPECT_EQ(1u, CountOf(run.output, "UISample: selected Sample Text")) << run.output;
    EXPECT_EQ(1u, CountOf(run.output, "UISample: selected")) << run.output;
    EXPECT_FALSE(ReportsAnError(run.output)) << run.output;
}

// The sample's images draw their sprites and the raw image its texture: the scene names
// art read after the scripts that name it (and which nothing else loads), and the loaded
// fields keep it. Centres of the 750 x 1334 frame: the blue sliced panel, the red filled
// gauge's lit quarter and the green half of the raw image.
TEST_F(PlayerProgramTest, TheUISampleImagesDrawTheirArt)
{
    DataBuilderOptions options = DefaultDataBuilderOptions();
    options.uiSample = true;
    Write(options);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    const std::string file = (m_Bundle / "images.png").string();
    const PlayerRun run = Start({"-headless", "-frames", "30", "-capture", file});
    unsetenv("SDL_AUDIODRIVER");
    ASSERT_EQ(0, run.exitStatus) << run.output;
    EXPECT_FALSE(ReportsAnError(run.output)) << run.output;
    const Picture picture = ReadPicture(file);
    ASSERT_EQ(750, picture.width);
    const struct
    {
        int x, y, channel;
    } points[] = {{375, 367, 2}, {350, 840, 0}, {375, 967, 1}};
    for (const auto& p : points) {
        const uint8_t* rgb = picture.At(p.x, p.y);
        for (int c = 0; c < 3; ++c) {
            if (c != p.channel)
                EXPECT_GT(rgb[p.channel], rgb[c] + 80) << p.x << "," << p.y << " channel " << c;
        }
    }
}

// Taps and a drag on the 200 x 80 point tap graphic at the screen's centre (187.5, 333.5 of
// 375 x 667 points): two taps 12 frames apart click it once and twice, a tap beside it does
// nothing, and a drag from it to beside it drags it without a click.
TEST_F(PlayerProgramTest, TapsOnTheUISampleReachItsTriggerThroughTheInputModule)
{
    DataBuilderOptions options = DefaultDataBuilderOptions();
    options.uiSample = true;
    Write(options);
    const std::string input = (m_Bundle / "taps.txt").string();
    {
        std::ofstream taps(input);
        taps << "10 touch 1 began 187.5 333.5\n"
                "12 touch 1 ended 187.5 333.5\n"
                "22 touch 1 began 190 330\n"
                "24 touch 1 ended 190 330\n"
                "40 touch 2 began 187.5 100\n"
                "42 touch 2 ended 187.5 100\n"
                "60 touch 3 began 187.5 333.5\n"
                "62 touch 3 moved 187.5 343.5\n"
                "64 touch 3 moved 187.5 353.5\n"
                "66 touch 3 moved 187.5 363.5\n"
                "68 touch 3 ended 187.5 363.5\n";
    }
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    const PlayerRun run = Start({"-headless", "-input", input, "-frames", "90"});
    unsetenv("SDL_AUDIODRIVER");
    EXPECT_EQ(0, run.exitStatus) << run.output;
    const size_t first = run.output.find("UISample: click 1");
    const size_t second = run.output.find("UISample: click 2");
    const size_t drag = run.output.find("UISample: drag");
    ASSERT_NE(std::string::npos, first) << run.output;
    ASSERT_NE(std::string::npos, second) << run.output;
    ASSERT_NE(std::string::npos, drag) << run.output;
    EXPECT_LT(first, second);
    EXPECT_LT(second, drag);
    // Neither the tap beside the graphic nor the drag's release clicks.
    EXPECT_EQ(2u, CountOf(run.output, "UISample: click")) << run.output;
    EXPECT_FALSE(ReportsAnError(run.output)) << run.output;
}

// The widgets, 1334 x 750 pixels being 667 x 375 points: the button 200 points above the centre,
// toggle 1 at (262.5, 483.5), the slider 300 pixels wide at y 583.5 spanning x 112.5 to 262.5.
TEST_F(PlayerProgramTest, TapsAndADragOnTheUISampleWidgetsReachTheirListeners)
{
    DataBuilderOptions options = DefaultDataBuilderOptions();
    options.uiSample = true;
    Write(options);
    const std::string input = (m_Bundle / "widgets.txt").string();
    {
        std::ofstream taps(input);
        taps << "10 touch 1 began 187.5 133.5\n"
                "12 touch 1 ended 187.5 133.5\n"
                "20 touch 2 began 262.5 483.5\n"
                "22 touch 2 ended 262.5 483.5\n"
                "30 touch 3 began 112.5 583.5\n"
                "32 touch 3 moved 160 583.5\n"
                "34 touch 3 moved 217.5 583.5\n"
                "36 touch 3 ended 217.5 583.5\n";
    }
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    const PlayerRun run = Start({"-headless", "-input", input, "-frames", "60"});
    unsetenv("SDL_AUDIODRIVER");
    EXPECT_EQ(0, run.exitStatus) << run.output;
    EXPECT_EQ(1u, CountOf(run.output, "UISample: button")) << run.output;
    const size_t off = run.output.find("UISample: toggle 0 False");
    const size_t on = run.output.find("UISample: toggle 1 True");
    ASSERT_NE(std::string::npos, off) << run.output;
    ASSERT_NE(std::string::npos, on) << run.output;
    EXPECT_LT(off, on);
    const size_t last = run.output.rfind("UISample: slider ");
    ASSERT_NE(std::string::npos, last) << run.output;
    EXPECT_EQ(0u, run.output.compare(last, 18, "UISample: slider 7")) << run.output;
    EXPECT_FALSE(ReportsAnError(run.output)) << run.output;
}

// The name field, 300 x 60 pixels at 530 above the centre (pixels 225-525 across, 107-167
// down; points 187.5, 68.5 at its centre): a tap opens the touch keyboard, the scripted text
// fills it through the person-name rule and Return ends editing, which the root logs once.
// The label's white glyphs lie inside the field's rectangle.
TEST_F(PlayerProgramTest, TextTypedIntoTheUISampleNameFieldEndsInItsListenerAndShows)
{
    DataBuilderOptions options = DefaultDataBuilderOptions();
    options.uiSample = true;
    Write(options);
    const std::string input = (m_Bundle / "typing.txt").string();
    {
        std::ofstream typing(input);
        typing << "10 touch 1 began 187.5 68.5\n"
                  "12 touch 1 ended 187.5 68.5\n"
                  "20 text john smith\n"
                  "30 key return\n";
    }
    const std::string file = (m_Bundle / "typing.png").string();
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    const PlayerRun run = Start({"-headless", "-input", input, "-frames", "40", "-capture", file});
    unsetenv("SDL_AUDIODRIVER");
    ASSERT_EQ(0, run.exitStatus) << run.output;
    EXPECT_EQ(1u, CountOf(run.output, "UISample: edit John Smith")) << run.output;
    EXPECT_EQ(1u, CountOf(run.output, "UISample: edit")) << run.output;
    EXPECT_FALSE(ReportsAnError(run.output)) << run.output;
    const Picture picture = ReadPicture(file);
    ASSERT_EQ(750, picture.width);
    int inside = 0, outside = 0;
    for (int y = 80; y < 200; ++y) {
        for (int x = 150; x < 600; ++x) {
            const uint8_t* rgb = picture.At(x, y);
            if (rgb[0] < 200 || rgb[1] < 200 || rgb[2] < 200)
                continue;
            (x >= 225 && x < 525 && y >= 107 && y < 167 ? inside : outside) += 1;
        }
    }
    EXPECT_GT(inside, 300);
    EXPECT_EQ(0, outside);
    // The text is left aligned in the label, 10 pixels in from the field's left edge.
    int first = -1;
    for (int x = 225; x < 525 && first < 0; ++x)
        for (int y = 107; y < 167 && first < 0; ++y)
            if (picture.At(x, y)[0] >= 200)
                first = x;
    EXPECT_GE(first, 233);
    EXPECT_LE(first, 245);

    // While editing, the field draws its caret after the text: a one-pixel bar of the label's
    // colour as tall as the line, taller than any glyph; after editing it is gone.
    const auto tallestBar = [](const Picture& shot) {
        int tallest = 0;
        for (int x = 225; x < 525; ++x)
            for (int y = 107, run = 0; y < 167; ++y) {
                const uint8_t* rgb = shot.At(x, y);
                run = rgb[0] >= 200 && rgb[1] >= 200 && rgb[2] >= 200 ? run + 1 : 0;
                tallest = std::max(tallest, run);
            }
        return tallest;
    };
    const std::string editing = (m_Bundle / "editing.txt").string();
    {
        std::ofstream typing(editing);
        typing << "10 touch 1 began 187.5 68.5\n"
                  "12 touch 1 ended 187.5 68.5\n"
                  "20 text john smith\n";
    }
    const std::string shot = (m_Bundle / "editing.png").string();
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    const PlayerRun during = Start({"-headless", "-input", editing, "-frames", "26", "-capture", shot});
    unsetenv("SDL_AUDIODRIVER");
    ASSERT_EQ(0, during.exitStatus) << during.output;
    EXPECT_FALSE(ReportsAnError(during.output)) << during.output;
    EXPECT_GE(tallestBar(ReadPicture(shot)), 33);
    EXPECT_LE(tallestBar(picture), 30);
}

} // namespace
