// Starts the engine (not the player), runs the tests, shuts down.
#include "Classes/vorla-player/tests/EngineTestMain.h"

int main(int argc, char** argv)
{
    return RunTestsOnTheEngine(argc, argv);
}
