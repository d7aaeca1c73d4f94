// The UI sample drawn by vorla-player on a Data folder the data builder writes: its root
// script selects the sample text through the event system in Start, and the text's event
// trigger calls the root back through the stored listener of its select entry.
#include <gtest/gtest.h>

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

} // namespace
