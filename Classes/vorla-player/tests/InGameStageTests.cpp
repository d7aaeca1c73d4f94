// A stage of a fresh save, straight from the boot scene: the data builder program writes the
// Data folder with -stage, vorla-player runs it headless. The in-game hub loads its settings
// asset, prefab lists, player crafts and particle holders alone from the resources (script
// objects with their script in another object of the file): each is read whole with its
// script bound, and nothing is reported as an error.
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "Classes/vorla-player/tests/PlayerProgramSupport.h"

using namespace PlayerProgram;

namespace {

// The data builder program's exit status on the arguments; -1 when it did not run.
int RunDataBuilder(std::vector<std::string> arguments)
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

TEST_F(PlayerProgramTest, AStageOfAFreshSaveStartsWithEveryInGameResourceReadWhole)
{
    ASSERT_EQ(0, RunDataBuilder({(m_Bundle / "Data").string(), "-stage", "1"}));
    // The game plays sound: SDL's dummy audio driver keeps the sound system's messages out.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    const PlayerRun run = Start({"-headless", "-frames", "120"});
    unsetenv("SDL_AUDIODRIVER");
    EXPECT_EQ(0, run.exitStatus) << run.output;
    EXPECT_FALSE(ReportsAnError(run.output)) << run.output;
    // A resource read without its script keeps the stored fields unread: both show as
    // warnings, the hub's missing resources as errors.
    for (const char* fault : {"script on this Behaviour is missing", "bytes where", "Recursive Serialization",
                              "InGameSystem: no", "could not be loaded", "must be instantiated using"})
        EXPECT_EQ(std::string::npos, run.output.find(fault)) << fault << "\n" << run.output;
}

} // namespace
