// vorla-player's process entry: the application loop with VorlaAppController as delegate.
#include <csignal>

#include "Classes/PlayerShell.h"
#include "Classes/ShellFlags.h"
#include "Classes/VorlaAppController.h"
#include "Platform/uikit/Foundation.h"
#include "Platform/uikit/UIKit.h"
#include "Runtime/foundation/modules/PlayerLoopCallbacks.h"

int main(int argc, char** argv)
{
    DetectIOSVersionFlags();
    if (!ShellInitCommandLine(argc, argv))
        return 1;
    ShellInstallStopSignals();
    // The engine's table of per-frame module hooks stands for its registered modules.
    NSLog("-> registered managed modules %p\n", static_cast<void*>(&GetPlayerLoopCallbacks()));
    std::signal(SIGPIPE, SIG_IGN);
    RegisterVorlaAppController();
    UIApplicationMain(argc, argv, nullptr, "VorlaAppController");
    return 0;
}
