#include "Classes/PlayerShell.h"

#include <csignal>
#include <cstdlib>
#include <cstring>

#include "Platform/system/ApplicationFolders.h"
#include "Runtime/foundation/log/ConsoleOutput.h"
#include "Runtime/foundation/utility/ApplicationPaths.h"
#include "Runtime/foundation/utility/CommandLine.h"
#include "Runtime/player/PlayerInitialization.h"
#include "Runtime/player/RuntimeInitialization.h"
#include "Runtime/player/loop/PlayerLoop.h"

namespace {

volatile std::sig_atomic_t gStopRequested = 0;

void OnStopSignal(int)
{
    gStopRequested = 1;
}

void InstallStopSignals()
{
    struct sigaction action;
    std::memset(&action, 0, sizeof(action));
    action.sa_handler = &OnStopSignal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

// The start-up failure line of the shell.
int Fail(const char* reason)
{
    PrintfConsole("   %s\n", reason);
    return 1;
}

// A positive whole number in decimal digits only; 0 otherwise.
long ParseFrameCount(const EngineString& text)
{
    if (text.empty() || text.size() > 9)
        return 0;
    long value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return 0;
        value = value * 10 + (c - '0');
    }
    return value;
}

} // namespace

bool ShellInitCommandLine(int argc, const char* const* argv)
{
    ParseCommandLine(argc, argv);
    // Before the runtime's allocators exist, so that the setting outlives their clean-up.
    if (HasCommandLineArgument("bundle"))
        SetApplicationFolder(kApplicationFolderBundle, GetFirstCommandLineArgumentValue("bundle").c_str());
    RuntimeInitialize(argc, argv);
    return true;
}

namespace {

// Start-up, the frames and the player's shut-down; the engine's strings of this run are
// gone before the runtime is torn down.
int StartAndRunFrames()
{
    long frameLimit = 0;
    if (HasCommandLineArgument("frames")) {
        frameLimit = ParseFrameCount(GetFirstCommandLineArgumentValue("frames"));
        if (frameLimit <= 0)
            return Fail("-frames needs a positive whole number of frames");
    }
    if (HasCommandLineArgument("bundle") && GetFirstCommandLineArgumentValue("bundle").empty())
        return Fail("-bundle needs the folder that holds \"Data\"");
    InstallStopSignals();

    if (!PlayerInitEngineNoGraphics(GetGameDataFolder().c_str(), GetBundleContentsFolder().c_str()))
        return Fail("engine intialization failed");
    if (!PlayerInitEngineGraphics(0))
        return Fail("gfx intialization failed");
    PlayerLoadFirstLevel();

    for (long frame = 0; gStopRequested == 0 && (frameLimit == 0 || frame < frameLimit); ++frame)
        PlayerLoop();

    PlayerCleanup(true);
    return 0;
}

} // namespace

int PlayerMain(int argc, const char* const* argv)
{
    ShellInitCommandLine(argc, argv);
    const int status = StartAndRunFrames();
    if (status == 0)
        RuntimeCleanup();
    return status;
}
