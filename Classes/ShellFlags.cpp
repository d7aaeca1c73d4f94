#include "Classes/ShellFlags.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "Platform/uikit/Foundation.h"
#include "Platform/uikit/UIKit.h"
#include "Runtime/foundation/log/ConsoleOutput.h"

bool gIOS70OrNewer = false;
bool gIOS80OrNewer = false;
bool gIOS81OrNewer = false;
bool gIOS90OrNewer = false;
bool gIOS91OrNewer = false;
bool gRenderingInited = false;
bool gEngineReady = false;
bool gPausedWhenResigned = false;
std::atomic<bool> gSkipPresent{false};
std::atomic<bool> gDidResignActive{false};
bool gPumpTouchesEachFrame = false;

namespace {

// The console text reaches the system log as well as standard output.
bool ShellConsoleLogHook(int, const char* format, va_list arguments)
{
    NSLogv(format, arguments);
    return true;
}

// Whether the two descriptors write to the same file, pipe or terminal.
bool SameDestination(int first, int second)
{
    struct stat a;
    struct stat b;
    if (fstat(first, &a) != 0 || fstat(second, &b) != 0)
        return false;
    if (S_ISCHR(a.st_mode) && S_ISCHR(b.st_mode))
        return a.st_rdev == b.st_rdev;
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// The next dot-separated number of a version, advancing past it (0 when none is left).
long NextVersionNumber(const char*& text)
{
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    text = end;
    if (*text == '.')
        ++text;
    else
        while (*text != '\0' && *text != '.')
            ++text;
    return value;
}

} // namespace

bool SystemVersionAtLeast(const char* version, const char* threshold)
{
    while (*version != '\0' || *threshold != '\0') {
        const long a = NextVersionNumber(version);
        const long b = NextVersionNumber(threshold);
        if (a != b)
            return a > b;
    }
    return true;
}

void DetectIOSVersionFlags()
{
    const char* version = UIDevice::Current().systemVersion.c_str();
    gIOS70OrNewer = SystemVersionAtLeast(version, "7.0");
    gIOS80OrNewer = SystemVersionAtLeast(version, "8.0");
    gIOS81OrNewer = SystemVersionAtLeast(version, "8.1");
    gIOS90OrNewer = SystemVersionAtLeast(version, "9.0");
    gIOS91OrNewer = SystemVersionAtLeast(version, "9.1");

    // A file has a position; a pipe or a terminal has none. The system log (standard
    // error) gets a copy only where it is read apart from standard output: where both
    // reach the same terminal or pipe every line would show twice.
    std::fputc('\n', stdout);
    std::fflush(stdout);
    if (std::ftell(stdout) < 0 && !SameDestination(STDOUT_FILENO, STDERR_FILENO))
        SetConsolePrintHook(&ShellConsoleLogHook);
}
