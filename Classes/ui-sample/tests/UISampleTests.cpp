// The UI sample drawn by vorla-player on a Data folder the data builder writes: its root
// script selects the sample text through the event system in Start, and the text's event
// trigger calls the root back through the stored listener of its select entry.
#include <gtest/gtest.h>

#include <cstdlib>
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

} // namespace
