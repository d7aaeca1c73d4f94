// Feeds arbitrary bytes to the command-line reader as the player's arguments (split at
// zero bytes; the first is the program path), then asks for the options the player and
// its subsystems read at start-up and for options named by the arguments themselves.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "Runtime/foundation/startup/InitCleanupCallbacks.h"
#include "Runtime/foundation/utility/CommandLine.h"

namespace {
// The arguments of the input being run: ParseCommandLine keeps the pointers, so they live
// until the next input replaces them.
std::vector<std::string> s_Arguments;
std::vector<const char*> s_Pointers;

// Every option the program reads.
const char* const kOptions[] = {"automated",
                                "batchmode",
                                "bundle",
                                "debugallocator",
                                "force-clamped",
                                "force-desktop-glcontext",
                                "force-gfx-direct",
                                "force-gfx-jobs",
                                "force-gfx-mt",
                                "force-gfx-st",
                                "frames",
                                "headless",
                                "no-extensions",
                                "runNativeTests",
                                "stackTraceLogType",
                                "window",
                                ""};
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    ExecuteInitCallbacks();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<std::string> arguments(1);
    for (size_t i = 0; i < size; ++i) {
        if (data[i] == 0)
            arguments.emplace_back();
        else
            arguments.back().push_back(static_cast<char>(data[i]));
    }
    s_Arguments.swap(arguments);
    s_Pointers.clear();
    for (const std::string& argument : s_Arguments)
        s_Pointers.push_back(argument.c_str());
    ParseCommandLine(static_cast<int>(s_Pointers.size()), s_Pointers.data());
    size_t total = 0;
    for (const char* option : kOptions) {
        total += HasCommandLineArgument(option) ? 1 : 0;
        total += GetCommandLineArgumentValues(option).size();
        total += GetFirstCommandLineArgumentValue(option).size();
    }
    // Each search walks every argument: the options named by the first few suffice.
    for (size_t i = 0; i < s_Arguments.size() && i < 64; ++i) {
        const std::string& argument = s_Arguments[i];
        if (argument.size() > 1 && argument[0] == '-')
            total += GetCommandLineArgumentValues(argument.c_str() + 1).size();
    }
    (void)total;
    total += IsBatchMode() + IsInteractiveSession() + IsRunningNativeTests();
    return 0;
}
