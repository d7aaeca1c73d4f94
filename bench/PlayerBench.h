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
#include "Runtime/GfxDevice/GfxDeviceEventSender.h"
#include "Runtime/player/PlayerInitialization.h"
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

// The engine started headless on the bundle, the device made and its first level loaded;
// false when any step fails (gles then holds what was made).
inline bool Start(const char* program, const std::string& bundle, int side, std::unique_ptr<GLESBenchDevice>& gles)
{
    const char* arguments[] = {program, "-headless", "-bundle", bundle.c_str()};
    if (!ShellInitCommandLine(4, arguments))
        return false;
    ShellInitEngineNoGraphics(bundle.c_str());
    gles = std::make_unique<GLESBenchDevice>(side);
    if (gles->device == nullptr)
        return false;
    SendDeviceEvent(gles->device, gles->device->GetRenderer(), kGfxDeviceEventInitialize);
    return PlayerInitEngineGraphics(0) && PlayerLoadFirstLevel();
}

} // namespace BenchPlayer
