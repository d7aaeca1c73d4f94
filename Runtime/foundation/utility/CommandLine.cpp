#include "Runtime/foundation/utility/CommandLine.h"

#include <cstring>

#include "Runtime/foundation/log/LogEntry.h"
#include "Runtime/foundation/utility/StringUtility.h"

namespace {
// Written once by ParseCommandLine before other threads start, read freely afterwards.
int g_Argc = 0;
const char* const* g_Argv = nullptr;
bool g_BatchMode = false;
bool g_Automated = false;
bool g_RunNativeTests = false;

// "-" followed by the name, ASCII case folded; "--name" does not match.
bool ArgumentMatches(const char* argument, const char* name)
{
    return argument != nullptr && argument[0] == '-' && StrICmp(argument + 1, name) == 0;
}
} // namespace

void ParseCommandLine(int argc, const char* const* argv)
{
    g_Argc = argv != nullptr && argc > 0 ? argc : 0;
    g_Argv = argv;
    g_BatchMode = HasCommandLineArgument("batchmode");
    g_Automated = HasCommandLineArgument("automated");
    g_RunNativeTests = HasCommandLineArgument("runNativeTests");

    if (HasCommandLineArgument("stackTraceLogType")) {
        EngineString kind = GetFirstCommandLineArgumentValue("stackTraceLogType");
        if (kind == "None")
            SetStackTraceLogTypeForAll(kStackTraceLogNone);
        else if (kind == "ScriptOnly")
            SetStackTraceLogTypeForAll(kStackTraceLogScriptOnly);
        else if (kind == "Full")
            SetStackTraceLogTypeForAll(kStackTraceLogFull);
    }
}

bool HasCommandLineArgument(const char* name)
{
    for (int i = 0; i < g_Argc; ++i)
        if (ArgumentMatches(g_Argv[i], name))
            return true;
    return false;
}

dynamic_array<EngineString> GetCommandLineArgumentValues(const char* name)
{
    dynamic_array<EngineString> values(kMemLabelString);
    values.Reserve(static_cast<size_t>(g_Argc));
    int i = 0;
    while (i < g_Argc && !ArgumentMatches(g_Argv[i], name))
        ++i;
    for (++i; i < g_Argc; ++i) {
        const char* argument = g_Argv[i] != nullptr ? g_Argv[i] : "";
        if (argument[0] == '-' && argument[1] != '\0')
            break;
        values.emplace_back(argument);
    }
    return values;
}

EngineString GetFirstCommandLineArgumentValue(const char* name)
{
    dynamic_array<EngineString> values = GetCommandLineArgumentValues(name);
    return values.empty() ? EngineString() : values[0];
}

bool IsBatchMode()
{
    return g_BatchMode;
}

bool IsInteractiveSession()
{
    return !g_BatchMode && !g_Automated;
}

bool IsRunningNativeTests()
{
    return g_RunNativeTests;
}
