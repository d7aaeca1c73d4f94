// The runtime and the object model with the loading test class (the shut-down stops the
// preload thread); run with the quit-during-load option, the program is the player a test
// quits while it loads.
#include <cstdlib>
#include <cstring>

#include "Runtime/player/loading/tests/LoadingTestSupport.h"
#include "Runtime/testing/TestProgram.h"

namespace {
int RunOtherMode(int argc, char** argv)
{
    if (argc == 4 && std::strcmp(argv[1], kQuitDuringLoadOption) == 0)
        return RunQuitDuringLoad(argv[2], std::atoi(argv[3]));
    return -1;
}
} // namespace

VORLA_TEST_PROGRAM({.startup = TestStartup::kObjectModel,
                    .runtime = true,
                    .registerClasses = &RegisterLoadingTestClasses,
                    .beforeEngine = &RunOtherMode});
