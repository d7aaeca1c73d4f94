#include "Runtime/foundation/log/ConsoleOutput.h"

#include <atomic>
#include <cstdio>
#include <cstring>

#include "Runtime/foundation/log/LogAssert.h"
#include "Runtime/foundation/strings/EngineString.h"

namespace {
std::atomic<ConsolePrintHook> g_ConsoleHook{nullptr};
std::atomic<FILE*> g_ConsoleStream{nullptr};

constexpr int kDefaultMaxLineLength = 1023;
} // namespace

int ConsoleClassFromMode(int mode)
{
    if (mode & 0x404)
        return kLogTypeLog;
    if (mode & 0x280)
        return kLogTypeWarning;
    if (mode & 0x200002)
        return kLogTypeAssert;
    return kLogTypeError;
}

void SetConsolePrintHook(ConsolePrintHook hook)
{
    g_ConsoleHook.store(hook);
}

void PrintfConsoleV(int consoleClass, const char* format, va_list args)
{
    if (ConsolePrintHook hook = g_ConsoleHook.load()) {
        va_list hookArgs;
        va_copy(hookArgs, args);
        bool alsoToStream = hook(consoleClass, format, hookArgs);
        va_end(hookArgs);
        if (!alsoToStream)
            return;
    }
    FILE* stream = g_ConsoleStream.load();
    if (stream == nullptr) {
        stream = stdout;
        if (stream == nullptr)
            return;
        g_ConsoleStream.store(stream);
    }
    va_list streamArgs;
    va_copy(streamArgs, args);
    std::vfprintf(stream, format, streamArgs);
    va_end(streamArgs);
    std::fflush(stream);
}

void PrintfConsole(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    PrintfConsoleV(kLogTypeConsole, format, args);
    va_end(args);
}

void PrintConsoleLines(const char* text, int maxLineLength)
{
    if (text == nullptr)
        return;
    size_t limit = maxLineLength < 0 ? kDefaultMaxLineLength : static_cast<size_t>(maxLineLength);
    if (limit == 0)
        limit = 1; // a zero limit would never advance
    auto isBreak = [](char c) { return c == '\n' || c == '\r'; };
    const char* p = text;
    while (isBreak(*p))
        ++p;
    while (*p != '\0') {
        size_t length = std::strcspn(p, "\n\r");
        bool endsAtBreak = length <= limit;
        if (!endsAtBreak)
            length = limit;
        TempString piece(p, length);
        PrintfConsole("%s\n", piece.c_str());
        p += length;
        if (endsAtBreak)
            while (isBreak(*p))
                ++p;
    }
}
