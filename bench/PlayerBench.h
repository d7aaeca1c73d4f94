// The player started on a Data folder the data builder tool writes, as vorla-player starts
// it, with the OpenGL ES device on a square headless stand-in display: shared by the
// benchmarks that run whole player-loop frames.
#pragma once

#include <spawn.h>
#include <sys/wait.h>

#include <memory>
#include <string>
#include <vector>

#include "Classes/PlayerShell.h"
#include "Classes/ScreenManagerIPhone.h"
#include "Classes/TouchInput.h"
#include "Classes/VorlaAppController.h"
#include "Platform/uikit/UIKit.h"
#include "Runtime/GfxDevice/GfxDeviceEventSender.h"
#include "Runtime/player/PlayerInitialization.h"
#include "Runtime/player/splash/SplashScreen.h"
#include "bench/GLESBenchDevice.h"

extern char** environ;

namespace BenchPlayer {

// Runs the data builder tool (VORLA_DATA_BUILDER_PROGRAM) on the Data folder with the options.
inline bool WriteData(const std::string& dataFolder, std::vector<std::string> options)
{
    std::vector<std::string> all = {VORLA_DATA_BUILDER_PROGRAM, dataFolder};
    all.insert(all.end(), options.begin(), options.end());
    std::vector<char*> argv;
    for (std::string& argument : all)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    pid_t child = -1;
    if (posix_spawn(&child, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
        return false;
    int status = 0;
    return waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The engine started headless on the bundle (with `options`, more of vorla-player's
// options), the device made on a width x height display; false when a step fails.
inline bool StartEngine(const char* program, const std::string& bundle, int width, int height,
                        std::unique_ptr<GLESBenchDevice>& gles, const std::vector<std::string>& options)
{
    std::vector<const char*> arguments = {program, "-headless", "-bundle", bundle.c_str()};
    for (const std::string& option : options)
        arguments.push_back(option.c_str());
    if (!ShellInitCommandLine(static_cast<int>(arguments.size()), arguments.data()))
        return false;
    ShellInitEngineNoGraphics(bundle.c_str());
    gles = std::make_unique<GLESBenchDevice>(width, height);
    if (gles->device == nullptr)
        return false;
    SendDeviceEvent(gles->device, gles->device->GetRenderer(), kGfxDeviceEventInitialize);
    return true;
}

// The engine started headless on the bundle, the device made on a square display and its
// first level loaded; false when any step fails (gles then holds what was made).
inline bool Start(const char* program, const std::string& bundle, int side, std::unique_ptr<GLESBenchDevice>& gles)
{
    return StartEngine(program, bundle, side, side, gles, {}) && PlayerInitEngineGraphics(0) && PlayerLoadFirstLevel();
}

// The same as vorla-player starts a game: the display's size is the screen's the game is
// told, the touch input and the splash clock start, and `options` are given.
inline bool StartAsPlayer(const char* program, const std::string& bundle, int width, int height,
                          std::unique_ptr<GLESBenchDevice>& gles, const std::vector<std::string>& options)
{
    if (!StartEngine(program, bundle, width, height, gles, options))
        return false;
    // The app controller with its window and game view, which touches are given to; they live
    // as long as the process.
    RegisterVorlaAppController();
    auto* controller = static_cast<VorlaAppController*>(ObjCCreateInstance(ObjCGetClass("VorlaAppController")));
    ObjCSend(controller, "init");
    controller->_window = new UIWindow(UIScreen::Main().bounds);
    controller->_vorlaView = reinterpret_cast<NSObject*>(ObjCSend(controller, "createVorlaView"));
    ShellSetScreenSize(width, height);
    ShellInitTouchInput();
    if (!PlayerInitEngineGraphics(0))
        return false;
    StartSplashScreen();
    return PlayerLoadFirstLevel();
}

} // namespace BenchPlayer
